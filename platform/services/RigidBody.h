#pragma once
// A rigid body: lets the physics move its object.
//
// In each physics step (see PhysicsSystem.h) a body on an active object first takes the
// rotation given to MoveRotation, if any, then moves by its linear velocity times the fixed step.
// There is no gravity, drag or collision response: a body keeps its velocity until code sets
// another. Rotation() / SetRotation() read and write the object's world rotation at once;
// MoveRotation() waits for the next physics step, the way a body is turned smoothly by physics.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RigidBody : public Component {
  public:
    Vector3 LinearVelocity() const { return linearVelocity_; }  // metres per second, world
    void SetLinearVelocity(Vector3 v) { linearVelocity_ = v; }

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    // Turns the body to `q` (world) in the next physics step; a later call replaces the earlier.
    void MoveRotation(Quaternion q) { pendingRotation_ = q; }
    bool HasPendingRotation() const { return pendingRotation_.has_value(); }

    // One physics step of `dt` seconds; the physics system calls it.
    void Integrate(float dt);

  protected:
    void OnEnable() override;

  private:
    Vector3 linearVelocity_;
    std::optional<Quaternion> pendingRotation_;
};

}  // namespace platform

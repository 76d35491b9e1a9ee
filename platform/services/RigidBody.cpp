/*
 * Applies a body's motion straight to its object's transform, which holds the only copy of
 * position and rotation.
 */
#include "platform/services/RigidBody.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/services/PhysicsSystem.h"

namespace platform {

Vector3 RigidBody::Position() const {
    return GetTransform().Position();
}

void RigidBody::SetPosition(Vector3 p) {
    GetTransform().SetPosition(p);
}

Quaternion RigidBody::Rotation() const {
    return GetTransform().Rotation();
}

void RigidBody::SetRotation(Quaternion q) {
    GetTransform().SetRotation(q.Normalized());
}

void RigidBody::Integrate(float dt) {
    Transform& t = GetTransform();
    // Reset makes the turn happen once. SetRotation does not cancel a waiting turn, which still
    // wins here.
    if (pendingRotation_) {
        t.SetRotation(pendingRotation_->Normalized());
        pendingRotation_.reset();
    }
    // Velocity (2, 0, 0) over 0.02 s moves 0.04 m.
    if (linearVelocity_ != Vector3::Zero()) t.SetPosition(t.Position() + linearVelocity_ * dt);
}

void RigidBody::OnEnable() {
    GetWorld().GetSystem<PhysicsSystem>().Register(*this);
}

}  // namespace platform

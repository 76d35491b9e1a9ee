#pragma once
// The physics of a world (world.GetSystem<PhysicsSystem>()): moves rigid bodies and raises the
// contacts of trigger volumes, once per physics step, after the components' physics-step
// callbacks.
//
// Each step:
//   1. every rigid body on an active object integrates (RigidBody.h);
//   2. every pair of colliders that are enabled and on active objects, at least one of them a
//      trigger and on two different objects, is tested for overlap. A pair that overlaps now and
//      did not in the last step begins contact; one that overlapped before stays in contact (once
//      per step); one that overlapped before and does not now, or whose collider was disabled,
//      deactivated or destroyed since, ends contact. Begin and stay go out in the order the
//      colliders were enabled; the ends of the step follow them.
//
// Who hears a contact: both parties, as engines do. The trigger's object gets the contact with
// the other collider, and the other collider's object gets it with the trigger (two triggers that
// overlap each hear of the other, once per step). Delivery goes through World::DispatchContact to
// the enabled components of that object. Neither side needs a rigid body: any enabled collider
// overlapping an enabled trigger volume counts, which is what a scene with a hand collider and a
// trigger expects.
//
// A contact end that follows a destruction carries a reference to the collider that was
// destroyed: it reads as missing, and the callee tests it. An object that was destroyed hears
// nothing more. Callbacks may create, destroy, enable or disable anything; changes show in the
// next step.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace platform {

class Collider;
class RigidBody;

class PhysicsSystem : public WorldSystem {
  public:
    explicit PhysicsSystem(World& world) : world_(world) {}

    void PhysicsStep(float fixedDeltaTime) override;

    // Called by colliders and bodies when they become enabled; repeated calls are harmless.
    void Register(Collider& collider);
    void Register(RigidBody& body);

    // Pairs in contact after the last step (trigger first when only one is a trigger).
    struct Contact {
        Ref<Collider> first;
        Ref<Collider> second;
    };
    std::vector<Contact> Contacts() const;

  private:
    struct Pair {
        Ref<Collider> a;  // the trigger, or the earlier collider when both are triggers
        Ref<Collider> b;
        Ref<SceneObject> objectA;
        Ref<SceneObject> objectB;
        bool seen = false;
    };

    void Deliver(const Pair& p, ContactPhase phase);

    World& world_;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<RigidBody>> bodies_;
    std::vector<Pair> contacts_;
};

}  // namespace platform

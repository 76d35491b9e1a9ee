/*
 * Integrates the bodies, then compares this step's overlaps with the pairs kept in contacts_ to
 * decide which contacts begin, stay or end. Components register once and stay listed while
 * disabled; each step skips the inactive ones and drops those destroyed. Callbacks run last, when
 * contacts_ already holds the new result.
 */
#include "platform/services/PhysicsSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/services/Collider.h"
#include "platform/services/RigidBody.h"

namespace platform {

void PhysicsSystem::Register(Collider& collider) {
    Ref<Collider> r(collider);
    if (std::find(colliders_.begin(), colliders_.end(), r) == colliders_.end())
        colliders_.push_back(r);
}

void PhysicsSystem::Register(RigidBody& body) {
    Ref<RigidBody> r(body);
    if (std::find(bodies_.begin(), bodies_.end(), r) == bodies_.end()) bodies_.push_back(r);
}

std::vector<PhysicsSystem::Contact> PhysicsSystem::Contacts() const {
    std::vector<Contact> out;
    for (const Pair& p : contacts_) out.push_back({p.a, p.b});
    return out;
}

void PhysicsSystem::Deliver(const Pair& p, ContactPhase phase) {
    // The objects are stored in the pair because a collider may be gone by the time its contact
    // ends. B is looked up after A's callbacks, which may have destroyed it.
    if (SceneObject* a = p.objectA.Get()) world_.DispatchContact(*a, phase, p.b);
    if (SceneObject* b = p.objectB.Get()) world_.DispatchContact(*b, phase, p.a);
}

void PhysicsSystem::PhysicsStep(float fixedDeltaTime) {
    // Rigid bodies first, so contacts see where things are after this step's motion.
    std::erase_if(bodies_, [](const Ref<RigidBody>& b) { return !b; });
    // Walking a copy keeps the loop valid if a body registers meanwhile.
    std::vector<Ref<RigidBody>> bodies = bodies_;
    for (const Ref<RigidBody>& r : bodies)
        if (RigidBody* b = r.Get(); b && b->IsActiveAndEnabled()) b->Integrate(fixedDeltaTime);

    std::erase_if(colliders_, [](const Ref<Collider>& c) { return !c; });
    std::vector<Collider*> active;
    for (const Ref<Collider>& r : colliders_)
        if (Collider* c = r.Get(); c->IsActiveAndEnabled()) active.push_back(c);

    // Work out every phase before telling anyone, so callbacks cannot change this step's answer.
    for (Pair& p : contacts_) p.seen = false;
    // Events hold indices, not pointers, since push_back may move the pairs.
    std::vector<std::pair<std::size_t, ContactPhase>> events;
    for (std::size_t i = 0; i < active.size(); ++i) {
        for (std::size_t j = i + 1; j < active.size(); ++j) {
            Collider* a = active[i];
            Collider* b = active[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (&a->GetSceneObject() == &b->GetSceneObject()) continue;
            // From here a is a trigger; two triggers keep their list order.
            if (!a->isTrigger) std::swap(a, b);
            if (!a->Overlaps(*b)) continue;
            Ref<Collider> ra(a), rb(b);
            bool both = a->isTrigger && b->isTrigger;
            // The reversed order matches only between two triggers. If a trigger and a plain
            // collider exchange roles, the old pair ends and a new one begins.
            auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Pair& p) {
                return (p.a == ra && p.b == rb) || (both && p.a == rb && p.b == ra);
            });
            if (it != contacts_.end()) {
                it->seen = true;
                events.emplace_back(static_cast<std::size_t>(it - contacts_.begin()),
                                    ContactPhase::Stay);
            } else {
                contacts_.push_back({ra, rb, Ref<SceneObject>(a->GetSceneObject()),
                                     Ref<SceneObject>(b->GetSceneObject()), true});
                events.emplace_back(contacts_.size() - 1, ContactPhase::Begin);
            }
        }
    }
    std::vector<Pair> ended;
    std::vector<Pair> kept;
    for (Pair& p : contacts_) (p.seen ? kept : ended).push_back(p);
    // The indices refer to the list before the split: if pair 0 ended and pair 1 stayed, the event
    // says 1 while kept has that pair at 0.
    std::vector<Pair> current = contacts_;
    contacts_ = std::move(kept);

    for (const auto& [index, phase] : events) Deliver(current[index], phase);
    for (const Pair& p : ended) Deliver(p, ContactPhase::End);
}

}  // namespace platform

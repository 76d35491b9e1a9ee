/*
 * Forwards a component's lookups and clock reads to its owner object and world, and keeps a
 * behaviour's enable flag and routine handles. The world's scheduler runs the routines; the
 * behaviour remembers their handles so that it can stop them together. SetEnabled and the routine
 * calls accept a behaviour without an owner; the lookups need one.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

void Component::TakeEngineSettingsOf(const Component& original, SceneObject& owner) {
    owner_ = &owner;
    type_ = original.type_;
    required_ = original.required_;
}

void Behaviour::TakeEngineSettingsOf(const Component& original, SceneObject& owner) {
    Component::TakeEngineSettingsOf(original, owner);
    // Written directly rather than through SetEnabled, so copying the flag fires no callback. The
    // cast needs an original that is itself a Behaviour.
    enabled_ = static_cast<const Behaviour&>(original).enabled_;
}

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
World& Component::GetWorld() const {
    return owner_->GetWorld();
}
bool Component::CompareTag(std::string_view tag) const {
    return owner_->CompareTag(tag);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner the flag alone is stored, and no callback follows.
    if (!owner_) return;
    World& w = GetWorld();
    // A disable is delivered whenever an enable stands, even on an object whose deactivation is
    // still delivering its callbacks.
    if (!enabled)
        w.Disable(*this);
    else
        w.Enable(*this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->ActiveInHierarchy() || owner_->IsBeingDestroyed() || life_.destroying) {
        LogWarning("Routine couldn't be started because the object '" +
                   (owner_ ? owner_->Name() : std::string("?")) + "' is inactive");
        return {};
    }
    RoutineScheduler& s = GetWorld().Routines();
    // Handles of ended routines are swept out only once 16 have gathered; a behaviour with more
    // running ones keeps them all.
    if (routines_.size() >= 16) {
        std::erase_if(routines_, [&](RoutineHandle h) { return !s.IsRunning(h); });
    }
    // Known to the behaviour before its first step, which may stop it.
    RoutineHandle h = s.Add(std::move(routine), GetHandle());
    if (!h.IsSet()) return h;
    routines_.push_back(h);
    s.Begin(h);
    return h;
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (!handle.IsSet() || !owner_) return;
    GetWorld().Routines().Stop(handle, GetHandle());
}

void Behaviour::StopAllRoutines() {
    if (!owner_) return;
    RoutineScheduler& s = GetWorld().Routines();
    // The list is emptied before stopping begins, so a handle added meanwhile stays out of this
    // loop.
    auto handles = std::move(routines_);
    routines_.clear();
    for (RoutineHandle h : handles) s.Stop(h);
}

float Behaviour::GameTime() const {
    return GetWorld().GameTime();
}
float Behaviour::FrameTime() const {
    return GetWorld().FrameTime();
}
Random& Behaviour::GetRandom() const {
    return GetWorld().GetRandom();
}

}  // namespace platform

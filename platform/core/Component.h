#pragma once
// Components and behaviours: what a scene object carries, and the life-cycle callbacks the
// World calls on them.
//
// Callbacks, in the order a component meets them:
//   OnCreate        once, when the component first sits on an object active in the scene
//   OnEnable        each time it becomes enabled and active
//   OnStart         once, before its first frame update (frame step 3)
//   OnPhysicsStep   each physics step, once started (frame step 2)
//   OnUpdate        each frame, once started (frame step 4)
//   OnLateUpdate    each frame after the routines have resumed (frame step 6)
//   OnContactBegin/Stay/End   trigger-volume contacts of this object, with the other collider
//   OnDisable       on disabling, on deactivation of the object, and before destruction
//   OnDestroy       once, at destruction (only when OnCreate ran)
//   OnApplicationQuit   before the world is torn down
// A component overrides only what it needs; the World stops calling per-frame callbacks that a
// type does not override.
//
// Components are made by SceneObject::AddComponent and copied only by the engine
// (World::Instantiate), by the one rule of Settings.h: the copy is a new component with the
// original's settings. A component added to an object that is being destroyed is never created
// and goes with the object.

#include <functional>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class World;
class Random;
class Collider;
class GizmoRecorder;
class Component;
class ReferenceMap;

// Declares the components a type needs on its own object: `using RequiredComponents =
// Requires<NavigationAgent>;`. AddComponent adds the missing ones first, and a required one
// cannot be destroyed while its dependant is there.
template <class... T>
struct Requires {};

namespace detail {
// How the engine copies components of one type and points their references into a copy.
struct ComponentType {
    Component* (*copy)(const Component& original);  // a new component with the same settings
    void (*remap)(Component& copy, const ReferenceMap& map);
};
}  // namespace detail

class Component : public Object {
  public:
    Component() = default;
    Component(const Component&) = delete;
    ~Component() override = default;

    SceneObject& GetSceneObject() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    // Component lookups, as SceneObject offers them, starting from this component's object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    bool CompareTag(std::string_view tag) const;

    // Plain components are always enabled; behaviours have a flag of their own.
    virtual bool IsEnabled() const { return true; }
    // Enabled, on an object active in the scene, and past its creation callback.
    bool IsActiveAndEnabled() const { return life_.enabled; }
    bool HasStarted() const { return life_.started; }

  protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() { skip_ |= kSkipPhysicsStep; }
    virtual void OnUpdate() { skip_ |= kSkipUpdate; }
    virtual void OnLateUpdate() { skip_ |= kSkipLateUpdate; }
    virtual void OnContactBegin(Ref<Collider> /*other*/) {}
    virtual void OnContactStay(Ref<Collider> /*other*/) {}
    virtual void OnContactEnd(Ref<Collider> /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnDrawGizmosSelected(GizmoRecorder& /*gizmos*/) {}

  private:
    friend class SceneObject;
    friend class World;
    friend class Behaviour;
    friend class RoutineScheduler;
    static constexpr unsigned char kSkipPhysicsStep = 1, kSkipUpdate = 2, kSkipLateUpdate = 4;
    using TypeTest = bool (*)(const Component&);

    // What a copy takes from its original besides its settings: the engine's view of its type,
    // its required components, and a behaviour's enable flag; it belongs to `owner`.
    virtual void TakeEngineSettingsOf(const Component& original, SceneObject& owner);

    // Where the component stands in its life cycle; only the World's life-cycle steps write it.
    struct Life {
        bool created = false;     // OnCreate delivered
        bool started = false;     // OnStart delivered
        bool enabled = false;     // OnEnable delivered and not yet undone by OnDisable
        bool destroying = false;  // its destruction has begun; no creation, enable or routine
        int callbacks = 0;        // its callbacks (and routine steps) running right now
    };

    SceneObject* owner_ = nullptr;
    const detail::ComponentType* type_ = nullptr;
    std::vector<TypeTest> required_;
    Life life_;
    unsigned char skip_ = 0;
    int liveIndex_ = -1;  // slot in the World's per-frame list while enabled
};

// A component with an enable flag and time-sliced routines.
class Behaviour : public Component {
  public:
    Behaviour() = default;

    bool IsEnabled() const override { return enabled_; }
    // Enables or disables; OnEnable / OnDisable follow when the object is active.
    void SetEnabled(bool enabled);

    // Runs the routine's first step now and gives its handle, which the behaviour knows before
    // that step runs: the step may stop its own routine (StopRoutine, StopAllRoutines, or a
    // deactivation), and it then runs no further. On an object that is not active in the scene
    // or is being destroyed, or from a behaviour being destroyed, nothing starts: a warning is
    // logged and the handle stays unset.
    RoutineHandle StartRoutine(Routine routine);
    // Stops that routine; an unset handle, an ended routine or another behaviour's is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Routines and the enable flag: a disabled behaviour keeps its routines, which go on
    // resuming, and may start new ones; deactivating its object (or destroying it) ends them all,
    // whether or not it is enabled. A behaviour whose object a callback of that deactivation made
    // active again before the deactivation reached it (objects top down, components in order)
    // keeps them.

  protected:
    // Shorthands for the world's clock and random.
    float GameTime() const;
    float FrameTime() const;
    Random& GetRandom() const;

  private:
    friend class World;
    void TakeEngineSettingsOf(const Component& original, SceneObject& owner) override;
    bool enabled_ = true;
    std::vector<RoutineHandle> routines_;
};

}  // namespace platform

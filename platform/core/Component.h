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

// Declares the components a type needs on its own object: `using RequiredComponents =
// Requires<NavigationAgent>;`. AddComponent adds the missing ones first, and a required one
// cannot be destroyed while its dependant is there.
template <class... T>
struct Requires {};

class Component : public Object {
  public:
    Component() = default;
    // Copies settings; the copy belongs to no object until the copying code attaches it.
    Component(const Component& other);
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
    bool IsActiveAndEnabled() const { return enabledState_; }
    bool HasStarted() const { return started_; }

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
    static constexpr unsigned char kSkipPhysicsStep = 1, kSkipUpdate = 2, kSkipLateUpdate = 4;
    using Cloner = Component* (*)(const Component&);
    using TypeTest = bool (*)(const Component&);

    SceneObject* owner_ = nullptr;
    Cloner cloner_ = nullptr;
    std::vector<TypeTest> required_;
    bool created_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable delivered and not yet undone
    bool destroying_ = false;
    unsigned char skip_ = 0;
    int liveIndex_ = -1;  // slot in the World's per-frame list while enabled
};

// A component with an enable flag and time-sliced routines.
class Behaviour : public Component {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

    bool IsEnabled() const override { return enabled_; }
    // Enables or disables; OnEnable / OnDisable follow when the object is active.
    void SetEnabled(bool enabled);

    // Runs the routine's first step now and gives its handle. On an object that is not active
    // in the scene nothing starts: a warning is logged and the handle stays unset.
    RoutineHandle StartRoutine(Routine routine);
    // Stops that routine; an unset handle or an ended routine is ignored.
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

  protected:
    // Shorthands for the world's clock and random.
    float GameTime() const;
    float FrameTime() const;
    Random& GetRandom() const;

  private:
    friend class World;
    bool enabled_ = true;
    std::vector<RoutineHandle> routines_;
};

}  // namespace platform

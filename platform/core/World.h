#pragma once
// The World: owns every scene object, runs the frame loop, keeps game time, the engine random,
// key input, the routine scheduler, the service systems and its asset store.
//
// Step(dt) runs one frame:
//   1. game time += dt * time scale (a dt that is not above 0, NaN included, counts as 0);
//      frame time = that scaled dt;
//   2. physics steps while the fixed clock lags game time (at most kMaxPhysicsSteps a frame):
//      physics-step callbacks, then each system's PhysicsStep (rigid bodies, trigger contacts);
//      during them GameTime() is the fixed clock and FrameTime() the fixed step;
//   3. start-up callbacks of components enabled since the previous frame's step 3 and not yet
//      started (a component enabled during this pass starts in the same pass);
//   4. frame updates;
//   5. due routines resume, then each system's FrameUpdate (agents, animators);
//   6. late frame updates;
//   7. due destructions, immediate and timed.
//
// Destroy() is deferred to step 7 of the frame (or of the first frame past its delay), and runs
// disable then destroy callbacks, children first. A destroyed object reads as missing from the
// moment it is destroyed. What callbacks add to an object during its destruction goes with it:
// components added to it are never created, children given to it are destroyed after its own
// destroy callbacks. Tearing the world down calls application quit, then destroys every object
// and every asset of its own store, so a process can build world after world, or one inside
// another.
//
// The world is locked while it runs callbacks: a callback may create, copy, re-parent and
// destroy (deferred) anything, but DestroyImmediate of an object whose own callback (or routine
// step) is running, or of an object above one, or above one whose destruction is under way, is
// refused with an error and becomes a deferred Destroy, as is DestroyImmediate of a copy (or
// what is above it) from the callbacks that Instantiate runs on it; DestroyImmediate of an object
// whose destruction is under way does nothing more. A Step of a world from inside its own step, or
// from inside one of its callbacks, is refused with an error.
//
// While an object is being destroyed: what is its child when its turn comes goes with it
// (children moved out before then live on), children given to it by the callbacks go after its
// own destroy callbacks, components added to it are never created and go with it, and its
// behaviours start no routine. A child that the world may not destroy at once when its turn comes
// (a callback of it or of one below it still running further out, a copy being made in it, or a
// destruction below it under way further out) leaves for the scene root and goes at the end of
// the frame. A child whose own destruction began further out (moved in by a callback) leaves for
// the scene root when this destruction ends, and goes when its own does.
//
// Several worlds may live at once. The current one (Current()) is the world whose step or
// tear-down is running (the innermost, when one world's callback steps another), else the latest
// constructed that still lives; worlds may be torn down in any order, but not from inside their
// own step, callbacks or routine steps (the world's own code is still running there). Code that
// has no scene at hand (asset creation, logging) works through it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Camera;
class GizmoRecorder;

// A service that the frame loop drives: physics, navigation, animation.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void PhysicsStep(float /*fixedDeltaTime*/) {}
    virtual void FrameUpdate(float /*deltaTime*/) {}
};

enum class ContactPhase { Begin, Stay, End };

class World {
  public:
    static constexpr int kMaxPhysicsSteps = 8;

    explicit World(std::uint32_t seed = 0x5eed);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // ---- objects -------------------------------------------------------------------------
    SceneObject& CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // A template object, kept out of the running scene; copy it with Instantiate.
    SceneObject& CreateTemplate(std::string name);
    // Copies an object with its children and components (Settings.h: each component copy has
    // the original's settings and fresh run state); references among the copies' settings that
    // name copied objects name their copies. Creation and enable then run on the copies. As a
    // child: the original's local pose under `parent`. The original may belong to another
    // world; the copy belongs to this one.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    // At a world position and rotation, without a parent.
    SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation);
    // Deferred destruction (end of this frame, or the first frame whose game time has reached
    // `delay` seconds past now; a delay that is not above 0, NaN included, means this frame).
    // Works for scene objects, components and assets. An object of another world is destroyed by
    // its own world, on that world's frames. Destroying what is destroyed already does nothing.
    void Destroy(Ref<Object> object, float delay = 0.0f);
    // Destroys at once. Refused (logged, then deferred as Destroy) while the world is locked for
    // it (see the top of this file).
    void DestroyImmediate(Ref<Object> object);

    // First object with this name, active ones only.
    SceneObject* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::size_t ObjectCount() const;
    // The main camera, or nullptr.
    Camera* MainCamera() const;

    // ---- frame loop and time --------------------------------------------------------------
    void Step(float deltaTime);
    // Runs frames of dt until `seconds` of unscaled time have passed.
    void Run(float seconds, float deltaTime);
    // Application quit for every enabled component (once).
    void Quit();

    float GameTime() const { return static_cast<float>(GameTimeAsDouble()); }
    double GameTimeAsDouble() const { return inPhysics_ ? fixedTime_ : gameTime_; }
    float FrameTime() const { return inPhysics_ ? fixedDeltaTime_ : frameTime_; }
    std::uint64_t FrameCount() const { return frame_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float s) { fixedDeltaTime_ = s > 1e-4f ? s : 1e-4f; }

    Random& GetRandom() { return random_; }
    Input& GetInput() { return input_; }
    RoutineScheduler& Routines() { return routines_; }
    AssetStore& Assets() { return assets_; }

    // ---- services and editor ---------------------------------------------------------------
    // The system of type S, made on first use; systems run in the order they were made.
    template <class S>
    S& GetSystem();
    template <class S>
    S* FindSystem() const;
    // Delivers a trigger contact to the enabled components of an object.
    void DispatchContact(SceneObject& object, ContactPhase phase, Ref<Collider> other);
    // Selection gizmos of every component of an object.
    void DrawGizmosSelected(const SceneObject& object, GizmoRecorder& gizmos) const;

  private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class Camera;
    friend class RoutineScheduler;

    // ---- objects and their life cycle (WorldObjects.cpp) -------------------------------------
    SceneObject& Adopt(std::unique_ptr<SceneObject> object);
    SceneObject& Copy(const SceneObject& original, Transform* parent,
                      const std::pair<Vector3, Quaternion>* pose);
    void ComponentAttached(Component& c);
    void Create(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    // Derives the template and active flags below `object` (itself included) and delivers
    // creation, enable and disable where the active flag changed.
    void RefreshActive(SceneObject& object);
    void DestroyNow(Object& object);
    void DestroySceneObject(SceneObject& object);
    void DestroyComponent(Component& component);
    // Whether a callback of the object (or of one below it) is running, or the destruction of
    // one below it is under way: then it may not be destroyed at once.
    bool Locked(const Object& object) const;
    // Locked's test of a scene object and those below it, short of the copies being made.
    static bool Held(const SceneObject& object);
    template <class F>
    static void Deliver(Component& c, F&& callback);

    // ---- frame loop (World.cpp) ---------------------------------------------------------------
    void RunStarts();
    void ProcessDestructions();
    void CompactLive();
    template <class F>
    void ForEachLive(unsigned char skipBit, F&& f);

    AssetStore assets_;  // first member, so that it goes last; emptied after every object
    std::vector<std::unique_ptr<SceneObject>> objects_;  // holes left by destruction
    std::size_t objectCount_ = 0;
    std::vector<Component*> live_;  // enabled components, holes allowed
    bool liveDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;
    struct PendingDestroy {
        Handle handle;
        double due;  // game time; negative for "this frame"
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<Ref<SceneObject>> making_;  // copies whose creation callbacks run (Instantiate)
    std::vector<Camera*> cameras_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemsByType_;

    RoutineScheduler routines_;
    Random random_;
    Input input_;
    double gameTime_ = 0.0;
    double fixedTime_ = 0.0;
    float frameTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = 0.02f;
    std::uint64_t frame_ = 0;
    bool inPhysics_ = false;
    bool stepping_ = false;
    int callbackDepth_ = 0;  // callbacks and routine steps of this world running now
    bool quit_ = false;
};

// Deferred destruction through the current world; immediate when there is none.
void Destroy(Ref<Object> object, float delay = 0.0f);

// ---- templates -------------------------------------------------------------------------------

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || o->IsTemplate() || (!includeInactive && !o->ActiveInHierarchy())) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (!o || o->IsTemplate() || (!includeInactive && !o->ActiveInHierarchy())) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <class F>
void World::Deliver(Component& c, F&& callback) {
    // The lock of DestroyImmediate: a component is not destroyed at once while this is above 0,
    // so it outlives its own callback; nor is its world stepped.
    World& w = *c.owner_->world_;
    ++c.life_.callbacks;
    ++w.callbackDepth_;
    callback(c);
    --w.callbackDepth_;
    --c.life_.callbacks;
}

template <class S>
S& World::GetSystem() {
    auto it = systemsByType_.find(typeid(S));
    if (it != systemsByType_.end()) return static_cast<S&>(*it->second);
    auto s = std::make_unique<S>(*this);
    S& ref = *s;
    systemsByType_.emplace(typeid(S), s.get());
    systems_.push_back(std::move(s));
    return ref;
}

template <class S>
S* World::FindSystem() const {
    auto it = systemsByType_.find(typeid(S));
    return it != systemsByType_.end() ? static_cast<S*>(it->second) : nullptr;
}

}  // namespace platform

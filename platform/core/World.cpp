// The World's frame loop, time, systems, contacts and the registry of live worlds. Objects and
// their life cycle: WorldObjects.cpp.
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Camera.h"
#include "platform/core/Editor.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Live worlds in construction order, and the worlds whose step (or tear-down) is running,
// innermost last. The current world is the innermost running one, else the latest live one.
std::vector<World*>& LiveWorlds() {
    // Built on first use, so the list exists even for a world constructed during static
    // initialization.
    static std::vector<World*> worlds;
    return worlds;
}
std::vector<World*>& Running() {
    static std::vector<World*> worlds;
    return worlds;
}

// Makes `w` the current world for as long as it lives.
struct RunningScope {
    explicit RunningScope(World* w) { Running().push_back(w); }
    ~RunningScope() { Running().pop_back(); }
    // A copy would pop a second entry in its destructor and unbalance the stack.
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

World::World(std::uint32_t seed) : routines_(*this), random_(seed) {
    if (LiveWorlds().empty())
        SetLogClock([] {
            // Looked up on each call, so log times follow whichever world is current rather than
            // the one that installed the clock.
            const World* w = World::Current();
            return w ? w->GameTimeAsDouble() : 0.0;
        });
    LiveWorlds().push_back(this);
}

World::~World() {
    // Tear-down callbacks see this world as the current one.
    RunningScope running(this);
    Quit();
    // Disable and destroy every object, children first; callbacks may make more, so go on until
    // none is left.
    while (objectCount_ > 0) {
        // Indexed with the size read again each turn, since callbacks may append objects and
        // reallocate the vector. Objects without a parent go first; the second loop takes whatever
        // is left.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            if (o && !o->GetTransform().Parent()) DestroySceneObject(*o);
        }
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]) DestroySceneObject(*objects_[i]);
    }
    // Routines, systems and assets are released only after the last object is gone, so they are
    // still there while the tear-down callbacks run.
    routines_.Clear();
    systemsByType_.clear();
    systems_.clear();
    assets_.DestroyAll();
    std::erase(LiveWorlds(), this);
    if (LiveWorlds().empty()) SetLogClock(nullptr);
}

World* World::Current() {
    if (!Running().empty()) return Running().back();
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// ---- frame loop ------------------------------------------------------------------------------

template <class F>
void World::ForEachLive(unsigned char skipBit, F&& f) {
    // Components enabled during the pass are appended and not yet started: they are skipped.
    const std::size_t n = live_.size();
    // Null slots are components that have left the list. Step closes these gaps only after its
    // last pass, so indices hold still during a pass.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->life_.started || (c->skip_ & skipBit)) continue;
        Deliver(*c, f);
    }
}

void World::RunStarts() {
    // The size is read again each turn, so entries added by an OnStart are handled in this same
    // pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        // A component disabled before its turn is dropped from the list without being started.
        if (!c || c->life_.started || !c->life_.enabled) continue;
        // Set before the callback, so a second entry for the same component cannot start it twice.
        c->life_.started = true;
        Deliver(*c, [](Component& x) { x.OnStart(); });
    }
    pendingStart_.clear();
}

void World::Step(float deltaTime) {
    if (stepping_ || callbackDepth_ > 0) {
        LogError(
            "World::Step was called from inside the same world's step or callback; the call "
            "is ignored");
        return;
    }
    stepping_ = true;
    RunningScope running(this);
    ++frame_;
    input_.BeginFrame();
    // A negative or NaN delta fails the comparison and counts as 0: the frame still runs, but game
    // time stands still.
    frameTime_ = (deltaTime > 0.0f ? deltaTime : 0.0f) * timeScale_;
    gameTime_ += frameTime_;

    int steps = 0;
    // Fixed time trails game time in whole steps. With a step of 0.02 and game time at 0.05, two
    // steps run and the remaining 0.01 carries over to the next frame. The 1e-9 keeps rounding
    // from delaying a step that is just due.
    while (fixedTime_ + fixedDeltaTime_ <= gameTime_ + 1e-9) {
        if (steps == kMaxPhysicsSteps) {
            fixedTime_ = gameTime_;  // drop the backlog rather than spiral
            break;
        }
        fixedTime_ += fixedDeltaTime_;
        inPhysics_ = true;
        ForEachLive(Component::kSkipPhysicsStep, [](Component& c) { c.OnPhysicsStep(); });
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(fixedDeltaTime_);
        inPhysics_ = false;
        ++steps;
    }

    // Runs before the update pass, so a component started here gets its first OnUpdate in the same
    // frame. The physics steps above came earlier and skipped it.
    RunStarts();
    ForEachLive(Component::kSkipUpdate, [](Component& c) { c.OnUpdate(); });
    routines_.ResumeDue();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FrameUpdate(frameTime_);
    ForEachLive(Component::kSkipLateUpdate, [](Component& c) { c.OnLateUpdate(); });
    // Queued destructions wait until the frame's callbacks are done; compacting follows so that it
    // also closes the gaps they leave.
    ProcessDestructions();
    if (liveDirty_) CompactLive();
    input_.EndFrame();
    stepping_ = false;
}

void World::Run(float seconds, float deltaTime) {
    // Written as a negation so that NaN is refused too; a zero delta would never reach the end.
    if (!(deltaTime > 0.0f)) return;
    double end = seconds;
    // Covers at least the requested time: 1 second at 0.3 takes four steps, at 0.25 exactly four.
    // The 1e-9 avoids an extra step when the sum lands just short of the end.
    for (double t = 0.0; t + 1e-9 < end; t += deltaTime) Step(deltaTime);
}

void World::ProcessDestructions() {
    // Destruction callbacks may queue more destructions; those due now run in this pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Copied, because a callback in DestroyNow may grow the queue and move its storage.
        PendingDestroy d = destroyQueue_[i];
        // Measured in game time, so a time scale of 0 holds back delayed destructions.
        if (d.due > gameTime_) continue;
        // Cleared before the callbacks run; the erase below removes entries by their empty handle.
        destroyQueue_[i].handle = {};
        // Resolves to null when the object is already gone, for instance through an earlier entry
        // for it.
        if (Object* o = detail::Resolve(d.handle)) DestroyNow(*o);
    }
    std::erase_if(destroyQueue_, [](const PendingDestroy& d) { return d.handle.index == 0; });
    // Compacts only above 64 slots and when less than half are in use: of 100 slots, 49 live
    // objects trigger it and 50 do not.
    if (objectCount_ * 2 < objects_.size() && objects_.size() > 64) {
        std::size_t keep = 0;
        for (auto& o : objects_) {
            if (!o) continue;
            // Must precede the move, which leaves o empty.
            o->worldIndex_ = keep;
            objects_[keep++] = std::move(o);
        }
        objects_.resize(keep);
    }
}

void World::CompactLive() {
    std::size_t keep = 0;
    // Writing never overtakes reading, so the list shrinks in place, keeps its order and refreshes
    // each stored index.
    for (Component* c : live_) {
        if (!c) continue;
        c->liveIndex_ = static_cast<int>(keep);
        live_[keep++] = c;
    }
    live_.resize(keep);
    liveDirty_ = false;
}

void World::Quit() {
    if (quit_) return;
    // Set before the callbacks, so a Quit from inside one returns at once and the destructor does
    // not notify again after an explicit Quit.
    quit_ = true;
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]) Deliver(*c, [](Component& x) { x.OnApplicationQuit(); });
}

// ---- scene queries, contacts, gizmos ---------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
    // Returns the first match in storage order; templates and inactive objects are passed over.
    for (const auto& o : objects_)
        if (o && !o->IsTemplate() && o->ActiveInHierarchy() && o->Name() == name) return o.get();
    return nullptr;
}

std::size_t World::ObjectCount() const {
    return objectCount_;
}

Camera* World::MainCamera() const {
    for (Camera* c : cameras_)
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

void World::DispatchContact(SceneObject& object, ContactPhase phase, Ref<Collider> other) {
    std::vector<Ref<Component>> comps;
    // Works on a snapshot of references, since a callback may add or destroy components. Destroyed
    // ones then read as null, and added ones miss this contact.
    for (const auto& c : object.components_) comps.emplace_back(c.get());
    for (const auto& r : comps) {
        Component* c = r.Get();
        // Tested just before each delivery, as an earlier callback may have disabled the
        // component. Unlike the frame passes, this does not require it to have started.
        if (!c || !c->life_.enabled) continue;
        Deliver(*c, [&](Component& x) {
            switch (phase) {
                case ContactPhase::Begin:
                    x.OnContactBegin(other);
                    break;
                case ContactPhase::Stay:
                    x.OnContactStay(other);
                    break;
                case ContactPhase::End:
                    x.OnContactEnd(other);
                    break;
            }
        });
    }
}

void World::DrawGizmosSelected(const SceneObject& object, GizmoRecorder& gizmos) const {
    // Calls every component directly, disabled ones included, without going through Deliver.
    for (const auto& c : object.components_) c->OnDrawGizmosSelected(gizmos);
}

}  // namespace platform

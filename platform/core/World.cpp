// The World's frame loop, time, systems, contacts and the registry of live worlds. Objects and
// their life cycle: WorldObjects.cpp.
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Camera.h"
#include "platform/core/Editor.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// Live worlds in construction order; the current one is the stepping world, else the latest.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
World* g_current = nullptr;

bool IsLive(const World* w) {
    const auto& all = LiveWorlds();
    return w && std::find(all.begin(), all.end(), w) != all.end();
}

World* LatestLive() {
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

}  // namespace

World::World(std::uint32_t seed) : routines_(*this), random_(seed) {
    if (LiveWorlds().empty())
        SetLogClock([] { return g_current ? g_current->GameTimeAsDouble() : 0.0; });
    LiveWorlds().push_back(this);
    g_current = this;
}

World::~World() {
    // Tear-down callbacks see this world as the current one.
    World* outer = g_current;
    g_current = this;
    Quit();
    tearingDown_ = true;
    // Disable and destroy every object, children first; callbacks may make more, so go on until
    // none is left.
    while (objectCount_ > 0) {
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            SceneObject* o = objects_[i].get();
            if (o && !o->GetTransform().Parent()) DestroySceneObject(*o);
        }
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]) DestroySceneObject(*objects_[i]);
    }
    routines_.Clear();
    systemsByType_.clear();
    systems_.clear();
    assets_.DestroyAll();
    std::erase(LiveWorlds(), this);
    g_current = outer != this && IsLive(outer) ? outer : LatestLive();
    if (LiveWorlds().empty()) SetLogClock(nullptr);
}

World* World::Current() {
    return g_current;
}

// ---- frame loop ------------------------------------------------------------------------------

template <class F>
void World::ForEachLive(unsigned char skipBit, F&& f) {
    // Components enabled during the pass are appended and not yet started: they are skipped.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->life_.started || (c->skip_ & skipBit)) continue;
        Deliver(*c, f);
    }
}

void World::RunStarts() {
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c || c->life_.started || !c->life_.enabled) continue;
        c->life_.started = true;
        Deliver(*c, [](Component& x) { x.OnStart(); });
    }
    pendingStart_.clear();
}

void World::Step(float deltaTime) {
    if (stepping_) {
        LogError("World::Step was called from inside the same world's step; the call is ignored");
        return;
    }
    stepping_ = true;
    World* outer = g_current;
    g_current = this;
    ++frame_;
    input_.BeginFrame();
    frameTime_ = (deltaTime > 0.0f ? deltaTime : 0.0f) * timeScale_;
    gameTime_ += frameTime_;

    int steps = 0;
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

    RunStarts();
    ForEachLive(Component::kSkipUpdate, [](Component& c) { c.OnUpdate(); });
    routines_.ResumeDue();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FrameUpdate(frameTime_);
    ForEachLive(Component::kSkipLateUpdate, [](Component& c) { c.OnLateUpdate(); });
    ProcessDestructions();
    if (liveDirty_) CompactLive();
    input_.EndFrame();
    stepping_ = false;
    g_current = IsLive(outer) ? outer : LatestLive();
}

void World::Run(float seconds, float deltaTime) {
    if (!(deltaTime > 0.0f)) return;
    double end = seconds;
    for (double t = 0.0; t + 1e-9 < end; t += deltaTime) Step(deltaTime);
}

void World::ProcessDestructions() {
    // Destruction callbacks may queue more destructions; those due now run in this pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        PendingDestroy d = destroyQueue_[i];
        if (d.due > gameTime_) continue;
        destroyQueue_[i].handle = {};
        if (Object* o = detail::Resolve(d.handle)) DestroyNow(*o);
    }
    std::erase_if(destroyQueue_, [](const PendingDestroy& d) { return d.handle.index == 0; });
    if (objectCount_ * 2 < objects_.size() && objects_.size() > 64) {
        std::size_t keep = 0;
        for (auto& o : objects_) {
            if (!o) continue;
            o->worldIndex_ = keep;
            objects_[keep++] = std::move(o);
        }
        objects_.resize(keep);
    }
}

void World::CompactLive() {
    std::size_t keep = 0;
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
    quit_ = true;
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = live_[i]) Deliver(*c, [](Component& x) { x.OnApplicationQuit(); });
}

// ---- scene queries, contacts, gizmos ---------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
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
    for (const auto& c : object.components_) comps.emplace_back(c.get());
    for (const auto& r : comps) {
        Component* c = r.Get();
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
    for (const auto& c : object.components_) c->OnDrawGizmosSelected(gizmos);
}

}  // namespace platform

#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Asset.h"
#include "platform/core/Camera.h"
#include "platform/core/Editor.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
World* g_current = nullptr;
}

World::World(std::uint32_t seed) : routines_(*this), random_(seed) {
    previous_ = g_current;
    g_current = this;
    SetLogClock([this] { return GameTimeAsDouble(); });
}

World::~World() {
    Quit();
    tearingDown_ = true;
    // Disable and destroy every object, children first, then drop what is left.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (o && !o->GetTransform().Parent()) DestroySceneObject(*o);
    }
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i]) DestroySceneObject(*objects_[i]);
    routines_.Clear();
    systemsByType_.clear();
    systems_.clear();
    AssetStore::DestroyAll();
    g_current = previous_;
    if (g_current) {
        World* w = g_current;
        SetLogClock([w] { return w->GameTimeAsDouble(); });
    } else {
        SetLogClock(nullptr);
    }
}

World* World::Current() {
    return g_current;
}

void Destroy(Ref<Object> object, float delay) {
    if (World* w = World::Current())
        w->Destroy(object, delay);
    else if (Object* o = object.Get()) {
        if (auto* a = dynamic_cast<Asset*>(o)) AssetStore::Destroy(a);
    }
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject& World::Adopt(std::unique_ptr<SceneObject> object) {
    object->worldIndex_ = objects_.size();
    SceneObject& ref = *object;
    objects_.push_back(std::move(object));
    ++objectCount_;
    return ref;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    SceneObject& o = Adopt(std::make_unique<SceneObject>(*this, std::move(name)));
    if (parent) {
        o.GetTransform().parent_ = parent;
        parent->children_.push_back(&o.GetTransform());
        o.template_ = parent->GetSceneObject().template_;
    }
    o.activeInHierarchy_ = !o.template_ && (!parent || parent->GetSceneObject().activeInHierarchy_);
    return o;
}

SceneObject& World::CreateTemplate(std::string name) {
    SceneObject& o = Adopt(std::make_unique<SceneObject>(*this, std::move(name)));
    o.template_ = true;
    o.activeInHierarchy_ = false;
    return o;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    return Copy(original, parent, nullptr);
}

SceneObject& World::Instantiate(const SceneObject& original, Vector3 position,
                                Quaternion rotation) {
    std::pair<Vector3, Quaternion> pose{position, rotation};
    return Copy(original, nullptr, &pose);
}

SceneObject& World::Copy(const SceneObject& original, Transform* parent,
                         const std::pair<Vector3, Quaternion>* pose) {
    // Pre-order list of the originals, so children keep their order and parents come first.
    std::vector<const SceneObject*> originals;
    std::vector<const SceneObject*> stack{&original};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        originals.push_back(o);
        const auto& ch = o->GetTransform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->GetSceneObject());
    }

    // Every copied object gets a handle before any is made, so that references among them can
    // be pointed at the copies while the components are copied.
    detail::CloneContext ctx;
    std::vector<Handle> reserved;
    for (const SceneObject* o : originals) {
        reserved.push_back(ctx.remap[o->GetHandle().index] = Object::ReserveHandle());
        for (const auto& c : o->Components())
            reserved.push_back(ctx.remap[c->GetHandle().index] = Object::ReserveHandle());
    }

    std::vector<SceneObject*> copies;
    std::unordered_map<const SceneObject*, SceneObject*> copyOf;
    detail::CloneContext* outer = detail::CloneContext::active;
    detail::CloneContext::active = &ctx;
    for (const SceneObject* o : originals) {
        auto copy = std::unique_ptr<SceneObject>(new SceneObject(*this, *o));
        for (const auto& c : o->Components()) {
            Component* cc = c->cloner_ ? c->cloner_(*c) : nullptr;
            if (!cc) continue;
            cc->owner_ = copy.get();
            copy->components_.emplace_back(cc);
        }
        copy->transform_ = static_cast<Transform*>(copy->components_.front().get());
        copyOf[o] = copy.get();
        copies.push_back(&Adopt(std::move(copy)));
    }
    detail::CloneContext::active = outer;
    for (Handle h : reserved) Object::ReleaseReservedHandle(h);  // unclaimed ones only

    for (std::size_t i = 1; i < originals.size(); ++i) {
        const SceneObject& p = originals[i]->GetTransform().Parent()->GetSceneObject();
        Transform& pt = copyOf[&p]->GetTransform();
        Transform& t = copies[i]->GetTransform();
        t.parent_ = &pt;
        pt.children_.push_back(&t);
    }
    SceneObject& root = *copies.front();
    root.SetName(original.Name() + "(Clone)");
    Transform& rt = root.GetTransform();
    if (parent) {
        rt.parent_ = parent;
        parent->children_.push_back(&rt);
    } else if (original.GetTransform().Parent()) {
        // A copy of a nested object keeps its world pose at the scene root.
        rt.localPosition_ = original.GetTransform().Position();
        rt.localRotation_ = original.GetTransform().Rotation();
        rt.localScale_ = original.GetTransform().LossyScale();
    }
    if (pose) {
        rt.localPosition_ = pose->first;
        rt.localRotation_ = pose->second;
    }
    bool parentTemplate = parent && parent->GetSceneObject().template_;
    for (SceneObject* c : copies) {
        c->template_ = parentTemplate;
        c->activeInHierarchy_ = false;
    }
    RefreshActive(root);
    return root;
}

void World::Destroy(Ref<Object> object, float delay) {
    if (!object) return;
    double due = delay > 0.0f ? gameTime_ + static_cast<double>(delay) : -1.0;
    destroyQueue_.push_back({object.GetHandle(), due});
}

void World::DestroyImmediate(Ref<Object> object) {
    if (Object* o = object.Get()) DestroyNow(*o);
}

SceneObject* World::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->template_ && o->activeInHierarchy_ && o->Name() == name) return o.get();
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

// ---- life cycle ------------------------------------------------------------------------------

void World::ComponentAttached(Component& c) {
    if (c.owner_->activeInHierarchy_) {
        Create(c);
        if (c.IsEnabled() && c.owner_->activeInHierarchy_ && !c.destroying_) Enable(c);
    }
}

void World::Create(Component& c) {
    if (c.created_) return;
    c.created_ = true;
    c.OnCreate();
}

void World::Enable(Component& c) {
    if (c.enabledState_ || c.destroying_) return;
    c.enabledState_ = true;
    if (dynamic_cast<Transform*>(&c) == nullptr) {
        c.liveIndex_ = static_cast<int>(live_.size());
        live_.push_back(&c);
        if (!c.started_) pendingStart_.push_back(Ref<Component>(&c));
    }
    c.OnEnable();
}

void World::Disable(Component& c) {
    if (!c.enabledState_) return;
    c.enabledState_ = false;
    if (c.liveIndex_ >= 0) {
        live_[c.liveIndex_] = nullptr;
        c.liveIndex_ = -1;
        liveDirty_ = true;
    }
    c.OnDisable();
}

void World::RefreshActive(SceneObject& object) {
    // Walk the subtree first, then deliver callbacks, so callbacks that change the hierarchy do
    // not disturb the walk.
    std::vector<SceneObject*> changed;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        Transform* p = o->GetTransform().Parent();
        // Below the walk's start, being part of a template follows the parent.
        if (o != &object && p) o->template_ = p->GetSceneObject().template_;
        bool parentActive = p ? p->GetSceneObject().activeInHierarchy_ : true;
        bool active = !o->template_ && !o->destroying_ && o->activeSelf_ && parentActive;
        if (active != o->activeInHierarchy_) {
            o->activeInHierarchy_ = active;
            changed.push_back(o);
        }
        const auto& ch = o->GetTransform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->GetSceneObject());
    }
    for (SceneObject* o : changed) {
        Ref<SceneObject> alive(o);
        if (!alive) continue;
        // Snapshot: a callback may add components to this object.
        std::vector<Ref<Component>> comps;
        for (const auto& c : o->components_) comps.emplace_back(c.get());
        for (const Ref<Component>& r : comps) {
            Component* c = r.Get();
            if (!c || c->destroying_) continue;
            if (o->activeInHierarchy_) {
                Create(*c);
                if (c->IsEnabled() && o->activeInHierarchy_) Enable(*c);
            } else {
                Disable(*c);
                if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllRoutines();
            }
        }
    }
}

void World::DestroyNow(Object& object) {
    if (auto* o = dynamic_cast<SceneObject*>(&object))
        DestroySceneObject(*o);
    else if (auto* c = dynamic_cast<Component*>(&object))
        DestroyComponent(*c);
    else if (auto* a = dynamic_cast<Asset*>(&object))
        AssetStore::Destroy(a);
}

void World::DestroySceneObject(SceneObject& object) {
    if (object.destroying_) return;
    object.destroying_ = true;
    // Children first.
    std::vector<Transform*> children = object.GetTransform().Children();
    for (Transform* child : children) DestroySceneObject(child->GetSceneObject());
    for (const auto& c : object.components_) {
        c->destroying_ = true;
        Disable(*c);
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->StopAllRoutines();
    }
    for (const auto& c : object.components_)
        if (c->created_) c->OnDestroy();
    object.activeInHierarchy_ = false;
    Transform& t = object.GetTransform();
    if (t.parent_) std::erase(t.parent_->children_, &t);
    t.parent_ = nullptr;
    std::size_t index = object.worldIndex_;
    std::unique_ptr<SceneObject> doomed = std::move(objects_[index]);
    --objectCount_;
}

void World::DestroyComponent(Component& component) {
    if (component.destroying_) return;
    SceneObject& owner = *component.owner_;
    if (&component == &owner.GetTransform()) {
        LogError("Can't destroy the Transform of '" + owner.Name() +
                 "'; destroy the object instead");
        return;
    }
    if (!owner.destroying_) {
        for (const auto& other : owner.components_) {
            if (other.get() == &component || other->destroying_) continue;
            for (auto test : other->required_) {
                if (!test(component)) continue;
                bool another = false;
                for (const auto& z : owner.components_)
                    if (z.get() != &component && z.get() != other.get() && test(*z)) another = true;
                if (!another) {
                    LogError("Can't remove a component of '" + owner.Name() +
                             "' because another component depends on it");
                    return;
                }
            }
        }
    }
    component.destroying_ = true;
    Disable(component);
    if (auto* b = dynamic_cast<Behaviour*>(&component)) b->StopAllRoutines();
    if (component.created_) component.OnDestroy();
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

// ---- frame loop ------------------------------------------------------------------------------

template <class F>
void World::ForEachLive(unsigned char skipBit, F&& f) {
    // Components enabled during the pass are appended and not yet started: they are skipped.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->started_ || (c->skip_ & skipBit)) continue;
        f(*c);
    }
}

void World::RunStarts() {
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c || c->started_ || !c->enabledState_) continue;
        c->started_ = true;
        c->OnStart();
    }
    pendingStart_.clear();
}

void World::Step(float deltaTime) {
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
    g_current = outer;
}

void World::Run(float seconds, float deltaTime) {
    if (deltaTime <= 0.0f) return;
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
        if (Component* c = live_[i]) c->OnApplicationQuit();
}

void World::DispatchContact(SceneObject& object, ContactPhase phase, Ref<Collider> other) {
    std::vector<Ref<Component>> comps;
    for (const auto& c : object.components_) comps.emplace_back(c.get());
    for (const auto& r : comps) {
        Component* c = r.Get();
        if (!c || !c->enabledState_) continue;
        switch (phase) {
            case ContactPhase::Begin:
                c->OnContactBegin(other);
                break;
            case ContactPhase::Stay:
                c->OnContactStay(other);
                break;
            case ContactPhase::End:
                c->OnContactEnd(other);
                break;
        }
    }
}

void World::DrawGizmosSelected(const SceneObject& object, GizmoRecorder& gizmos) const {
    for (const auto& c : object.components_) c->OnDrawGizmosSelected(gizmos);
}

}  // namespace platform

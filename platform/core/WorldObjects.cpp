// The World's objects: creation, copying, activation and destruction, and the life-cycle
// callbacks they deliver. The frame loop: World.cpp.
#include <algorithm>

#include "platform/core/Asset.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {
namespace {

World* OwnerWorld(Object& object) {
    if (auto* o = dynamic_cast<SceneObject*>(&object)) return &o->GetWorld();
    if (auto* c = dynamic_cast<Component*>(&object)) return &c->GetWorld();
    return nullptr;  // an asset: no world's frames are needed to destroy it
}

void StopRoutines(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllRoutines();
}

}  // namespace

void Destroy(Ref<Object> object, float delay) {
    if (World* w = World::Current())
        w->Destroy(object, delay);
    else if (auto* a = dynamic_cast<Asset*>(object.Get()))
        AssetStore::Destroy(a);
}

// ---- creation and copying --------------------------------------------------------------------

SceneObject& World::Adopt(std::unique_ptr<SceneObject> object) {
    object->worldIndex_ = objects_.size();
    SceneObject& ref = *object;
    objects_.push_back(std::move(object));
    ++objectCount_;
    return ref;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    if (parent && &parent->GetSceneObject().GetWorld() != this) {
        LogError("'" + name + "' can't be made a child of '" + parent->GetSceneObject().Name() +
                 "' of another world; it is made at the scene root");
        parent = nullptr;
    }
    SceneObject& o = Adopt(std::make_unique<SceneObject>(*this, std::move(name)));
    o.GetTransform().Link(parent);
    RefreshActive(o);
    return o;
}

SceneObject& World::CreateTemplate(std::string name) {
    SceneObject& o = Adopt(std::make_unique<SceneObject>(*this, std::move(name)));
    o.life_.templateRoot = true;
    RefreshActive(o);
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
    if (parent && &parent->GetSceneObject().GetWorld() != this) {
        LogError("A copy of '" + original.Name() + "' can't be made a child of '" +
                 parent->GetSceneObject().Name() + "' of another world; it is made at the root");
        parent = nullptr;
    }
    // Pre-order list of the originals with the index of each one's parent in it, so children
    // keep their order and parents come first. No callback runs until the copy is complete.
    struct Original {
        const SceneObject* object;
        std::size_t parent;
    };
    std::vector<Original> originals;
    std::vector<Original> stack{{&original, 0}};
    while (!stack.empty()) {
        Original o = stack.back();
        stack.pop_back();
        const std::size_t index = originals.size();
        originals.push_back(o);
        const auto& ch = o.object->GetTransform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back({&(*it)->GetSceneObject(), index});
    }

    // 1. Copy every object and component: settings only, the run state of new ones.
    ReferenceMap map;
    std::vector<SceneObject*> copies;
    copies.reserve(originals.size());
    for (const Original& o : originals) {
        const SceneObject& from = *o.object;
        SceneObject& copy = Adopt(std::make_unique<SceneObject>(*this, from.Name()));
        copy.CopyOwnSettingsFrom(from);
        map.Add(from.GetHandle(), copy.GetHandle());
        map.Add(from.GetTransform().GetHandle(), copy.GetTransform().GetHandle());
        for (std::size_t i = 1; i < from.components_.size(); ++i) {
            const Component& c = *from.components_[i];
            std::unique_ptr<Component> cc(c.type_->copy(c));
            cc->TakeEngineSettingsOf(c, copy);
            map.Add(c.GetHandle(), cc->GetHandle());
            copy.components_.push_back(std::move(cc));
        }
        copies.push_back(&copy);
    }
    // 2. The hierarchy of the copies.
    for (std::size_t i = 1; i < originals.size(); ++i)
        copies[i]->GetTransform().Link(&copies[originals[i].parent]->GetTransform());
    // 3. References among the settings that name originals now name their copies.
    for (SceneObject* copy : copies)
        for (const auto& c : copy->components_) c->type_->remap(*c, map);

    SceneObject& root = *copies.front();
    root.SetName(original.Name() + "(Clone)");
    Transform& rt = root.GetTransform();
    rt.Link(parent);
    if (!parent && original.GetTransform().Parent()) {
        // A copy of a nested object keeps its world pose at the scene root.
        rt.SetLocalPosition(original.GetTransform().Position());
        rt.SetLocalRotation(original.GetTransform().Rotation());
        rt.SetLocalScale(original.GetTransform().LossyScale());
    }
    if (pose) {
        rt.SetLocalPosition(pose->first);
        rt.SetLocalRotation(pose->second);
    }
    // 4. Creation and enable on the copies. Their callbacks may not destroy the copy at once
    // (Locked): Instantiate returns it.
    making_.emplace_back(&root);
    RefreshActive(root);
    making_.pop_back();
    return root;
}

// ---- life cycle ------------------------------------------------------------------------------

void World::ComponentAttached(Component& c) {
    SceneObject& o = *c.owner_;
    if (o.life_.destroying) {
        // Never created: it goes with the object, without callbacks.
        c.life_.destroying = true;
        return;
    }
    if (o.life_.activeInHierarchy) {
        Create(c);
        Enable(c);
    }
}

void World::Create(Component& c) {
    if (c.life_.created || c.life_.destroying) return;
    c.life_.created = true;
    Deliver(c, [](Component& x) { x.OnCreate(); });
}

// Only a created component that is enabled itself, on an object active in the hierarchy (which
// a creation callback may have changed), is enabled.
void World::Enable(Component& c) {
    if (c.life_.enabled || c.life_.destroying || !c.life_.created || !c.IsEnabled() ||
        !c.owner_->life_.activeInHierarchy)
        return;
    c.life_.enabled = true;
    if (&c != &c.owner_->GetTransform()) {
        c.liveIndex_ = static_cast<int>(live_.size());
        live_.push_back(&c);
        if (!c.life_.started) pendingStart_.push_back(Ref<Component>(&c));
    }
    Deliver(c, [](Component& x) { x.OnEnable(); });
}

void World::Disable(Component& c) {
    if (!c.life_.enabled) return;
    c.life_.enabled = false;
    if (c.liveIndex_ >= 0) {
        live_[c.liveIndex_] = nullptr;
        c.liveIndex_ = -1;
        liveDirty_ = true;
    }
    Deliver(c, [](Component& x) { x.OnDisable(); });
}

void World::RefreshActive(SceneObject& object) {
    // Derive the flags over the whole subtree first, then deliver callbacks, so callbacks that
    // change the hierarchy do not disturb the walk. Callbacks may destroy any object of the list
    // at once, so it holds references, not pointers.
    std::vector<Ref<SceneObject>> changed;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        const Transform* p = o->GetTransform().Parent();
        SceneObject::Life& life = o->life_;
        life.isTemplate = life.templateRoot || (p && p->GetSceneObject().life_.isTemplate);
        const bool parentActive = p ? p->GetSceneObject().life_.activeInHierarchy : true;
        const bool active = !life.isTemplate && !life.destroying && life.activeSelf && parentActive;
        if (active != life.activeInHierarchy) {
            life.activeInHierarchy = active;
            changed.emplace_back(o);
        }
        const auto& ch = o->GetTransform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(&(*it)->GetSceneObject());
    }
    std::vector<Ref<Component>> comps;
    for (const Ref<SceneObject>& r : changed) {
        SceneObject* o = r.Get();
        if (!o) continue;
        // A snapshot: a callback may add components to this object or destroy some.
        comps.clear();
        for (const auto& c : o->components_) comps.emplace_back(c.get());
        for (const Ref<Component>& cr : comps) {
            Component* c = cr.Get();
            if (!c || c->life_.destroying) continue;
            if (o->life_.activeInHierarchy) {
                Create(*c);
                Enable(*c);
            } else {
                Disable(*c);
                StopRoutines(*c);
            }
        }
    }
}

// ---- destruction -----------------------------------------------------------------------------

void World::Destroy(Ref<Object> object, float delay) {
    Object* o = object.Get();
    if (!o) return;
    World* owner = OwnerWorld(*o);
    if (owner && owner != this) {
        owner->Destroy(object, delay);
        return;
    }
    double due = delay > 0.0f ? gameTime_ + static_cast<double>(delay) : -1.0;
    destroyQueue_.push_back({object.GetHandle(), due});
}

void World::DestroyImmediate(Ref<Object> object) {
    Object* o = object.Get();
    if (!o) return;
    World* owner = OwnerWorld(*o);
    if (owner && owner != this) {
        owner->DestroyImmediate(object);
        return;
    }
    // Its destruction is under way already: it goes when that ends.
    if (auto* c = dynamic_cast<Component*>(o);
        c && (c->life_.destroying || c->owner_->life_.destroying))
        return;
    if (auto* so = dynamic_cast<SceneObject*>(o); so && so->life_.destroying) return;
    if (Locked(*o)) {
        LogError("DestroyImmediate of '" + o->Name() +
                 "' while a callback of it, or the destruction of something below it, runs; it is "
                 "destroyed at the end of the frame instead");
        Destroy(object);
        return;
    }
    DestroyNow(*o);
}

bool World::Locked(const Object& object) const {
    if (auto* c = dynamic_cast<const Component*>(&object)) return c->life_.callbacks > 0;
    auto* so = dynamic_cast<const SceneObject*>(&object);
    if (!so) return false;
    for (const Ref<SceneObject>& made : making_)
        if (const SceneObject* m = made.Get(); m && m->GetTransform().IsChildOf(so->GetTransform()))
            return true;
    return Held(*so);
}

bool World::Held(const SceneObject& object) {
    // An object whose destruction is under way holds its parent: freeing that would free the
    // parent under it.
    if (object.life_.destroying) return true;
    for (const auto& c : object.components_)
        if (c->life_.callbacks > 0) return true;
    for (const Transform* child : object.GetTransform().Children())
        if (Held(child->GetSceneObject())) return true;
    return false;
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
    if (object.life_.destroying) return;
    object.life_.destroying = true;
    // From here on its components are not destroyed one by one, and components added to it are
    // never created.
    for (const auto& c : object.components_) c->life_.destroying = true;

    // Destroys what is a child of it when its turn comes; callbacks may give it more children,
    // and move out ones not yet destroyed, which then live on.
    const Transform& self = object.GetTransform();
    auto destroyChildren = [&] {
        std::vector<Ref<SceneObject>> children;
        for (;;) {
            children.clear();
            for (Transform* child : self.Children())
                if (!child->GetSceneObject().life_.destroying)
                    children.emplace_back(&child->GetSceneObject());
            if (children.empty()) return;
            for (const Ref<SceneObject>& child : children) {
                SceneObject* c = child.Get();
                if (!c || c->GetTransform().Parent() != &self) continue;
                if (Locked(*c)) {
                    // Given to it by a callback while a callback of its own is still running
                    // further out: it leaves for the scene root and goes at the end of the frame.
                    c->GetTransform().Unlink();
                    RefreshActive(*c);
                    Destroy(c);
                    continue;
                }
                DestroySceneObject(*c);
            }
        }
    };
    destroyChildren();
    // Components: all disable callbacks, then all destroy callbacks. The list may grow meanwhile;
    // what is added is not created and gets neither.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        Disable(c);
        StopRoutines(c);
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.life_.created) Deliver(c, [](Component& x) { x.OnDestroy(); });
    }
    destroyChildren();
    // Left among its children is only what a callback moved in while its own destruction was
    // under way further out: it must not keep a freed parent, so it leaves for the scene root and
    // ends where its destruction began.
    while (!self.Children().empty()) self.Children().back()->Unlink();
    object.life_.activeInHierarchy = false;
    object.GetTransform().Unlink();
    std::unique_ptr<SceneObject> doomed = std::move(objects_[object.worldIndex_]);
    --objectCount_;
}

void World::DestroyComponent(Component& component) {
    if (component.life_.destroying) return;
    SceneObject& owner = *component.owner_;
    if (&component == &owner.GetTransform()) {
        LogError("Can't destroy the Transform of '" + owner.Name() +
                 "'; destroy the object instead");
        return;
    }
    for (const auto& other : owner.components_) {
        if (other.get() == &component || other->life_.destroying) continue;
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
    component.life_.destroying = true;
    Disable(component);
    StopRoutines(component);
    if (component.life_.created) Deliver(component, [](Component& x) { x.OnDestroy(); });
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

}  // namespace platform

#pragma once
// A scene object: name, tag, layer, active flag, a Transform and the components it carries.
// The World owns every scene object; a scene object owns its components.
//
// Active flags: ActiveSelf is the object's own flag; ActiveInHierarchy also needs every parent
// active. Template objects (World::CreateTemplate) are never active in the scene: their
// components get no callbacks and scene searches pass them over; copies of them are ordinary.
// An object is a template while it is a template root that has never been re-parented, or a
// descendant of one.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/core/Transform.h"

namespace platform {

class SceneObject final : public Object {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() const { return *transform_; }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Layer 0..31; values outside are clamped.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return life_.activeSelf; }
    bool ActiveInHierarchy() const { return life_.activeInHierarchy; }
    void SetActive(bool active);
    bool IsTemplate() const { return life_.isTemplate; }
    // Its destruction has begun (it is still there until its destruction ends). Its active flag
    // reads as before until something derives the flags again (SetActive, or re-parenting it or
    // an object above it): from then on it, and what is below it, read inactive.
    bool IsBeingDestroyed() const { return life_.destroying; }

    // Adds a component, after the components it requires. `init` runs on the new component
    // before its creation callback, the way the editor fills settings before the scene starts;
    // then the settings are validated (Settings.h). On an object being destroyed the component
    // is added but never created, and goes with the object.
    template <class T>
    T& AddComponent() {
        return AddComponent<T>([](T&) {});
    }
    template <class T, class Init>
    requires std::is_invocable_v<Init, T&> T& AddComponent(Init&& init);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object, then its parents; inactive objects are passed over unless includeInactive.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // This object, then its descendants depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  private:
    friend class World;
    friend class Transform;

    // Where the object stands; the World's hierarchy and life-cycle steps write it, nothing else.
    struct Life {
        bool activeSelf = true;
        bool activeInHierarchy = false;  // derived: see World::RefreshActive
        bool templateRoot = false;       // made by CreateTemplate and never re-parented since
        bool isTemplate = false;         // derived: a template root or below one
        bool destroying = false;
    };

    Component& Attach(std::unique_ptr<Component> c);
    // A copy's own settings: tag, layer, active flag and the transform's local pose.
    void CopyOwnSettingsFrom(const SceneObject& original);
    template <class T>
    void AddRequired(Component& c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    Transform* transform_ = nullptr;  // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Life life_;
    std::size_t worldIndex_ = 0;  // slot in the World's object list
};

// ---- templates -------------------------------------------------------------------------------

namespace detail {
template <class T>
inline constexpr ComponentType kComponentType{&CopyAs<T, Component>, &RemapAs<T, Component>};

template <class R>
struct RequiredList;
template <class... T>
struct RequiredList<Requires<T...>> {
    template <class F>
    static void ForEach(F&& f) {
        (f.template operator()<T>(), ...);
    }
};
template <class T>
concept HasRequired = requires {
    typename T::RequiredComponents;
};
}  // namespace detail

template <class T>
void SceneObject::AddRequired(Component& c) {
    if constexpr (detail::HasRequired<T>) {
        detail::RequiredList<typename T::RequiredComponents>::ForEach([&]<class R>() {
            c.required_.push_back(
                [](const Component& x) { return dynamic_cast<const R*>(&x) != nullptr; });
        });
    }
}

template <class T, class Init>
requires std::is_invocable_v<Init, T&> T& SceneObject::AddComponent(Init&& init) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    if constexpr (detail::HasRequired<T>) {
        detail::RequiredList<typename T::RequiredComponents>::ForEach([&]<class R>() {
            if (!GetComponent<R>()) AddComponent<R>();
        });
    }
    auto c = std::make_unique<T>();
    T& ref = *c;
    c->owner_ = this;
    c->type_ = &detail::kComponentType<T>;
    AddRequired<T>(*c);
    init(ref);
    ValidateSettings(ref, Name());
    Attach(std::move(c));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!includeInactive && !o.ActiveInHierarchy()) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                    bool firstOnly) const {
    if (!includeInactive && !life_.activeInHierarchy) return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : transform_->Children()) {
        child->GetSceneObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace platform

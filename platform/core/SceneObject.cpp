/*
 * Builds a scene object around its Transform and tells the World when the active flag flips or a
 * component is attached.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/World.h"

namespace platform {

SceneObject::SceneObject(World& world, std::string name) : world_(&world) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->type_ = &detail::kComponentType<Transform>;
    transform_ = t.get();
    // Pushed directly, not through Attach: the Transform takes slot 0 and the world gets no
    // ComponentAttached call for it.
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
    tag_ = std::move(tag);
}

void SceneObject::SetLayer(int layer) {
    layer_ = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
}

void SceneObject::SetActive(bool active) {
    if (life_.activeSelf == active) return;
    life_.activeSelf = active;
    world_->RefreshActive(*this);
}

void SceneObject::CopyOwnSettingsFrom(const SceneObject& original) {
    tag_ = original.tag_;
    layer_ = original.layer_;
    // Sets the flag without RefreshActive, so the derived activeInHierarchy is not updated here.
    life_.activeSelf = original.life_.activeSelf;
    const Transform& from = original.GetTransform();
    transform_->SetLocalPosition(from.LocalPosition());
    transform_->SetLocalRotation(from.LocalRotation());
    transform_->SetLocalScale(from.LocalScale());
}

Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Stored before the world is told, so the object already owns the component during that call.
    components_.push_back(std::move(c));
    world_->ComponentAttached(ref);
    return ref;
}

}  // namespace platform

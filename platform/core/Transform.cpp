/*
 * Places scene objects in a parent tree and converts between world and local poses. World setters
 * convert the incoming value through the parent and store only local fields, so moving a parent
 * carries its children along. SetParent checks the new parent, reads the world pose, relinks
 * through Unlink and Link, then solves for the local values that keep that pose.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quaternion world) {
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->Rotation()) * world : world;
}

Vector3 Transform::LossyScale() const {
    return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // The recursion undoes the root first and this transform last, the reverse of TransformPoint.
    // Position, rotation and scale come off in that order.
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 q = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity.
    auto div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
    return {div(q.x, localScale_.x), div(q.y, localScale_.y), div(q.z, localScale_.z)};
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 d = worldPoint - Position();
    // A point at this position gives no direction, so the rotation stays.
    if (d.SqrMagnitude() > 0.0f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->GetSceneObject().Name() == name) return c;
    return nullptr;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
    // self-parenting.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::Link(Transform* parent) {
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void Transform::Unlink() {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    SceneObject& o = GetSceneObject();
    if (parent && &parent->GetSceneObject().GetWorld() != &o.GetWorld()) {
        LogError("Can't set the parent of '" + o.Name() + "' to '" +
                 parent->GetSceneObject().Name() + "' of another world");
        return;
    }
    // Read before Unlink, because these values depend on the old parent chain.
    Vector3 pos = Position();
    Quaternion rot = Rotation();
    Vector3 scale = LossyScale();
    Unlink();
    Link(parent);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        auto div = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
        // World scale 2 under a parent scaled 4 gives local 0.5.
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    o.life_.templateRoot = false;
    o.GetWorld().RefreshActive(o);
}

}  // namespace platform

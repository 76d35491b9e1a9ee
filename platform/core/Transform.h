#pragma once
// The pose of a scene object: local position (metres), rotation and scale relative to its parent,
// the parent, and the ordered children. World values are derived through the parent chain on
// each read; nothing is cached, so a read always reflects the latest writes.
//
// Point transforms apply scale, rotation and position; direction transforms apply the rotation
// alone, unaffected by scale.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Transform final : public Component {
  public:
    Transform() = default;

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation_ = Quaternion::Euler(e); }

    Vector3 Position() const {
        return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    }
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    // The same, and this transform's world rotation into `rotation`, from one walk up the chain.
    Vector3 TransformPoint(Vector3 local, Quaternion& rotation) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const {
        return Quaternion::Inverse(Rotation()) * world;
    }
    // Turns +Z toward the point, +Y as near to up as it can be.
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::Up());

    Transform* Parent() const { return parent_; }
    // Re-parents (nullptr for the scene root). With worldPositionStays the world pose is kept,
    // otherwise the local pose. The child goes last among its new siblings. A parent below this
    // transform (a cycle) is ignored; a parent in another world is refused with an error.
    // A template root that is re-parented stops being a template root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // Direct child by object name, or nullptr.
    Transform* Find(std::string_view name) const;
    Transform* Root();
    bool IsChildOf(const Transform& other) const;

  private:
    friend class SceneObject;
    friend class World;

    // The parent/child link is edited here and nowhere else: Link appends this transform to the
    // children of `parent` (nullptr: none), Unlink takes it out of its parent's children.
    void Link(Transform* parent);
    void Unlink();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;       // owned by the World, outlives this link
    std::vector<Transform*> children_;  // in child order
};

// World-space reads walk up the parent chain; inline and iterative, since eye bones read them
// every frame.

inline Quaternion Transform::Rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

inline Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
    return p;
}

inline Vector3 Transform::TransformPoint(Vector3 local, Quaternion& rotation) const {
    Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
    Quaternion q = localRotation_;
    for (const Transform* t = parent_; t; t = t->parent_) {
        p = t->localPosition_ + t->localRotation_ * Vector3::Scale(t->localScale_, p);
        q = t->localRotation_ * q;
    }
    rotation = q;
    return p;
}

}  // namespace platform

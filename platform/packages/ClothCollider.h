#pragma once
// Colliders of the cloth simulation: shapes that a cloth component keeps its particles out of.
// A cloth collides only with the colliders in its own collider list (ClothComponent). The three
// shapes share ClothCollider, so lists of mixed shapes hold the base type.
//
// Shapes are given in their object's local space and follow its transform.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"

namespace platform {

struct ClothColliderSettings {
    Vector3 center;  // metres, the object's local space
};
class ClothCollider : public Behaviour, public ClothColliderSettings {
  public:
    using Settings = ClothColliderSettings;
    static std::span<const SettingInfo> EditorSettings();
};

// A capsule along the object's local Y axis.
struct CapsuleClothColliderSettings {
    float length = 1.0f;  // metres between the two end-sphere centres
    float radius = 0.1f;  // metres
};
class CapsuleClothCollider final : public ClothCollider, public CapsuleClothColliderSettings {
  public:
    using Settings = CapsuleClothColliderSettings;
    using SettingsBase = ClothCollider;
    static std::span<const SettingInfo> EditorSettings();
};

struct SphereClothColliderSettings {
    float radius = 0.1f;  // metres
};
class SphereClothCollider final : public ClothCollider, public SphereClothColliderSettings {
  public:
    using Settings = SphereClothColliderSettings;
    using SettingsBase = ClothCollider;
    static std::span<const SettingInfo> EditorSettings();
};

// An infinite plane through `center` whose normal is the object's local +Y; cloth stays above it.
class PlaneClothCollider final : public ClothCollider {};

}  // namespace platform

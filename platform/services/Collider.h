#pragma once
// Colliders: box, sphere and capsule volumes on a scene object, in its local space.
//
// A collider is a behaviour: its enabled flag (SetEnabled) and its object's active flag decide
// whether it takes part in physics; a disabled collider, or one on an inactive object, takes no
// part at all. With isTrigger set it is a trigger volume: it reports contacts instead of
// blocking (this stand-in has no collision response, so a solid collider only ever matters as
// the other party of a trigger contact). See PhysicsSystem.h for how contacts are raised.
//
// Geometry follows the object's world pose and scale: centre and size in local units, a box's
// size scaled per axis, a sphere's radius by the largest absolute scale, a capsule's height by
// the scale along its axis and its radius by the larger of the other two. Negative sizes count
// as their absolute value. Overlaps() tests two volumes in world space as they are now; touching
// counts as overlapping.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Settings.h"

namespace platform {

struct ColliderSettings {
    bool isTrigger = false;  // a trigger volume reports contacts and blocks nothing
};

class Collider : public Behaviour, public ColliderSettings {
  public:
    using Settings = ColliderSettings;
    static std::span<const SettingInfo> EditorSettings();

    // The world-space volumes of both colliders overlap (enabled flags not considered).
    bool Overlaps(const Collider& other) const;

    // World-space volume, for the overlap tests: a box (centre, unit axes, half extents) or a
    // swept sphere (segment a..b, radius; a sphere when a == b).
    struct WorldVolume {
        bool box = false;
        Vector3 center;
        Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
        Vector3 halfExtents;
        Vector3 a, b;
        float radius = 0.0f;
    };
    virtual WorldVolume GetWorldVolume() const = 0;

  protected:
    void OnEnable() override;
};

struct BoxColliderSettings {
    Vector3 center;                 // local units
    Vector3 size = Vector3::One();  // local units, full edge lengths
};
class BoxCollider : public Collider, public BoxColliderSettings {
  public:
    using Settings = BoxColliderSettings;
    using SettingsBase = Collider;
    static std::span<const SettingInfo> EditorSettings();

    WorldVolume GetWorldVolume() const override;
};

struct SphereColliderSettings {
    Vector3 center;       // local units
    float radius = 0.5f;  // local units
};
class SphereCollider : public Collider, public SphereColliderSettings {
  public:
    using Settings = SphereColliderSettings;
    using SettingsBase = Collider;
    static std::span<const SettingInfo> EditorSettings();

    WorldVolume GetWorldVolume() const override;
};

struct CapsuleColliderSettings {
    Vector3 center;       // local units
    float radius = 0.5f;  // local units
    float height = 2.0f;  // local units, end to end including the caps
    int direction = 1;    // axis of the capsule: 0 X, 1 Y, 2 Z (others count as Y)
};
class CapsuleCollider : public Collider, public CapsuleColliderSettings {
  public:
    using Settings = CapsuleColliderSettings;
    using SettingsBase = Collider;
    static std::span<const SettingInfo> EditorSettings();

    WorldVolume GetWorldVolume() const override;
};

}  // namespace platform

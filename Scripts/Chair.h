#pragma once
// A seat that a walking character may sit on. The chair marks a seat point and a seat yaw in
// world space, read afresh from its transform on every access, and while enabled it is listed in
// one registry shared by the whole application, in the order in which the chairs last became
// enabled. FindNearest answers which listed chair's seat point lies nearest to a point.
//
// The registry holds references only; a chair leaves it at disable, which also comes on
// deactivation and before destruction, so a torn-down world leaves it empty.

#include <span>
#include <vector>

#include "platform/core/Engine.h"

struct ChairSettings {
    platform::Vector3 sitPositionOffset;  // metres, the chair's local space (scaled with it)
    float sitYRotationOffset = 0.0f;      // degrees added to the chair's world yaw
};

class Chair : public platform::Behaviour, public ChairSettings {
  public:
    using Settings = ChairSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // World seat point: the chair's transform applied to sitPositionOffset.
    platform::Vector3 SitPosition() const;
    // Degrees: the chair's world yaw (0 up to 360) plus sitYRotationOffset, not wrapped.
    float SitYRotation() const;
    // Horizontal unit vector of the seat yaw, whatever the chair's pitch and roll.
    platform::Vector3 SitForward() const;

    // The live registry, read-only.
    static std::span<const platform::Ref<Chair>> AllChairs() { return allChairs; }
    // The listed chair whose seat point is nearest in 3D; ties go to the one listed first.
    // Missing when none is listed.
    static platform::Ref<Chair> FindNearest(platform::Vector3 position);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDrawGizmosSelected(platform::GizmoRecorder& gizmos) override;

  private:
    static std::vector<platform::Ref<Chair>> allChairs;
};

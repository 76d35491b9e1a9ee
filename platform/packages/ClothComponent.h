#pragma once
// A cloth of the cloth simulation, reduced to what the scene hands it: its collider list and the
// notification that its parameters changed.
//
// The collider list is ordered, may hold a collider more than once if code appends it so, and
// holds references only: a destroyed collider stays listed and reads as missing. Every call to
// NotifyParameterChanged() is counted so that tests can tell whether and how often it came.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/packages/ClothCollider.h"

namespace platform {

struct ClothComponentSettings {
    // The colliders set in the editor, kept at the front of the list.
    std::vector<Ref<ClothCollider>> colliders;
};

class ClothComponent final : public Behaviour, public ClothComponentSettings {
  public:
    using Settings = ClothComponentSettings;
    static std::span<const SettingInfo> EditorSettings();

    std::span<const Ref<ClothCollider>> ColliderList() const { return colliders; }
    // Identity test: the same collider object, not one of the same shape.
    bool HoldsCollider(const Ref<ClothCollider>& collider) const;
    void AddCollider(Ref<ClothCollider> collider) { colliders.push_back(collider); }

    // The cloth re-reads its parameters (collider list included) on the next simulation step.
    void NotifyParameterChanged() { ++parameterChanges_; }
    int ParameterChangeCount() const { return parameterChanges_; }

  private:
    int parameterChanges_ = 0;
};

}  // namespace platform

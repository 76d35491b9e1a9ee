/*
 * Exposes the collider list as a setting and answers membership queries on it.
 */
#include "platform/packages/ClothComponent.h"

#include <algorithm>

#include "platform/core/Settings.h"

namespace platform {
namespace {
constexpr auto kClothComponentSettings =
    SettingsTable<ClothComponentSettings>(Setting<&ClothComponentSettings::colliders>("colliders"));
}  // namespace

std::span<const SettingInfo> ClothComponent::EditorSettings() {
    return kClothComponentSettings;
}

// Linear search that stops at the first match, so duplicates do not matter; an empty list gives
// false.
bool ClothComponent::HoldsCollider(const Ref<ClothCollider>& collider) const {
    return std::find(colliders.begin(), colliders.end(), collider) != colliders.end();
}

}  // namespace platform

/*
 * Setting tables for the cloth shapes, each listing only the fields its own struct adds; the
 * capsule and sphere reach `center` through their SettingsBase, and the plane inherits the base
 * table unchanged.
 */
#include "platform/packages/ClothCollider.h"

#include "platform/core/Settings.h"

namespace platform {
namespace {
constexpr auto kClothColliderSettings =
    SettingsTable<ClothColliderSettings>(Setting<&ClothColliderSettings::center>("center"));
// Overall capsule height is length plus twice the radius: 1.2 m with the defaults.
constexpr auto kCapsuleClothColliderSettings = SettingsTable<CapsuleClothColliderSettings>(
    Setting<&CapsuleClothColliderSettings::length>("length"),
    Setting<&CapsuleClothColliderSettings::radius>("radius"));
constexpr auto kSphereClothColliderSettings = SettingsTable<SphereClothColliderSettings>(
    Setting<&SphereClothColliderSettings::radius>("radius"));
}  // namespace

std::span<const SettingInfo> ClothCollider::EditorSettings() {
    return kClothColliderSettings;
}
std::span<const SettingInfo> CapsuleClothCollider::EditorSettings() {
    return kCapsuleClothColliderSettings;
}
std::span<const SettingInfo> SphereClothCollider::EditorSettings() {
    return kSphereClothColliderSettings;
}

}  // namespace platform

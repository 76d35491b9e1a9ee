/*
 * Publishes the camera's three lens settings as a constant table and keeps the world's camera list
 * to enabled ones, in order of enabling.
 */
#include "platform/core/Camera.h"

#include <algorithm>

#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
using S = CameraSettings;
constexpr auto kSettings = SettingsTable<S>(Setting<&S::fieldOfView>("fieldOfView"),
                                            Setting<&S::nearClipPlane>("nearClipPlane"),
                                            Setting<&S::farClipPlane>("farClipPlane"));
}  // namespace

std::span<const SettingInfo> Camera::EditorSettings() {
    return kSettings;
}

void Camera::OnEnable() {
    GetWorld().cameras_.push_back(this);
}
// Erasing keeps the others' order; a re-enabled camera joins at the end.
void Camera::OnDisable() {
    std::erase(GetWorld().cameras_, this);
}

}  // namespace platform

/*
 * Exposes the wall's optional plane rectangle as an editor setting and derives the normal from the
 * transform on each call, storing no copy.
 */
#include "platform/roomkit/WallAnchor.h"

#include "platform/core/Settings.h"
#include "platform/core/Transform.h"

namespace platform {
namespace {
constexpr auto kWallAnchorSettings =
    SettingsTable<WallAnchorSettings>(Setting<&WallAnchorSettings::planeRect_>("planeRect"));
}  // namespace

std::span<const SettingInfo> WallAnchor::EditorSettings() {
    return kWallAnchorSettings;
}

Vector3 WallAnchor::Normal() const {
    return GetTransform().Forward();
}

}  // namespace platform

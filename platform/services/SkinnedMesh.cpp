/*
 * Publishes only the setting added here; the inherited ones stay in Renderer's own table, which
 * SettingsBase points to.
 */
#include "platform/services/SkinnedMesh.h"

#include "platform/core/Settings.h"

namespace platform {
namespace {
using S = SkinnedMeshSettings;
constexpr auto kSettings =
    SettingsTable<S>(Setting<&S::updateWhenOffscreen>("updateWhenOffscreen"));
}  // namespace

std::span<const SettingInfo> SkinnedMesh::EditorSettings() {
    return kSettings;
}

}  // namespace platform

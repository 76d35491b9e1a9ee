/*
 * Publishes the renderer's settings as a constant table with static storage, so the returned span
 * can outlive the call.
 */
#include "platform/services/Renderer.h"

#include "platform/core/Settings.h"

namespace platform {
namespace {
using S = RendererSettings;
constexpr auto kSettings = SettingsTable<S>(Setting<&S::forceRenderingOff>("forceRenderingOff"),
                                            Setting<&S::material>("material"));
}  // namespace

std::span<const SettingInfo> Renderer::EditorSettings() {
    return kSettings;
}

}  // namespace platform

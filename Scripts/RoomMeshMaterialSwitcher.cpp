/*
 * Overwrites a shared material with the look of another one and undoes this from a copy made at
 * creation, with a flag that tells the toggle which way to go.
 */
#include "RoomMeshMaterialSwitcher.h"

#include "platform/core/Asset.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace {

// Shader first, then the property values, so the values land on the shader they belong to.
void TakeLookOf(platform::Material& target, const platform::Material& source) {
    target.SetShader(source.GetShader());
    target.CopyPropertiesFrom(source);
}

// No heading group, no declared ranges.
using S = RoomMeshMaterialSwitcherSettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::targetMaterial>("targetMaterial"),
                               platform::Setting<&S::alternateMaterial>("alternateMaterial"));

}  // namespace

std::span<const platform::SettingInfo> RoomMeshMaterialSwitcher::EditorSettings() {
    return kSettings;
}

void RoomMeshMaterialSwitcher::OnCreate() {
    // Without a target at this point no copy exists, and every later restore returns early, even
    // if a target is assigned afterwards.
    if (platform::Material* target = targetMaterial.Get())
        originalPropertyBackup = platform::AssetStore::Copy(*target);
}

void RoomMeshMaterialSwitcher::SwitchShader() {
    platform::Material* target = targetMaterial.Get();
    const platform::Material* alternate = alternateMaterial.Get();
    if (!target || !alternate) return;
    // The backup is not touched here, so switching twice in a row cannot replace the original look
    // with the alternate one.
    TakeLookOf(*target, *alternate);
    isSwitched = true;
}

void RoomMeshMaterialSwitcher::RestoreShader() {
    platform::Material* target = targetMaterial.Get();
    const platform::Material* backup = originalPropertyBackup.Get();
    if (!target || !backup) return;
    TakeLookOf(*target, *backup);
    // Cleared on the restore at disable too, so the first toggle after enabling again switches to
    // the alternate look.
    isSwitched = false;
}

void RoomMeshMaterialSwitcher::ToggleShader() {
    if (isSwitched)
        RestoreShader();
    else
        SwitchShader();
}

void RoomMeshMaterialSwitcher::OnDisable() {
    RestoreShader();
}

void RoomMeshMaterialSwitcher::OnApplicationQuit() {
    RestoreShader();
}

void RoomMeshMaterialSwitcher::OnDestroy() {
    // The copy has to last until the final restore, since RestoreShader() does nothing without it.
    if (originalPropertyBackup) platform::Destroy(originalPropertyBackup);
}

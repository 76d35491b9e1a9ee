#include "RoomMeshMaterialSwitcher.h"

#include "platform/core/Asset.h"
#include "platform/core/World.h"

namespace {

// Shader first, then the property values, so the values land on the shader they belong to.
void TakeLookOf(platform::Material& target, const platform::Material& source) {
    target.SetShader(source.GetShader());
    target.CopyPropertiesFrom(source);
}

}  // namespace

RoomMeshMaterialSwitcher::RoomMeshMaterialSwitcher(const RoomMeshMaterialSwitcher& other)
    : Behaviour(other),
      targetMaterial(other.targetMaterial),
      alternateMaterial(other.alternateMaterial) {}

void RoomMeshMaterialSwitcher::OnCreate() {
    if (platform::Material* target = targetMaterial.Get())
        originalPropertyBackup = platform::AssetStore::Copy(*target);
}

void RoomMeshMaterialSwitcher::SwitchShader() {
    platform::Material* target = targetMaterial.Get();
    const platform::Material* alternate = alternateMaterial.Get();
    if (!target || !alternate) return;
    TakeLookOf(*target, *alternate);
    isSwitched = true;
}

void RoomMeshMaterialSwitcher::RestoreShader() {
    platform::Material* target = targetMaterial.Get();
    const platform::Material* backup = originalPropertyBackup.Get();
    if (!target || !backup) return;
    TakeLookOf(*target, *backup);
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
    if (originalPropertyBackup) platform::Destroy(originalPropertyBackup);
}

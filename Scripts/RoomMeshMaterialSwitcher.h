#pragma once
// Switches the room mesh's material into the look of an alternate material and back.
//
// A switch gives `targetMaterial` the shader of `alternateMaterial`, then all of its property
// values; a restore puts back the shader, then the property values, from a full copy of the
// target taken at creation. The target is changed in place, so every renderer using it shows the
// change at once; `alternateMaterial` is never changed.
//
//   - The material is restored at every disable (also when the object is deactivated or goes
//     away while enabled) and at application quit, whether or not it was switched, which also
//     undoes changes that other code made to it after creation.
//   - The component owns the copy and destroys it at its destruction; destruction by itself
//     does not restore the material.
//   - A missing material ends an operation silently and leaves the state as it was.
//
// The three operations are entry points for event lists.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Editor.h"
#include "platform/core/Object.h"
#include "platform/services/Material.h"

struct RoomMeshMaterialSwitcherSettings {
    platform::Ref<platform::Material> targetMaterial;     // changed in place
    platform::Ref<platform::Material> alternateMaterial;  // source of a switch; never changed
};

class RoomMeshMaterialSwitcher : public platform::Behaviour,
                                 public RoomMeshMaterialSwitcherSettings {
  public:
    using Settings = RoomMeshMaterialSwitcherSettings;
    static std::span<const platform::SettingInfo> EditorSettings();

    void SwitchShader();
    void RestoreShader();
    void ToggleShader();

  protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

  private:
    // Full copy of targetMaterial at creation; owned. Missing when there was no target then.
    platform::Ref<platform::Material> originalPropertyBackup;
    bool isSwitched = false;
};

#pragma once
// Hands the scene's registered cloth colliders to the cloth component on this object, once,
// `initDelay` seconds after start-up: every collider of the registry that the cloth's collider
// list lacks is appended (earlier entries stay first and in order), then the cloth is told that
// its parameters changed. Registry changes after that moment do not reach this cloth.

#include <span>

#include "platform/core/Engine.h"
#include "platform/packages/ClothComponent.h"

struct MagicaColliderAutoAssignerSettings {
    float initDelay = 0.5f;  // seconds of game time from start-up to the assignment
};

class MagicaColliderAutoAssigner : public platform::Behaviour,
                                   public MagicaColliderAutoAssignerSettings {
  public:
    using Settings = MagicaColliderAutoAssignerSettings;
    using RequiredComponents = platform::Requires<platform::ClothComponent>;

    static std::span<const platform::SettingInfo> EditorSettings();

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    platform::Routine AssignCollidersDelayed();

    platform::Ref<platform::ClothComponent> cloth;
};

#pragma once
// Switches the character's physics puppet off and on again once after start-up: disabled
// `delayBeforeOff` seconds after start-up, active `delayBeforeOn` seconds after that, whatever
// mode it had before.

#include <span>

#include "platform/core/Engine.h"
#include "platform/packages/PhysicsPuppet.h"

struct PuppetMasterInitializerSettings {
    float delayBeforeOff = 2.0f;  // seconds of game time from start-up to disabled
    float delayBeforeOn = 2.0f;   // seconds of game time from disabled to active
};

class PuppetMasterInitializer : public platform::Behaviour, public PuppetMasterInitializerSettings {
  public:
    using Settings = PuppetMasterInitializerSettings;
    using RequiredComponents = platform::Requires<platform::PhysicsPuppet>;

    static std::span<const platform::SettingInfo> EditorSettings();

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    platform::Routine InitializePuppetMaster();

    platform::Ref<platform::PhysicsPuppet> puppetMaster;
};

#include "PuppetMasterInitializer.h"

#include <array>

using namespace platform;

std::span<const SettingInfo> PuppetMasterInitializer::EditorSettings() {
    static constexpr std::array<SettingInfo, 2> kSettings{{
        {"delayBeforeOff", "", "", std::nullopt},
        {"delayBeforeOn", "", "", std::nullopt},
    }};
    return kSettings;
}

void PuppetMasterInitializer::OnCreate() {
    puppetMaster = GetComponent<PhysicsPuppet>();
}

void PuppetMasterInitializer::OnStart() {
    StartRoutine(InitializePuppetMaster());
}

Routine PuppetMasterInitializer::InitializePuppetMaster() {
    co_await WaitSeconds{delayBeforeOff};
    if (!puppetMaster) co_return;
    puppetMaster->SetMode(PuppetMode::Disabled);
    co_await WaitSeconds{delayBeforeOn};
    // A puppet destroyed during the wait simply gets no second switch.
    if (!puppetMaster) co_return;
    puppetMaster->SetMode(PuppetMode::Active);
}

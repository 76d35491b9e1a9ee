/*
 * Runs one routine from start-up that waits, disables the puppet, waits again and activates it.
 */
#include "PuppetMasterInitializer.h"

using namespace platform;

namespace {
using S = PuppetMasterInitializerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::delayBeforeOff>("delayBeforeOff", "", "", platform::AtLeast(0)),
    platform::Setting<&S::delayBeforeOn>("delayBeforeOn", "", "", platform::AtLeast(0)));
}  // namespace

std::span<const platform::SettingInfo> PuppetMasterInitializer::EditorSettings() {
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
    // Tested after the wait and not before it, because the puppet can be destroyed while the
    // routine is suspended; the routine then ends without starting the second wait.
    if (!puppetMaster) co_return;
    puppetMaster->SetMode(PuppetMode::Disabled);
    co_await WaitSeconds{delayBeforeOn};
    // A puppet destroyed during the wait simply gets no second switch.
    if (!puppetMaster) co_return;
    puppetMaster->SetMode(PuppetMode::Active);
}

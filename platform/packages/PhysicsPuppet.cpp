/*
 * Stores the puppet's mode and appends each assignment to a timeline that grows for the puppet's
 * lifetime.
 */
#include "platform/packages/PhysicsPuppet.h"

#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
constexpr auto kPhysicsPuppetSettings = SettingsTable<PhysicsPuppetSettings>(
    Setting<&PhysicsPuppetSettings::initialMode>("initialMode"));
}  // namespace

std::span<const SettingInfo> PhysicsPuppet::EditorSettings() {
    return kPhysicsPuppetSettings;
}

// Returns string literals, so the caller frees nothing; a value outside the enumerators yields
// "?".
const char* PuppetModeName(PuppetMode mode) {
    switch (mode) {
        case PuppetMode::Active:
            return "Active";
        case PuppetMode::Kinematic:
            return "Kinematic";
        case PuppetMode::Disabled:
            return "Disabled";
    }
    return "?";
}

// Setting the mode already in force still adds an entry.
void PhysicsPuppet::SetMode(PuppetMode mode) {
    mode_ = mode;
    changes_.push_back({GetWorld().GameTime(), mode});
}

}  // namespace platform

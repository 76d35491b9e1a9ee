#pragma once
// A physics puppet (an active ragdoll) reduced to its mode: active (its bodies follow the
// animation under physics), kinematic (its bodies are moved, not simulated) or disabled (the
// animation alone drives the character). Every assignment of the mode is recorded with the game
// time at which it was made, so tests and the demo can read the puppet's timeline.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"

namespace platform {

enum class PuppetMode { Active, Kinematic, Disabled };

const char* PuppetModeName(PuppetMode mode);

struct PhysicsPuppetSettings {
    // The mode the puppet starts in; it takes effect at creation, unrecorded.
    PuppetMode initialMode = PuppetMode::Active;
};

class PhysicsPuppet final : public Behaviour, public PhysicsPuppetSettings {
  public:
    using Settings = PhysicsPuppetSettings;
    static std::span<const SettingInfo> EditorSettings();

    struct ModeChange {
        float gameTime;  // seconds
        PuppetMode mode;
    };

    PuppetMode Mode() const { return mode_; }
    // Assigns the mode; the puppet carries the switch out on its own.
    void SetMode(PuppetMode mode);
    const std::vector<ModeChange>& ModeChanges() const { return changes_; }

  protected:
    void OnCreate() override { mode_ = initialMode; }

  private:
    PuppetMode mode_ = PuppetMode::Active;
    std::vector<ModeChange> changes_;
};

}  // namespace platform

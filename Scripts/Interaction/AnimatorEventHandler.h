#pragma once
// Lets event lists and animation events drive one animation state machine by name: triggers,
// bool, integer and float parameters, states and playback speed. No code calls these
// operations; they are entry points that the scene binds.
//
// Every operation that takes a name does nothing when the machine is missing or the name is
// empty; any other name, blanks included, is passed to the machine unchanged, and the machine
// decides what an unknown name or a parameter of another type means. SetSpeed needs only the
// machine. Nothing is ever logged.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/services/Animator.h"

struct AnimatorEventHandlerSettings {
    // The machine every operation drives; when missing at creation, the one on this object.
    platform::Ref<platform::Animator> targetAnimator;
};

class AnimatorEventHandler : public platform::Behaviour, public AnimatorEventHandlerSettings {
  public:
    using Settings = AnimatorEventHandlerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    void FireTrigger(std::string_view triggerName);
    void ResetTrigger(std::string_view triggerName);
    void SetBoolTrue(std::string_view boolName);
    void SetBoolFalse(std::string_view boolName);
    void ToggleBool(std::string_view boolName);
    void SetInt(std::string_view intName, std::int32_t value);
    // Plus or minus one, wrapping around at the ends of the 32-bit range.
    void IncrementInt(std::string_view intName);
    void DecrementInt(std::string_view intName);
    // At once, without damping.
    void SetFloat(std::string_view floatName, float value);
    // Plays the state at once on the first layer that has it.
    void PlayState(std::string_view stateName);
    // Cross-fades over a quarter of the current state's length (normalised time 0.25).
    void CrossFadeState(std::string_view stateName);
    void SetSpeed(float speed);

    // A missing machine is accepted; the other operations then do nothing until one is set.
    void SetTargetAnimator(platform::Ref<platform::Animator> animator);
    platform::Ref<platform::Animator> GetAnimator() const { return targetAnimator; }

  protected:
    void OnCreate() override;

  private:
    // The live machine when the name may be passed on, else nullptr.
    platform::Animator* Target(std::string_view name) const;
};

#pragma once
// A state behaviour that sets one animation trigger when its state is entered and another when
// it is left, on the state machine that raised the callback. An empty name sets nothing.

#include <span>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Animator.h"

namespace Murl {

struct AnimatorStateTriggerSettings {
    std::string triggerOnEnter;  // set at state enter; empty for none
    std::string triggerOnExit;   // set at state exit; empty for none
};

class AnimatorStateTrigger : public platform::StateBehaviour, public AnimatorStateTriggerSettings {
  public:
    using Settings = AnimatorStateTriggerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;
};

}  // namespace Murl

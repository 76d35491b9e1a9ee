/*
 * Forwards each state callback to the animator that raised it, keeping no reference to that
 * animator and no record between calls.
 */
#include "AnimatorStateTrigger.h"

namespace Murl {

namespace {
using S = AnimatorStateTriggerSettings;
// Each entry ties a member to a name written out as a string, so renaming a member means changing
// both here.
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::triggerOnEnter>("triggerOnEnter", "On Enter",
                                          "ステート開始時に発動するトリガー名（空欄で無効）"),
    platform::Setting<&S::triggerOnExit>("triggerOnExit", "On Exit",
                                         "ステート終了時に発動するトリガー名（空欄で無効）"));

}  // namespace

std::span<const platform::SettingInfo> AnimatorStateTrigger::EditorSettings() {
    return kSettings;
}

void AnimatorStateTrigger::OnStateEnter(platform::Animator& animator,
                                        const platform::AnimatorStateInfo& /*stateInfo*/,
                                        int /*layerIndex*/) {
    // The name is empty by default, so a side left unset makes no call to the animator.
    if (!triggerOnEnter.empty()) animator.SetTrigger(triggerOnEnter);
}

void AnimatorStateTrigger::OnStateExit(platform::Animator& animator,
                                       const platform::AnimatorStateInfo& /*stateInfo*/,
                                       int /*layerIndex*/) {
    // Independent of the enter side: this trigger is set whether or not one was set at enter.
    if (!triggerOnExit.empty()) animator.SetTrigger(triggerOnExit);
}

}  // namespace Murl

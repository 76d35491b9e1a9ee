#include "AnimatorStateTrigger.h"

namespace Murl {

namespace {
constexpr platform::SettingInfo kSettings[] = {
    {"triggerOnEnter", "On Enter", "ステート開始時に発動するトリガー名（空欄で無効）",
     std::nullopt},
    {"triggerOnExit", "On Exit", "ステート終了時に発動するトリガー名（空欄で無効）", std::nullopt},
};
}  // namespace

std::span<const platform::SettingInfo> AnimatorStateTrigger::EditorSettings() {
    return kSettings;
}

void AnimatorStateTrigger::OnStateEnter(platform::Animator& animator,
                                        const platform::AnimatorStateInfo& /*stateInfo*/,
                                        int /*layerIndex*/) {
    if (!triggerOnEnter.empty()) animator.SetTrigger(triggerOnEnter);
}

void AnimatorStateTrigger::OnStateExit(platform::Animator& animator,
                                       const platform::AnimatorStateInfo& /*stateInfo*/,
                                       int /*layerIndex*/) {
    if (!triggerOnExit.empty()) animator.SetTrigger(triggerOnExit);
}

}  // namespace Murl

/*
 * Forwards requests from event lists to one animation state machine. Operations that take a name
 * go through Target, which folds an empty name and a missing machine into nullptr, so each caller
 * needs a single check before it uses the machine. SetSpeed has no name to test and reads the
 * reference itself. Parameter values are never kept here: an operation that depends on the current
 * value reads it back from the machine first.
 */
#include "Interaction/AnimatorEventHandler.h"

using namespace platform;

namespace {
// Share of the current state's length over which CrossFadeState blends.
constexpr float kCrossFadeNormalizedDuration = 0.25f;

using S = AnimatorEventHandlerSettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::targetAnimator>("targetAnimator"));
}  // namespace

std::span<const platform::SettingInfo> AnimatorEventHandler::EditorSettings() {
    return kSettings;
}

void AnimatorEventHandler::OnCreate() {
    // Only this object is searched, and a machine set in the editor is kept.
    if (!targetAnimator) targetAnimator = GetComponent<Animator>();
}

// The machine is looked up again at every call, so one put in place by SetTargetAnimator serves
// the very next operation.
Animator* AnimatorEventHandler::Target(std::string_view name) const {
    if (name.empty()) return nullptr;
    return targetAnimator.Get();
}

void AnimatorEventHandler::FireTrigger(std::string_view triggerName) {
    if (Animator* a = Target(triggerName)) a->SetTrigger(triggerName);
}

void AnimatorEventHandler::ResetTrigger(std::string_view triggerName) {
    if (Animator* a = Target(triggerName)) a->ResetTrigger(triggerName);
}

void AnimatorEventHandler::SetBoolTrue(std::string_view boolName) {
    if (Animator* a = Target(boolName)) a->SetBool(boolName, true);
}

void AnimatorEventHandler::SetBoolFalse(std::string_view boolName) {
    if (Animator* a = Target(boolName)) a->SetBool(boolName, false);
}

// The new value is the opposite of what the machine holds now, so changes made to the parameter by
// other code are taken into account.
void AnimatorEventHandler::ToggleBool(std::string_view boolName) {
    if (Animator* a = Target(boolName)) a->SetBool(boolName, !a->GetBool(boolName));
}

void AnimatorEventHandler::SetInt(std::string_view intName, std::int32_t value) {
    if (Animator* a = Target(intName)) a->SetInteger(intName, value);
}

// Two's-complement wrap-around: the sum is taken unsigned, where overflow is defined.
void AnimatorEventHandler::IncrementInt(std::string_view intName) {
    if (Animator* a = Target(intName)) {
        const auto v = static_cast<std::uint32_t>(a->GetInteger(intName));
        // 2147483647 + 1 gives 2147483648 unsigned, which the cast turns into -2147483648; a
        // signed sum would be undefined there.
        a->SetInteger(intName, static_cast<std::int32_t>(v + 1u));
    }
}

void AnimatorEventHandler::DecrementInt(std::string_view intName) {
    if (Animator* a = Target(intName)) {
        const auto v = static_cast<std::uint32_t>(a->GetInteger(intName));
        // From 0 the unsigned difference is 4294967295, which the cast turns into -1; from
        // -2147483648 the result is 2147483647.
        a->SetInteger(intName, static_cast<std::int32_t>(v - 1u));
    }
}

void AnimatorEventHandler::SetFloat(std::string_view floatName, float value) {
    if (Animator* a = Target(floatName)) a->SetFloat(floatName, value);
}

void AnimatorEventHandler::PlayState(std::string_view stateName) {
    if (Animator* a = Target(stateName)) a->Play(stateName, -1, Animator::kUnspecified);
}

void AnimatorEventHandler::CrossFadeState(std::string_view stateName) {
    if (Animator* a = Target(stateName))
        a->CrossFade(stateName, kCrossFadeNormalizedDuration, -1, Animator::kUnspecified, 0.0f);
}

void AnimatorEventHandler::SetSpeed(float speed) {
    if (Animator* a = targetAnimator.Get()) a->SetSpeed(speed);
}

// The search in OnCreate is not repeated, so passing an empty reference does not bring back the
// machine on this object.
void AnimatorEventHandler::SetTargetAnimator(Ref<Animator> animator) {
    targetAnimator = animator;
}

/*
 * Turns a head transform a limited step per late update toward either a target or a randomly drawn
 * idle direction. Commands only log themselves and switch mode and target; the rotation happens in
 * OnLateUpdate, which reads that state. OnStart draws the first idle direction so that one exists
 * before the first update.
 */
#include "platform/packages/LookTargetController.h"

#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
constexpr auto kLookTargetControllerSettings = SettingsTable<LookTargetControllerSettings>(
    Setting<&LookTargetControllerSettings::head>("head"),
    Setting<&LookTargetControllerSettings::headTurnSpeed>("headTurnSpeed"),
    Setting<&LookTargetControllerSettings::idleInterval>("idleInterval"),
    Setting<&LookTargetControllerSettings::idleYawRange>("idleYawRange"),
    Setting<&LookTargetControllerSettings::idlePitchRange>("idlePitchRange"));
}  // namespace

std::span<const SettingInfo> LookTargetController::EditorSettings() {
    return kLookTargetControllerSettings;
}

void LookTargetController::LookDirectlyAt(Ref<Transform> target) {
    calls_.push_back({Mode::LookDirectlyAt, target, GetWorld().GameTime()});
    mode_ = Mode::LookDirectlyAt;
    target_ = target;
}

void LookTargetController::LookAroundIdly() {
    calls_.push_back({Mode::LookAroundIdly, {}, GetWorld().GameTime()});
    mode_ = Mode::LookAroundIdly;
    target_.Reset();
}

Transform& LookTargetController::Head() const {
    if (Transform* h = head.Get()) return *h;
    return GetTransform();
}

// The parent's world rotation, so idle directions turn along with the body instead of staying
// fixed in the world.
Quaternion LookTargetController::RestRotation() const {
    Transform* parent = Head().Parent();
    return parent ? parent->Rotation() : Quaternion::Identity();
}

// Yaw is drawn before pitch; swapping the two would give other directions from the same random
// sequence.
void LookTargetController::DrawIdleDirection() {
    float yaw = GetRandom().Range(-idleYawRange, idleYawRange);
    float pitch = GetRandom().Range(-idlePitchRange, idlePitchRange);
    idleLook_ = Quaternion::Euler(pitch, yaw, 0.0f);
    nextIdleTime_ = GameTime() + idleInterval;
}

void LookTargetController::OnStart() {
    DrawIdleDirection();
}

void LookTargetController::OnLateUpdate() {
    Transform& h = Head();
    Quaternion want;
    // A missing target falls into the idle branch while mode_ stays LookDirectlyAt.
    Transform* target = mode_ == Mode::LookDirectlyAt ? target_.Get() : nullptr;
    if (target) {
        Vector3 to = target->Position() - h.Position();
        // Within a millionth of a metre there is no usable direction, so the head keeps its
        // rotation this frame.
        if (to.SqrMagnitude() < 1e-12f) return;
        want = Quaternion::LookRotation(to);
    } else {
        // The timer is not checked while a target is followed, so an overdue direction is redrawn
        // on the first idle frame.
        if (GameTime() >= nextIdleTime_) DrawIdleDirection();
        want = RestRotation() * idleLook_;
    }
    // At 180 degrees per second, a 0.02 s frame allows 3.6 degrees. A zero, negative or NaN speed
    // gives a step of 0.
    float step = headTurnSpeed > 0.0f ? headTurnSpeed * FrameTime() : 0.0f;
    h.SetRotation(Quaternion::RotateTowards(h.Rotation(), want, step));
}

}  // namespace platform

/*
 * Filters contacts by tag and turns them into two commands for the look-target controller, using a
 * controller and a camera transform that are looked up once at start-up.
 */
#include "PlayerLookAtTrigger.h"

#include "platform/services/Collider.h"

using namespace platform;

namespace {
using S = PlayerLookAtTriggerSettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::lookTargetController>("lookTargetController"),
                               platform::Setting<&S::playerTag>("playerTag"),
                               platform::Setting<&S::returnToIdleOnExit>("returnToIdleOnExit"));
}  // namespace

std::span<const platform::SettingInfo> PlayerLookAtTrigger::EditorSettings() {
    return kSettings;
}

void PlayerLookAtTrigger::OnCreate() {
    if (!lookTargetController) lookTargetController = GetComponentInParent<LookTargetController>();
}

void PlayerLookAtTrigger::OnStart() {
    // Without a main camera at this moment the reference stays unset: entering contacts are then
    // ignored, while leaving ones can still send the controller back to idle. A camera that
    // becomes the main one later is not picked up.
    if (Camera* camera = GetWorld().MainCamera()) mainCameraTransform = &camera->GetTransform();
}

// A collider destroyed before its contact reached us has no object left to carry the tag.
bool PlayerLookAtTrigger::IsPlayer(const Ref<Collider>& other) const {
    const Collider* c = other.Get();
    // The null test must come first, as the tag is read through the pointer.
    return c && c->GetSceneObject().CompareTag(playerTag);
}

void PlayerLookAtTrigger::OnContactBegin(Ref<Collider> other) {
    if (!IsPlayer(other)) return;
    if (!lookTargetController) return;
    if (!mainCameraTransform) return;
    lookTargetController->LookDirectlyAt(mainCameraTransform);
}

void PlayerLookAtTrigger::OnContactEnd(Ref<Collider> other) {
    if (!IsPlayer(other)) return;
    // With the option off, the controller keeps the target it was given at entry.
    if (!returnToIdleOnExit) return;
    if (!lookTargetController.IsSet()) return;
    // A controller destroyed since passes the plain test; the call then reaches nothing.
    if (LookTargetController* c = lookTargetController.Get()) c->LookAroundIdly();
}

/*
 * Polls the tracked hand every frame and hands a change of its state to SetHandActive, which
 * writes it to both component lists. Between changes nothing is written, so flags set by other
 * code last until the next change.
 */
#include "Interaction/HandTrackingActivator.h"

using namespace platform;

namespace {
using S = HandTrackingActivatorSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::ovrHand>("ovrHand"),
    platform::Setting<&S::virtualHandRoot>("virtualHandRoot"),
    platform::Setting<&S::renderers>("renderers"), platform::Setting<&S::colliders>("colliders"));
}  // namespace

std::span<const platform::SettingInfo> HandTrackingActivator::EditorSettings() {
    return kSettings;
}

void HandTrackingActivator::OnUpdate() {
    // Without a hand wasTracked stays untouched, so a hand assigned later is compared with the
    // state seen last.
    if (!ovrHand) return;
    const bool tracked = ovrHand->IsTracked();
    if (tracked != wasTracked) {
        SetHandActive(tracked);
        wasTracked = tracked;
    }
}

void HandTrackingActivator::SetHandActive(bool active) {
    for (const Ref<Renderer>& r : renderers)
        if (Renderer* renderer = r.Get()) renderer->SetEnabled(active);
    for (const Ref<Collider>& c : colliders)
        if (Collider* collider = c.Get()) collider->SetEnabled(active);
}

void HandTrackingActivator::AutoCollectComponents() {
    // A missing root leaves both lists as they are instead of emptying them.
    if (!virtualHandRoot) return;
    renderers.clear();
    for (Renderer* r : virtualHandRoot->GetComponentsInChildren<Renderer>(true))
        renderers.emplace_back(r);
    colliders.clear();
    for (Collider* c : virtualHandRoot->GetComponentsInChildren<Collider>(true))
        colliders.emplace_back(c);
}

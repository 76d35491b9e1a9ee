/*
 * Gives the colliders of the scene's registry to the cloth on this object, in a single pass after
 * a start-up delay.
 */
#include "MagicaColliderAutoAssigner.h"

#include "MagicaColliderRegistry.h"

using namespace platform;

namespace {
using S = MagicaColliderAutoAssignerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::initDelay>("initDelay", "", "", platform::AtLeast(0)));
}  // namespace

std::span<const platform::SettingInfo> MagicaColliderAutoAssigner::EditorSettings() {
    return kSettings;
}

void MagicaColliderAutoAssigner::OnCreate() {
    cloth = GetComponent<ClothComponent>();
}

void MagicaColliderAutoAssigner::OnStart() {
    StartRoutine(AssignCollidersDelayed());
}

Routine MagicaColliderAutoAssigner::AssignCollidersDelayed() {
    // The registry is asked only after the wait, so colliders it gains during the delay are
    // included; later ones are not picked up here.
    co_await WaitSeconds{initDelay};
    Ref<MagicaColliderRegistry> registry = MagicaColliderRegistry::Instance();
    if (!registry) {
        LogWarning("MagicaColliderRegistry not found in scene.");
        co_return;
    }
    std::vector<Ref<ClothCollider>> all = registry->GetAllColliders();
    if (all.empty()) co_return;
    ClothComponent* target = cloth.Get();
    if (!target) co_return;
    for (const Ref<ClothCollider>& c : all)
        if (!target->HoldsCollider(c)) target->AddCollider(c);
    // One notification after the loop covers all additions, and it is sent even when the cloth
    // already held every collider.
    target->NotifyParameterChanged();
}

/*
 * Keeps one registry in a static slot, claimed at creation and released at destruction, and
 * flattens its three typed lists into one list of the common collider type on request.
 */
#include "MagicaColliderRegistry.h"

using namespace platform;

Ref<MagicaColliderRegistry> MagicaColliderRegistry::instance;

namespace {
using S = MagicaColliderRegistrySettings;
constexpr auto kSettings =
    platform::SettingsTable<S>(platform::Setting<&S::capsuleColliders>("capsuleColliders"),
                               platform::Setting<&S::sphereColliders>("sphereColliders"),
                               platform::Setting<&S::planeColliders>("planeColliders"));
}  // namespace

std::span<const platform::SettingInfo> MagicaColliderRegistry::EditorSettings() {
    return kSettings;
}

std::vector<Ref<ClothCollider>> MagicaColliderRegistry::GetAllColliders() const {
    std::vector<Ref<ClothCollider>> all;
    auto append = [&all](const auto& list) {
        for (const auto& c : list)
            if (c) all.push_back(c);
    };
    append(capsuleColliders);
    append(sphereColliders);
    append(planeColliders);
    return all;
}

void MagicaColliderRegistry::OnCreate() {
    // A slot whose registry has been destroyed tests false here and counts as free.
    if (instance && !(instance == this)) {
        LogWarning("MagicaColliderRegistry is already exists. Destroying duplicate.");
        GetWorld().Destroy(Ref<Object>(this));
        return;
    }
    instance = this;
}

void MagicaColliderRegistry::OnDestroy() {
    // A rejected duplicate is destroyed as well; the comparison keeps it from emptying the slot
    // that the first registry still holds.
    if (instance == this) instance.Reset();
}

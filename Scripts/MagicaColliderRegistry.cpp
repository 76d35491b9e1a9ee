#include "MagicaColliderRegistry.h"

#include <array>

using namespace platform;

Ref<MagicaColliderRegistry> MagicaColliderRegistry::instance;

std::span<const SettingInfo> MagicaColliderRegistry::EditorSettings() {
    static constexpr std::array<SettingInfo, 3> kSettings{{
        {"capsuleColliders", "", "", std::nullopt},
        {"sphereColliders", "", "", std::nullopt},
        {"planeColliders", "", "", std::nullopt},
    }};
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
    if (instance && !(instance == this)) {
        LogWarning("MagicaColliderRegistry is already exists. Destroying duplicate.");
        GetWorld().Destroy(Ref<Object>(this));
        return;
    }
    instance = this;
}

void MagicaColliderRegistry::OnDestroy() {
    if (instance == this) instance.Reset();
}

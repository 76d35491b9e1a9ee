#include "FingerGunShooter.h"

#include <array>

#include "platform/services/RigidBody.h"

using namespace platform;

std::span<const SettingInfo> FingerGunShooter::EditorSettings() {
    static constexpr std::array<SettingInfo, 7> kSettings{{
        {"fingerTip", "", "", std::nullopt},
        {"bulletPrefab", "", "", std::nullopt},
        {"bulletSpeed", "", "", std::nullopt},
        {"bulletLifetime", "", "", std::nullopt},
        {"localDirection", "Direction", "", std::nullopt},
        {"enableDebugKey", "Debug", "", std::nullopt},
        {"debugKey", "", "", std::nullopt},
    }};
    return kSettings;
}

void FingerGunShooter::OnUpdate() {
    if (enableDebugKey && GetWorld().GetInput().GetKeyDown(debugKey)) Shoot();
}

void FingerGunShooter::Shoot() {
    if (!fingerTip || !bulletPrefab) return;
    World& world = GetWorld();
    SceneObject& bullet =
        world.Instantiate(*bulletPrefab, fingerTip->Position(), fingerTip->Rotation());
    if (RigidBody* body = bullet.GetComponent<RigidBody>()) {
        // Unit length, or zero for a direction shorter than 0.00001.
        const Vector3 direction = fingerTip->TransformDirection(localDirection.Normalized());
        body->SetLinearVelocity(direction * bulletSpeed);
    }
    world.Destroy(Ref<Object>(&bullet), bulletLifetime);
}

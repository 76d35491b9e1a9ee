/*
 * Spawns a bullet copy, gives its rigid body a velocity and schedules its removal, all within one
 * call that keeps no state between shots.
 */
#include "FingerGunShooter.h"

#include "platform/services/RigidBody.h"

using namespace platform;

namespace {
using S = FingerGunShooterSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::fingerTip>("fingerTip"),
    platform::Setting<&S::bulletPrefab>("bulletPrefab"),
    platform::Setting<&S::bulletSpeed>("bulletSpeed", "", "", platform::AtLeast(0)),
    platform::Setting<&S::bulletLifetime>("bulletLifetime", "", "", platform::AtLeast(0)),
    platform::Setting<&S::localDirection>("localDirection", "Direction"),
    platform::Setting<&S::enableDebugKey>("enableDebugKey", "Debug"),
    platform::Setting<&S::debugKey>("debugKey"));
}  // namespace

std::span<const platform::SettingInfo> FingerGunShooter::EditorSettings() {
    return kSettings;
}

void FingerGunShooter::OnUpdate() {
    if (enableDebugKey && GetWorld().GetInput().GetKeyDown(debugKey)) Shoot();
}

void FingerGunShooter::Shoot() {
    // Both references are tested before anything is created, so an incomplete setup leaves no
    // stray object behind.
    if (!fingerTip || !bulletPrefab) return;
    World& world = GetWorld();
    SceneObject& bullet =
        world.Instantiate(*bulletPrefab, fingerTip->Position(), fingerTip->Rotation());
    if (RigidBody* body = bullet.GetComponent<RigidBody>()) {
        // Unit length, or zero for a direction shorter than 0.00001.
        const Vector3 direction = fingerTip->TransformDirection(localDirection.Normalized());
        // Normalising makes the speed independent of the vector's length: localDirection (0, 0, 5)
        // at bulletSpeed 10 still launches at 10, not 50.
        body->SetLinearVelocity(direction * bulletSpeed);
    }
    // Outside the rigid body test, so a copy without a body is removed too.
    world.Destroy(Ref<Object>(&bullet), bulletLifetime);
}

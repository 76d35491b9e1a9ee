#include "Interaction/ObjectSpawner.h"

#include <array>

using namespace platform;

std::span<const SettingInfo> ObjectSpawner::EditorSettings() {
    static constexpr std::array<SettingInfo, 4> kSettings{{
        {"objectToSpawn", "", "", std::nullopt},
        {"referenceObject", "", "", std::nullopt},
        {"spawnDistance", "", "", std::nullopt},
        {"spawnDelay", "", "", std::nullopt},
    }};
    return kSettings;
}

void ObjectSpawner::OnStart() {
    StartRoutine(SpawnAfterDelay());
}

Routine ObjectSpawner::SpawnAfterDelay() {
    co_await WaitSeconds{spawnDelay};
    SpawnInFront();
}

void ObjectSpawner::SpawnInFront() {
    if (!objectToSpawn || !referenceObject) {
        LogError("ObjectToSpawnまたはReferenceObjectが設定されていません。");
        return;
    }
    Transform& target = objectToSpawn->GetTransform();
    const Transform& reference = referenceObject->GetTransform();
    // The unit forward axis with its vertical part dropped and not renormalised: a pitched
    // reference places the object nearer, cos(pitch) * spawnDistance ahead.
    const Vector3 f = reference.Forward();
    const Vector3 p = reference.Position();
    target.SetPosition({p.x + f.x * spawnDistance, target.Position().y, p.z + f.z * spawnDistance});
}

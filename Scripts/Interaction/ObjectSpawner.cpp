/*
 * Places an existing object relative to a reference, using the reference's pose at the moment of
 * the move. The delayed routine begun in OnStart ends in the same SpawnInFront that event lists
 * call, so both ways share its check.
 */
#include "Interaction/ObjectSpawner.h"

using namespace platform;

namespace {
using S = ObjectSpawnerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::objectToSpawn>("objectToSpawn"),
    platform::Setting<&S::referenceObject>("referenceObject"),
    platform::Setting<&S::spawnDistance>("spawnDistance", "", "", platform::AtLeast(0)),
    platform::Setting<&S::spawnDelay>("spawnDelay", "", "", platform::AtLeast(0)));
}  // namespace

std::span<const platform::SettingInfo> ObjectSpawner::EditorSettings() {
    return kSettings;
}

void ObjectSpawner::OnStart() {
    StartRoutine(SpawnAfterDelay());
}

Routine ObjectSpawner::SpawnAfterDelay() {
    // The references are checked only after the wait, so they may still be assigned during the
    // delay.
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
    // With the reference at (1, 1.5, 2), forward (0, 0.6, 0.8) and spawnDistance 2, x stays 1 and
    // z becomes 2 + 0.8 * 2 = 3.6.
    target.SetPosition({p.x + f.x * spawnDistance, target.Position().y, p.z + f.z * spawnDistance});
}

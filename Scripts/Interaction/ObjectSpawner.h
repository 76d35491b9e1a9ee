#pragma once
// Moves an existing object to a point in front of a reference object, once a set time after
// start-up and again whenever SpawnInFront is called (an entry point for event lists). The point
// lies spawnDistance ahead along the reference's forward axis with its vertical part dropped, at
// the object's own height; the object's rotation, scale and parent are left alone and nothing is
// created.

#include <span>

#include "platform/core/Engine.h"

struct ObjectSpawnerSettings {
    platform::Ref<platform::SceneObject> objectToSpawn;    // the object that is moved
    platform::Ref<platform::SceneObject> referenceObject;  // placed in front of this one
    float spawnDistance = 1.0f;                            // metres ahead of the reference
    float spawnDelay = 2.0f;                               // seconds of game time after start-up
};

class ObjectSpawner : public platform::Behaviour, public ObjectSpawnerSettings {
  public:
    using Settings = ObjectSpawnerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // Moves the object now; logs an error when the object or the reference is missing.
    void SpawnInFront();

  protected:
    void OnStart() override;

  private:
    platform::Routine SpawnAfterDelay();
};

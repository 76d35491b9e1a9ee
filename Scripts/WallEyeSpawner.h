#pragma once
// Covers the real walls of the user's room with copies of an eye template object.
//
// At start-up the spawner waits, testing once a frame against one shared budget of 30 s of
// frame time, until the room kit's instance exists, is initialised and has a current room
// model. The room-loaded step then reports the room's walls and places `maxSpawnCount` eyes,
// either all within that frame or one by one after random timed waits, each growing in along
// EaseOutBack. Each eye sits on a wall rectangle, inside its edge margin, at least `minSpacing`
// from every earlier eye (radii included), `wallOffset` in front of the wall and looking into
// it; walls are chosen with probability proportional to their rectangle's area.
//
// ClearAll and SpawnOneMore are entry points for event lists; no code calls them. Failures
// show only in the log: information lines while `debugLog` is on, warnings and errors always.
//
// Ownership: the eyes are child objects of the spawner and go with it; ClearAll destroys them.
// The routines belong to this component and end with it.

#include <span>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/roomkit/RoomKit.h"

struct WallEyeSpawnerSettings {
    platform::Ref<platform::SceneObject> eyePrefab;  // template object copied onto the walls
    int maxSpawnCount = 12;                          // eyes placed by the room-loaded step
    float minScale = 0.5f;                           // lowest scale factor (multiple of 1)
    float maxScale = 2.0f;                           // highest scale factor (multiple of 1)
    float baseRadius = 0.04f;                        // metres, eye radius at scale 1
    float edgeMargin = 0.15f;          // metres, least distance from a wall rectangle's edges
    float minSpacing = 0.2f;           // metres, least gap between two eyes
    float wallOffset = 0.01f;          // metres, along the wall normal, so eyes don't sink in
    bool spawnGradually = true;        // one by one with waits instead of all at once
    float spawnInterval = 2.0f;        // seconds of game time before each eye
    float spawnIntervalJitter = 1.0f;  // seconds, plus or minus on that wait
    bool animateScale = true;          // scale-in for one-by-one and SpawnOneMore eyes
    float scaleAnimDuration = 0.4f;    // seconds of frame time
    int maxPlacementAttempts = 200;    // tries per eye
    bool debugLog = true;              // print the information lines
};

class WallEyeSpawner : public platform::Behaviour, public WallEyeSpawnerSettings {
  public:
    using Settings = WallEyeSpawnerSettings;
    static std::span<const platform::SettingInfo> EditorSettings();

    // ---- operations for event lists -------------------------------------------------------
    // Destroys every placed eye and empties the records; running routines carry on.
    void ClearAll();
    // Places one more eye in the room kit's current room, if there is one.
    void SpawnOneMore();

    // Ease-out-back: 0 at t <= 0, 1 at t >= 1, overshooting to about 1.1 in between.
    static float EaseOutBack(float t);

    // ---- read-only views for tests ----------------------------------------------------------
    // World-space wall points (without the wall offset), radii (metres) and the eyes, entry k
    // of each describing the same eye, in placement order.
    const std::vector<platform::Vector3>& SpawnedPositions() const { return spawnedPositions; }
    const std::vector<float>& SpawnedRadii() const { return spawnedRadii; }
    const std::vector<platform::Ref<platform::SceneObject>>& SpawnedObjects() const {
        return spawnedObjects;
    }
    bool HasStartedSpawning() const { return hasStartedSpawning; }

  protected:
    void OnStart() override;

  private:
    using RoomRef = platform::Ref<platform::RoomModel>;
    using WallRef = platform::Ref<platform::WallAnchor>;

    void Log(const std::string& msg) const;
    platform::Routine WaitForMRUKCoroutine();
    void OnSceneLoaded();
    void SpawnAll(RoomRef room);
    platform::Routine SpawnGraduallyCoroutine(RoomRef room);

    void TrySpawnOne(RoomRef room, bool animate);
    bool TryGetRandomWallPosition(RoomRef room, platform::Vector3& position,
                                  platform::Vector3& normal);
    WallRef PickRandomWallWeighted(const std::vector<WallRef>& walls);
    bool IsOverlapping(platform::Vector3 pos, float radius) const;
    platform::Routine ScaleInCoroutine(platform::Ref<platform::Transform> t, float targetScale);

    // The room kit's current room model; missing while there is no kit or no room.
    static RoomRef CurrentRoom();

    // Always of equal length; only appended together and only emptied together.
    std::vector<platform::Vector3> spawnedPositions;
    std::vector<float> spawnedRadii;
    std::vector<platform::Ref<platform::SceneObject>> spawnedObjects;
    bool hasStartedSpawning = false;  // the room-loaded step has begun (guards a second run)
};

/*
 * Checks that ObjectSpawner waits after start-up, then puts an object in front of a reference such
 * as the head. The target is the reference position plus the horizontal part of its forward axis
 * times the distance, with the object's own height and rotation kept. The wait is counted in game
 * time from the first step, so tests set fields before that step and then advance the clock.
 * SpawnInFront does the same move at once, without ending the wait.
 */
#include <gtest/gtest.h>

#include "Interaction/ObjectSpawner.h"
#include "support/VectorExpect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Compared as a whole with the logged text, so the two must stay identical. It says that
// ObjectToSpawn or ReferenceObject is not set.
constexpr const char* kMissingMessage = "ObjectToSpawnまたはReferenceObjectが設定されていません。";

using testing_support::ExpectNear;

// The object starts far from the expected targets and at 0.8 m, the head at 1.6 m, so both a
// missing move and a height taken from the head would show.
class ObjectSpawnerTest : public testing_support::WorldTest {
  protected:
    SceneObject& object = world.CreateObject("Object");
    SceneObject& reference = world.CreateObject("Head");

    ObjectSpawnerTest() {
        object.GetTransform().SetPosition({5.0f, 0.8f, 5.0f});
        object.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
        reference.GetTransform().SetPosition({0.0f, 1.6f, 0.0f});
    }
    ObjectSpawner& AddSpawner(Ref<SceneObject> obj, Ref<SceneObject> ref) {
        return world.CreateObject("Spawner").AddComponent<ObjectSpawner>([&](ObjectSpawner& s) {
            s.objectToSpawn = obj;
            s.referenceObject = ref;
        });
    }
};

TEST_F(ObjectSpawnerTest, MovesInFrontOfReferenceAfterDelayKeepingHeightAndRotation) {
    struct Case {
        const char* what;
        Vector3 referenceEuler;  // degrees
        Vector3 expected;
    };
    const Case cases[] = {
        {"level along +Z", {0, 0, 0}, {0.0f, 0.8f, 1.0f}},
        // Pitched 60 degrees down: the horizontal part of the forward axis is cos 60 long and
        // is not stretched back to 1 m.
        {"pitched down 60", {60, 0, 0}, {0.0f, 0.8f, 0.5f}},
        {"pitched up 60", {-60, 0, 0}, {0.0f, 0.8f, 0.5f}},
        {"straight down", {90, 0, 0}, {0.0f, 0.8f, 0.0f}},
        {"turned to +X", {0, 90, 0}, {1.0f, 0.8f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture caseLog;
        // Each case needs a new world: the delayed move happens once per start-up, and the clock
        // must begin at 0 again.
        World w(kSeed);
        SceneObject& obj = w.CreateObject("Object");
        obj.GetTransform().SetPosition({5.0f, 0.8f, 5.0f});
        obj.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
        const Quaternion rotation = obj.GetTransform().Rotation();
        SceneObject& ref = w.CreateObject("Head");
        ref.GetTransform().SetPosition({0.0f, 1.6f, 0.0f});
        ref.GetTransform().SetEulerAngles(c.referenceEuler);
        w.CreateObject("Spawner").AddComponent<ObjectSpawner>([&](ObjectSpawner& s) {
            s.objectToSpawn = &obj;
            s.referenceObject = &ref;
        });

        // A step of zero length runs start-up without using any of the delay, so the four
        // half-second steps below add up to exactly 2 s.
        w.Step(0.0f);  // start-up at game time 0
        for (int i = 0; i < 3; ++i) w.Step(0.5f);
        ExpectNear(obj.GetTransform().Position(), {5.0f, 0.8f, 5.0f});  // 1.5 s: still waiting
        w.Step(0.5f);                                                   // 2 s
        ExpectNear(obj.GetTransform().Position(), c.expected);
        EXPECT_EQ(obj.GetTransform().Rotation(), rotation);
        EXPECT_TRUE(caseLog.Entries().empty());
    }
}

TEST_F(ObjectSpawnerTest, UsesDistanceAndTheDelayReadAtStartUp) {
    ObjectSpawner& spawner = AddSpawner(&object, &reference);
    spawner.spawnDistance = 2.5f;
    world.Step(0.0f);
    spawner.spawnDelay = 0.5f;  // too late: the wait has begun
    // Had the new 0.5 s delay been used, the object would have moved by now; it still waits for
    // the 2 s read at start-up.
    world.Run(1.5f, 0.5f);
    ExpectNear(object.GetTransform().Position(), {5.0f, 0.8f, 5.0f});
    world.Step(0.5f);
    ExpectNear(object.GetTransform().Position(), {0.0f, 0.8f, 2.5f});
}

TEST_F(ObjectSpawnerTest, EventListCallMovesAtOnceAndTheWaitMovesAgainFromTheNewPose) {
    AddSpawner(&object, &reference);
    EventList onGrab;
    onGrab.AddListener(*world.FindObjectOfType<ObjectSpawner>(), &ObjectSpawner::SpawnInFront);
    world.Step(0.0f);
    world.Step(0.5f);
    onGrab.Invoke();
    ExpectNear(object.GetTransform().Position(), {0.0f, 0.8f, 1.0f});

    reference.GetTransform().SetPosition({2.0f, 1.6f, 0.0f});
    // A yaw of -90 degrees points forward along world -X, so 1 m in front of x = 2 is x = 1.
    reference.GetTransform().SetEulerAngles({0.0f, -90.0f, 0.0f});
    world.Run(1.5f, 0.5f);  // 2 s after start-up
    ExpectNear(object.GetTransform().Position(), {1.0f, 0.8f, 0.0f});
    world.Run(3.0f, 0.5f);  // one move per start-up only
    ExpectNear(object.GetTransform().Position(), {1.0f, 0.8f, 0.0f});
}

TEST_F(ObjectSpawnerTest, MissingObjectOrReferenceLogsTheErrorOnceAndMovesNothing) {
    Ref<SceneObject> gone(world.CreateObject("Gone"));
    struct Case {
        const char* what;
        Ref<SceneObject> obj, ref;
    };
    // The reference itself stays in scope but its target is gone, which gives the third case a set
    // but dead object.
    world.Destroy(gone);
    world.Step(0.0f);
    const Case cases[] = {{"object never set", {}, &reference},
                          {"reference never set", &object, {}},
                          {"object destroyed", gone, &reference}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        AddSpawner(c.obj, c.ref);
        // Runs past the 2 s delay, so a move or a second message at the end of the wait would be
        // caught.
        world.Run(2.5f, 0.5f);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Entries()[0].text, kMissingMessage);
        ExpectNear(object.GetTransform().Position(), {5.0f, 0.8f, 5.0f});
        // Removes this case's spawner, so the next round finds its own and the log holds only one
        // component's messages.
        world.Destroy(world.FindObjectOfType<ObjectSpawner>());
        world.Step(0.0f);
    }
}

}  // namespace

/*
 * Steps a world by hand and checks how a spawner waits for a room kit, places eyes at random on
 * the walls, grows them in, and is cleared or copied. Results are read mostly from the log, whose
 * lines carry game time, and from the spawner's parallel lists of objects, positions and radii.
 * WallEyes works in the fixture's world, while FreshScene gives a table row its own; both write to
 * the same log, so rows that read it clear it first. Worlds are seeded, and some tests count or
 * replay the random draws, so a change in their number or order makes those tests fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WallEyeSpawner.h"
#include "platform/roomkit/RoomKitSchedule.h"
#include "support/WorldFixture.h"

using platform::LogLevel;
using platform::Quaternion;
using platform::Rect;
using platform::Ref;
using platform::RoomKit;
using platform::RoomKitSchedule;
using platform::RoomModel;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using platform::WallAnchor;

namespace {

// Expected lines are built from this prefix and compared as whole texts, so the space at its end
// counts.
const std::string P = "[WallEyeSpawner] ";

// The spawner object exists from the start but has no spawner component until AddSpawner runs, so
// a test can put the room and the kit in place first or leave them out.
class WallEyes : public testing_support::WorldTest {
  protected:
    SceneObject& eyeTemplate = world.CreateTemplate("Eye");
    SceneObject& spawnerObject = world.CreateObject("Spawner");

    // `set` runs after the template is assigned, so it can override that too, as the
    // missing-template test does with nullptr. The values it writes are in place before the first
    // step, in which the spawner starts up.
    WallEyeSpawner& AddSpawner(const std::function<void(WallEyeSpawner&)>& set = {}) {
        return spawnerObject.AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
            s.eyePrefab = eyeTemplate;
            if (set) set(s);
        });
    }
    // The two arguments are independent, so a test can hold the spawner in a chosen phase: (false,
    // nullptr) keeps it waiting for initialisation, (true, nullptr) for a room.
    RoomKit& AddKit(bool initialised, RoomModel* room) {
        RoomKit& kit = world.CreateObject("RoomKit").AddComponent<RoomKit>();
        if (initialised) kit.FinishInitialising();
        if (room) kit.PublishRoom(*room);
        return kit;
    }
    // Gives four walls in turn 4 m and 3 m wide, all 2.5 m high: 35 square metres in total.
    RoomModel& StandardRoom() { return RoomModel::CreateRectangular(world, 4.0f, 3.0f, 2.5f); }

    // Game time of the first line with this text, or -1.
    double TimeOf(const std::string& text) const {
        for (const auto& e : log.Entries())
            if (e.text == text) return e.gameTime;
        // No log line has a negative time, so a missing line fails a comparison with an expected
        // time instead of passing by chance.
        return -1.0;
    }
    std::vector<double> TimesOfLinesStartingWith(const std::string& prefix) const {
        std::vector<double> out;
        // With a start position of 0, rfind can match at index 0 and nowhere else, which makes
        // this a starts-with test.
        for (const auto& e : log.Entries())
            if (e.text.rfind(prefix, 0) == 0) out.push_back(e.gameTime);
        return out;
    }
    // A destroyed object goes when the world steps, so one frame is run here. That frame also
    // moves game time on by 0.25 s and runs whatever else is waiting in the world, such as a
    // spawner's start-up.
    void DestroyNow(Ref<platform::Object> o) {
        world.Destroy(o);
        world.Step(0.25f);
    }
};

// A world of its own whose room kit is ready at once (initialised, its room published), for
// tables whose rows each need a new scene.
struct FreshScene {
    // Must stay the first member: the references below are made inside this world, and members are
    // initialised in the order of their declaration.
    platform::World w;
    RoomModel& room;
    RoomKit& kit;
    SceneObject& eye;

    // Without `rectangular` the room starts with no walls. Tests add them after the room has been
    // published here, which works because the spawner reads the list from the same room when it
    // places an eye.
    FreshScene(std::uint32_t seed, bool rectangular)
        : w(seed),
          room(rectangular ? RoomModel::CreateRectangular(w, 4.0f, 3.0f, 2.5f)
                           : RoomModel::Create(w)),
          kit(w.CreateObject("RoomKit").AddComponent<RoomKit>()),
          eye(w.CreateTemplate("Eye")) {
        kit.FinishInitialising();
        kit.PublishRoom(room);
    }
    // Unlike the fixture's version this one calls `set` unchecked, so a callable must be passed;
    // an empty std::function would throw std::bad_function_call.
    WallEyeSpawner& AddSpawner(const std::function<void(WallEyeSpawner&)>& set) {
        return w.CreateObject("Spawner").AddComponent<WallEyeSpawner>([&](WallEyeSpawner& s) {
            s.eyePrefab = eye;
            set(s);
        });
    }
};

// ---- waiting for the room kit ---------------------------------------------------------------

TEST_F(WallEyes, KitCompleteAtStartUpPlacesTheBatchWithinStartUp) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.spawnGradually = false;
        s.maxSpawnCount = 3;
    });
    world.Step(0.5f);

    // The margin of 0.15 m is taken off on both sides, so 4.00 becomes 3.70 and 2.50 becomes 2.20.
    // The step is half a second long to tell the waits apart: the first two phases report 0.0 s
    // spent, while the room phase already counts the frame's own 0.5 s.
    const std::vector<std::string> expected = {
        P + "Start() 呼び出し",
        P + "MRUK.Instance 発見 (0.0秒後)。IsInitialized=True",
        P + "MRUK 初期化完了 (0.0秒後)",
        P + "MRUKRoom 取得成功 (0.5秒後)",  // the start-up frame's own frame time
        P + "OnSceneLoaded() 呼び出し",
        P + "部屋取得成功: WallAnchors数=4",
        P + "  壁[0]: size=(4.00 x 2.50), margin後=(3.70 x 2.20)",
        P + "  壁[1]: size=(3.00 x 2.50), margin後=(2.70 x 2.20)",
        P + "  壁[2]: size=(4.00 x 2.50), margin後=(3.70 x 2.20)",
        P + "  壁[3]: size=(3.00 x 2.50), margin後=(2.70 x 2.20)",
        P + "一括スポーン開始: 3個",
    };
    const auto texts = log.Texts();
    // Eleven fixed lines and one line per eye. It has to be an ASSERT, as the loops below index up
    // to this size. The eye lines go on with random values, so their beginnings alone are
    // compared.
    ASSERT_EQ(texts.size(), expected.size() + 3);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(texts[i], expected[i]);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(
            texts[expected.size() + k - 1].rfind(P + "配置成功 [" + std::to_string(k) + "]: ", 0),
            0u);
    for (const auto& e : log.Entries()) EXPECT_EQ(e.gameTime, 0.5);  // all within start-up

    // Batch eyes stand at full size at once.
    ASSERT_EQ(spawner.SpawnedObjects().size(), 3u);
    EXPECT_EQ(spawnerObject.GetTransform().ChildCount(), 3);
    for (std::size_t k = 0; k < 3; ++k) {
        // A radius is the scale factor times baseRadius, so the division gives the factor back:
        // 0.06 / 0.04 is 1.5.
        const float s = spawner.SpawnedRadii()[k] / spawner.baseRadius;
        EXPECT_NEAR(spawner.SpawnedObjects()[k]->GetTransform().LocalScale().x, s, 1e-6f);
    }
}

// Frames of a quarter second: 120 of them sum to exactly 30 s.
struct BudgetCase {
    const char* name;
    // Frame n stands at n * 0.25 s, so frame 120 is at 30.0 and frame 121 at 30.25.
    long long appear, initialise, publish;  // world frame numbers; -1 never
    std::vector<std::string> lastLines;     // the closing lines, in order
    double at;                              // game time of those lines
    bool eyes;
};

// WithParamInterface adds just the parameter. The fixture is already a test class, so
// TestWithParam would bring in a second testing::Test base.
class WallEyesBudget : public WallEyes, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(WallEyesBudget, EndsAtTheStrictThirtySecondLimitOfItsPhase) {
    const BudgetCase& c = GetParam();
    world.CreateObject("Scan").AddComponent<RoomKitSchedule>([&](RoomKitSchedule& s) {
        s.appearFrame = c.appear;
        s.initialiseFrame = c.initialise;
        s.publishFrame = c.publish;
    });
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.spawnGradually = false;
        s.maxSpawnCount = 2;
    });
    // Runs to 35 s, well beyond the last deadline at 30.25, so that a second error or a late retry
    // would still show up in the counts below.
    StepFrames(140, 0.25f);

    for (const auto& line : c.lastLines) {
        SCOPED_TRACE(line);
        // Comparing doubles for equality is sound here because 0.25 and its multiples of this size
        // are exact in binary.
        EXPECT_EQ(TimeOf(line), c.at);
    }
    if (c.eyes) {
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(spawner.SpawnedObjects().size(), 2u);
    } else {
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);  // once, and nothing retries
        EXPECT_FALSE(log.Contains(P + "OnSceneLoaded() 呼び出し"));
        EXPECT_TRUE(spawner.SpawnedObjects().empty());
    }
}

// The three phases (find the kit, see it initialised, get a room) spend one common budget. In
// frame 121 the first two phases still see 30.0 s spent and may succeed, after which the next
// phase gives up in that same frame. The last two rows stand on either side of the limit: a room
// in frame 120 arrives with exactly 30.0 s spent and is taken, one in frame 121 comes at 30.25 and
// is not. The names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Phases, WallEyesBudget,
    ::testing::Values(BudgetCase{"NoInstance",
                                 -1,
                                 -1,
                                 -1,
                                 {P + "30秒経過しても MRUK.Instance が見つかりません。"},
                                 30.25,
                                 false},
                      BudgetCase{"InstanceInTheLastFrame",
                                 121,
                                 -1,
                                 -1,
                                 {P + "MRUK.Instance 発見 (30.0秒後)。IsInitialized=False",
                                  P + "30秒経過しても MRUK が初期化されません。"},
                                 30.25,
                                 false},
                      BudgetCase{"InitialisedInTheLastFrame",
                                 2,
                                 121,
                                 -1,
                                 {P + "MRUK 初期化完了 (30.0秒後)",
                                  P + "30秒経過しても MRUKRoom が取得できません。"},
                                 30.25,
                                 false},
                      BudgetCase{
                          "RoomWithExactlyThirtySecondsSpent",
                          2,
                          2,
                          120,
                          {P + "MRUKRoom 取得成功 (30.0秒後)", P + "OnSceneLoaded() 呼び出し"},
                          30.0,
                          true},
                      BudgetCase{"RoomInTheFrameThatPassesThirty",
                                 2,
                                 2,
                                 121,
                                 {P + "30秒経過しても MRUKRoom が取得できません。"},
                                 30.25,
                                 false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(WallEyes, KitThatVanishesBeforeInitialisingIsWaitedForAgainOnTheSameBudget) {
    RoomKit& first = AddKit(false, nullptr);
    AddSpawner([](WallEyeSpawner& s) { s.spawnGradually = false; });
    StepFrames(4, 0.5f);  // phase 2 has failed four times: 2 s
    world.Destroy(Ref<RoomKit>(first).As<platform::Object>());
    StepFrames(4, 0.5f);  // the kit goes at the end of the first of these: 4 s
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    world.Step(0.5f);

    EXPECT_TRUE(log.Contains(P + "MRUK.Instance 発見 (0.0秒後)。IsInitialized=False"));
    // The budget runs on across the loss of the first kit. Eight frames of 0.5 s were spent before
    // this one, so initialisation reports 4.0 s in the frame at 4.5, and the room phase, which
    // adds the current frame, reports 4.5. A budget that started again with the second kit would
    // show smaller numbers.
    EXPECT_EQ(TimeOf(P + "MRUK 初期化完了 (4.0秒後)"), 4.5);
    EXPECT_EQ(TimeOf(P + "MRUKRoom 取得成功 (4.5秒後)"), 4.5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// ---- room-loaded step -----------------------------------------------------------------------

TEST_F(WallEyes, WallReportListsEveryEntryAndOnlyTheWallWithRoomGetsEyes) {
    // Of the four walls one can take eyes. NoRect has no rectangle, Narrow is left with -0.10 x
    // 0.00 after the margins, and Gone is destroyed before the spawner exists but stays in the
    // room's list, so it still counts in the total and gets a report line.
    RoomModel& room = RoomModel::Create(world);
    WallAnchor& good = room.AddWall(Vector3{0, 1, 2}, Vector3{0, 0, -1}, 1.0f, 1.0f, "Good");
    room.AddWall(Vector3{2, 1, 0}, Quaternion::Euler(0, -90, 0), std::nullopt, "NoRect");
    room.AddWall(Vector3{-2, 1, 0}, Vector3{1, 0, 0}, 0.2f, 0.3f, "Narrow");
    WallAnchor& gone = room.AddWall(Vector3{0, 1, -2}, Vector3{0, 0, 1}, 3.0f, 2.0f, "Gone");
    DestroyNow(Ref<SceneObject>(&gone.GetSceneObject()));

    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.spawnGradually = false;
        s.maxSpawnCount = 3;
        // The largest possible radius is 2.0 * 0.02 = 0.04, so two eyes need at most 0.08 m
        // between them and three fit easily on the 0.70 m square that is left of the good wall.
        s.baseRadius = 0.02f;
        s.minSpacing = 0.0f;
    });
    world.Step(0.25f);

    const auto texts = log.Texts(LogLevel::Info);
    const std::vector<std::string> report = {
        P + "部屋取得成功: WallAnchors数=4",
        P + "  壁[0]: size=(1.00 x 1.00), margin後=(0.70 x 0.70)",
        P + "  壁[1]: PlaneRect なし",
        P + "  壁[2]: size=(0.20 x 0.30), margin後=(-0.10 x 0.00)",
        P + "  壁[3]: PlaneRect なし",  // its anchor was destroyed since it was listed
        P + "一括スポーン開始: 3個",
    };
    auto at = std::find(texts.begin(), texts.end(), report[0]);
    ASSERT_NE(at, texts.end());
    ASSERT_GE(texts.end() - at, static_cast<long>(report.size()));
    for (std::size_t i = 0; i < report.size(); ++i) EXPECT_EQ(at[i], report[i]);

    ASSERT_EQ(spawner.SpawnedPositions().size(), 3u);
    for (const Vector3& p : spawner.SpawnedPositions()) {
        // In the wall's own space the surface is the plane z = 0 and the 1 m rectangle is centred
        // on the origin, so the margin leaves 0.5 - 0.15 = 0.35 m to each side.
        const Vector3 local = good.GetTransform().InverseTransformPoint(p);
        EXPECT_NEAR(local.z, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(local.x), 0.35f + 1e-5f);
        EXPECT_LE(std::fabs(local.y), 0.35f + 1e-5f);
    }
}

TEST_F(WallEyes, RoomWithoutWallListWarnsOncePerEyeAndDebugLogHidesOnlyInformation) {
    for (bool debugLog : {true, false}) {
        SCOPED_TRACE(debugLog);
        FreshScene scene(kSeed, false);
        log.Clear();
        // A room with no list at all, as opposed to an empty one. The report shows it as 0 walls,
        // and placement fails with a warning and no error.
        scene.room.SetWallAnchors(std::nullopt);
        scene.AddSpawner([&](WallEyeSpawner& s) {
            s.spawnGradually = false;
            s.maxSpawnCount = 2;
            // Equal limits fix the random scale, which makes the warning text predictable: 1.5 *
            // 0.04 gives the radius 0.060.
            s.minScale = s.maxScale = 1.5f;
            s.debugLog = debugLog;
        });
        scene.w.Step(0.25f);

        const std::string warning =
            P + "配置失敗: 200回試行 (scale=1.50, radius=0.060, minSpacing=0.2, 配置済み=0)";
        EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>(2, warning));
        if (debugLog) {
            const auto texts = log.Texts();
            auto at = std::find(texts.begin(), texts.end(), P + "部屋取得成功: WallAnchors数=0");
            ASSERT_NE(at, texts.end());
            EXPECT_EQ(at[1], P + "一括スポーン開始: 2個");
            EXPECT_EQ(at[2], warning);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Info), 0u);
        }
    }
}

// ---- where eyes land ------------------------------------------------------------------------

TEST_F(WallEyes, BatchEyesSitInsideTheMarginsApartFromEachOtherAndFaceTheWall) {
    // A moved, turned and scaled spawner shows which values are in world space. Position, offset
    // and facing must come out right in spite of the parent, while the scale factor is written as
    // a local one and so doubles in the world.
    Transform& st = spawnerObject.GetTransform();
    st.SetPosition(Vector3{0.5f, 0.2f, -0.3f});
    st.SetRotation(Quaternion::Euler(0, 40, 0));
    st.SetLocalScale(Vector3{2, 2, 2});
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.spawnGradually = false;
        s.maxSpawnCount = 40;
    });
    world.Step(0.25f);

    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    const auto& pos = spawner.SpawnedPositions();
    const auto& radii = spawner.SpawnedRadii();
    const auto& eyes = spawner.SpawnedObjects();
    ASSERT_EQ(pos.size(), 40u);
    ASSERT_EQ(radii.size(), 40u);
    ASSERT_EQ(eyes.size(), 40u);
    for (std::size_t k = 0; k < pos.size(); ++k) {
        SCOPED_TRACE(k);
        // On exactly one wall, inside its rectangle shrunk by the margin.
        int onWalls = 0;
        Vector3 normal;
        for (const auto& wall : *room.WallAnchors()) {
            const Vector3 local = wall->GetTransform().InverseTransformPoint(pos[k]);
            // The margin keeps a point 0.15 m away from the planes of the neighbouring walls, far
            // beyond this tolerance, so a correctly placed point is counted for one wall and no
            // more.
            if (std::fabs(local.z) > 1e-4f) continue;
            ++onWalls;
            normal = wall->Normal();
            const Rect r = *wall->PlaneRect();
            EXPECT_GE(local.x, r.x + 0.15f - 1e-4f);
            EXPECT_LE(local.x, r.x + r.width - 0.15f + 1e-4f);
            EXPECT_GE(local.y, r.y + 0.15f - 1e-4f);
            EXPECT_LE(local.y, r.y + r.height - 0.15f + 1e-4f);
        }
        ASSERT_EQ(onWalls, 1);

        ASSERT_TRUE(eyes[k]);
        const Transform& t = eyes[k]->GetTransform();
        EXPECT_TRUE(t.Parent() == &st);
        // The recorded position is the point on the wall itself. The eye stands wallOffset, 0.01
        // m, in front of it along the normal, measured in world metres although the parent is
        // scaled by 2.
        const Vector3 offset = t.Position() - (pos[k] + normal * 0.01f);
        EXPECT_LT(offset.Magnitude(), 1e-5f);
        EXPECT_LT((t.Forward() + normal).Magnitude(), 1e-5f);  // looks into the wall
        // The scale factor is local; the radius is not affected by the spawner's scale.
        const float s = t.LocalScale().x;
        EXPECT_GE(s, 0.5f);
        EXPECT_LE(s, 2.0f);
        EXPECT_FLOAT_EQ(radii[k], s * 0.04f);
        EXPECT_NEAR(t.LossyScale().x, 2.0f * s, 1e-5f);

        // Looking back at earlier eyes covers each pair once. With scales of 1 and 2 the least
        // distance is 0.04 + 0.08 + 0.2 = 0.32 m, measured between the wall points and not between
        // the offset eyes.
        for (std::size_t j = 0; j < k; ++j)
            EXPECT_GE(Vector3::Distance(pos[k], pos[j]), (radii[k] + radii[j]) + 0.2f);
    }
}

TEST_F(WallEyes, WallsAreChosenInProportionToTheirArea) {
    RoomModel& room = RoomModel::Create(world);
    room.AddWall(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 3.3f, 1.3f, "Large");   // 3 x 1 inside
    room.AddWall(Vector3{10, 0, 0}, Vector3{0, 0, 1}, 0.0f, 0.0f, "Empty");  // weighs nothing
    room.AddWall(Vector3{20, 0, 0}, Quaternion::Identity(), std::nullopt, "NoRect");
    room.AddWall(Vector3{30, 0, 0}, Vector3{0, 0, 1}, 1.3f, 1.3f, "Small");  // 1 x 1 inside
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.spawnGradually = false;
        s.maxSpawnCount = 4000;
        s.baseRadius = 0.0f;
        s.minSpacing = 0.0f;  // nothing overlaps: every first attempt counts
        s.debugLog = false;
    });
    world.Step(0.25f);

    int large = 0, small = 0;
    // The walls stand 10 m or more apart along x, so x alone tells which of them an eye is on.
    for (const Vector3& p : spawner.SpawnedPositions()) (p.x < 5.0f ? large : small)++;
    EXPECT_EQ(large + small, 4000);
    // The weight is the area of the full rectangle, before the margins. That gives 4.29 / 1.69,
    // about 2.54, where the areas inside the margins would give 3; the tolerance of 0.25 is narrow
    // enough to tell the two apart.
    const double ratio = static_cast<double>(large) / small;  // areas 4.29 : 1.69
    EXPECT_NEAR(ratio, (3.3 * 1.3) / (1.3 * 1.3), 0.25);
}

// Areas of the smallest subnormal float make the area draw land exactly on 0 and on the sums
// between walls as often as in between, which shows the tie-breaks of the wall choice.
TEST_F(WallEyes, WallChoiceBreaksTiesTowardTheEarlierWallAndGoesUniformWithoutArea) {
    // A float cannot hold anything between 0 and this value, so a draw rounds to a whole multiple
    // of it. Over a total of 2 * tiny, a quarter of the draws round to 0, half to tiny and a
    // quarter to 2 * tiny.
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        Rect first, second;
        double failedShare, firstShare;  // of all placements
    } cases[] = {
        // r = 0 picks the first wall with a rectangle though it weighs nothing; it has no
        // room for a point, so the attempt fails.
        {"ZeroDrawToAnEmptyFirstRectangle", Rect{0, 0, 0, 0}, Rect{0, 0, 1, tiny}, 0.5, 0.0},
        // r falls on 0, on the boundary at `tiny` or on the total 2 * `tiny`: three quarters of
        // the draws give the first wall.
        {"BoundaryBetweenTwoWalls", Rect{0, 0, 1, tiny}, Rect{0, 0, 1, tiny}, 0.0, 0.75},
        // A total of 0 (here +1 and -1) makes the choice uniform over the list.
        {"AreasSummingToZeroPickUniformly", Rect{0, 0, 1, 1}, Rect{0, 0, -1, 1}, 0.5, 0.5},
    };
    // A share of 0.5 over 400 tries has a standard deviation of 0.025, so the tolerance of 0.08 is
    // a little over three of them.
    constexpr int kEyes = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScene scene(kSeed, false);
        scene.room.AddWall(Vector3{0, 0, 0}, Quaternion::Identity(), c.first);
        scene.room.AddWall(Vector3{10, 0, 0}, Quaternion::Identity(), c.second);
        auto& spawner = scene.AddSpawner([](WallEyeSpawner& s) {
            // With a single attempt, a choice of a wall without room shows as a failed placement;
            // further attempts would hide it. The zero margin is needed too, since any margin
            // would use up the tiny rectangles.
            s.maxPlacementAttempts = 1;
            s.edgeMargin = 0.0f;
            s.baseRadius = 0.0f;
            s.minSpacing = 0.0f;
            s.animateScale = false;
            s.debugLog = false;
        });
        // This scene is not stepped, so the spawner's own start-up does not run and the eyes
        // counted come from these calls alone.
        for (int i = 0; i < kEyes; ++i) spawner.SpawnOneMore();
        int first = 0;
        for (const Vector3& p : spawner.SpawnedPositions()) first += p.x < 5.0f;
        const double failed = 1.0 - static_cast<double>(spawner.SpawnedPositions().size()) / kEyes;
        EXPECT_NEAR(failed, c.failedShare, 0.08);
        EXPECT_NEAR(static_cast<double>(first) / kEyes, c.firstShare, 0.08);
    }
}

// Two parallel walls 1 m apart with rectangles of 2^-20 m: the wall points of two eyes on
// different walls are exactly 1 m apart in single precision.
TEST_F(WallEyes, EyesExactlyTheLeastDistanceApartDoNotOverlap) {
    // Sideways offsets of up to 2^-20 add at most 2^-39 to a squared distance of 1, which single
    // precision rounds away.
    const float tiny = std::ldexp(1.0f, -20);
    struct Case {
        float minSpacing;
        std::size_t eyes;
    } cases[] = {{0.5f, 2}, {std::nextafter(1.0f, 2.0f) - 0.5f, 1}};  // one step past 1 m
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minSpacing);
        FreshScene scene(kSeed, false);
        scene.room.AddWall(Vector3{0, 0, 0}, Quaternion::Identity(), Rect{0, 0, tiny, tiny});
        scene.room.AddWall(Vector3{0, 0, 1}, Quaternion::Identity(), Rect{0, 0, tiny, tiny});
        auto& spawner = scene.AddSpawner([&](WallEyeSpawner& s) {
            s.minScale = s.maxScale = 1.0f;
            s.baseRadius = 0.25f;  // (0.25 + 0.25) + minSpacing
            s.edgeMargin = 0.0f;
            s.minSpacing = c.minSpacing;
        });
        spawner.SpawnOneMore();
        spawner.SpawnOneMore();
        EXPECT_EQ(spawner.SpawnedPositions().size(), c.eyes);
    }
}

// Draws of placements that cannot succeed, counted on the engine random.
TEST_F(WallEyes, FailedPlacementsDrawTheScaleThenOnlyTheirWallChoices) {
    struct Case {
        const char* name;
        std::function<void(RoomModel&)> build;
        int attempts;
        // The 1 in these sums is the scale, drawn once before the first attempt whether or not any
        // attempt follows. A point would cost two more draws, for x and y, but none of these rows
        // gets that far.
        std::uint64_t draws;
    } cases[] = {
        {"WallsWithoutRectangles",
         [](RoomModel& r) {
             for (int i = 0; i < 3; ++i) r.AddWall(Vector3{}, Quaternion::Identity(), std::nullopt);
         },
         5, 1 + 5},  // one integer draw per attempt
        {"RectanglesExactlyTwoMarginsWide",
         [](RoomModel& r) {
             // 0.3 m less two margins of 0.15 leaves a width of zero, which counts as no room. The
             // walls do have an area, so the choice is weighted by it and takes a float draw.
             r.AddWall(Vector3{}, Vector3{0, 0, 1}, 0.3f, 1.0f);
             r.AddWall(Vector3{}, Vector3{0, 0, 1}, 1.0f, 0.3f);
         },
         5, 1 + 5},  // one float draw per attempt, no point
        {"EmptyList", [](RoomModel&) {}, 5, 1},
        {"NoAttempts",
         [](RoomModel& r) {
             r.AddWall(Vector3{}, Vector3{0, 0, 1}, 2.0f, 2.0f);
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScene scene(kSeed, false);
        log.Clear();
        c.build(scene.room);
        auto& spawner =
            scene.AddSpawner([&](WallEyeSpawner& s) { s.maxPlacementAttempts = c.attempts; });
        // Read just before the call, so that draws made while the scene was built would not be
        // counted.
        const auto before = scene.w.GetRandom().DrawCount();
        spawner.SpawnOneMore();
        EXPECT_EQ(scene.w.GetRandom().DrawCount() - before, c.draws);
        const auto warnings = log.Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(
            warnings[0].rfind(P + "配置失敗: " + std::to_string(c.attempts) + "回試行 (scale=", 0),
            0u);
        EXPECT_TRUE(spawner.SpawnedObjects().empty());
    }
}

TEST_F(WallEyes, WarningCountsRecordedEyesUntilClearAllEvenWhenDestroyedElsewhere) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.minScale = s.maxScale = 1.0f;
        s.animateScale = false;
    });
    spawner.SpawnOneMore();
    ASSERT_EQ(spawner.SpawnedObjects().size(), 1u);
    // The frame run here also starts the spawner up. With the default interval its first eye is at
    // least a second away, so that routine adds nothing to the lists during this test.
    DestroyNow(spawner.SpawnedObjects()[0]);
    EXPECT_FALSE(spawner.SpawnedObjects()[0]);

    // Zero attempts make each following call fail for certain, and the warning then tells how many
    // eyes are on record: 1 while the destroyed eye's entry is still there, 0 after ClearAll.
    spawner.maxPlacementAttempts = 0;
    spawner.SpawnOneMore();
    spawner.ClearAll();  // passes over the destroyed eye
    spawner.SpawnOneMore();
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{
                  P + "配置失敗: 0回試行 (scale=1.00, radius=0.040, minSpacing=0.2, 配置済み=1)",
                  P + "配置失敗: 0回試行 (scale=1.00, radius=0.040, minSpacing=0.2, 配置済み=0)"}));
}

// ---- one by one -----------------------------------------------------------------------------

constexpr float kTick = 1.0f / 64.0f;  // exact frame time; 64 frames make a second

TEST_F(WallEyes, OneByOneDrawsTheWaitThenTheScaleThenWallAndPoint) {
    RoomModel& room = RoomModel::Create(world);
    WallAnchor& wall = room.AddWall(Vector3{0.5f, 1.0f, 2.0f}, Vector3{0, 0, -1}, 2.0f, 1.5f);
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) { s.maxSpawnCount = 1; });

    // Starts from the same seed and repeats the spawner's draws with the same bounds in the same
    // order. This holds as long as nothing else draws before the eye is placed and the first
    // attempt succeeds, which it does on an empty wall.
    platform::Random oracle(kSeed);
    const float wait = 2.0f + oracle.Range(-1.0f, 1.0f);
    const float scale = oracle.Range(0.5f, 2.0f);
    // The value is not needed with a single wall, but the draw must be made, or the x coordinate
    // below would take the number meant for the wall.
    oracle.Range(0.0f, 2.0f * 1.5f);  // the wall choice
    const float lx = oracle.Range(-1.0f + 0.15f, 1.0f - 0.15f);
    const float ly = oracle.Range(-0.75f + 0.15f, 0.75f - 0.15f);
    // The first frame whose game time reaches the start-up frame's time plus the wait.
    const double start = kTick;
    const double due = start + static_cast<double>(wait);
    // Rounds up to the next frame. A wait of 1.51 s is due at 1.525625, which is 97.64 frames, so
    // the eye appears in frame 98 at 1.53125.
    const double expectedTime = std::ceil(due / kTick) * kTick;

    // The 64 extra frames give the scale-in of 0.4 s time to finish, so the scale can be compared
    // exactly at the end.
    StepFrames(static_cast<int>(std::ceil(due / kTick)) + 64, kTick);

    EXPECT_TRUE(log.Contains(P + "段階的スポーン開始: 1個, 間隔=2±1秒"));
    const std::string placed =
        P + platform::Format("配置成功 [1]: scale={0:F2}, radius={1:F3}, attempt=1", scale,
                             scale * 0.04f);
    EXPECT_EQ(TimeOf(placed), expectedTime);
    EXPECT_EQ(TimeOf(P + "スポーン完了: 合計1/1個配置"),
              expectedTime);  // same frame, no wait after
    ASSERT_EQ(spawner.SpawnedPositions().size(), 1u);
    const Vector3 p = wall.GetTransform().TransformPoint(Vector3{lx, ly, 0});
    EXPECT_FLOAT_EQ(spawner.SpawnedPositions()[0].x, p.x);
    EXPECT_FLOAT_EQ(spawner.SpawnedPositions()[0].y, p.y);
    EXPECT_FLOAT_EQ(spawner.SpawnedPositions()[0].z, p.z);
    EXPECT_EQ(spawner.SpawnedObjects()[0]->GetTransform().LocalScale().x, scale);  // grown in
}

TEST_F(WallEyes, DefaultOneByOnePlacesTwelveEyesOneToThreeSecondsApart) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner();
    // Twelve waits of at most 3 s, each rounded up to a frame, take less than 37 s, so 40 s is
    // enough for all of them.
    StepFrames(64 * 40, kTick);

    const auto times = TimesOfLinesStartingWith(P + "配置成功 [");
    ASSERT_EQ(times.size(), 12u);
    double previous = kTick;  // start-up
    for (double t : times) {
        EXPECT_GE(t - previous, 1.0);
        // A wait ends in the first frame at or after its due time, so up to one frame is added to
        // the longest wait of 3 s.
        EXPECT_LE(t - previous, 3.0 + kTick);
        previous = t;
    }
    EXPECT_EQ(TimeOf(P + "スポーン完了: 合計12/12個配置"), times.back());
    EXPECT_EQ(spawner.SpawnedObjects().size(), 12u);
}

TEST_F(WallEyes, WaitBeforeEachEyeIsNeverBelowATenthOfASecond) {
    struct Case {
        float interval, jitter;
        // The floor of 0.1 s is 6.4 frames, which rounds up to 7; an interval of 0.5 s is above
        // the floor and takes exactly 32.
        int frames;  // frames of 1/64 s between two eyes
    } cases[] = {{0.0f, 0.0f, 7}, {-3.0f, 0.0f, 7}, {0.5f, 0.0f, 32}, {0.1f, 0.0f, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        FreshScene scene(kSeed, true);
        log.Clear();
        WallEyeSpawner& spawner = scene.AddSpawner([&](WallEyeSpawner& s) {
            s.maxSpawnCount = 3;
            s.spawnIntervalJitter = c.jitter;
        });
        // Set by code: the editor takes no negative interval.
        spawner.spawnInterval = c.interval;
        for (int i = 0; i < 200; ++i) scene.w.Step(kTick);
        const auto times = TimesOfLinesStartingWith(P + "配置成功 [");
        ASSERT_EQ(times.size(), 3u);
        // Start-up is frame 1 and a new wait begins in the frame that placed the last eye, so with
        // 7 frames between them the eyes appear in frames 8, 15 and 22.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(times[k], (1 + (k + 1) * c.frames) * double(kTick));
    }
}

TEST_F(WallEyes, ZeroEyesEndAtOnceWithoutDrawing) {
    for (bool gradually : {true, false}) {
        SCOPED_TRACE(gradually);
        FreshScene scene(kSeed, true);
        log.Clear();
        scene.AddSpawner([&](WallEyeSpawner& s) {
            s.maxSpawnCount = 0;
            s.spawnGradually = gradually;
        });
        scene.w.Step(0.25f);
        const auto texts = log.Texts();
        ASSERT_GE(texts.size(), 2u);
        if (gradually) {
            EXPECT_EQ(texts[texts.size() - 2], P + "段階的スポーン開始: 0個, 間隔=2±1秒");
            EXPECT_EQ(texts.back(), P + "スポーン完了: 合計0/0個配置");
        } else {
            EXPECT_EQ(texts.back(), P + "一括スポーン開始: 0個");
        }
        // Neither the wait nor a scale is drawn, so the random sequence is left as it was for
        // whatever draws next.
        EXPECT_EQ(scene.w.GetRandom().DrawCount(), 0u);
        scene.w.Step(5.0f);
        EXPECT_EQ(log.Texts().size(), texts.size());
    }
}

TEST_F(WallEyes, ClearAllRemovesEyesButTheRunningPlacementCarriesOn) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner();
    while (spawner.SpawnedObjects().size() < 3) world.Step(kTick);
    // The third eye is growing in now; ClearAll takes it from under its scale-in.
    const auto removed = spawner.SpawnedObjects();
    // ClearAll empties the lists and resets the started flag but does not stop the placement
    // routine. `removed` is a copy made beforehand, since the spawner's own list is empty after
    // this call.
    spawner.ClearAll();
    EXPECT_TRUE(spawner.SpawnedObjects().empty());
    EXPECT_TRUE(spawner.SpawnedPositions().empty());
    EXPECT_TRUE(spawner.SpawnedRadii().empty());
    EXPECT_FALSE(spawner.HasStartedSpawning());
    world.Step(kTick);
    for (const auto& eye : removed) EXPECT_FALSE(eye);

    StepFrames(64 * 40, kTick);
    const auto placed = TimesOfLinesStartingWith(P + "配置成功 [");
    // Three lines from before the clearing and nine after it: the routine goes through its twelve
    // placements without making up for the cleared ones, so it ends with 9 of 12 on record.
    EXPECT_EQ(placed.size(), 12u);
    EXPECT_TRUE(log.Contains(P + "スポーン完了: 合計9/12個配置"));
    EXPECT_EQ(spawnerObject.GetTransform().ChildCount(), 9);
    // The number is the eye's place in the current list, so 1 comes up again after the clearing.
    // The closing bracket in the prefix keeps 10, 11 and 12 from matching.
    EXPECT_EQ(TimesOfLinesStartingWith(P + "配置成功 [1]: ").size(), 2u);  // numbering restarts
    EXPECT_FALSE(spawner.HasStartedSpawning());  // the room-loaded step does not run again
}

TEST_F(WallEyes, SpawnOneMoreDuringTheOneByOnePlacementAddsBeyondTheCount) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner();
    StepFrames(64 * 5, kTick);
    spawner.SpawnOneMore();
    StepFrames(64 * 40, kTick);
    // The routine counts its own twelve placements and not the length of the list, so the extra
    // eye comes on top. The total in this line is the number of eyes on record.
    EXPECT_TRUE(log.Contains(P + "スポーン完了: 合計13/12個配置"));
}

TEST_F(WallEyes, SpawnOneMoreNeedsOnlyARoomModel) {
    WallEyeSpawner& spawner = AddSpawner();
    spawner.SpawnOneMore();  // no kit
    RoomKit& kit = AddKit(true, nullptr);
    spawner.SpawnOneMore();  // a kit without a room
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(world.GetRandom().DrawCount(), 0u);

    // The waiting routine gives up; a room that comes later still takes eyes one at a time.
    StepFrames(125, 0.25f);
    ASSERT_TRUE(log.Contains(P + "30秒経過しても MRUKRoom が取得できません。"));
    kit.PublishRoom(StandardRoom());
    // The short frame matters for the last check. One frame of 1/64 s is about 4% of the scale-in,
    // whereas one of 0.25 s would be 62% of it, where the curve is already above the target scale.
    world.Step(kTick);  // the first growth is one frame time of the scale-in's 0.4 s
    spawner.SpawnOneMore();
    ASSERT_EQ(spawner.SpawnedObjects().size(), 1u);
    EXPECT_FALSE(spawner.HasStartedSpawning());
    const float target = spawner.SpawnedRadii()[0] / spawner.baseRadius;
    EXPECT_LT(spawner.SpawnedObjects()[0]->GetTransform().LocalScale().x, target);  // grows in
}

TEST_F(WallEyes, MissingTemplateStopsStartUpAndPlacesNothingLater) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) { s.eyePrefab = nullptr; });
    StepFrames(10, 0.25f);
    // These two lines are the whole log although a ready kit is there: the template is checked
    // before the wait for the kit begins.
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{P + "Start() 呼び出し", P + "eyePrefab が未設定です！"}));

    spawner.SpawnOneMore();
    EXPECT_EQ(world.GetRandom().DrawCount(), 0u);
    // One error from start-up and one from SpawnOneMore, which checks the template before it draws
    // anything.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(spawner.SpawnedObjects().empty());
    EXPECT_EQ(spawnerObject.GetTransform().ChildCount(), 0);
}

TEST_F(WallEyes, RoomDestroyedDuringTheWaitsLeavesNoWallsToPlaceOn) {
    RoomModel& room = StandardRoom();
    AddKit(true, &room);
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) { s.maxSpawnCount = 2; });
    world.Step(0.25f);
    // Half a second has passed after this, and the first eye is due a second after start-up at the
    // earliest, so both placements find the room gone. Each fails with a warning and the routine
    // still runs to its completion line.
    DestroyNow(Ref<SceneObject>(&room.GetSceneObject()));
    StepFrames(40, 0.25f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(P + "スポーン完了: 合計0/2個配置"));
    EXPECT_TRUE(spawner.SpawnedObjects().empty());
}

// ---- scale-in -------------------------------------------------------------------------------

TEST_F(WallEyes, ScaleInGrowsAlongTheCurveThenWritesTheExactScaleOnce) {
    struct Case {
        float frame, duration;
        // A growth write is made for as long as the time before it is below the duration. At 72
        // frames a second 0.4 s is 28.8 frames, which gives 29 writes, the last one past the end,
        // where the curve stays at 1. 0.5 s at 64 frames a second gives 32, and a duration of 0
        // gives none.
        int growing;  // writes before the exact one
    } cases[] = {{1.0f / 72.0f, 0.4f, 29}, {kTick, 0.5f, 32}, {0.25f, 0.0f, 0}};
    const float target = 1.5f;
    const float sentinel = 99.0f;  // the routine overwrites it for as long as it runs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        FreshScene scene(kSeed, true);
        auto& spawner = scene.AddSpawner([&](WallEyeSpawner& s) {
            s.minScale = s.maxScale = target;
            s.scaleAnimDuration = c.duration;
        });
        scene.w.Step(c.frame);  // so that the frame time is c.frame
        spawner.SpawnOneMore();
        Transform& t = spawner.SpawnedObjects()[0]->GetTransform();

        std::vector<float> seen;
        for (int i = 0; i < c.growing + 3; ++i) {
            // The scale is read before the step, so seen[0] is what SpawnOneMore wrote itself
            // without waiting for a frame. The sentinel set next survives a frame only if the
            // routine no longer writes.
            seen.push_back(t.LocalScale().x);
            t.SetLocalScale(Vector3{sentinel, sentinel, sentinel});
            scene.w.Step(c.frame);
        }
        float elapsed = 0.0f, peak = 0.0f, peakAt = 0.0f;
        for (int n = 0; n < c.growing; ++n) {
            elapsed += c.frame;
            const float expected = WallEyeSpawner::EaseOutBack(elapsed / c.duration) * target;
            EXPECT_FLOAT_EQ(seen[n], expected) << n;
            if (seen[n] > peak) peak = seen[n], peakAt = elapsed / c.duration;
        }
        EXPECT_EQ(seen[c.growing], target);  // the exact write, one frame after the last growth
        EXPECT_EQ(seen[c.growing + 1], sentinel);
        EXPECT_EQ(seen[c.growing + 2], sentinel);
        if (c.growing > 0) {
            EXPECT_LT(seen[0], 0.2f * target);
            // The curve overshoots to 1.1 times the target at about 0.58 of the duration. Samples
            // lie up to 0.035 apart on that scale, which is why the position of the peak has the
            // wider tolerance.
            EXPECT_NEAR(peak / target, 1.1f, 0.01f);
            EXPECT_NEAR(peakAt, 0.58f, 0.04f);
        }
    }
}

TEST(WallEyeEaseOutBack, StartsAtZeroEndsAtOneAndOvershootsBetween) {
    // Between 0 and 1 the values fit 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2: at 0.5 that is 1 -
    // 0.3376975 + 0.425395 = 1.0876975. Outside that range the result is held at 0 or 1. The zero
    // tolerance at 1 and 7 demands exactly 1 there.
    struct Case {
        float t, value, tolerance;
    } cases[] = {{-1.0f, 0.0f, 1e-6f},      {0.0f, 0.0f, 1e-6f}, {0.5f, 1.0876975f, 1e-6f},
                 {1.0f, 1.0f, 0.0f},        {7.0f, 1.0f, 0.0f},  {0.25f, 0.8174098f, 1e-6f},
                 {0.58f, 1.1000041f, 1e-6f}};
    for (const Case& c : cases)
        EXPECT_NEAR(WallEyeSpawner::EaseOutBack(c.t), c.value, c.tolerance) << c.t;
}

TEST(WallEyeSpawnerSettings, DefaultsAndEditorTextsAreTheStoredOnes) {
    WallEyeSpawner s;
    EXPECT_FALSE(s.eyePrefab.IsSet());
    EXPECT_EQ(s.maxSpawnCount, 12);
    EXPECT_EQ(s.minScale, 0.5f);
    EXPECT_EQ(s.maxScale, 2.0f);
    EXPECT_EQ(s.baseRadius, 0.04f);
    EXPECT_EQ(s.edgeMargin, 0.15f);
    EXPECT_EQ(s.minSpacing, 0.2f);
    EXPECT_EQ(s.wallOffset, 0.01f);
    EXPECT_TRUE(s.spawnGradually);
    EXPECT_EQ(s.spawnInterval, 2.0f);
    EXPECT_EQ(s.spawnIntervalJitter, 1.0f);
    EXPECT_TRUE(s.animateScale);
    EXPECT_EQ(s.scaleAnimDuration, 0.4f);
    EXPECT_EQ(s.maxPlacementAttempts, 200);
    EXPECT_TRUE(s.debugLog);

    const auto table = WallEyeSpawner::EditorSettings();
    // One entry for each of the fifteen settings checked above, so adding or removing a setting
    // changes this number too.
    EXPECT_EQ(table.size(), 15u);
    const auto* b = platform::FindSetting(table, "baseRadius");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->heading, "=== 配置ルール ===");
    EXPECT_EQ(b->tooltip, "プレハブのスケール1.0時の半径 (m)。重複判定に使用");
    const auto* d = platform::FindSetting(table, "debugLog");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->heading, "=== デバッグ ===");
    EXPECT_TRUE(d->tooltip.empty());
    for (const auto& e : table) EXPECT_FALSE(e.range.has_value()) << e.name;
}

// ---- copies ---------------------------------------------------------------------------------

// A copy of a spawner that has placed its eyes carries copies of them as its children, starts
// afresh and places as many of its own.
TEST_F(WallEyes, ACopyCarriesCopiesOfTheEyesPlacedAndPlacesAsManyOfItsOwn) {
    AddKit(true, &StandardRoom());
    WallEyeSpawner& spawner = AddSpawner([](WallEyeSpawner& s) {
        s.maxSpawnCount = 3;
        s.spawnInterval = 0.3f;
        s.spawnIntervalJitter = 0.1f;
        s.scaleAnimDuration = 0.2f;
    });
    constexpr float kFrame = 0.05f;
    StepFrames(60, kFrame);  // 3 s: all three placed and grown in
    ASSERT_EQ(spawner.SpawnedObjects().size(), 3u);
    // A copy of the references, kept to show at the end that the original's list has not changed.
    const std::vector<Ref<SceneObject>> placed = spawner.SpawnedObjects();

    SceneObject& copyObject = world.Instantiate(spawnerObject);
    const WallEyeSpawner& copy = *copyObject.GetComponent<WallEyeSpawner>();
    const Transform& copied = copyObject.GetTransform();
    // At once: copies of the three eyes where the original's stand, and none of its records.
    ASSERT_EQ(copied.ChildCount(), 3);
    for (int k = 0; k < 3; ++k) {
        const Transform& carried = *copied.GetChild(k);
        const Transform& from = placed[static_cast<std::size_t>(k)]->GetTransform();
        EXPECT_NE(&carried, &from);
        EXPECT_EQ(carried.GetSceneObject().Name(), "Eye(Clone)");
        EXPECT_EQ(carried.LocalPosition(), from.LocalPosition());
        EXPECT_EQ(carried.LocalRotation(), from.LocalRotation());
        EXPECT_EQ(carried.LocalScale(), from.LocalScale());
    }
    // The copy has not been stepped yet, so these show that the started flag and the three lists
    // are not carried over with the settings and the children.
    EXPECT_FALSE(copy.HasStartedSpawning());
    EXPECT_TRUE(copy.SpawnedObjects().empty());
    EXPECT_TRUE(copy.SpawnedPositions().empty());
    EXPECT_TRUE(copy.SpawnedRadii().empty());

    StepFrames(60, kFrame);
    // Its own start-up and placement: three eyes of its own beside the three it carries.
    EXPECT_TRUE(copy.HasStartedSpawning());
    ASSERT_EQ(copy.SpawnedObjects().size(), 3u);
    // Three carried eyes and three of its own. The carried ones are children of the copy but not
    // on its records, so they do not count toward its three.
    EXPECT_EQ(copied.ChildCount(), 6);
    for (const Ref<SceneObject>& own : copy.SpawnedObjects()) {
        ASSERT_TRUE(own);
        EXPECT_EQ(own->GetTransform().Parent(), &copied);
        for (int k = 0; k < 3; ++k) EXPECT_NE(&own->GetTransform(), copied.GetChild(k));
    }
    // The original keeps its three, and no more.
    EXPECT_TRUE(spawner.SpawnedObjects() == placed);
    EXPECT_EQ(spawnerObject.GetTransform().ChildCount(), 3);
    // The comparisons below add 0 or 1 per line. Two of each means that both spawners started up
    // once and finished once, and that the original did not start again while the copy ran.
    int startUps = 0, completions = 0;
    for (const std::string& line : log.Texts()) {
        startUps += line == "[WallEyeSpawner] Start() 呼び出し";
        completions += line == "[WallEyeSpawner] スポーン完了: 合計3/3個配置";
    }
    EXPECT_EQ(startUps, 2);
    EXPECT_EQ(completions, 2);
}

}  // namespace

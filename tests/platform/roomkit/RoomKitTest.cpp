/*
 * Tests the room kit: its shared instance, the rooms it publishes and the schedule that brings
 * both about over several frames. A kit registers itself as the instance when created, and being
 * initialised and having a room are two separate facts that callers must check separately. Room
 * tests build wall anchors and check their geometry in the room's own frame. Schedule tests let a
 * routine watch the instance frame by frame, as game code would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/roomkit/RoomKit.h"
#include "platform/roomkit/RoomKitSchedule.h"
#include "support/VectorExpect.h"
#include "support/WorldFixture.h"

using platform::Behaviour;
using platform::Rect;
using platform::Ref;
using platform::RoomKit;
using platform::RoomKitSchedule;
using platform::RoomModel;
using platform::Vector3;
using platform::WallAnchor;

namespace {

class RoomKitInstance : public testing_support::WorldTest {};

TEST_F(RoomKitInstance, IsMissingUntilAKitIsCreatedAndAgainOnceItIsDestroyed) {
    EXPECT_FALSE(RoomKit::Instance().IsSet());
    RoomKit& first = world.CreateObject("Kit").AddComponent<RoomKit>();
    RoomKit& second = world.CreateObject("Kit2").AddComponent<RoomKit>();
    EXPECT_TRUE(RoomKit::Instance() == &first);  // the first kit keeps the slot

    // Destroying a kit that does not hold the slot must leave the instance alone.
    world.Destroy(Ref<RoomKit>(second).As<platform::Object>());
    world.Step(0.25f);
    EXPECT_TRUE(RoomKit::Instance() == &first);

    world.Destroy(Ref<RoomKit>(first).As<platform::Object>());
    world.Step(0.25f);
    EXPECT_FALSE(RoomKit::Instance().IsSet());  // cleared, not merely dangling
}

TEST_F(RoomKitInstance, ReportsInitialisedAndRoomOnlyWhenTold) {
    RoomKit& kit = world.CreateObject("Kit").AddComponent<RoomKit>();
    EXPECT_FALSE(kit.IsInitialised());
    EXPECT_FALSE(kit.GetCurrentRoom().IsSet());
    RoomModel& room = RoomModel::Create(world);
    kit.PublishRoom(room);  // a room does not imply the flag
    EXPECT_FALSE(kit.IsInitialised());
    EXPECT_TRUE(kit.GetCurrentRoom() == &room);
    kit.FinishInitialising();
    EXPECT_TRUE(kit.IsInitialised());
}

// Uses a plain TEST, since the fixture would bring a world of its own. The inner scope ends the
// first world, and its kit must not remain as the instance for the next one.
TEST(RoomKitAcrossWorlds, ANewWorldStartsWithoutAnInstance) {
    {
        platform::World w;
        w.CreateObject("Kit").AddComponent<RoomKit>();
        EXPECT_TRUE(RoomKit::Instance());
    }
    platform::World w;
    EXPECT_FALSE(RoomKit::Instance().IsSet());
}

class RoomBuilding : public testing_support::WorldTest {};

TEST_F(RoomBuilding, RectangularRoomHasFourFullSizeWallsFacingIntoTheRoom) {
    // An off-centre position catches walls placed around the world's origin. Its y is the floor
    // height, as the corner check below expects heights of 0 or 2.5 above it.
    const Vector3 centre{1.0f, 0.5f, -2.0f};
    RoomModel& room = RoomModel::CreateRectangular(world, 4.0f, 3.0f, 2.5f, centre);
    ASSERT_NE(room.WallAnchors(), nullptr);
    const auto& walls = *room.WallAnchors();
    ASSERT_EQ(walls.size(), 4u);

    // Per wall: expected normal and rectangle size (along the wall, up the wall).
    struct Expect {
        Vector3 normal;
        float width, height;
    } expect[] = {{{0, 0, -1}, 4.0f, 2.5f},
                  {{-1, 0, 0}, 3.0f, 2.5f},
                  {{0, 0, 1}, 4.0f, 2.5f},
                  {{1, 0, 0}, 3.0f, 2.5f}};
    // Walls are matched by index, so their order is part of what is tested.
    for (std::size_t i = 0; i < walls.size(); ++i) {
        SCOPED_TRACE(i);
        const WallAnchor& w = *walls[i];
        EXPECT_TRUE(w.GetTransform().Parent() == &room.GetTransform());
        testing_support::ExpectNear(w.Normal(), expect[i].normal, 1e-6f);
        // The rectangle is optional, so this must stop the test before the dereference below.
        ASSERT_TRUE(w.PlaneRect().has_value());
        const Rect r = *w.PlaneRect();
        EXPECT_FLOAT_EQ(r.width, expect[i].width);
        EXPECT_FLOAT_EQ(r.height, expect[i].height);

        // Each rectangle spans its whole wall: its corners are corners of the room.
        for (Vector3 local : {Vector3{r.x, r.y, 0}, Vector3{r.x + r.width, r.y + r.height, 0}}) {
            // Subtracting the centre leaves room coordinates: half of 4.0 is 2.0 along x and half
            // of 3.0 is 1.5 along z.
            const Vector3 p = w.GetTransform().TransformPoint(local) - centre;
            EXPECT_NEAR(std::fabs(p.x), 2.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), 1.5f, 1e-5f);
            // Heights are measured from the floor, so a corner lies at 0 or at the full 2.5, not
            // at plus or minus half.
            EXPECT_TRUE(std::fabs(p.y) < 1e-5f || std::fabs(p.y - 2.5f) < 1e-5f);
        }
    }
}

TEST_F(RoomBuilding, OddWallsAndAnAbsentList) {
    RoomModel& room = RoomModel::Create(world);
    // A new room has a list without walls, which differs from having no list: the first gives a
    // pointer to an empty list, the second a null pointer.
    ASSERT_NE(room.WallAnchors(), nullptr);
    EXPECT_TRUE(room.WallAnchors()->empty());
    room.SetWallAnchors(std::nullopt);
    EXPECT_EQ(room.WallAnchors(), nullptr);

    // Adding a wall brings the list back; a wall may lack a rectangle.
    WallAnchor& tilted = room.AddWall(Vector3{0, 1, 0}, platform::Quaternion::Euler(0, 30, 0),
                                      std::nullopt, "Tilted");
    ASSERT_NE(room.WallAnchors(), nullptr);
    ASSERT_EQ(room.WallAnchors()->size(), 1u);
    EXPECT_FALSE(tilted.PlaneRect().has_value());
    // Turning +z by 30 degrees about the y axis gives (sin 30, 0, cos 30), that is (0.5, 0,
    // 0.866).
    const Vector3 n = tilted.Normal();
    EXPECT_NEAR(n.x, 0.5f, 1e-6f);
    EXPECT_NEAR(n.z, std::sqrt(3.0f) / 2.0f, 1e-6f);
}

// Notes, from a routine, the frame in which each step of the kit first shows.
class KitWatcher : public Behaviour {
  public:
    // Zero means not seen yet, so a step that shows in frame 0 could not be told apart from one
    // that never came.
    std::uint64_t instanceFrame = 0, initialisedFrame = 0, roomFrame = 0;

  protected:
    void OnStart() override { StartRoutine(Watch()); }

  private:
    platform::Routine Watch() {
        // Runs for as long as the routine does; the wait at the end of the loop hands control back
        // once per frame.
        for (;;) {
            const std::uint64_t now = GetWorld().FrameCount();
            RoomKit* kit = RoomKit::Instance().Get();
            // The zero test keeps the first frame and ignores later ones. The three checks are
            // independent, so steps falling in the same frame would all be noted.
            if (kit && !instanceFrame) instanceFrame = now;
            if (kit && kit->IsInitialised() && !initialisedFrame) initialisedFrame = now;
            if (kit && kit->GetCurrentRoom() && !roomFrame) roomFrame = now;
            co_await platform::WaitFrame{};
        }
    }
};

TEST_F(RoomBuilding, ScheduleShowsEachStepToRoutinesInItsOwnFrame) {
    auto& schedule = world.CreateObject("Scan").AddComponent<RoomKitSchedule>([](auto& s) {
        // The gaps of two frames make a step that comes one frame early or late show as a wrong
        // number.
        s.appearFrame = 3;
        s.initialiseFrame = 5;
        s.publishFrame = 7;
    });
    KitWatcher& watcher = world.CreateObject("Watcher").AddComponent<KitWatcher>();
    // Nine frames run past the last step at frame 7.
    StepFrames(9, 0.25f);
    EXPECT_EQ(watcher.instanceFrame, 3u);
    EXPECT_EQ(watcher.initialisedFrame, 5u);
    EXPECT_EQ(watcher.roomFrame, 7u);
    ASSERT_TRUE(schedule.Kit());
    ASSERT_NE(schedule.Kit()->GetCurrentRoom()->WallAnchors(), nullptr);
    EXPECT_EQ(schedule.Kit()->GetCurrentRoom()->WallAnchors()->size(), 4u);
}

TEST_F(RoomBuilding, ScheduleWithNegativeFramesNeverGetsThere) {
    auto& schedule = world.CreateObject("Scan").AddComponent<RoomKitSchedule>([](auto& s) {
        s.appearFrame = 2;
        // A negative frame switches that step off, while the kit itself still appears at frame 2.
        s.initialiseFrame = -1;
        s.publishFrame = -1;
    });
    StepFrames(5, 0.25f);
    ASSERT_TRUE(schedule.Kit());
    EXPECT_FALSE(schedule.Kit()->IsInitialised());
    EXPECT_FALSE(schedule.Kit()->GetCurrentRoom().IsSet());
}

}  // namespace

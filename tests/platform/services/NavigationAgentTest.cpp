/*
 * Walks agents through a small room at 60 frames per second and checks their speed, turning, route
 * and place of rest. Floors and obstacles are components in the world; the navigation system bakes
 * them into a mesh, and setting a destination plans a path over it. Stepping the world then moves
 * the agent until the path is used up, which is how the tests recognise arrival. Changes to floors
 * or obstacles are taken up by the next destination set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/NavigationAgent.h"
#include "platform/services/NavigationBox.h"
#include "platform/services/NavigationSystem.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class NavigationAgentTest : public testing_support::WorldTest {
  protected:
    // A 10 m x 10 m room with its floor top at y = 0.
    void SetUp() override { Floor({0, -0.05f, 0}, {10, 0.1f, 10}); }

    NavigationFloor& Floor(Vector3 centre, Vector3 size) {
        auto& o = world.CreateObject("floor");
        o.GetTransform().SetPosition(centre);
        return o.AddComponent<NavigationFloor>([&](NavigationFloor& f) { f.size = size; });
    }
    NavigationObstacle& Obstacle(Vector3 centre, Vector3 size) {
        auto& o = world.CreateObject("obstacle");
        o.GetTransform().SetPosition(centre);
        return o.AddComponent<NavigationObstacle>([&](NavigationObstacle& b) { b.size = size; });
    }
    // With the default stopping distance of 0 the agent should end on the destination itself,
    // which the tests check to a millimetre.
    NavigationAgent& Agent(Vector3 at, float stopping = 0.0f) {
        auto& o = world.CreateObject("agent");
        o.GetTransform().SetPosition(at);
        return o.AddComponent<NavigationAgent>(
            [&](NavigationAgent& a) { a.stoppingDistance = stopping; });
    }
    Vector3 Pos(NavigationAgent& a) { return a.GetTransform().Position(); }
};

TEST_F(NavigationAgentTest, AcceleratesToItsSpeedAndBrakesToRestAtTheDestination) {
    auto& a = Agent({-4, 0, 0});
    ASSERT_TRUE(a.SetDestination({4, 0, 0}));
    float top = 0, previous = 0;
    int frames = 0;
    // Bounded at 600 frames, or 10 s, so an agent that never arrives fails the checks below
    // instead of hanging the test.
    for (; frames < 600 && a.HasPath(); ++frames) {
        world.Step(kDt);
        float v = a.Velocity().Magnitude();
        if (frames == 0) {
            // From rest, one frame adds 8 / 60, about 0.133 m/s.
            EXPECT_NEAR(v, a.acceleration * kDt, 1e-3);
        }
        // Never faster than its speed, never gaining more than its acceleration allows.
        EXPECT_LE(v, a.speed + 1e-3);
        EXPECT_LE(v - previous, a.acceleration * kDt + 1e-3);
        top = std::fmax(top, v);
        previous = v;
    }
    EXPECT_FALSE(a.HasPath());
    // Full speed is surely reached: getting to 3.5 m/s at 8 m/s^2 takes about 0.77 m, and braking
    // the same, out of 8 m.
    EXPECT_NEAR(top, a.speed, 1e-3);
    EXPECT_NEAR(Pos(a).x, 4, 1e-3);
    EXPECT_FLOAT_EQ(Pos(a).y, 0);
    // 8 m at 3.5 m/s with 8 m/s^2 up and down: 8/3.5 + 3.5/8 s, about 2.72 s.
    EXPECT_NEAR(frames * kDt, 8 / 3.5f + 3.5f / 8, 0.1f);
    // Rest is asked for one frame after the path ended, so the frame of arrival may still report
    // its movement.
    world.Step(kDt);
    EXPECT_EQ(a.Velocity(), Vector3::Zero());
}

TEST_F(NavigationAgentTest, TurnsTowardItsTravelAtItsAngularSpeed) {
    auto& a = Agent({0, 0, -4});
    a.GetTransform().SetEulerAngles({0, 180, 0});  // facing away from the goal
    ASSERT_TRUE(a.SetDestination({0, 0, 4}));
    world.Step(kDt);
    // 2 degrees in a sixtieth of a second is 120 degrees per second. The absolute value is taken
    // because from exactly behind either way round is equally short.
    EXPECT_NEAR(std::fabs(DeltaAngle(a.GetTransform().EulerAngles().y, 180)), 2.0f, 1e-2);
    // The half turn takes 90 frames, so 120 more are enough, and the 8 m walk of about 2.7 s is
    // still under way.
    StepFrames(120, kDt);
    EXPECT_NEAR(DeltaAngle(a.GetTransform().EulerAngles().y, 0), 0, 1e-2);
}

TEST_F(NavigationAgentTest, WalksAroundAnObstacle) {
    // The wall covers x from -0.5 to 0.5 and z from -3 to 5, where the floor ends. The only way
    // past is the 2 m gap below z = -3, so reaching a lower z shows the agent used it.
    Obstacle({0, 1, 1}, {1, 2, 8});
    auto& a = Agent({-3, 0, 2});
    ASSERT_TRUE(a.SetDestination({3, 0, 2}));
    float lowest = 0;
    for (int i = 0; i < 1200 && a.HasPath(); ++i) {
        world.Step(kDt);
        Vector3 p = Pos(a);
        lowest = std::fmin(lowest, p.z);
        // Never inside the wall.
        EXPECT_FALSE(std::fabs(p.x) < 0.5f && p.z > -3 && p.z < 5) << p.x << " " << p.z;
    }
    EXPECT_LT(lowest, -3);
    EXPECT_NEAR(Pos(a).x, 3, 1e-3);
    EXPECT_NEAR(Pos(a).z, 2, 1e-3);
}

TEST_F(NavigationAgentTest, ComesToRestAtItsStoppingDistance) {
    auto& a = Agent({-4, 0, 0}, 1.5f);
    ASSERT_TRUE(a.SetDestination({4, 0, 0}));
    StepFrames(300, kDt);
    EXPECT_FALSE(a.HasPath());
    float left = Vector3::Distance(Pos(a), {4, 0, 0});
    EXPECT_LE(left, 1.5f);
    // The lower bound catches an agent that brakes too late and rests well inside the distance: it
    // has to end between 1.48 and 1.5 m away.
    EXPECT_GT(left, 1.5f - 0.02f);
}

TEST_F(NavigationAgentTest, StopFlagHoldsItInPlaceAndClearPathDropsThePath) {
    auto& a = Agent({-4, 0, 0});
    ASSERT_TRUE(a.SetDestination({4, 0, 0}));
    // Half a second is enough to reach full speed, so the stop below has real movement to cancel.
    StepFrames(30, kDt);
    a.SetStopped(true);
    Vector3 held = Pos(a);
    // Checked before any frame is stepped: the flag zeroes the velocity at once, without braking.
    EXPECT_EQ(a.Velocity(), Vector3::Zero());
    StepFrames(30, kDt);
    EXPECT_EQ(Pos(a), held);
    EXPECT_TRUE(a.HasPath());
    a.SetStopped(false);
    world.Step(kDt);
    // Starts again from rest.
    EXPECT_NEAR(a.Velocity().Magnitude(), a.acceleration * kDt, 1e-3);
    a.ClearPath();
    held = Pos(a);
    StepFrames(10, kDt);
    EXPECT_EQ(Pos(a), held);
    EXPECT_FALSE(a.HasPath());
    EXPECT_EQ(a.Velocity(), Vector3::Zero());
}

TEST_F(NavigationAgentTest, UnreachableDestinationIsWalkedToTheNearestReachablePoint) {
    Floor({20, -0.05f, 0}, {4, 0.1f, 4});  // an island no path leads to
    auto& a = Agent({-4, 0, 0});
    // Setting an unreachable destination still succeeds, because it resolves to the nearest point
    // that can be reached.
    ASSERT_TRUE(a.SetDestination({20, 0, 0}));
    StepFrames(600, kDt);
    EXPECT_FALSE(a.HasPath());
    // The mesh keeps the agent's radius away from the floor's edge at x = 5. Reading the radius
    // from the settings keeps the check right if it changes.
    EXPECT_NEAR(Pos(a).x, 5 - world.GetSystem<NavigationSystem>().settings.agentRadius, 0.2f);
    EXPECT_NEAR(Pos(a).z, 0, 0.2f);
}

TEST_F(NavigationAgentTest, AgentMovedByOtherCodeWalksOnFromWhereItStands) {
    auto& a = Agent({-4, 0, 0});
    ASSERT_TRUE(a.SetDestination({4, 0, 0}));
    StepFrames(20, kDt);
    // Puts the agent 2 m beside its straight path. No new destination is set, so it has to get
    // there on the path it already has.
    a.GetTransform().SetPosition({0, 0, 2});
    StepFrames(600, kDt);
    EXPECT_NEAR(Pos(a).x, 4, 1e-3);
    EXPECT_NEAR(Pos(a).z, 0, 1e-3);
}

TEST_F(NavigationAgentTest, SceneChangesRebakeTheMeshForTheNextDestination) {
    auto& sys = world.GetSystem<NavigationSystem>();
    auto& a = Agent({-3, 0, 2});
    ASSERT_TRUE(a.SetDestination({3, 0, 2}));
    EXPECT_EQ(a.PathCorners().size(), 2u);
    // Read after the first destination, so the bake that one needed is already in the count.
    // Adding the wall then costs one more and disabling it a second. Two corners mean a straight
    // path, more mean a detour.
    int bakes = sys.BakeCount();
    auto& wall = Obstacle({0, 1, 1}, {1, 2, 8});
    ASSERT_TRUE(a.SetDestination({3, 0, 2}));
    EXPECT_GT(a.PathCorners().size(), 2u);
    EXPECT_EQ(sys.BakeCount(), bakes + 1);
    wall.SetEnabled(false);
    ASSERT_TRUE(a.SetDestination({3, 0, 2}));
    EXPECT_EQ(a.PathCorners().size(), 2u);
    // Asking again without a change reuses the mesh.
    ASSERT_TRUE(a.SetDestination({3, 0, 1}));
    EXPECT_EQ(sys.BakeCount(), bakes + 2);
}

TEST_F(NavigationAgentTest, WithoutAWalkableFloorNothingMoves) {
    // This is the room's floor made in SetUp, the only one in this test.
    world.FindObjectOfType<NavigationFloor>()->SetEnabled(false);
    auto& a = Agent({0, 0, 0});
    EXPECT_FALSE(a.SetDestination({3, 0, 0}));
    EXPECT_FALSE(a.HasPath());
    StepFrames(10, kDt);
    EXPECT_EQ(Pos(a), Vector3::Zero());
}

TEST_F(NavigationAgentTest, DestroyedAgentIsDroppedByTheSystem) {
    auto& a = Agent({-4, 0, 0});
    auto& b = Agent({-4, 0, 1});
    ASSERT_TRUE(a.SetDestination({4, 0, 0}));
    ASSERT_TRUE(b.SetDestination({4, 0, 1}));
    // The agent is destroyed in the middle of its path, so `a` must not be used from here on. The
    // frames below have to run without it and still move the other agent.
    world.Destroy(&a.GetSceneObject());
    StepFrames(5, kDt);
    EXPECT_GT(Pos(b).x, -4);
}

}  // namespace

/*
 * Checks the list of enabled chairs, the nearest-chair search over it, the seat pose derived from
 * a chair's transform, and the gizmo drawn for a selected chair. The list is static and shared by
 * the tests in the process, so each fixture test first requires it to be empty and relies on
 * earlier worlds having taken their chairs with them. MakeChair poses the object before adding the
 * component and sets the seat offsets in the AddComponent callback.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Chair.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class ChairTest : public testing_support::WorldTest {
  protected:
    // A chair left over from another test would distort counts and nearest results; a fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(Chair::AllChairs().empty()); }

    Chair& MakeChair(Vector3 at, Vector3 euler = {}, Vector3 offset = {}, float yawOffset = 0) {
        auto& o = world.CreateObject("chair");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Chair>([&](Chair& c) {
            c.sitPositionOffset = offset;
            c.sitYRotationOffset = yawOffset;
        });
    }
    static std::vector<Chair*> Listed() {
        std::vector<Chair*> out;
        for (const auto& c : Chair::AllChairs()) out.push_back(c.Get());
        return out;
    }
};

TEST_F(ChairTest, EmptyRegistryFindsNothing) {
    EXPECT_FALSE(Chair::FindNearest({0, 0, 0}));
    // Squaring 1e30 overflows a float, yet with no chairs the answer is still an empty reference.
    EXPECT_FALSE(Chair::FindNearest({1e30f, -1e30f, 0}));
}

TEST_F(ChairTest, RegistryFollowsTheLatestEnablesAndTiesGoToTheEarlierChair) {
    Chair& a = MakeChair({1, 0, 0});
    Chair& b = MakeChair({-1, 0, 0});
    EXPECT_EQ(Listed(), (std::vector<Chair*>{&a, &b}));
    // Both chairs are exactly 1 away, so list order decides and the one enabled first wins.
    EXPECT_EQ(Chair::FindNearest({0, 0, 0}).Get(), &a);

    // Enabling a listed chair adds no second entry.
    a.SetEnabled(true);
    EXPECT_EQ(Listed().size(), 2u);

    // Disabled and enabled again: to the end, so it loses the tie it used to win.
    a.SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<Chair*>{&b}));
    EXPECT_EQ(Chair::FindNearest({0, 0, 0}).Get(), &b);
    a.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<Chair*>{&b, &a}));
    EXPECT_EQ(Chair::FindNearest({0, 0, 0}).Get(), &b);

    // Deactivating the object counts as a disable too.
    b.GetSceneObject().SetActive(false);
    // The list was b, a; switching b's object off and on moves b behind a.
    b.GetSceneObject().SetActive(true);
    EXPECT_EQ(Listed(), (std::vector<Chair*>{&a, &b}));

    world.Destroy(&b.GetSceneObject());
    world.Step(0.1f);
    EXPECT_EQ(Listed(), (std::vector<Chair*>{&a}));
}

TEST_F(ChairTest, HeightCountsFullyInTheDistance) {
    Chair& above = MakeChair({0, 2, 0});
    Chair& aside = MakeChair({1.5f, 0, 0});
    // From the origin the chairs are 2 and 1.5 away, so aside wins; with height ignored, above
    // would be at distance 0. From (0, 1, 0) they are 1 and about 1.8 away, and the result flips.
    EXPECT_EQ(Chair::FindNearest({0, 0, 0}).Get(), &aside);
    EXPECT_EQ(Chair::FindNearest({0, 1, 0}).Get(), &above);
}

TEST_F(ChairTest, SeatPointFollowsScaleRotationAndPosition) {
    // The offset (0, 0.5, 1) doubles to (0, 1, 2), turns to (2, 1, 0) and is added to (3, 0, 1),
    // giving (5, 1, 1).
    Chair& c = MakeChair({3, 0, 1}, {0, 90, 0}, {0, 0.5f, 1});
    c.GetTransform().SetLocalScale({2, 2, 2});
    // Local +Z turned by 90 degrees points along +X.
    Vector3 p = c.SitPosition();
    EXPECT_NEAR(p.x, 5, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
    c.GetTransform().SetPosition({0, 0, 0});
    EXPECT_NEAR(c.SitPosition().x, 2, 1e-5);  // read afresh from the transform
}

TEST_F(ChairTest, SeatYawIsNotWrappedAndTheSeatForwardStaysHorizontal) {
    struct Case {
        Vector3 euler;
        float offset;
        float yaw;
    };
    const Case cases[] = {
        {{0, 300, 0}, 90, 390},
        {{0, 30, 0}, 0, 30},
        {{0, 10, 0}, -40, -30},
        {{25, 30, -15}, 0, 30},  // pitched and rolled
    };
    for (const Case& k : cases) {
        Chair& c = MakeChair({}, k.euler, {}, k.offset);
        // The yaw is the plain sum of Euler y and offset: 300 + 90 stays 390 and 10 - 40 stays
        // -30.
        EXPECT_NEAR(c.SitYRotation(), k.yaw, 1e-3);
        Vector3 f = c.SitForward();
        EXPECT_NEAR(f.x, std::sin(k.yaw * Deg2Rad), 1e-5);
        EXPECT_FLOAT_EQ(f.y, 0);
        EXPECT_NEAR(f.z, std::cos(k.yaw * Deg2Rad), 1e-5);
    }
}

TEST_F(ChairTest, GizmoShowsTheSeatPointAndDirection) {
    Chair& c = MakeChair({1, 0, 2}, {0, 90, 0}, {0, 0.5f, 0});
    GizmoRecorder g;
    world.DrawGizmosSelected(c.GetSceneObject(), g);
    ASSERT_EQ(g.commands.size(), 2u);
    EXPECT_EQ(g.commands[0].kind, GizmoCommand::Kind::WireSphere);
    EXPECT_EQ(g.commands[0].color, Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(g.commands[0].radius, 0.2f);
    EXPECT_NEAR(g.commands[0].a.y, 0.5f, 1e-6);
    EXPECT_EQ(g.commands[1].kind, GizmoCommand::Kind::Ray);
    EXPECT_EQ(g.commands[1].color, Color(0, 0, 1, 1));
    // The ray's b is a direction, not an end point: half a unit along the seat's forward, which
    // yaw 90 turns to +X. An end point would have x = 1.5.
    EXPECT_NEAR(g.commands[1].b.x, 0.5f, 1e-5);
    EXPECT_NEAR(g.commands[1].b.z, 0, 1e-5);
}

// Uses no fixture, because the world itself has to be destroyed at the end of each round. If the
// first round left its chairs listed, the second would count 6.
TEST(ChairRegistry, TornDownWorldLeavesItEmpty) {
    for (int round = 0; round < 2; ++round) {
        World w;
        for (int i = 0; i < 3; ++i) w.CreateObject("chair").AddComponent<Chair>();
        EXPECT_EQ(Chair::AllChairs().size(), 3u);
    }
    EXPECT_TRUE(Chair::AllChairs().empty());
}

}  // namespace

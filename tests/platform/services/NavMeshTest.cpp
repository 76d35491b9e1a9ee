#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/services/NavMesh.h"

using namespace platform;

namespace {

// A 10 m x 10 m room whose floor top is at y = 0, and a wall across its middle that leaves a
// gap only at the far end (z < -3).
const NavMesh::Box kFloor{{0, -0.05f, 0}, {10, 0.1f, 10}, {}};
const NavMesh::Box kWall{{0, 1, 1}, {1, 2, 8}, {}};

float PathLength(const std::vector<Vector3>& c) {
    float total = 0;
    for (std::size_t i = 1; i < c.size(); ++i) total += Vector3::Distance(c[i - 1], c[i]);
    return total;
}

// Smallest horizontal clearance between the path and an upright, unrotated box.
float Clearance(const std::vector<Vector3>& c, const NavMesh::Box& box) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < c.size(); ++i) {
        for (int k = 0; k <= 100; ++k) {
            Vector3 p = Vector3::Lerp(c[i - 1], c[i], k / 100.0f);
            float dx = std::fabs(p.x - box.center.x) - box.size.x / 2;
            float dz = std::fabs(p.z - box.center.z) - box.size.z / 2;
            float d = (dx > 0 && dz > 0) ? std::sqrt(dx * dx + dz * dz) : std::fmax(dx, dz);
            best = std::fmin(best, d);
        }
    }
    return best;
}

TEST(NavMesh, OpenFloorGivesAStraightPathOnTheFloorSurface) {
    auto mesh = NavMesh::Build(std::vector{kFloor}, {});
    ASSERT_TRUE(mesh);
    std::vector<Vector3> c;
    ASSERT_TRUE(mesh->FindPath({-3, 0, -2}, {3, 0, 2}, c));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_NEAR(c.front().x, -3, 1e-3);
    EXPECT_NEAR(c.front().z, -2, 1e-3);
    EXPECT_NEAR(c.back().x, 3, 1e-3);
    EXPECT_NEAR(c.back().z, 2, 1e-3);
    for (const Vector3& p : c) EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(NavMesh, PathGoesAroundAnObstacleKeepingTheAgentRadiusClear) {
    NavMesh::Settings s;
    auto mesh = NavMesh::Build(std::vector{kFloor}, std::vector{kWall}, s);
    ASSERT_TRUE(mesh);
    std::vector<Vector3> c;
    ASSERT_TRUE(mesh->FindPath({-3, 0, 2}, {3, 0, 2}, c));
    EXPECT_GT(c.size(), 2u);
    EXPECT_NEAR(c.back().x, 3, 1e-3);
    EXPECT_NEAR(c.back().z, 2, 1e-3);
    // Around the wall's open end at z = -3: no shorter than via its corners (+-0.5, -3).
    EXPECT_GT(PathLength(c), 2 * std::hypot(2.5f, 5.0f) + 1.0f);
    float lowest = 0;
    for (const Vector3& p : c) lowest = std::fmin(lowest, p.z);
    EXPECT_LT(lowest, -3.0f);
    EXPECT_GT(Clearance(c, kWall), s.agentRadius - s.cellSize);
}

TEST(NavMesh, RotatedObstacleBlocksAlongItsOwnAxes) {
    // The wall turned by 90 degrees now runs along x and no longer blocks the x-walk at z = 2;
    // it blocks a walk along z at x = 1 instead.
    NavMesh::Box turned = kWall;
    turned.center = {1, 1, 0};
    turned.rotation = Quaternion::Euler(0, 90, 0);
    auto mesh = NavMesh::Build(std::vector{kFloor}, std::vector{turned});
    ASSERT_TRUE(mesh);
    std::vector<Vector3> c;
    ASSERT_TRUE(mesh->FindPath({-3, 0, 2}, {3, 0, 2}, c));
    EXPECT_EQ(c.size(), 2u);
    ASSERT_TRUE(mesh->FindPath({1, 0, -3}, {1, 0, 3}, c));
    EXPECT_GT(c.size(), 2u);
}

TEST(NavMesh, UnreachableDestinationsResolveToTheNearestReachablePoint) {
    NavMesh::Settings s;
    const NavMesh::Box island{{20, -0.05f, 0}, {4, 0.1f, 4}, {}};
    auto mesh = NavMesh::Build(std::vector{kFloor, island}, std::vector{kWall}, s);
    ASSERT_TRUE(mesh);
    struct Case {
        const char* what;
        Vector3 goal;
        Vector3 expected;
        float tolerance;
    };
    const float edge = 5.0f - s.agentRadius;
    const Case cases[] = {
        {"on an unconnected island", {20, 0, 0}, {edge, 0, 0}, 0.2f},
        {"far outside the room", {100, 0, 0}, {edge, 0, 0}, 0.2f},
        {"high above the floor", {-2, 30, -1}, {-2, 0, -1}, 0.05f},
        {"inside the wall", {0, 0, 4}, {0.5f + s.agentRadius, 0, 4}, 0.2f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Vector3> c;
        ASSERT_TRUE(mesh->FindPath({-3, 0, -4}, k.goal, c));
        // The wall's own cell may round to either side; the nearest free side is the right one.
        Vector3 end = c.back();
        if (k.goal.x == 0) end.x = std::fabs(end.x);
        EXPECT_NEAR(end.x, k.expected.x, k.tolerance);
        EXPECT_NEAR(end.y, k.expected.y, 0.05f);
        EXPECT_NEAR(end.z, k.expected.z, k.tolerance);
    }
}

TEST(NavMesh, FloorTopsOnCellHeightMultiplesComeOutExact) {
    const NavMesh::Box stage{{0, 0.25f, 0}, {4, 0.5f, 4}, {}};
    auto mesh = NavMesh::Build(std::vector{stage}, {});
    ASSERT_TRUE(mesh);
    Vector3 p;
    ASSERT_TRUE(mesh->ClosestPoint({0.5f, 3, 0.5f}, p));
    EXPECT_FLOAT_EQ(p.y, 0.5f);
}

TEST(NavMesh, BadInputNeverBuildsOrAnswersGarbage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(NavMesh::Build({}, {}));
    EXPECT_FALSE(NavMesh::Build(std::vector{NavMesh::Box{{nan, 0, 0}, {1, 1, 1}, {}}}, {}));
    EXPECT_FALSE(NavMesh::Build(std::vector{NavMesh::Box{{0, 0, 0}, {inf, 1, 1}, {}}}, {}));
    EXPECT_FALSE(NavMesh::Build(std::vector{NavMesh::Box{{0, 0, 0}, {1e6f, 1, 1e6f}, {}}}, {}));
    // A floor narrower than the agent leaves nothing walkable.
    EXPECT_FALSE(NavMesh::Build(std::vector{NavMesh::Box{{0, 0, 0}, {0.3f, 0.1f, 5}, {}}}, {}));
    // Fully covered by an obstacle.
    EXPECT_FALSE(
        NavMesh::Build(std::vector{kFloor}, std::vector{NavMesh::Box{{0, 1, 0}, {11, 2, 11}, {}}}));
    // Nonsense settings are brought into range instead of failing.
    NavMesh::Settings odd;
    odd.cellSize = -1;
    odd.cellHeight = nan;
    odd.agentRadius = -3;
    EXPECT_TRUE(
        NavMesh::Build(std::vector{NavMesh::Box{{0, -0.05f, 0}, {2, 0.1f, 2}, {}}}, {}, odd));

    auto mesh = NavMesh::Build(std::vector{kFloor}, {});
    ASSERT_TRUE(mesh);
    std::vector<Vector3> c{{1, 2, 3}};
    EXPECT_FALSE(mesh->FindPath({nan, 0, 0}, {1, 0, 1}, c));
    EXPECT_TRUE(c.empty());
    EXPECT_FALSE(mesh->FindPath({0, 0, 0}, {1, inf, 1}, c));
    Vector3 p;
    EXPECT_FALSE(mesh->ClosestPoint({nan, nan, nan}, p));
}

}  // namespace

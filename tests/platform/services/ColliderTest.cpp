/*
 * Checks the overlap test between box, sphere and capsule colliders from a table of posed pairs.
 * For each case two new objects are placed in the world and asked directly whether they overlap,
 * in both directions. No frame is stepped in between, so the answer has to follow from the
 * transforms as they were just set. Most distances lie close to the limit on one side, so a small
 * error in a radius, scale or rotation flips a result.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/services/Collider.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using Colliders = testing_support::WorldTest;

// World-space overlap of the three shapes, with pose and scale.
TEST_F(Colliders, ShapesOverlapInWorldSpace) {
    enum Shape { Box, Sphere, Capsule };
    // Angles are in degrees, and an empty euler means unrotated. Scale multiplies the collider's
    // default size, the only size used here.
    struct Pose {
        Shape shape;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
    };
    // Expected results follow from the default sizes. Spheres of radius 0.5 meet at distance 1,
    // hence 1.01 and 0.99. Scaled by 3 on one axis a sphere has radius 1.5, and 1.5 + 0.5 = 2.0
    // reaches past 1.9. A unit box turned by 45 degrees reaches 0.707, so it meets a straight one
    // at 1.207, between 1.15 and 1.25.
    struct Case {
        const char* what;
        Pose a, b;
        bool overlap;
    } cases[] = {
        {"spheres apart",
         {Sphere, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {1.01f, 0, 0}, {}, {1, 1, 1}},
         false},
        {"spheres touching",
         {Sphere, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {0.99f, 0, 0}, {}, {1, 1, 1}},
         true},
        {"sphere scaled by its largest axis",
         {Sphere, {0, 0, 0}, {}, {1, 3, 1}},
         {Sphere, {1.9f, 0, 0}, {}, {1, 1, 1}},
         true},
        // Capsule: radius 0.5, height 2 along Y: reaches y = 1.
        {"capsule tip",
         {Capsule, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {0, 1.45f, 0}, {}, {1, 1, 1}},
         true},
        {"beside capsule",
         {Capsule, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {1.05f, 0.4f, 0}, {}, {1, 1, 1}},
         false},
        {"capsule laid along X",
         {Capsule, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}},
         {Sphere, {1.45f, 0, 0}, {}, {1, 1, 1}},
         true},
        {"crossed capsules",
         {Capsule, {0, 0, 0}, {}, {1, 1, 1}},
         {Capsule, {0, 0, 0.9f}, {90, 0, 0}, {1, 1, 1}},
         true},
        {"parallel capsules apart",
         {Capsule, {0, 0, 0}, {}, {1, 1, 1}},
         {Capsule, {1.01f, 0, 0}, {}, {1, 1, 1}},
         false},
        // Unit box: half extent 0.5. Its corner is at distance 0.866 from the centre.
        {"sphere off a box corner",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {0.9f, 0.9f, 0}, {}, {1, 1, 1}},
         false},
        {"sphere on a box face",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Sphere, {0.95f, 0, 0}, {}, {1, 1, 1}},
         true},
        {"sphere near a turned box's corner",
         {Box, {0, 0, 0}, {0, 0, 45}, {1, 1, 1}},
         {Sphere, {1.15f, 0, 0}, {}, {1, 1, 1}},
         true},
        {"sphere inside a box",
         {Box, {0, 0, 0}, {}, {4, 4, 4}},
         {Sphere, {1, 1, 1}, {}, {0.1f, 0.1f, 0.1f}},
         true},
        {"capsule lying over a box",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Capsule, {0, 0.95f, 0}, {0, 0, 90}, {1, 1, 1}},
         true},
        {"capsule beside a box edge",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Capsule, {0.9f, 0.9f, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
         false},
        {"boxes apart",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Box, {1.01f, 0, 0}, {}, {1, 1, 1}},
         false},
        {"boxes overlapping",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Box, {0.99f, 0, 0}, {}, {1, 1, 1}},
         true},
        // A box turned 45 degrees about Z and Y reaches further than its face only along edges.
        {"turned box clears by its edge",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Box, {1.25f, 0, 0}, {0, 0, 45}, {1, 1, 1}},
         false},
        {"turned box touches by its edge",
         {Box, {0, 0, 0}, {}, {1, 1, 1}},
         {Box, {1.15f, 0, 0}, {0, 0, 45}, {1, 1, 1}},
         true},
        {"edge against edge",
         {Box, {0, 0, 0}, {0, 45, 0}, {1, 1, 1}},
         {Box, {0, 1.15f, 0.3f}, {45, 0, 0}, {1, 1, 1}},
         true},
        {"flat quad box under a ball",
         {Box, {0, 0, 0}, {}, {1, 1, 0}},
         {Sphere, {0.3f, 0.2f, 0.4f}, {}, {1, 1, 1}},
         true},
    };
    // The collider is returned by reference while its object stays in the world. Shapes of earlier
    // cases therefore remain, which does no harm because a query names both its partners.
    auto make = [&](const Pose& p) -> Collider& {
        SceneObject& o = world.CreateObject("Shape");
        o.GetTransform().SetPosition(p.position);
        o.GetTransform().SetEulerAngles(p.euler);
        o.GetTransform().SetLocalScale(p.scale);
        if (p.shape == Box) return o.AddComponent<BoxCollider>();
        if (p.shape == Sphere) return o.AddComponent<SphereCollider>();
        return o.AddComponent<CapsuleCollider>();
    };
    for (const Case& c : cases) {
        Collider& a = make(c.a);
        Collider& b = make(c.b);
        EXPECT_EQ(a.Overlaps(b), c.overlap) << c.what;
        // Mixed pairs may take another route when the operands change places, so the swapped
        // question has to give the same answer.
        EXPECT_EQ(b.Overlaps(a), c.overlap) << c.what << " (swapped)";
    }
}

}  // namespace

/*
 * Checks how a transform's local values combine with its parents' into world pose and back again,
 * with scale, rotation and translation applied in that order. Each test builds its hierarchy in
 * the fixture's world, and the numbers were picked so a 90 degree turn maps axes onto axes. Later
 * checks in a test reuse the state left by earlier setters, so statement order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/VectorExpect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using testing_support::ExpectNear;

using TransformTest = testing_support::WorldTest;

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    auto& parent = world.CreateObject("p");
    Transform& p = parent.GetTransform();
    p.SetPosition({1, 0, 0});
    p.SetRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    Transform& c = world.CreateObject("c", &p).GetTransform();
    c.SetLocalPosition({0, 0, 1});
    // Local (0,0,1) is scaled by 2 to (0,0,2), turned 90 degrees about y to (2,0,0), then moved by
    // the parent's (1,0,0).
    ExpectNear(c.Position(), {3, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(p.TransformPoint({0, 1, 0}), {1, 2, 0});
    ExpectNear(p.InverseTransformPoint({3, 0, 0}), {0, 0, 1});
    // Directions ignore scale.
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // The point and the rotation from one walk up a chain three deep.
    Transform& g = world.CreateObject("g", &c).GetTransform();
    g.SetLocalRotation(Quaternion::Euler(30, 0, 10));
    g.SetLocalScale({1, 3, 1});
    Quaternion walked;
    ExpectNear(g.TransformPoint({0.5f, 1, -2}, walked), g.TransformPoint({0.5f, 1, -2}));
    // A quaternion and its negation are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(walked, g.Rotation())), 1.0f, 1e-6f);
    c.SetPosition({1, 0, 4});
    // Undoing the parent: (1,0,4) minus (1,0,0) is (0,0,4), turned back to (-4,0,0), halved to
    // (-2,0,0).
    ExpectNear(c.LocalPosition(), {-2, 0, 0});
    c.SetRotation(Quaternion::Identity());
    ExpectNear(c.Forward(), {0, 0, 1});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPose) {
    Transform& a = world.CreateObject("a").GetTransform();
    a.SetPosition({0, 1, 0});
    Transform& b = world.CreateObject("b").GetTransform();
    b.SetPosition({2, 0, 0});
    Transform& c = world.CreateObject("c").GetTransform();
    c.SetPosition({0, 0, 5});
    c.SetParent(&a, true);
    ExpectNear(c.Position(), {0, 0, 5});
    c.SetParent(&b, false);
    // Keeping the world pose under a made the local position (0,-1,5); keeping that local position
    // under b at (2,0,0) gives (2,-1,5).
    ExpectNear(c.Position(), {2, -1, 5});
    EXPECT_EQ(a.ChildCount(), 0);
    EXPECT_EQ(b.GetChild(0), &c);
    a.SetParent(&c);
    b.SetParent(&a);  // would make a cycle: refused
    EXPECT_EQ(b.Parent(), nullptr);
}

TEST_F(TransformTest, EulerAnglesReadBackThroughTheTransform) {
    Transform& t = world.CreateObject("t").GetTransform();
    t.SetEulerAngles({-10, 200, 0});
    // Angles read back in the positive range, so -10 returns as 350.
    ExpectNear(t.EulerAngles(), {350, 200, 0}, 1e-3f);
    t.SetLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(t.LocalRotation(), Quaternion::Identity());
}

}  // namespace

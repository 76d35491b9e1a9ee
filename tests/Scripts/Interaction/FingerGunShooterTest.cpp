/*
 * Fires FingerGunShooter in a small simulated world and checks the copies it makes: where they
 * start, how fast they fly and when they vanish. AddShooter puts the component on the hand, and
 * Bullets finds the bodies its shots left behind. Shoot works right after AddShooter, but the
 * debug key and the lifetime act only as the world is stepped, so step sizes and their order
 * matter there.
 */
#include <gtest/gtest.h>

#include "FingerGunShooter.h"
#include "platform/services/RigidBody.h"
#include "support/VectorExpect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

using testing_support::ExpectNear;

// A fingertip on a hand turned 90 degrees about its up axis, and a bullet template with a rigid
// body.
class FingerGunShooterTest : public testing_support::WorldTest {
  protected:
    SceneObject& hand = world.CreateObject("Hand");
    Transform& tip = world.CreateObject("IndexTip", &hand.GetTransform()).GetTransform();
    SceneObject& bullet = world.CreateTemplate("Bullet");

    // The 90 degree yaw turns local +Z into world +X, so the fingertip, 0.1 m along the hand's
    // local Z, sits at world (0.1, 1.2, 0.3).
    FingerGunShooterTest() {
        hand.GetTransform().SetPosition({0.0f, 1.2f, 0.3f});
        hand.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
        tip.SetLocalPosition({0.0f, 0.0f, 0.1f});
        bullet.AddComponent<RigidBody>();
    }
    FingerGunShooter& AddShooter(std::function<void(FingerGunShooter&)> more = {}) {
        return hand.AddComponent<FingerGunShooter>([&](FingerGunShooter& s) {
            s.fingerTip = &tip;
            s.bulletPrefab = &bullet;
            // Runs after the defaults, so a test can replace or clear what was set just above.
            if (more) more(s);
        });
    }
    // The template's own body is not in the result: one shot gives a list of one.
    std::vector<RigidBody*> Bullets() const { return world.FindObjectsOfType<RigidBody>(); }
};

TEST_F(FingerGunShooterTest, ShotStartsAtTheFingertipFliesAlongItsForwardAndIsGoneAfterLifetime) {
    FingerGunShooter& gun = AddShooter();
    world.Step(0.0f);
    gun.Shoot();
    auto bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    SceneObject& copy = bullets[0]->GetSceneObject();
    EXPECT_EQ(copy.GetTransform().Parent(), nullptr);
    ExpectNear(copy.GetTransform().Position(), {0.1f, 1.2f, 0.3f});
    EXPECT_LT(Quaternion::Angle(copy.GetTransform().Rotation(), tip.Rotation()), 1e-3f);
    ExpectNear(bullets[0]->LinearVelocity(), {10.0f, 0.0f, 0.0f});  // the tip's forward is world +X

    // The physics moves it at 10 m/s: half a second later it is 5 m further along world +X.
    Ref<SceneObject> shot(copy);
    // 1/64 s has an exact binary form, so 32 steps add up to exactly 0.5 s; at 10 m/s x goes from
    // 0.1 to 5.1.
    world.SetFixedDeltaTime(1.0f / 64.0f);
    for (int i = 0; i < 32; ++i) world.Step(1.0f / 64.0f);
    ExpectNear(copy.GetTransform().Position(), {5.1f, 1.2f, 0.3f});
    // 0.5 s + 4.25 s = 4.75 s since the shot, one step short of the default lifetime.
    world.Run(4.25f, 0.25f);
    EXPECT_TRUE(shot);
    world.Step(0.25f);  // 5 s after the shot
    EXPECT_FALSE(shot);
}

TEST_F(FingerGunShooterTest, OnlyTheDirectionOfLocalDirectionCounts) {
    struct Case {
        Vector3 local;
        Vector3 velocity;  // world, metres per second
    };
    const Case cases[] = {
        {{0, 0, 5}, {10, 0, 0}}, {{0, 0, 0.5f}, {10, 0, 0}},
        {{0, 3, 0}, {0, 10, 0}}, {{1, 0, 0}, {0, 0, -10}},        // the tip's right is world -Z
        {{0, 0, 0}, {0, 0, 0}},  {{0, 0, 0.000001f}, {0, 0, 0}},  // shorter than 0.00001 counts as
                                                                  // zero
    };
    FingerGunShooter& gun = AddShooter();
    // No step runs between shots, so no copy expires and the final count equals the number of
    // cases.
    for (const Case& c : cases) {
        // Weights the components to tell cases apart: (0, 0, 5) shows as 500, (0, 3, 0) as 30.
        SCOPED_TRACE(c.local.x + 10 * c.local.y + 100 * c.local.z);
        gun.localDirection = c.local;
        gun.Shoot();
        ExpectNear(Bullets().back()->LinearVelocity(), c.velocity);
    }
    EXPECT_EQ(Bullets().size(), std::size(cases));  // a zero direction still makes a bullet
}

TEST_F(FingerGunShooterTest, DebugKeyFiresOncePerPressWhileEnabled) {
    FingerGunShooter& gun = AddShooter();
    world.Step(0.02f);
    world.GetInput().Press(KeyCode::P);
    world.Step(0.02f);
    EXPECT_EQ(Bullets().size(), 1u);
    world.Step(0.02f);  // still held
    world.GetInput().Press(KeyCode::O);
    world.Step(0.02f);
    EXPECT_EQ(Bullets().size(), 1u);

    gun.enableDebugKey = false;
    // Letting go and pressing again makes a new press, so only the cleared flag can hold the shot
    // back.
    world.GetInput().Release(KeyCode::P);
    world.GetInput().Press(KeyCode::P);
    world.Step(0.02f);
    EXPECT_EQ(Bullets().size(), 1u);
    gun.Shoot();  // event lists still fire
    EXPECT_EQ(Bullets().size(), 2u);

    gun.enableDebugKey = true;
    gun.debugKey = KeyCode::Space;
    world.GetInput().Press(KeyCode::Space);
    world.Step(0.02f);
    EXPECT_EQ(Bullets().size(), 3u);
}

TEST_F(FingerGunShooterTest, MissingFingertipOrTemplateDoesNothingSilently) {
    Ref<SceneObject> gone(world.CreateTemplate("Gone"));
    world.Destroy(gone);
    world.Step(0.02f);
    const std::size_t before = world.ObjectCount();
    for (int i = 0; i < 3; ++i) {
        FingerGunShooter& gun = AddShooter([&](FingerGunShooter& s) {
            if (i == 0) s.fingerTip = {};
            if (i == 1) s.bulletPrefab = {};
            // Unlike an empty reference, this one was set, but its target is already destroyed.
            if (i == 2) s.bulletPrefab = gone;
        });
        gun.Shoot();
        world.Destroy(&gun);
        world.Step(0.02f);
    }
    EXPECT_EQ(world.ObjectCount(), before);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FingerGunShooterTest, BodyIsLookedUpOnTheCopyItselfAndEveryCopyIsDestroyed) {
    SceneObject& plain = world.CreateTemplate("Pellet");
    // Only the child has a body, so the copy's root gives the shooter nothing to launch; the
    // lifetime must still remove the whole copy.
    RigidBody& inner = world.CreateObject("Core", &plain.GetTransform()).AddComponent<RigidBody>();
    (void)inner;
    FingerGunShooter& gun = AddShooter([&](FingerGunShooter& s) {
        s.bulletPrefab = &plain;
        s.bulletLifetime = 1.0f;
    });
    world.Step(0.0f);
    gun.Shoot();
    auto bodies = Bullets();
    ASSERT_EQ(bodies.size(), 1u);  // the child's body, not launched
    EXPECT_EQ(bodies[0]->LinearVelocity(), Vector3());
    Ref<SceneObject> copy(bodies[0]->GetSceneObject().GetTransform().Parent()->GetSceneObject());
    ExpectNear(copy->GetTransform().Position(), tip.Position());
    world.Run(1.0f, 0.25f);
    EXPECT_FALSE(copy);
}

}  // namespace

/*
 * Tests a controller that turns a head either toward a target or around idly near the body's
 * forward direction. A call selects the mode and is recorded with its target and game time; the
 * turning itself happens as the world steps, at a limited speed. The tests therefore issue a call,
 * step for a known time and measure the angle left. Setting both idle ranges to zero makes idle
 * looks point straight ahead, which allows exact checks.
 */
#include <gtest/gtest.h>

#include "platform/packages/LookTargetController.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class LookController : public testing_support::WorldTest {
  protected:
    SceneObject& body = world.CreateObject("body");
    SceneObject& headObject = world.CreateObject("head", &body.GetTransform());
    // Members initialise in declaration order, so body and headObject must stay above the
    // controller whose setup uses them.
    LookTargetController& controller = body.AddComponent<LookTargetController>(
        [&](LookTargetController& c) { c.head = &headObject.GetTransform(); });
    Transform& head = headObject.GetTransform();
};

TEST_F(LookController, TurnsTheHeadTowardItsTargetAtItsTurnSpeedAndStaysThere) {
    auto& user = world.CreateObject("user");
    user.GetTransform().SetPosition({5, 0, 0});  // 90 degrees to the right
    controller.idleYawRange = controller.idlePitchRange = 0;
    world.Step(0.1f);
    EXPECT_NEAR(Quaternion::Angle(head.Rotation(), Quaternion::Identity()), 0, 1e-3);
    controller.LookDirectlyAt(&user.GetTransform());
    world.Step(0.25f);  // 45 degrees at 180 degrees per second
    EXPECT_NEAR(Vector3::Angle(head.Forward(), {1, 0, 0}), 45, 0.1);
    // The remaining 45 degrees need 0.25 s; these 2.5 s show that the head stops on the target
    // without overshooting.
    StepFrames(10, 0.25f);
    EXPECT_NEAR(Vector3::Angle(head.Forward(), {1, 0, 0}), 0, 0.1);
    // Follows the target as it moves, with no time limit.
    user.GetTransform().SetPosition({0, 0, 5});
    StepFrames(100, 0.1f);
    EXPECT_NEAR(Vector3::Angle(head.Forward(), {0, 0, 1}), 0, 0.1);
    EXPECT_EQ(controller.CurrentMode(), LookTargetController::Mode::LookDirectlyAt);
}

TEST_F(LookController, RecordsCallsAndLooksAroundWithinItsRanges) {
    auto& user = world.CreateObject("user");
    user.GetTransform().SetPosition({0, 0, -5});
    controller.LookDirectlyAt(&user.GetTransform());
    world.Step(0.5f);
    controller.LookAroundIdly();
    ASSERT_EQ(controller.Calls().size(), 2u);
    EXPECT_EQ(controller.Calls()[0].mode, LookTargetController::Mode::LookDirectlyAt);
    EXPECT_EQ(controller.Calls()[0].target, Ref<Transform>(&user.GetTransform()));
    // The first call comes before any step, so its time is 0.
    EXPECT_FLOAT_EQ(controller.Calls()[0].gameTime, 0);
    EXPECT_EQ(controller.Calls()[1].mode, LookTargetController::Mode::LookAroundIdly);
    EXPECT_FLOAT_EQ(controller.Calls()[1].gameTime, 0.5f);
    // The body turned away meanwhile: idle looks stay around the body's forward.
    body.GetTransform().SetEulerAngles({0, 90, 0});
    for (int i = 0; i < 200; ++i) {
        world.Step(0.1f);
        // The first 21 frames, 2.1 s, are left unchecked to give the head time to turn back toward
        // the body's new forward.
        if (i > 20) {
            EXPECT_LE(Vector3::Angle(head.Forward(), body.GetTransform().Forward()), 36.5f);
        }
    }
}

TEST_F(LookController, DestroyedTargetFallsBackToIdleLooks) {
    auto& user = world.CreateObject("user");
    user.GetTransform().SetPosition({5, 0, 0});
    controller.LookDirectlyAt(&user.GetTransform());
    // The head gets about 18 degrees toward the target before it is destroyed, so it has a real
    // turn to undo.
    world.Step(0.1f);
    world.Destroy(&user);
    controller.idleYawRange = controller.idlePitchRange = 0;
    StepFrames(30, 0.1f);
    EXPECT_NEAR(Vector3::Angle(head.Forward(), {0, 0, 1}), 0, 0.1);
}

}  // namespace

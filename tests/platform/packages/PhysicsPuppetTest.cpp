/*
 * Tests that a puppet takes its starting mode from its settings and logs later mode assignments
 * with their game time. Repeating the current mode is logged as well, so the list counts calls
 * rather than actual changes.
 */
#include <gtest/gtest.h>

#include "platform/packages/PhysicsPuppet.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Puppet : public testing_support::WorldTest {};

TEST_F(Puppet, StartsInItsEditorModeAndRecordsEveryAssignment) {
    auto& p = world.CreateObject("puppet").AddComponent<PhysicsPuppet>(
        [](PhysicsPuppet& x) { x.initialMode = PuppetMode::Kinematic; });
    EXPECT_EQ(p.Mode(), PuppetMode::Kinematic);
    EXPECT_TRUE(p.ModeChanges().empty());
    StepFrames(5, 0.25f);
    p.SetMode(PuppetMode::Disabled);
    world.Step(0.5f);
    p.SetMode(PuppetMode::Disabled);
    p.SetMode(PuppetMode::Active);
    EXPECT_EQ(p.Mode(), PuppetMode::Active);
    ASSERT_EQ(p.ModeChanges().size(), 3u);
    // Five steps of 0.25 s give 1.25; the further 0.5 s step puts the last two entries at 1.75.
    EXPECT_FLOAT_EQ(p.ModeChanges()[0].gameTime, 1.25f);
    EXPECT_EQ(p.ModeChanges()[0].mode, PuppetMode::Disabled);
    EXPECT_FLOAT_EQ(p.ModeChanges()[2].gameTime, 1.75f);
    EXPECT_EQ(p.ModeChanges()[2].mode, PuppetMode::Active);
    EXPECT_STREQ(PuppetModeName(PuppetMode::Kinematic), "Kinematic");
}

}  // namespace

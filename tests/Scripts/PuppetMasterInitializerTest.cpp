/*
 * Steps a world frame by frame and checks the game times at which a puppet is switched off and
 * back on. Make builds an object with both components, and Of turns the puppet's recorded changes
 * into pairs of time and mode, so that a whole timeline, order included, is compared at once.
 */
#include <gtest/gtest.h>

#include "PuppetMasterInitializer.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class PuppetStart : public testing_support::WorldTest {
  protected:
    using Timeline = std::vector<std::pair<float, PuppetMode>>;

    PhysicsPuppet& Make(PuppetMode editorMode, float off = 2.0f, float on = 2.0f) {
        auto& o = world.CreateObject("character");
        o.AddComponent<PhysicsPuppet>([&](PhysicsPuppet& p) { p.initialMode = editorMode; });
        o.AddComponent<PuppetMasterInitializer>([&](PuppetMasterInitializer& i) {
            i.delayBeforeOff = off;
            i.delayBeforeOn = on;
        });
        return *o.GetComponent<PhysicsPuppet>();
    }
    static Timeline Of(const PhysicsPuppet& p) {
        Timeline t;
        for (const auto& c : p.ModeChanges()) t.emplace_back(c.gameTime, c.mode);
        return t;
    }
};

TEST_F(PuppetStart, SwitchesOffAndOnByGameTimeWhateverTheEditorMode) {
    for (PuppetMode editor : {PuppetMode::Active, PuppetMode::Kinematic, PuppetMode::Disabled}) {
        SCOPED_TRACE(PuppetModeName(editor));
        PhysicsPuppet& p = Make(editor);
        float startedAt = world.GameTime() + 0.25f;  // start-up comes in the next frame
        StepFrames(7, 0.25f);                        // to 1.75 s after start-up
        EXPECT_EQ(p.Mode(), editor);
        StepFrames(20, 0.25f);
        EXPECT_EQ(Of(p), (Timeline{{startedAt + 2, PuppetMode::Disabled},
                                   {startedAt + 4, PuppetMode::Active}}));
        EXPECT_EQ(p.Mode(), PuppetMode::Active);
    }
}

TEST_F(PuppetStart, StandsStillWhileGameTimeStandsStill) {
    PhysicsPuppet& p = Make(PuppetMode::Active);
    StepFrames(4, 0.25f);  // started at 0.25, now 1.0
    // Start-up at 0.25 plus a delay of 2 s puts the switch-off at 2.25. With the scale at 0 the
    // hundred frames add no game time, so the clock goes on from 1.0 and the fifth frame after
    // that lands exactly on 2.25.
    world.SetTimeScale(0);
    StepFrames(100, 0.25f);
    EXPECT_TRUE(p.ModeChanges().empty());
    world.SetTimeScale(1);
    StepFrames(5, 0.25f);
    ASSERT_EQ(p.ModeChanges().size(), 1u);
    EXPECT_FLOAT_EQ(p.ModeChanges()[0].gameTime, 2.25f);
}

// Start-up falls in the frame at 0.25, so the two changes come at 0.5 and 0.75.
TEST_F(PuppetStart, ZeroDelaysStillTakeAFrameEach) {
    PhysicsPuppet& p = Make(PuppetMode::Active, 0, 0);
    StepFrames(4, 0.25f);
    EXPECT_EQ(Of(p), (Timeline{{0.5f, PuppetMode::Disabled}, {0.75f, PuppetMode::Active}}));
}

}  // namespace

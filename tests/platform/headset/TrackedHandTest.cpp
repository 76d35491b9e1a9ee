/*
 * Tests a hand's tracked flag, which can be changed at once or scheduled for a later game time.
 * IsTracked is read after stepping the world, so the answers follow from the world's clock and the
 * changes made so far. Immediate and scheduled changes share one state, and an immediate one must
 * not drop those still pending.
 */
#include <gtest/gtest.h>

#include "platform/headset/TrackedHand.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class TrackedHandTest : public testing_support::WorldTest {
  protected:
    TrackedHand& hand = world.CreateObject("Hand").AddComponent<TrackedHand>();
};

TEST_F(TrackedHandTest, StartsTrackedAndFollowsChangesMadeNow) {
    EXPECT_TRUE(hand.IsTracked());
    world.Step(0.1f);
    hand.SetTracked(false);
    EXPECT_FALSE(hand.IsTracked());  // at once, within the same frame
    world.Step(0.1f);
    EXPECT_FALSE(hand.IsTracked());
    hand.SetTracked(true);
    EXPECT_TRUE(hand.IsTracked());

    TrackedHand& lost = world.CreateObject("Lost").AddComponent<TrackedHand>(
        [](TrackedHand& h) { h.trackedAtStart = false; });
    EXPECT_FALSE(lost.IsTracked());
}

TEST_F(TrackedHandTest, ScheduledChangesTakeEffectWhenGameTimeReachesThem) {
    hand.ScheduleTracked(1.0f, false);
    hand.ScheduleTracked(0.5f, true);  // out of order: kept sorted by time
    hand.ScheduleTracked(1.5f, true);
    hand.ScheduleTracked(1.5f, false);  // same time: the later call wins
    hand.ScheduleTracked(std::nanf(""), true);
    struct Sample {
        float time;
        bool tracked;
    };
    // The entries at 1.0 and 1.5 sample the exact moment of a change, which must already count.
    // Steps of 0.25 s add up exactly in binary, so the clock lands on both.
    const Sample samples[] = {{0.25f, true},  {0.75f, true}, {1.0f, false},
                              {1.25f, false}, {1.5f, false}, {2.0f, false}};
    for (const Sample& s : samples) {
        while (world.GameTime() < s.time) world.Step(0.25f);
        EXPECT_EQ(hand.IsTracked(), s.tracked) << "at " << s.time;
    }
}

TEST_F(TrackedHandTest, ChangesMadeEveryFrameKeepPendingOnesInPlace) {
    hand.ScheduleTracked(10.0f, false);
    // A hundred steps of 0.05 s reach about 5 s, so the change set for 10 s is still pending
    // throughout the loop.
    for (int i = 0; i < 100; ++i) {
        world.Step(0.05f);
        hand.SetTracked(i % 2 == 0);
        EXPECT_EQ(hand.IsTracked(), i % 2 == 0);
    }
    world.Run(6.0f, 0.5f);  // past 10 s
    EXPECT_FALSE(hand.IsTracked());
}

}  // namespace

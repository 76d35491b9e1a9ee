// Timed waits given a duration that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Waiter : public Behaviour {
  public:
    std::vector<std::string> ended;

    Routine Wait(std::string name, float seconds) {
        co_await WaitSeconds{seconds};
        ended.push_back(name + "@" + ToText(GameTime()));
    }
};

class TimedWaitTest : public testing_support::WorldTest {};

// NaN compares false with every time, so a NaN end time must neither wait forever nor upset the
// handling of other waits.
TEST_F(TimedWaitTest, NaNWaitLastsOneFrameAndHoldsBackNoOtherWait) {
    Waiter& w = world.CreateObject("w").AddComponent<Waiter>();
    w.StartRoutine(w.Wait("a", 0.5f));
    w.StartRoutine(w.Wait("nan", std::nanf("")));
    w.StartRoutine(w.Wait("b", 0.25f));
    w.StartRoutine(w.Wait("nan2", std::nanf("")));
    StepFrames(4, 0.25f);
    // The first frame ends nan, b and nan2 in the order they started; a follows at 0.5. The two
    // further frames show that nothing resumes twice.
    EXPECT_EQ(w.ended, (std::vector<std::string>{"nan@0.25", "b@0.25", "nan2@0.25", "a@0.5"}));
}

}  // namespace

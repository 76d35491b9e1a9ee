/*
 * Checks how a behaviour's routines start, wait, resume and stop. Runner's routines write to a
 * trace as they run, and each test steps the world by chosen amounts and compares the trace. A
 * first step runs inside StartRoutine; later steps run inside world.Step, in the order the
 * routines suspended. Routines also end through a handle, through StopAllRoutines, and when their
 * object is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;
using Trace = std::vector<std::string>;

namespace {

class Runner : public Behaviour {
  public:
    Trace trace;
    // Set by the test from StartRoutine's result, so it is valid only after the routine's first
    // suspension.
    RoutineHandle self;

    // The name is taken by value because the routine outlives the call, and its frame then holds
    // its own copy.
    Routine Wait(std::string name, float seconds) {
        trace.push_back(name + ">" + ToText(GameTime()));
        co_await WaitSeconds{seconds};
        trace.push_back(name + "<" + ToText(GameTime()));
    }
    // Suspends before the first entry, so starting it records nothing.
    Routine Frames(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            co_await WaitFrame{};
            trace.push_back(name + std::to_string(GetWorld().FrameCount()));
        }
    }
    Routine StopsItself() {
        // This wait gives the test time to store the handle in self before it is used.
        co_await WaitFrame{};
        trace.push_back("stopping");
        StopRoutine(self);  // takes effect when this step suspends
        co_await WaitFrame{};
        trace.push_back("never");
    }
    Routine StartsAnother() {
        trace.push_back("outer");
        // The inner routine runs up to its wait within this call and so suspends before the outer
        // one does.
        StartRoutine(Wait("inner", 0.0f));
        co_await WaitFrame{};
        trace.push_back("outer-resumed");
    }
};

class RoutineTest : public testing_support::WorldTest {
  protected:
    // The base class is built first, so world already exists when this member is initialised.
    Runner& runner = world.CreateObject("r").AddComponent<Runner>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndTimedWaitEndsOnItsBoundary) {
    world.Step(0.25f);
    runner.StartRoutine(runner.Wait("a", 0.5f));
    EXPECT_EQ(runner.trace, (Trace{"a>0.25"}));
    world.Step(0.25f);
    EXPECT_EQ(runner.trace.size(), 1u);
    // These times are exact in binary, so the wait ends on the boundary itself with no rounding to
    // delay it.
    world.Step(0.25f);  // 0.75 == 0.25 + 0.5
    EXPECT_EQ(runner.trace, (Trace{"a>0.25", "a<0.75"}));
}

TEST_F(RoutineTest, ZeroAndNegativeWaitsLastOneFrame) {
    runner.StartRoutine(runner.Wait("z", 0.0f));
    runner.StartRoutine(runner.Wait("n", -1.0f));
    EXPECT_EQ(runner.trace.size(), 2u);
    // Neither wait resumes inside StartRoutine; both need this one step.
    world.Step(0.1f);
    EXPECT_EQ(runner.trace, (Trace{"z>0", "n>0", "z<0.1", "n<0.1"}));
}

TEST_F(RoutineTest, DueRoutinesResumeInTheOrderTheySuspended) {
    // The later-suspended routine has the earlier end time; both are due in the same frame.
    runner.StartRoutine(runner.Wait("long", 0.3f));
    runner.StartRoutine(runner.Wait("short", 0.1f));
    // One long step passes both end times, 0.1 and 0.3, so only the resume order can tell the two
    // apart.
    world.Step(0.5f);
    EXPECT_EQ(runner.trace, (Trace{"long>0", "short>0", "long<0.5", "short<0.5"}));
}

TEST_F(RoutineTest, FrameWaitsResumeOncePerFrame) {
    runner.StartRoutine(runner.Frames("f", 3));
    // The fourth step finds the routine finished and adds no entry.
    StepFrames(4, 0.01f);
    EXPECT_EQ(runner.trace, (Trace{"f1", "f2", "f3"}));
}

TEST_F(RoutineTest, StopByHandleStopAllAndStopOfAnEndedRoutine) {
    RoutineHandle a = runner.StartRoutine(runner.Wait("a", 0.1f));
    runner.StartRoutine(runner.Wait("b", 0.1f));
    runner.StartRoutine(runner.Wait("c", 0.1f));
    runner.StopRoutine(a);
    world.Step(0.1f);
    EXPECT_EQ(runner.trace, (Trace{"a>0", "b>0", "c>0", "b<0.1", "c<0.1"}));
    runner.StopRoutine(a);  // ended: nothing happens
    runner.StartRoutine(runner.Wait("d", 0.1f));
    runner.StartRoutine(runner.Frames("e", 5));
    runner.StopAllRoutines();
    StepFrames(3, 0.1f);
    // d wrote its first entry when it started, and e suspended before writing any, so d>0.1 stays
    // last if both were stopped.
    EXPECT_EQ(runner.trace.back(), "d>0.1");
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatStopsItselfRunsNoFurtherStep) {
    runner.self = runner.StartRoutine(runner.StopsItself());
    StepFrames(3, 0.1f);
    EXPECT_EQ(runner.trace, (Trace{"stopping"}));
    EXPECT_FALSE(world.Routines().IsRunning(runner.self));
}

TEST_F(RoutineTest, RoutineStartedInsideAnotherRunsItsFirstStepInThatCall) {
    runner.StartRoutine(runner.StartsAnother());
    EXPECT_EQ(runner.trace, (Trace{"outer", "inner>0"}));
    world.Step(0.1f);
    // The inner routine suspended first, so it also resumes first.
    EXPECT_EQ(runner.trace, (Trace{"outer", "inner>0", "inner<0.1", "outer-resumed"}));
}

TEST_F(RoutineTest, RoutinesEndWithTheirBehaviourAndOnDeactivation) {
    runner.StartRoutine(runner.Wait("a", 1.0f));
    runner.GetSceneObject().SetActive(false);
    // Deactivation ends the routine at once, with no step in between.
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
    runner.GetSceneObject().SetActive(true);
    runner.StartRoutine(runner.Wait("b", 1.0f));
    // The Ref shows whether the behaviour is gone without touching the runner reference, which
    // dangles after the step.
    Ref<Runner> ref(&runner);
    world.Destroy(&runner.GetSceneObject());
    world.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
    world.Step(2.0f);  // nothing resumes into the destroyed behaviour
}

TEST_F(RoutineTest, StartOnInactiveObjectStartsNothing) {
    runner.GetSceneObject().SetActive(false);
    RoutineHandle h = runner.StartRoutine(runner.Wait("a", 0.1f));
    // The refused start gives an unset handle, and the empty trace shows that not even the first
    // step ran.
    EXPECT_FALSE(h.IsSet());
    EXPECT_TRUE(runner.trace.empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace

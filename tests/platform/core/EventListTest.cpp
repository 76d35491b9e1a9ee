/*
 * Checks that an EventList calls member-function and lambda listeners on each Invoke, and that a
 * listener whose target is destroyed does no harm, both before and after the step that follows
 * Destroy.
 */
#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

struct Counter : Behaviour {
    int calls = 0;
    void Hit() { ++calls; }
};

using EventListTest = testing_support::WorldTest;

TEST_F(EventListTest, InvokesLiveTargetsAndPassesOverDestroyedOnes) {
    auto& a = world.CreateObject("a").AddComponent<Counter>();
    auto& b = world.CreateObject("b").AddComponent<Counter>();
    EventList list;
    list.AddListener(a, &Counter::Hit);
    list.AddListener(b, &Counter::Hit);
    int free = 0;
    list.AddListener([&] { ++free; });
    world.Destroy(&b.GetSceneObject());
    list.Invoke();
    world.Step(0.1f);
    list.Invoke();
    // Two invocations reached a; b is not read, since its object is gone after the step.
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(free, 2);
    EXPECT_TRUE(list.IsSet());
    EXPECT_FALSE(EventList::Absent().IsSet());
    EventList::Absent().Invoke();  // does nothing
}

}  // namespace

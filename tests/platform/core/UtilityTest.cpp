// Engine random, value curves, event lists and key input.
#include <gtest/gtest.h>

#include "support/WorldFixture.h"

using namespace platform;

namespace {

// The argument types pick the overload: float ranges are closed, int ranges are half-open.
TEST(Random, FloatRangeIncludesBothEndsAndIntRangeExcludesTheTop) {
    Random r(7);
    bool sawLowInt = false, sawTopMinusOne = false;
    // With three possible ints, 20000 draws leave practically no chance of missing 0 or 2.
    for (int i = 0; i < 20000; ++i) {
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        int k = r.Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        sawLowInt |= k == 0;
        sawTopMinusOne |= k == 2;
    }
    EXPECT_TRUE(sawLowInt && sawTopMinusOne);
    // A half-open range from 5 to 5 is empty, yet the call must return the lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameDraws) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

// Between its keys the curve follows 3t² - 2t³, for example 0.15625 at t = 0.25; outside them it
// holds the end values exactly.
TEST(ValueCurve, EaseInOutIsSmoothstepAndHeldOutside) {
    ValueCurve c = ValueCurve::EaseInOut(0, 0, 1, 1);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(c.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f);
    EXPECT_EQ(c.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(c.Evaluate(2.0f), 1.0f);
    EXPECT_NEAR(ValueCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f, 1e-6f);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(ValueCurve().Evaluate(0.3f), 0.0f);
    // Every ordered comparison with NaN is false, so a key search based on comparisons could run
    // off the end.
    EXPECT_EQ(c.Evaluate(std::nanf("")), 0.0f);  // never reads past the keys
}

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
    // Destruction is deferred to the step, so the two Invoke calls cover a target awaiting
    // destruction and one already gone.
    world.Destroy(&b.GetSceneObject());
    list.Invoke();
    world.Step(0.1f);
    list.Invoke();
    // The reference b dangles after the step, so only a and the free listener are counted.
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(free, 2);
    EXPECT_TRUE(list.IsSet());
    EXPECT_FALSE(EventList::Absent().IsSet());
    EventList::Absent().Invoke();  // does nothing
}

TEST_F(EventListTest, KeyGoesDownForOneFrame) {
    struct Watcher : Behaviour {
        std::vector<bool> downs;
        void OnUpdate() override {
            downs.push_back(GetWorld().GetInput().GetKeyDown(KeyCode::Space));
        }
    };
    auto& w = world.CreateObject("w").AddComponent<Watcher>();
    world.GetInput().Press(KeyCode::Space);
    // One press and no release: the first frame sees the key go down, the second sees it merely
    // held, and GetKey stays true.
    StepFrames(2, 0.1f);
    EXPECT_EQ(w.downs, (std::vector<bool>{true, false}));
    EXPECT_TRUE(world.GetInput().GetKey(KeyCode::Space));
}

}  // namespace

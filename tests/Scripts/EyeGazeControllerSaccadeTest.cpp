// The saccade generator of the eye gaze controller: offsets, speeds, holds and their timing,
// frame by frame, with every random draw predicted from a copy of the world's seeded generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "EyeGazeController.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kDt = 1.0f / 64.0f;
constexpr float kDegToRad = 0.017453292f;

// The draws of one jump, as the generator makes them: amplitude, direction, speed.
struct Jump {
    Vector2 target;
    float speed;
};
Jump DrawJump(Random& r, Vector2 range, float speedMin, float speedMax) {
    float amplitude = r.Range(range.x, range.y);
    float direction = r.Range(0.0f, 360.0f) * kDegToRad;
    Jump j;
    j.target = {amplitude * std::cos(direction), amplitude * std::sin(direction)};
    j.speed = r.Range(speedMin, speedMax);
    return j;
}

// Runs a change once, in the first frame update: after the start-ups of that frame and before
// its late updates, as a scene's own script would.
class FirstUpdateHook : public Behaviour {
  public:
    std::function<void()> change;

  protected:
    void OnUpdate() override {
        if (change) std::exchange(change, nullptr)();
    }
};

class SaccadeTest : public testing_support::WorldTest {
  protected:
    // An eye in saccade-only mode (no target needed). `mirror` is the world's generator as it
    // stands before start-up, so a test can replay the draws. `afterStartUp` changes settings
    // between the start-up's timer draws and the first call of the generator.
    EyeGazeController& MakeEye(const std::function<void(EyeGazeController&)>& settings = {},
                               std::function<void(EyeGazeController&)> afterStartUp = {}) {
        SceneObject& o = world.CreateObject("Eye");
        EyeGazeController& c = o.AddComponent<EyeGazeController>([&](EyeGazeController& e) {
            e.saccadeOnly = true;
            if (settings) settings(e);
        });
        if (afterStartUp) {
            o.AddComponent<FirstUpdateHook>(
                [&](FirstUpdateHook& h) { h.change = [&c, afterStartUp] { afterStartUp(c); }; });
        }
        mirror = world.GetRandom();
        return c;
    }
    static void LongLargeInterval(EyeGazeController& e) { e.largeSaccadeInterval = {100, 100}; }
    std::uint64_t Draws() const { return const_cast<World&>(world).GetRandom().DrawCount(); }

    Random mirror;
};

TEST_F(SaccadeTest, FreshEyeHoldsStillUntilItsFirstMicroSaccadeThenJumps) {
    EyeGazeController& c = MakeEye();
    float micro = mirror.Range(0.15f, 0.5f);
    mirror.Range(3.0f, 8.0f);  // large timer
    // The frame in which the micro timer runs out, counted as the generator counts it.
    int due = 0;
    for (float t = micro; t > 0.0f; t -= kDt) ++due;
    for (int f = 1; f < due; ++f) {
        world.Step(kDt);
        ASSERT_EQ(c.SaccadeOffset(), Vector2(0, 0)) << f;
        ASSERT_EQ(c.SaccadeSpeed(), 0.0f);
    }
    for (int jump = 0; jump < 3; ++jump) {
        Jump j = DrawJump(mirror, {0.5f, 2.0f}, 400, 700);
        float next = mirror.Range(0.15f, 0.5f);
        world.Step(kDt);
        EXPECT_EQ(c.SaccadeTarget(), j.target) << jump;
        EXPECT_EQ(c.SaccadeSpeed(), j.speed);
        EXPECT_GE(j.target.Magnitude(), 0.5f - 1e-6f);
        EXPECT_LE(j.target.Magnitude(), 2.0f + 1e-6f);
        // At 400 degrees per second or more a jump of at most 4 degrees lands within a frame.
        EXPECT_EQ(c.SaccadeOffset(), j.target);
        EXPECT_EQ(c.MicroTimer(), next);
        int wait = 0;
        for (float t = next; t > 0.0f; t -= kDt) ++wait;
        for (int f = 1; f < wait; ++f) world.Step(kDt);
        EXPECT_EQ(c.SaccadeTarget(), j.target);
    }
}

// A large saccade moves in a straight line at its speed, and the hold counts from the call
// after its start; then the offset returns toward the centre at a return speed.
TEST_F(SaccadeTest, LargeSaccadeMovesAtItsSpeedIsHeldThenReturns) {
    EyeGazeController& c = MakeEye(
        [](EyeGazeController& e) {
            e.largeSaccadeRange = {25, 25};
            e.largeSaccadeInterval = {0, 0};  // the first large saccade in the first call
            e.microSaccadeInterval = {100, 100};
        },
        LongLargeInterval);
    mirror.Range(100.0f, 100.0f);
    mirror.Range(0.0f, 0.0f);
    Jump j = DrawJump(mirror, {25, 25}, 800, 1200);
    float dwell = mirror.Range(0.1f, 0.4f);
    mirror.Range(100.0f, 100.0f);  // the next large timer
    const float step = j.speed * kDt;
    const int arrival = static_cast<int>(std::ceil(25.0f / step));
    int holdEnd = 1;
    for (float t = dwell; (t -= kDt) > 0.0f;) ++holdEnd;
    ++holdEnd;  // the call in which the hold runs out
    ASSERT_LT(arrival, holdEnd);

    const Vector2 dir = j.target / 25.0f;
    for (int call = 1; call < holdEnd; ++call) {
        world.Step(kDt);
        ASSERT_TRUE(c.IsLargeSaccade()) << call;
        ASSERT_EQ(c.SaccadeSpeed(), j.speed);
        const Vector2 o = c.SaccadeOffset();
        if (call >= arrival) {
            ASSERT_EQ(o, j.target) << call;
        } else {
            ASSERT_NEAR(o.Magnitude(), call * step, 1e-3) << call;
            ASSERT_NEAR(o.x * dir.y - o.y * dir.x, 0.0f, 1e-4);  // on the line to the target
        }
    }
    const float back = mirror.Range(600.0f, 900.0f);
    world.Step(kDt);
    EXPECT_FALSE(c.IsLargeSaccade());
    EXPECT_EQ(c.SaccadeTarget(), Vector2(0, 0));
    EXPECT_EQ(c.SaccadeSpeed(), back);
    EXPECT_NEAR(c.SaccadeOffset().Magnitude(), 25.0f - back * kDt, 1e-3);
    StepFrames(10, kDt);
    EXPECT_EQ(c.SaccadeOffset(), Vector2(0, 0));
}

// At 72 frames a second and 800 degrees per second a 25 degree saccade arrives in its third
// call; the speed is drawn, so the number of calls follows from it.
TEST_F(SaccadeTest, ArrivalCallFollowsFromTheDrawnSpeed) {
    constexpr float dt72 = 1.0f / 72.0f;
    EXPECT_EQ(static_cast<int>(std::ceil(25.0f / (800.0f * dt72))), 3);
    EyeGazeController& c = MakeEye(
        [](EyeGazeController& e) {
            e.largeSaccadeRange = {25, 25};
            e.largeSaccadeInterval = {0, 0};
            e.microSaccadeInterval = {100, 100};
            e.largeSaccadeDwell = {1, 1};
        },
        LongLargeInterval);
    mirror.Range(100.0f, 100.0f);
    mirror.Range(0.0f, 0.0f);
    Jump j = DrawJump(mirror, {25, 25}, 800, 1200);
    const int arrival = static_cast<int>(std::ceil(25.0f / (j.speed * dt72)));
    for (int call = 1; call <= arrival; ++call) {
        world.Step(dt72);
        EXPECT_EQ(c.SaccadeOffset() == j.target, call == arrival) << call;
    }
}

TEST_F(SaccadeTest, BothDueInOneCallTheLargeOneWinsAfterNineDraws) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) {
        e.microSaccadeInterval = {0, 0};
        e.largeSaccadeInterval = {0, 0};
    });
    mirror.Range(0.0f, 0.0f);
    mirror.Range(0.0f, 0.0f);
    const auto before = Draws() + 2;  // the two start-up draws
    DrawJump(mirror, {0.5f, 2.0f}, 400, 700);
    mirror.Range(0.0f, 0.0f);
    Jump large = DrawJump(mirror, {8, 25}, 800, 1200);
    float dwell = mirror.Range(0.1f, 0.4f);
    world.Step(kDt);
    EXPECT_EQ(Draws() - before, 9u);
    EXPECT_EQ(c.SaccadeTarget(), large.target);
    EXPECT_EQ(c.SaccadeSpeed(), large.speed);
    EXPECT_TRUE(c.IsLargeSaccade());
    EXPECT_EQ(c.LargeDwellTimer(), dwell);
    EXPECT_EQ(c.MicroTimer(), 0.0f);  // drawn anew from (0, 0)
    EXPECT_EQ(c.LargeTimer(), 0.0f);
    // While held nothing starts and nothing is drawn, though both timers are due.
    world.Step(kDt);
    EXPECT_EQ(Draws() - before, 9u);
    EXPECT_LT(c.MicroTimer(), 0.0f);
}

// When the hold runs out while the micro timer is below zero, the micro saccade of the same
// call replaces the return: micro target, micro speed.
TEST_F(SaccadeTest, HoldEndingWithAMicroDueGoesStraightIntoTheMicroSaccade) {
    struct Case {
        float dwell;
        int endCall;  // the call in which the hold ends
    } cases[] = {{0.0f, 2}, {2 * kDt, 3}, {3 * kDt, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dwell);
        EyeGazeController& c = MakeEye(
            [&](EyeGazeController& e) {
                e.microSaccadeInterval = {0, 0};
                e.largeSaccadeInterval = {0, 0};
                e.largeSaccadeDwell = {k.dwell, k.dwell};
            },
            LongLargeInterval);
        mirror.Range(0.0f, 0.0f);
        mirror.Range(0.0f, 0.0f);
        DrawJump(mirror, {0.5f, 2.0f}, 400, 700);
        mirror.Range(0.0f, 0.0f);
        DrawJump(mirror, {8, 25}, 800, 1200);
        mirror.Range(k.dwell, k.dwell);
        mirror.Range(100.0f, 100.0f);
        for (int call = 1; call < k.endCall; ++call) {
            world.Step(kDt);
            ASSERT_TRUE(c.IsLargeSaccade()) << call;
        }
        const auto before = Draws();
        mirror.Range(600.0f, 900.0f);  // the return speed, replaced at once
        Jump micro = DrawJump(mirror, {0.5f, 2.0f}, 400, 700);
        world.Step(kDt);
        EXPECT_FALSE(c.IsLargeSaccade());
        EXPECT_EQ(Draws() - before, 5u);
        EXPECT_EQ(c.SaccadeTarget(), micro.target);
        EXPECT_EQ(c.SaccadeSpeed(), micro.speed);
        world.Destroy(&c.GetSceneObject());
        world.Step(kDt);
    }
}

TEST_F(SaccadeTest, SwitchingOffDropsTheSaccadeAtOnceAndFreezesTheTimers) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) {
        e.largeSaccadeInterval = {0, 0};
        e.microSaccadeInterval = {0.25f, 0.25f};
        e.largeSaccadeDwell = {5, 5};
    });
    StepFrames(3, kDt);
    ASSERT_TRUE(c.IsLargeSaccade());
    ASSERT_NE(c.SaccadeOffset(), Vector2(0, 0));
    const float micro = c.MicroTimer(), large = c.LargeTimer(), dwell = c.LargeDwellTimer();
    const float speed = c.SaccadeSpeed();
    c.SetSaccadeEnabled(false);
    EXPECT_FALSE(c.enableSaccade);
    EXPECT_FALSE(c.IsLargeSaccade());
    EXPECT_EQ(c.SaccadeOffset(), Vector2(0, 0));
    EXPECT_EQ(c.SaccadeTarget(), Vector2(0, 0));
    const auto draws = Draws();
    StepFrames(64, kDt);
    EXPECT_EQ(Draws(), draws);
    EXPECT_EQ(c.MicroTimer(), micro);
    EXPECT_EQ(c.LargeTimer(), large);
    EXPECT_EQ(c.LargeDwellTimer(), dwell);
    EXPECT_EQ(c.SaccadeSpeed(), speed);
    // Back on: the large timer, long run out, starts a large saccade in the first call.
    c.SetSaccadeEnabled(true);
    world.Step(kDt);
    EXPECT_TRUE(c.IsLargeSaccade());
}

TEST_F(SaccadeTest, ZeroIntervalStartsASaccadeInEveryAllowedCallEvenWithoutTime) {
    EyeGazeController& c = MakeEye([](EyeGazeController& e) {
        e.microSaccadeInterval = {0, 0};
        e.largeSaccadeInterval = {100, 100};
    });
    world.Step(kDt);
    for (int f = 0; f < 3; ++f) {
        const auto before = Draws();
        const Vector2 previous = c.SaccadeTarget(), offset = c.SaccadeOffset();
        world.Step(0.0f);
        EXPECT_EQ(Draws() - before, 4u);
        EXPECT_NE(c.SaccadeTarget(), previous);
        // No time passed, so the offset has not moved toward the new target.
        EXPECT_EQ(c.SaccadeOffset(), offset);
    }
}

}  // namespace

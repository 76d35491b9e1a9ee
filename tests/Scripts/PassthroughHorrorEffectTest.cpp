/*
 * Runs the horror effect on a simulated passthrough layer and checks the look it applies, the
 * events it fires and how its operations combine. Tests add an effect through the fixture, advance
 * game time in small exact frames, then read the layer's current look, its change history or the
 * recorded events. Expected times rest on the defaults: a length of 15 s, no delay, a fade-in of
 * the edge from progress 0.1 to 0.5 and a peak at 0.7. Operations called by hand come after one
 * start-up frame, since the effect takes up its layer by then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PassthroughHorrorEffect.h"
#include "platform/headset/PassthroughLayer.h"
#include "support/WorldFixture.h"

using platform::Color;
using platform::PassthroughLayer;
using platform::PassthroughLook;
using platform::ValueCurve;

namespace {

// Frames of 1/64 s keep game time and the effect's elapsed time exact: 7.5 s and 15 s fall on
// frames, and each frame's progress is the curve's value at exactly that time.
constexpr float kFrame = 1.0f / 64.0f;
// Allows for float rounding only; a step of one frame in the middle of the change is far larger.
constexpr float kEps = 1e-5f;

const char* const kNoLayerError =
    "[PassthroughHorrorEffect] OVRPassthroughLayer が見つかりません。";

class PassthroughHorrorEffectTest : public testing_support::WorldTest {
  protected:
    // Built with the fixture, after the base class has made the world, so it exists before any
    // effect. Effects with no layer set find this one by searching.
    PassthroughLayer& layer = world.CreateObject("Passthrough").AddComponent<PassthroughLayer>();
    // Effects made in one test share both lists, so tests that count events round by round clear
    // `events` first.
    std::vector<std::string> events;  // "peak" / "complete", in the order they fired
    std::vector<double> peakTimes;

    // An effect set as in the editor; its event lists write into `events`.
    PassthroughHorrorEffect& AddEffect(
        const std::function<void(PassthroughHorrorEffect&)>& settings = {}) {
        return world.CreateObject("Effect").AddComponent<PassthroughHorrorEffect>(
            [&](PassthroughHorrorEffect& e) {
                e.onEdgePeak.AddListener([this] {
                    events.push_back("peak");
                    peakTimes.push_back(world.GameTimeAsDouble());
                });
                e.onComplete.AddListener([this] { events.push_back("complete"); });
                if (settings) settings(e);
            });
    }

    // Frames until the game time has reached `seconds`.
    void RunTo(double seconds) {
        while (world.GameTimeAsDouble() < seconds - 1e-9) world.Step(kFrame);
    }

    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    void ExpectAdjustment(float brightness, float contrast, float saturation) const {
        EXPECT_NEAR(layer.Brightness(), brightness, kEps);
        EXPECT_NEAR(layer.Contrast(), contrast, kEps);
        EXPECT_NEAR(layer.Saturation(), saturation, kEps);
    }
};

// The returned lambda runs after this function has ended, so it keeps its own copy of `more`. The
// flag is set first, which lets `more` override it.
auto PlayingOnStart(std::function<void(PassthroughHorrorEffect&)> more = {}) {
    return [more](PassthroughHorrorEffect& e) {
        e.playOnStart = true;
        if (more) more(e);
    };
}

// ---- the look over time with the defaults -----------------------------------------------------

TEST_F(PassthroughHorrorEffectTest, DefaultsAreHalfwayWithTheEdgeFullyInAtSevenAndAHalfSeconds) {
    auto& effect = AddEffect(PlayingOnStart());
    // Half of the 15 s gives progress 0.5, so each adjustment is half its end value: -0.35 of
    // -0.7, 0.15 of 0.3 and -0.4 of -0.8.
    RunTo(7.5);
    EXPECT_NEAR(effect.GetProgress(), 0.5f, kEps);
    ExpectAdjustment(-0.35f, 0.15f, -0.4f);
    EXPECT_TRUE(layer.EdgeRenderingEnabled());
    const Color edge = layer.EdgeColor();
    EXPECT_NEAR(edge.r, 0.55f, kEps);
    EXPECT_NEAR(edge.g, 0.35f, kEps);
    EXPECT_NEAR(edge.b, 0.35f, kEps);
    EXPECT_NEAR(edge.a, 1.0f, kEps);
    EXPECT_TRUE(events.empty());  // the peak lies at progress 0.7
}

TEST_F(PassthroughHorrorEffectTest, EdgeStartsToShowJustAfterProgressPassesOneTenth) {
    AddEffect(PlayingOnStart());
    RunTo(4.0);

    const auto& h = layer.History();
    // A history entry holds the whole look as it stood after that change, so the first entry with
    // the edge on marks the switch itself.
    auto firstOn = std::find_if(h.begin(), h.end(), [](auto& c) { return c.look.edgeRendering; });
    ASSERT_NE(firstOn, h.end());
    // A straight line would reach progress 0.1 at 1.5 s; the default curve starts slowly and gets
    // there near 2.94 s.
    EXPECT_GT(firstOn->time, 2.93);
    EXPECT_LT(firstOn->time, 2.96);
    // Switched on, then coloured faintly in the same frame; until then the edge was off and
    // its colour untouched.
    ASSERT_NE(firstOn + 1, h.end());
    // The order matters: the switch comes first and the colour follows as the very next change,
    // within one frame.
    EXPECT_EQ(firstOn[1].kind, platform::PassthroughChange::Kind::EdgeColor);
    EXPECT_EQ(firstOn[1].frame, firstOn->frame);
    EXPECT_GT(firstOn[1].look.edgeColor.a, 0.0f);
    EXPECT_LT(firstOn[1].look.edgeColor.a, 0.01f);
    for (auto it = h.begin(); it != firstOn; ++it) {
        EXPECT_FALSE(it->look.edgeRendering);
        EXPECT_EQ(it->look.edgeColor, Color::White());
    }
}

TEST_F(PassthroughHorrorEffectTest, EdgePeakFiresOnceInTheFirstFrameAtSeventyPercent) {
    auto& effect = AddEffect(PlayingOnStart());
    float before = 0.0f;
    // Keeps the progress from before each step, so that the two values enclose the threshold. The
    // limit of 15 s ends the loop if no peak ever comes.
    while (Count("peak") == 0 && world.GameTimeAsDouble() < 15.0) {
        before = effect.GetProgress();
        world.Step(kFrame);
    }
    // Fatal, because the checks below index the first entry.
    ASSERT_EQ(peakTimes.size(), 1u);
    EXPECT_LT(before, 0.7f);
    EXPECT_GE(effect.GetProgress(), 0.7f);
    // A linear change would pass 0.7 at 10.5 s; the eased default is steeper in the middle and
    // passes it earlier.
    EXPECT_NEAR(peakTimes[0], 9.55, 0.02);
    // At the peak the edge is still fully in.
    EXPECT_NEAR(layer.EdgeColor().a, 1.0f, 0.01f);

    RunTo(20.0);
    EXPECT_EQ(events, (std::vector<std::string>{"peak", "complete"}));
}

TEST_F(PassthroughHorrorEffectTest, CompletesAtFifteenSecondsAndHoldsTheEndLook) {
    auto& effect = AddEffect(PlayingOnStart());
    // Stopping one frame short and then stepping once pins completion to a single frame.
    RunTo(15.0 - kFrame);
    EXPECT_EQ(Count("complete"), 0);
    world.Step(kFrame);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_FLOAT_EQ(effect.GetProgress(), 1.0f);
    ExpectAdjustment(-0.7f, 0.3f, -0.8f);
    EXPECT_FALSE(layer.EdgeRenderingEnabled());

    // An unchanged history size proves that nothing was written, even if a write would have
    // repeated the same values.
    const auto recorded = layer.History().size();
    RunTo(20.0);
    EXPECT_EQ(layer.History().size(), recorded);  // stopped: nothing more is applied
    EXPECT_EQ(Count("complete"), 1);

    // Resuming a completed effect applies the end look once more and completes again.
    effect.Resume();
    world.Step(kFrame);
    EXPECT_GT(layer.History().size(), recorded);
    EXPECT_EQ(Count("complete"), 2);
    ExpectAdjustment(-0.7f, 0.3f, -0.8f);
}

TEST_F(PassthroughHorrorEffectTest, DelayShowsTheStartLookThenTheChangeFollows) {
    auto& effect = AddEffect(PlayingOnStart([](auto& e) { e.startDelay = 2.0f; }));
    RunTo(2.0);
    // At 2 s the delay is just used up and the elapsed time is 0, so the start look is what the
    // layer shows.
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    ExpectAdjustment(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(layer.EdgeRenderingEnabled());
    // The delay shifts every time by 2 s: the halfway point from 7.5 to 9.5 s and the end from 15
    // to 17 s.
    RunTo(9.5);
    EXPECT_NEAR(effect.GetProgress(), 0.5f, kEps);
    RunTo(17.0 - kFrame);
    EXPECT_EQ(Count("complete"), 0);
    RunTo(17.0);
    EXPECT_EQ(Count("complete"), 1);
}

// ---- operations -------------------------------------------------------------------------------

TEST_F(PassthroughHorrorEffectTest, PauseHoldsTheLookAndResumeGoesOnWithoutRepeatingTheDelay) {
    auto& effect = AddEffect(PlayingOnStart([](auto& e) { e.startDelay = 2.0f; }));
    RunTo(6.0);  // 4 s into the change
    effect.Pause();
    const float held = effect.GetProgress();
    const PassthroughLook look = layer.Look();
    const auto recorded = layer.History().size();
    RunTo(11.0);
    EXPECT_EQ(layer.History().size(), recorded);
    EXPECT_EQ(layer.Look(), look);
    EXPECT_FLOAT_EQ(effect.GetProgress(), held);

    effect.Resume();
    // Four of the 15 s were used before the pause. Starting again at 11 s, the effect ends at 22
    // s; a repeated delay would move that to 24 s.
    RunTo(11.0 + 11.0 - kFrame);  // the 11 s of change that were left, minus one frame
    EXPECT_EQ(Count("complete"), 0);
    world.Step(kFrame);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"peak", "complete"}));
}

TEST_F(PassthroughHorrorEffectTest, ResumeBeforeAnyPlayRunsFromTheStartWithoutTheDelay) {
    auto& effect = AddEffect([](auto& e) { e.startDelay = 3.0f; });
    // The layer is taken up in this frame. The effect is not set to play on start, so nothing
    // advances yet.
    world.Step(kFrame);  // start-up
    effect.Resume();
    // The change began one frame into the game, so halfway is at 7.5 s plus that frame. With the 3
    // s delay counted, the progress would still be well short of 0.5.
    RunTo(kFrame + 7.5);
    EXPECT_NEAR(effect.GetProgress(), 0.5f, kEps);
    RunTo(kFrame + 15.0);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(PassthroughHorrorEffectTest, SetProgressStopsAndShowsTheClampedProgress) {
    // `shown` is the progress expected after clamping, and NaN counts as 0. The peak is due for
    // values from 0.7 up, and the edge is off at both ends: not yet faded in at 0, fully faded out
    // at 1.
    struct Case {
        float progress;
        float shown;
        bool edge;
        bool peak;
    } cases[] = {
        {1.0f, 1.0f, false, true}, {1.5f, 1.0f, false, true}, {-0.5f, 0.0f, false, false},
        {0.5f, 0.5f, true, false}, {0.8f, 0.8f, true, true},  {NAN, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        events.clear();
        // A new layer for each case, set explicitly, so that no look or history carries over from
        // the case before.
        auto& l = world.CreateObject("CaseLayer").AddComponent<PassthroughLayer>();
        auto& effect = AddEffect([&](auto& e) { e.passthroughLayer = l; });
        world.Step(kFrame);  // start-up, no play

        effect.SetProgress(c.progress);
        EXPECT_FLOAT_EQ(effect.GetProgress(), c.shown);
        // The adjustments scale with progress from 0, so 0.5 gives a brightness of -0.35 and a
        // saturation of -0.4.
        EXPECT_NEAR(l.Brightness(), -0.7f * c.shown, kEps);
        EXPECT_NEAR(l.Saturation(), -0.8f * c.shown, kEps);
        EXPECT_EQ(l.EdgeRenderingEnabled(), c.edge);
        EXPECT_EQ(Count("peak"), c.peak ? 1 : 0);

        // It does not play: frames apply nothing and nothing completes.
        const auto recorded = l.History().size();
        // One second of frames, enough for a running effect to leave new entries.
        for (int i = 0; i < 64; ++i) world.Step(kFrame);
        EXPECT_EQ(l.History().size(), recorded);
        EXPECT_EQ(Count("complete"), 0);
        EXPECT_FLOAT_EQ(effect.GetProgress(), c.shown);
    }
}

TEST_F(PassthroughHorrorEffectTest, EdgePeakFiresOncePerPlayWhateverSetsTheProgress) {
    auto& effect = AddEffect();
    world.Step(kFrame);
    // Jumping straight to 0.9 passes the threshold and fires. The second call is past it too but
    // belongs to the same play, so the count stays at one.
    effect.SetProgress(0.9f);
    effect.SetProgress(1.0f);
    EXPECT_EQ(Count("peak"), 1);

    effect.Play();  // a new play may peak again
    RunTo(kFrame + 15.0);
    EXPECT_EQ(events, (std::vector<std::string>{"peak", "peak", "complete"}));

    effect.ResetEffect();  // so does a reset
    // Exactly the threshold: reaching 0.7 is enough, it need not be exceeded.
    effect.SetProgress(0.7f);
    EXPECT_EQ(Count("peak"), 3);
}

TEST_F(PassthroughHorrorEffectTest, SecondPlayStartsOverFromTheDelay) {
    auto& effect = AddEffect(PlayingOnStart([](auto& e) { e.startDelay = 1.0f; }));
    // With the 1 s delay the peak falls near 10.55 s and completion at 16 s, so at 12 s the first
    // play has peaked but not finished.
    RunTo(12.0);
    ASSERT_EQ(Count("peak"), 1);
    effect.Play();
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    ExpectAdjustment(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(layer.EdgeRenderingEnabled());
    RunTo(13.0);  // still inside the new delay
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    // The second play starts at 12 s, and 1 s of delay plus 15 s of change end at 28 s. The first
    // play never completes, which leaves a single "complete".
    RunTo(28.0);
    EXPECT_EQ(events, (std::vector<std::string>{"peak", "peak", "complete"}));
}

TEST_F(PassthroughHorrorEffectTest, CompleteListenerCanChainAnotherPlay) {
    auto& effect = AddEffect(PlayingOnStart([&](auto& e) { e.duration = 1.0f; }));
    // Play is called from inside the completion event. The effect has to finish its own stop
    // before firing, or it would end the play that the listener has just begun.
    effect.onComplete.AddListener(effect, &PassthroughHorrorEffect::Play);
    RunTo(3.0);
    EXPECT_EQ(Count("complete"), 3);  // at 1 s, 2 s and 3 s
    // The third completion has already restarted the effect in this same frame, so the progress
    // reads 0 and not 1.
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
}

TEST_F(PassthroughHorrorEffectTest, ResetPutsBackTheLayerSettingsNotedBeforeTheFirstChange) {
    // Set to values that differ from both the start and the end look, so a reset that merely
    // applied the start look would fail.
    const Color ownEdge{0.1f, 0.2f, 0.9f, 0.4f};
    layer.SetBrightnessContrastSaturation(0.2f, -0.1f, 0.3f);
    layer.SetEdgeRenderingEnabled(true);
    layer.SetEdgeColor(ownEdge);

    auto& effect = AddEffect(PlayingOnStart());
    RunTo(8.0);
    effect.ResetEffect();
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    ExpectAdjustment(0.2f, -0.1f, 0.3f);
    EXPECT_TRUE(layer.EdgeRenderingEnabled());
    EXPECT_EQ(layer.EdgeColor(), ownEdge);  // alpha included

    // The notes are taken once: what other code sets later is not what a reset restores.
    layer.SetBrightnessContrastSaturation(-1.0f, -1.0f, -1.0f);
    // The second play starts from a layer that other code has changed, which is what would expose
    // notes being taken again on each play.
    effect.Play();
    RunTo(10.0);
    effect.ResetEffect();
    ExpectAdjustment(0.2f, -0.1f, 0.3f);

    // The reset also stopped the effect.
    const auto recorded = layer.History().size();
    RunTo(11.0);
    EXPECT_EQ(layer.History().size(), recorded);
}

TEST_F(PassthroughHorrorEffectTest, DisabledEffectDoesNotAdvance) {
    auto& effect = AddEffect(PlayingOnStart());
    RunTo(3.0);
    effect.SetEnabled(false);
    const PassthroughLook look = layer.Look();
    RunTo(20.0);
    EXPECT_EQ(layer.Look(), look);
    EXPECT_TRUE(events.empty());
    effect.SetEnabled(true);
    // Three seconds were used before the effect was disabled at 3 s. The remaining 12 s run from
    // 20 s, so the end comes at 32 s.
    RunTo(32.0 - kFrame);
    EXPECT_EQ(Count("complete"), 0);
    RunTo(32.0);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(PassthroughHorrorEffectTest, CopyOfAPlayingEffectTakesTheSettingsButDoesNotPlay) {
    auto& effect = AddEffect([](auto& e) { e.duration = 4.0f; });
    world.Step(kFrame);
    effect.Play();
    RunTo(2.0);
    // With the original paused, any new history entry or event could come only from the copy.
    effect.Pause();
    auto& copy =
        *world.Instantiate(effect.GetSceneObject()).GetComponent<PassthroughHorrorEffect>();
    EXPECT_FLOAT_EQ(copy.duration, 4.0f);
    EXPECT_FLOAT_EQ(copy.GetProgress(), 0.0f);
    const auto recorded = layer.History().size();
    RunTo(10.0);
    EXPECT_EQ(layer.History().size(), recorded);
    EXPECT_TRUE(events.empty());
}

// ---- curves and degenerate settings -------------------------------------------------------------

TEST_F(PassthroughHorrorEffectTest, CurveBelowOneStillCompletesByTime) {
    // The curve stays at 0.5, below the peak threshold of 0.7, so only completion fires. It
    // depends on elapsed time, not on the progress reaching 1.
    auto& effect = AddEffect(
        PlayingOnStart([](auto& e) { e.progressCurve = ValueCurve::Constant(0.0f, 1.0f, 0.5f); }));
    RunTo(15.0);
    EXPECT_EQ(events, (std::vector<std::string>{"complete"}));
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.5f);
    ExpectAdjustment(-0.35f, 0.15f, -0.4f);
}

TEST_F(PassthroughHorrorEffectTest, CurveAboveOneHoldsTheEndLookButDrivesEdgeAndPeakUnclamped) {
    // A fade-out beyond 1 shows what the unclamped progress does to the edge and the peak. The
    // editor's sliders stop at 1, so code sets it before start-up.
    auto& effect = AddEffect(PlayingOnStart([](auto& e) {
        // The curve climbs to 1.5 at half time and falls back to 1 at the end.
        e.progressCurve = ValueCurve({{0.0f, 0.0f, 0, 0}, {0.5f, 1.5f, 0, 0}, {1.0f, 1.0f, 0, 0}});
    }));
    effect.edgeFadeOutStart = 1.2f;
    effect.edgeFadeOutEnd = 2.0f;
    RunTo(7.5);
    EXPECT_NEAR(effect.GetProgress(), 1.5f, kEps);
    // The adjustments use progress limited to 1, so 1.5 still gives the full end values.
    ExpectAdjustment(-0.7f, 0.3f, -0.8f);
    EXPECT_TRUE(layer.EdgeRenderingEnabled());
    EXPECT_NEAR(layer.EdgeColor().a, 0.625f, kEps);  // 1 - (1.5 - 1.2) / 0.8
    // The peak follows the fade-out start, here 1.2, and was passed on the way up to 1.5. Had the
    // progress been clamped to 1, it could not fire.
    EXPECT_EQ(events, (std::vector<std::string>{"peak"}));
    RunTo(15.0);
    EXPECT_EQ(events, (std::vector<std::string>{"peak", "complete"}));
}

TEST_F(PassthroughHorrorEffectTest, EmptyFadeInNeverShowsTheEdge) {
    // One range of zero width and one that runs backwards; both count as empty.
    const std::pair<float, float> fades[] = {{0.5f, 0.5f}, {0.6f, 0.2f}};
    for (const auto& fade : fades) {
        SCOPED_TRACE(fade.first);
        // The layer is shared by both rounds, so its record is emptied to judge each on its own.
        layer.ClearHistory();
        auto& effect = AddEffect(PlayingOnStart([&](auto& e) {
            e.edgeFadeInStart = fade.first;
            e.edgeFadeInEnd = fade.second;
        }));
        // Counted in frames, 960 of them for 15 s, because game time runs on from the previous
        // round and RunTo takes an absolute time.
        for (int i = 0; i < 15 * 64; ++i) world.Step(kFrame);
        for (const auto& change : layer.History()) ASSERT_FALSE(change.look.edgeRendering);
        // Removed before the next round, so that two effects never drive the same layer. The step
        // after it carries the destruction out.
        world.Destroy(effect.GetSceneObject());
        world.Step(kFrame);
    }
}

TEST_F(PassthroughHorrorEffectTest, EmptyFadeOutKeepsTheEdgeAtItsFadeInValue) {
    const std::pair<float, float> fades[] = {{0.7f, 0.7f}, {0.9f, 0.4f}};
    for (const auto& fade : fades) {
        SCOPED_TRACE(fade.first);
        auto& effect = AddEffect(PlayingOnStart([&](auto& e) {
            e.edgeFadeOutStart = fade.first;
            e.edgeFadeOutEnd = fade.second;
        }));
        for (int i = 0; i < 15 * 64; ++i) world.Step(kFrame);
        // The effect has completed at progress 1, where a normal fade-out would have switched the
        // edge off.
        EXPECT_TRUE(layer.EdgeRenderingEnabled());
        EXPECT_FLOAT_EQ(layer.EdgeColor().a, 1.0f);
        effect.SetProgress(0.3f);
        EXPECT_NEAR(layer.EdgeColor().a, 0.5f, kEps);  // (0.3 - 0.1) / 0.4
        world.Destroy(effect.GetSceneObject());
        world.Step(kFrame);
    }
}

// The peak threshold is the fade-out start. At 0, the start progress that Play applies already
// meets it, so the event fires before any frame runs.
TEST_F(PassthroughHorrorEffectTest, PeakAtOrBelowZeroFiresInsidePlay) {
    auto& effect = AddEffect([](auto& e) { e.edgeFadeOutStart = 0.0f; });
    world.Step(kFrame);
    effect.Play();
    EXPECT_EQ(events, (std::vector<std::string>{"peak"}));
}

TEST_F(PassthroughHorrorEffectTest, NoLengthCompletesInTheFirstFrameAfterTheDelay) {
    // A negative length is taken as none rather than running the effect backwards.
    for (float duration : {0.0f, -3.0f}) {
        SCOPED_TRACE(duration);
        events.clear();
        auto& effect = AddEffect(PlayingOnStart([&](auto& e) { e.startDelay = 0.5f; }));
        effect.duration = duration;  // by code: the editor takes no negative length
        // The delay of 0.5 s is 32 frames, so 31 of them leave the effect one frame short.
        for (int i = 0; i < 31; ++i) world.Step(kFrame);  // inside the delay
        EXPECT_TRUE(events.empty());
        ExpectAdjustment(0.0f, 0.0f, 0.0f);
        world.Step(kFrame);  // elapsed reaches 0
        // Progress jumps from 0 to 1 in this frame; the peak is still reported, and before
        // completion.
        EXPECT_EQ(events, (std::vector<std::string>{"peak", "complete"}));
        ExpectAdjustment(-0.7f, 0.3f, -0.8f);
        EXPECT_FALSE(layer.EdgeRenderingEnabled());
        EXPECT_FLOAT_EQ(effect.GetProgress(), 1.0f);
        world.Destroy(effect.GetSceneObject());
        world.Step(kFrame);
    }
}

// ---- the passthrough layer missing or found -----------------------------------------------------

TEST_F(PassthroughHorrorEffectTest, FindsTheLayerOfTheFirstActiveObjectInTheScene) {
    // Removed at once rather than at the end of a frame, so that the search cannot find the
    // fixture's own layer.
    world.DestroyImmediate(layer.GetSceneObject());
    auto& hidden = world.CreateObject("Hidden").AddComponent<PassthroughLayer>();
    // Created ahead of the others but inactive, so the search has to pass over it.
    hidden.GetSceneObject().SetActive(false);
    auto& first = world.CreateObject("First").AddComponent<PassthroughLayer>();
    auto& second = world.CreateObject("Second").AddComponent<PassthroughLayer>();
    AddEffect(PlayingOnStart());
    RunTo(7.5);
    EXPECT_NEAR(first.Brightness(), -0.35f, kEps);
    EXPECT_TRUE(second.History().empty());
    EXPECT_TRUE(hidden.History().empty());
    EXPECT_TRUE(log.Texts(platform::LogLevel::Error).empty());
}

TEST_F(PassthroughHorrorEffectTest, SetLayerIsUsedWithoutSearching) {
    auto& own = world.CreateObject("Own").AddComponent<PassthroughLayer>();
    AddEffect(PlayingOnStart([&](auto& e) { e.passthroughLayer = own; }));
    RunTo(1.0);
    EXPECT_FALSE(own.History().empty());
    // The fixture's layer is older and active, so a search would have chosen it.
    EXPECT_TRUE(layer.History().empty());
}

TEST_F(PassthroughHorrorEffectTest, WithoutLayerLogsOneErrorAndDoesNothing) {
    world.DestroyImmediate(layer.GetSceneObject());
    auto& effect = AddEffect(PlayingOnStart());
    world.Step(kFrame);
    EXPECT_EQ(log.Texts(platform::LogLevel::Error), (std::vector<std::string>{kNoLayerError}));

    // A layer that appears later is not searched for again.
    auto& late = world.CreateObject("Late").AddComponent<PassthroughLayer>();
    effect.Play();
    effect.Resume();
    effect.SetProgress(1.0f);
    effect.ResetEffect();
    RunTo(20.0);
    EXPECT_TRUE(late.History().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    // Counts entries of all levels: the five seconds and more of play, and the operations above,
    // add nothing to the first error.
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(PassthroughHorrorEffectTest, LayerDestroyedDuringPlayStopsTheEffectQuietly) {
    auto& effect = AddEffect(PlayingOnStart());
    RunTo(5.0);
    world.Destroy(layer.GetSceneObject());
    world.Step(kFrame);  // destroyed at the end of this frame
    // Read after the step in which the layer goes, since that frame may still advance the
    // progress.
    const float held = effect.GetProgress();
    RunTo(20.0);
    EXPECT_FLOAT_EQ(effect.GetProgress(), held);
    effect.Resume();
    effect.SetProgress(0.9f);
    EXPECT_FLOAT_EQ(effect.GetProgress(), held);
    effect.ResetEffect();  // clears its own state only
    EXPECT_FLOAT_EQ(effect.GetProgress(), 0.0f);
    effect.Play();
    RunTo(25.0);
    EXPECT_TRUE(events.empty());
    // Unlike a layer that was missing from the beginning, one lost later is not reported, not even
    // by a new Play.
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace

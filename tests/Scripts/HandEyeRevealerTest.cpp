// Eyes around the hand appearing one by one: what the user sees (active flags and scales frame
// by frame) and what the log says, with fixed frame times and the fixture's seeded random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HandEyeRevealer.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so game times add up exactly

// The curve as the system describes it, in double precision.
double Ease(double t) {
    double x = std::clamp(t, 0.0, 1.0) - 1.0;
    return 1.0 + 2.70158 * x * x * x + 1.70158 * x * x;
}

class HandEyeRevealerTest : public testing_support::WorldTest {
  protected:
    // A hand with `n` eye children of distinct scales, and the revealer on the hand.
    HandEyeRevealer& MakeHand(int n, const std::function<void(HandEyeRevealer&)>& settings = {}) {
        hand = &world.CreateObject("Hand");
        eyes.clear();
        for (int k = 0; k < n; ++k) {
            SceneObject& e = world.CreateObject("Eye" + std::to_string(k), &hand->GetTransform());
            float s = 0.01f * static_cast<float>(k + 1);
            e.GetTransform().SetLocalScale({s, s * 2, s * 3});
            eyes.push_back(&e.GetTransform());
        }
        return hand->AddComponent<HandEyeRevealer>([&](HandEyeRevealer& r) {
            for (Transform* e : eyes) r.eyeObjects.emplace_back(e);
            r.debugLog = true;
            r.randomOrder = false;
            if (settings) settings(r);
        });
    }
    static Vector3 Noted(int k) {
        float s = 0.01f * static_cast<float>(k + 1);
        return {s, s * 2, s * 3};
    }
    bool Shown(int k) const { return eyes[k]->GetSceneObject().ActiveSelf(); }
    Vector3 Scale(int k) const { return eyes[k]->LocalScale(); }

    // Game time of the first log line with this text, if any.
    std::optional<double> TimeOf(const std::string& text) const {
        for (const LogEntry& e : log.Entries())
            if (e.text == text) return e.gameTime;
        return std::nullopt;
    }
    int CountOf(const std::string& text) const {
        int c = 0;
        for (const LogEntry& e : log.Entries()) c += e.text == text;
        return c;
    }
    static std::string Start(int i, int n, int idx) {
        return "[HandEyeRevealer]   [" + std::to_string(i) + "/" + std::to_string(n) + "] 目玉" +
               std::to_string(idx) + " 出現開始";
    }

    SceneObject* hand = nullptr;
    std::vector<Transform*> eyes;
};

TEST_F(HandEyeRevealerTest, CreationNotesScalesAndHidesEyesUnlessToldOtherwise) {
    for (bool hide : {true, false}) {
        HandEyeRevealer& r = MakeHand(2, [&](HandEyeRevealer& x) { x.hideOnAwake = hide; });
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Shown(k), !hide);
            EXPECT_EQ(Scale(k), hide ? Vector3::Zero() : Noted(k));
        }
        EXPECT_EQ(log.Contains("[HandEyeRevealer] 全目玉を非表示化"), hide);
        // Either way the noted scales are the scene's ones.
        r.ShowAllImmediate();
        for (int k = 0; k < 2; ++k) EXPECT_EQ(Scale(k), Noted(k));
        log.Clear();
    }
}

// Start times of each eye and the final line, for several settings. A timed wait resumes in the
// first frame whose game time has reached its end, and lasts at least one frame.
TEST_F(HandEyeRevealerTest, EyesStartOnTheirSlotsAndTheRevealEndsAtTheTotalTime) {
    struct Case {
        float total, anim;
        int n;
        const char* startLine;
        float interval, expectedEnd;
    } cases[] = {
        {3.0f, 0.4f, 3, "出現開始: 3個, 合計3秒, 間隔1.30秒", 1.3f, 3.0f},  // defaults
        {3.0f, 0.5f, 3, "出現開始: 3個, 合計3秒, 間隔1.25秒", 1.25f, 3.0f},
        {3.0f, 0.4f, 1, "出現開始: 1個, 合計3秒, 間隔0.00秒", 0.0f, 0.4f},    // one eye
        {0.3f, 0.4f, 3, "出現開始: 3個, 合計0.3秒, 間隔0.00秒", 0.0f, 0.4f},  // total < anim
        {2.5f, 0.0f, 2, "出現開始: 2個, 合計2.5秒, 間隔2.50秒", 2.5f, 2.5f},  // no scale-in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startLine);
        HandEyeRevealer& r = MakeHand(c.n, [&](HandEyeRevealer& x) {
            x.totalRevealDuration = c.total;
            x.scaleAnimDuration = c.anim;
        });
        world.Step(kDt);
        log.Clear();
        const double t0 = world.GameTimeAsDouble();
        r.Reveal();
        StepFrames(static_cast<int>((c.expectedEnd + 1.0f) / kDt), kDt);

        EXPECT_EQ(TimeOf("[HandEyeRevealer] " + std::string(c.startLine)), t0);
        double prev = t0;
        for (int i = 0; i < c.n; ++i) {
            auto t = TimeOf(Start(i + 1, c.n, i));
            ASSERT_TRUE(t.has_value()) << i;
            if (i == 0) {
                EXPECT_EQ(*t, t0);
            } else {
                EXPECT_GE(*t, prev + c.interval - 1e-6);
                EXPECT_GE(*t, prev + kDt - 1e-9);
                EXPECT_LE(*t, prev + std::max(c.interval, kDt) + kDt + 1e-6);
            }
            prev = *t;
        }
        auto end = TimeOf("[HandEyeRevealer] 出現演出完了");
        ASSERT_TRUE(end.has_value());
        EXPECT_GE(*end, prev + c.anim - 1e-6);
        EXPECT_GE(*end, prev + kDt - 1e-9);
        EXPECT_LE(*end, t0 + c.expectedEnd + c.n * kDt + 1e-6);
        EXPECT_EQ(CountOf("[HandEyeRevealer] 出現演出完了"), 1);
        for (int k = 0; k < c.n; ++k) {
            EXPECT_TRUE(Shown(k));
            EXPECT_EQ(Scale(k), Noted(k));
        }
        world.Destroy(hand);
        world.Step(kDt);
        log.Clear();
    }
}

TEST_F(HandEyeRevealerTest, EyeGrowsAlongEaseOutBackThenTakesItsExactScale) {
    HandEyeRevealer& r = MakeHand(1, [](HandEyeRevealer& x) { x.scaleAnimDuration = 0.5f; });
    constexpr float kCoarse = 1.0f / 16.0f;  // eight frames of scale-in
    world.Step(kCoarse);
    r.Reveal();
    // The first step runs inside Reveal with the last frame's time.
    std::vector<double> seen{Scale(0).x};
    double peak = 0;
    for (int f = 0; f < 8; ++f) {
        world.Step(kCoarse);
        seen.push_back(Scale(0).x);
    }
    const double target = Noted(0).x;
    for (int f = 0; f < 8; ++f) {
        double expected = target * Ease((f + 1) * kCoarse / 0.5);
        EXPECT_NEAR(seen[f], expected, 1e-6) << f;
        peak = std::max(peak, seen[f] / target);
    }
    EXPECT_GT(peak, 1.09);  // the eye swells past its size before it settles
    EXPECT_LT(peak, 1.11);
    EXPECT_EQ(Scale(0), Noted(0));
    world.Step(kCoarse);
    EXPECT_EQ(Scale(0), Noted(0));
    EXPECT_TRUE(Shown(0));
}

TEST_F(HandEyeRevealerTest, ShuffledOrderComesFromTheEngineRandomInItsDrawOrder) {
    for (int n : {4, 2}) {
        HandEyeRevealer& r = MakeHand(n, [](HandEyeRevealer& x) { x.randomOrder = true; });
        Random mirror = world.GetRandom();
        std::vector<int> order(n);
        for (int k = 0; k < n; ++k) order[k] = k;
        for (int i = n - 1; i >= 1; --i) std::swap(order[i], order[mirror.Range(0, i + 1)]);
        const auto draws = world.GetRandom().DrawCount();
        r.totalRevealDuration = 0.0f;  // every eye one frame after the last
        r.Reveal();
        EXPECT_EQ(world.GetRandom().DrawCount() - draws, static_cast<std::uint64_t>(n - 1));
        StepFrames(n + 2, kDt);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(log.Contains(Start(i + 1, n, order[i]))) << i;
        world.Destroy(hand);
        world.Step(kDt);
    }
    // In list order nothing is drawn.
    HandEyeRevealer& r = MakeHand(3);
    const auto draws = world.GetRandom().DrawCount();
    r.Reveal();
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
}

TEST_F(HandEyeRevealerTest, RestartBeginsAgainWhileEarlierScaleInsGoOn) {
    HandEyeRevealer& r = MakeHand(3, [](HandEyeRevealer& x) { x.scaleAnimDuration = 0.5f; });
    world.Step(kDt);
    r.Reveal();               // interval 1.25 s = 80 frames
    StepFrames(80 + 4, kDt);  // eye 0 grown, eye 1 four frames into its scale-in
    ASSERT_EQ(Scale(0), Noted(0));
    const float growing = Scale(1).x;
    ASSERT_GT(growing, 0.0f);
    ASSERT_FALSE(Shown(2));
    const double restart = world.GameTimeAsDouble();
    r.Reveal();
    // Position 0 again: eye 0 drops to 0 and grows anew; eye 1 keeps growing on its old run.
    EXPECT_NEAR(Scale(0).x, Noted(0).x * Ease(kDt / 0.5), 1e-6);
    world.Step(kDt);
    EXPECT_GT(Scale(1).x, growing);
    StepFrames(32, kDt);
    EXPECT_EQ(Scale(0), Noted(0));
    EXPECT_EQ(Scale(1), Noted(1));
    EXPECT_FALSE(Shown(2));
    StepFrames(3 * 64, kDt);
    EXPECT_EQ(CountOf("[HandEyeRevealer] 出現演出完了"), 1);
    EXPECT_NEAR(*TimeOf("[HandEyeRevealer] 出現演出完了") - restart, 3.0, 3 * kDt);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Scale(k), Noted(k));
}

TEST_F(HandEyeRevealerTest, CancelAndShowAllStopEveryRoutine) {
    struct Case {
        const char* name;
        void (HandEyeRevealer::*op)();
        bool shown;
        const char* line;
    } cases[] = {
        {"cancel", &HandEyeRevealer::CancelAndHide, false, "[HandEyeRevealer] 全目玉を非表示化"},
        {"show", &HandEyeRevealer::ShowAllImmediate, true, "[HandEyeRevealer] 全目玉を即座に表示"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandEyeRevealer& r = MakeHand(3);
        world.Step(kDt);
        r.Reveal();
        StepFrames(90, kDt);  // eye 1 growing
        log.Clear();
        (r.*c.op)();
        EXPECT_TRUE(log.Contains(c.line));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Shown(k), c.shown);
            EXPECT_EQ(Scale(k), c.shown ? Noted(k) : Vector3::Zero());
        }
        StepFrames(4 * 64, kDt);
        EXPECT_FALSE(log.Contains("[HandEyeRevealer] 出現演出完了"));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Scale(k), c.shown ? Noted(k) : Vector3::Zero());
        // A new reveal after either runs through.
        r.Reveal();
        StepFrames(4 * 64, kDt);
        EXPECT_TRUE(log.Contains("[HandEyeRevealer] 出現演出完了"));
        world.Destroy(hand);
        world.Step(kDt);
        log.Clear();
    }
}

TEST_F(HandEyeRevealerTest, HideAllDuringARevealLetsTheRevealGoOn) {
    HandEyeRevealer& r = MakeHand(2, [](HandEyeRevealer& x) { x.scaleAnimDuration = 0.5f; });
    world.Step(kDt);
    r.Reveal();  // interval 2.5 s
    StepFrames(4, kDt);
    r.HideAll();
    EXPECT_FALSE(Shown(0));
    StepFrames(4, kDt);
    // The growing eye stays inactive while its scale-in keeps writing its scale.
    EXPECT_FALSE(Shown(0));
    EXPECT_GT(Scale(0).x, 0.0f);
    StepFrames(160, kDt);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(Scale(0), Noted(0));
}

TEST_F(HandEyeRevealerTest, MissingEyesAreSkippedButKeepTheirSlot) {
    HandEyeRevealer& r = MakeHand(3, [](HandEyeRevealer& x) {
        x.scaleAnimDuration = 0.5f;
        x.eyeObjects[1] = nullptr;  // never set
    });
    world.Step(kDt);
    const double t0 = world.GameTimeAsDouble();
    r.Reveal();
    StepFrames(80 + 2, kDt);
    world.Destroy(&eyes[0]->GetSceneObject());  // grown, then destroyed
    StepFrames(2 * 64, kDt);
    EXPECT_TRUE(log.Contains(Start(1, 3, 0)));
    for (const std::string& t : log.Texts()) EXPECT_EQ(t.find("目玉1 出現開始"), std::string::npos);
    EXPECT_EQ(*TimeOf(Start(3, 3, 2)), t0 + 2.5);  // the rhythm holds past the gap
    EXPECT_EQ(Scale(2), Noted(2));
    EXPECT_TRUE(log.Contains("[HandEyeRevealer] 出現演出完了"));
    r.HideAll();
    r.ShowAllImmediate();  // the destroyed and the unset entry are left alone
    EXPECT_EQ(Scale(2), Noted(2));
}

TEST_F(HandEyeRevealerTest, EyeDestroyedWhileGrowingEndsOnlyItsScaleIn) {
    HandEyeRevealer& r = MakeHand(2, [](HandEyeRevealer& x) {
        x.scaleAnimDuration = 0.5f;
        x.totalRevealDuration = 0.5f;  // both eyes within two frames
    });
    world.Step(kDt);
    r.Reveal();
    world.Destroy(&eyes[0]->GetSceneObject());
    StepFrames(64, kDt);
    EXPECT_EQ(Scale(1), Noted(1));
    EXPECT_TRUE(log.Contains("[HandEyeRevealer] 出現演出完了"));
}

TEST_F(HandEyeRevealerTest, MenuCommandCollectsChildrenAndAlwaysSaysSo) {
    HandEyeRevealer& r = MakeHand(2, [](HandEyeRevealer& x) { x.debugLog = false; });
    SceneObject& extra = world.CreateObject("Extra", &hand->GetTransform());
    extra.GetTransform().SetLocalScale({5, 5, 5});
    r.AutoCollectChildren();
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[HandEyeRevealer] 3個の子オブジェクトを登録しました"});
    ASSERT_EQ(r.eyeObjects.size(), 3u);
    EXPECT_TRUE(r.eyeObjects[2] == &extra.GetTransform());

    // The noted scales are those of creation: the new third entry has none, so the reveal and
    // ShowAllImmediate pass it over while HideAll still hides it.
    r.debugLog = true;
    r.totalRevealDuration = 0.0f;
    r.Reveal();
    StepFrames(64, kDt);
    EXPECT_FALSE(log.Contains(Start(3, 3, 2)));
    EXPECT_TRUE(log.Contains(Start(2, 3, 1)));
    r.HideAll();
    EXPECT_FALSE(extra.ActiveSelf());
    r.ShowAllImmediate();
    EXPECT_FALSE(extra.ActiveSelf());
    EXPECT_EQ(Scale(1), Noted(1));

    // An object without children empties the list and still prints, with debugLog off.
    SceneObject& lone = world.CreateObject("Lone");
    HandEyeRevealer& empty = lone.AddComponent<HandEyeRevealer>();
    log.Clear();
    empty.AutoCollectChildren();
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[HandEyeRevealer] 0個の子オブジェクトを登録しました"});
    empty.Reveal();
    empty.HideAll();
    EXPECT_EQ(log.Texts().size(), 1u);  // debugLog off: nothing else
    empty.debugLog = true;
    empty.Reveal();
    EXPECT_TRUE(log.Contains("[HandEyeRevealer] 目玉が登録されていません"));
}

// The list is refilled shorter while a reveal runs: the positions whose index it no longer has
// are skipped like missing eyes, and the reveal still finishes.
TEST_F(HandEyeRevealerTest, RefilledShorterListDuringARevealIsPassedOver) {
    HandEyeRevealer& r = MakeHand(3, [](HandEyeRevealer& x) { x.scaleAnimDuration = 0.5f; });
    world.Step(kDt);
    r.Reveal();
    StepFrames(2, kDt);
    for (Transform* e : eyes) e->SetParent(nullptr);
    eyes[1]->SetParent(&hand->GetTransform());
    r.AutoCollectChildren();  // one entry now: the old eye 1 at index 0
    StepFrames(4 * 64, kDt);
    EXPECT_TRUE(log.Contains("[HandEyeRevealer] 出現演出完了"));
    EXPECT_FALSE(log.Contains(Start(2, 3, 1)));
    EXPECT_FALSE(log.Contains(Start(3, 3, 2)));
}

TEST_F(HandEyeRevealerTest, EditorTextsAreTheSystemsOwn) {
    auto s = HandEyeRevealer::EditorSettings();
    EXPECT_EQ(FindSetting(s, "eyeObjects")->heading, "=== 目玉オブジェ ===");
    EXPECT_EQ(FindSetting(s, "totalRevealDuration")->heading, "=== 出現演出 ===");
    EXPECT_EQ(FindSetting(s, "totalRevealDuration")->tooltip,
              "全目玉が出現し終わるまでの合計時間 (秒)");
    EXPECT_EQ(FindSetting(s, "scaleAnimDuration")->tooltip,
              "個々の目玉のスケールアニメーション所要時間 (秒)");
    EXPECT_EQ(FindSetting(s, "randomOrder")->tooltip, "出現順序をランダムにする");
    EXPECT_EQ(FindSetting(s, "hideOnAwake")->heading, "=== 初期化 ===");
    EXPECT_EQ(FindSetting(s, "debugLog")->heading, "=== デバッグ ===");
    EXPECT_TRUE(FindSetting(s, "debugLog")->tooltip.empty());
    HandEyeRevealer fresh;
    EXPECT_EQ(fresh.totalRevealDuration, 3.0f);
    EXPECT_EQ(fresh.scaleAnimDuration, 0.4f);
    EXPECT_TRUE(fresh.randomOrder && fresh.hideOnAwake && !fresh.debugLog);
}

TEST(HandEyeRevealerCurve, EaseOutBackMatchesItsFormulaAndClampsItsInput) {
    for (float t : {-1.0f, 0.0f, 0.1f, 0.3f, 0.58f, 0.75f, 1.0f, 2.0f})
        EXPECT_NEAR(HandEyeRevealer::EaseOutBack(t), Ease(t), 1e-6) << t;
    EXPECT_NEAR(HandEyeRevealer::EaseOutBack(0.0f), 0.0f, 1e-6);
    EXPECT_EQ(HandEyeRevealer::EaseOutBack(1.0f), 1.0f);
}

// Settings that make no sense still never crash nor stall: a duration that is not a number
// ends its wait in the next frame, and other reveals keep their timing.
TEST_F(HandEyeRevealerTest, NonsenseDurationsNeitherCrashNorStallOtherReveals) {
    HandEyeRevealer& odd = MakeHand(3, [](HandEyeRevealer& x) {
        x.scaleAnimDuration = std::nanf("");
        x.totalRevealDuration = std::nanf("");
    });
    std::vector<Transform*> oddEyes = eyes;
    HandEyeRevealer& normal = MakeHand(2, [](HandEyeRevealer& x) { x.scaleAnimDuration = 0.5f; });
    world.Step(kDt);
    odd.Reveal();
    normal.Reveal();
    StepFrames(4 * 64, kDt);
    EXPECT_EQ(CountOf("[HandEyeRevealer] 出現演出完了"), 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(oddEyes[k]->LocalScale(), Noted(k));
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Scale(k), Noted(k));
}

}  // namespace

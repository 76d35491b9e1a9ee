/*
 * Shows a set of eye objects one after another, each growing from zero to its own size with a
 * slight overshoot. Creation records every eye's scale and can then hide them all; those recorded
 * scales are what each later reveal grows towards. One routine spaces the starts and launches a
 * separate scale-in routine per eye, so neighbouring animations may overlap. Cancelling or showing
 * at once stops these routines before touching the eyes.
 */
#include "HandEyeRevealer.h"

using platform::Ref;
using platform::Transform;
using platform::Vector3;

namespace {

using S = HandEyeRevealerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::eyeObjects>("eyeObjects", "=== 目玉オブジェ ===",
                                      "手の周りに配置済みの目玉オブジェクト。エディターで設定するか"
                                      "、メニューコマンドで子オブジェク"
                                      "トから収集する"),
    // Any durations: a total not above one scale-in spaces the eyes by 0, and a scale-in of 0
    // or less shows each eye at once.
    platform::Setting<&S::totalRevealDuration>(
        "totalRevealDuration", "=== 出現演出 ===", "全目玉が出現し終わるまでの合計時間 (秒)"),
    platform::Setting<&S::scaleAnimDuration>("scaleAnimDuration", "",
                                             "個々の目玉のスケールアニメーション所要時間 (秒)"),
    platform::Setting<&S::randomOrder>("randomOrder", "", "出現順序をランダムにする"),
    platform::Setting<&S::hideOnAwake>(
        "hideOnAwake", "=== 初期化 ===", "生成時に目玉をスケール0にして自動で非表示にする"),
    platform::Setting<&S::debugLog>("debugLog", "=== デバッグ ==="));

}  // namespace

std::span<const platform::SettingInfo> HandEyeRevealer::EditorSettings() {
    return kSettings;
}

// Cubic that passes its goal and settles back: 0 at t = 0, about 1.09 at t = 0.5, a peak of about
// 1.1 near t = 0.58, and exactly 1 at t = 1.
float HandEyeRevealer::EaseOutBack(float t) {
    const float x = platform::Clamp01(t) - 1.0f;
    return 1.0f + 2.70158f * x * x * x + 1.70158f * x * x;
}

// The scales must be cached before hiding, which overwrites them with zero.
void HandEyeRevealer::OnCreate() {
    CacheOriginalScales();
    if (hideOnAwake) HideAll();
}

// Entry k belongs to eyeObjects[k]. A missing eye still gets an entry, so the indices after it
// stay aligned.
void HandEyeRevealer::CacheOriginalScales() {
    originalScales.clear();
    for (const Ref<Transform>& eye : eyeObjects)
        originalScales.push_back(eye ? eye->LocalScale() : Vector3::One());
}

void HandEyeRevealer::HideAll() {
    for (const Ref<Transform>& ref : eyeObjects) {
        if (Transform* eye = ref.Get()) {
            eye->SetLocalScale(Vector3::Zero());
            eye->GetSceneObject().SetActive(false);
        }
    }
    Log("全目玉を非表示化");
}

void HandEyeRevealer::Reveal() {
    if (eyeObjects.empty()) {
        Log("目玉が登録されていません");
        return;
    }
    if (revealCoroutine.IsSet()) StopRoutine(revealCoroutine);
    // The routine clears the handle at its end; it always waits at least once first, so its
    // first step inside the start never ends it before the handle is stored.
    revealCoroutine = StartRoutine(RevealCoroutine());
}

platform::Routine HandEyeRevealer::RevealCoroutine() {
    const int n = static_cast<int>(eyeObjects.size());
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k) order[k] = k;
    // Indices are shuffled rather than the eyes, so each eye keeps its match in originalScales.
    if (randomOrder) ShuffleList(order, GetRandom());

    // The last eye starts one scale-in before the total ends. With 5 eyes, a total of 3 s and a
    // scale-in of 0.4 s, the gap is 2.6 / 4 = 0.65 s: the last start is at 2.6 s and its growth
    // ends at 3 s. A single eye avoids the division by n - 1 = 0.
    const float interval =
        n >= 2 ? std::fmax(0.0f, totalRevealDuration - scaleAnimDuration) / (n - 1) : 0.0f;
    Log(platform::Format("出現開始: {0}個, 合計{1}秒, 間隔{2:F2}秒", n, totalRevealDuration,
                         interval));

    for (int i = 0; i < n; ++i) {
        const int idx = order[i];
        // The list may have been refilled since the start and be shorter now: such a position
        // is skipped like a missing eye and keeps its time slot.
        Transform* eye =
            idx < static_cast<int>(eyeObjects.size()) ? eyeObjects[idx].Get() : nullptr;
        if (eye && idx < static_cast<int>(originalScales.size())) {
            eye->GetSceneObject().SetActive(true);
            eye->SetLocalScale(Vector3::Zero());
            StartRoutine(ScaleInCoroutine(eye, originalScales[idx]));
            Log(platform::Format("  [{0}/{1}] 目玉{2} 出現開始", i + 1, n, idx));
        }
        if (i < n - 1) co_await platform::WaitSeconds{interval};
    }
    // Lets the last eye finish growing, so the handle stays set until the whole show is over.
    co_await platform::WaitSeconds{scaleAnimDuration};
    revealCoroutine.Reset();
    Log("出現演出完了");
}

platform::Routine HandEyeRevealer::ScaleInCoroutine(Ref<Transform> t, Vector3 targetScale) {
    float elapsed = 0.0f;
    while (true) {
        // Written so that a duration of 0 or less ends here on the first pass, before the division
        // below. It also sets the exact target scale at the end.
        if (!(elapsed < scaleAnimDuration)) {
            if (Transform* eye = t.Get()) eye->SetLocalScale(targetScale);
            co_return;
        }
        // Fetched anew after each wait, since the eye may be gone by then.
        Transform* eye = t.Get();
        if (!eye) co_return;
        elapsed += FrameTime();
        const float p = platform::Clamp01(elapsed / scaleAnimDuration);
        eye->SetLocalScale(targetScale * EaseOutBack(p));
        co_await platform::WaitFrame{};
    }
}

void HandEyeRevealer::CancelAndHide() {
    if (revealCoroutine.IsSet()) {
        StopRoutine(revealCoroutine);
        revealCoroutine.Reset();
    }
    // Ends the scale-ins too, whose handles are not kept; one still running would enlarge an eye
    // again after HideAll.
    StopAllRoutines();
    HideAll();
}

void HandEyeRevealer::ShowAllImmediate() {
    if (revealCoroutine.IsSet()) {
        StopRoutine(revealCoroutine);
        revealCoroutine.Reset();
    }
    StopAllRoutines();
    for (std::size_t k = 0; k < eyeObjects.size(); ++k) {
        Transform* eye = eyeObjects[k].Get();
        if (eye && k < originalScales.size()) {
            eye->GetSceneObject().SetActive(true);
            eye->SetLocalScale(originalScales[k]);
        }
    }
    Log("全目玉を即座に表示");
}

// Replaces the list with the direct children, in child order; deeper descendants are not gathered.
// The count is logged even when debugLog is off.
void HandEyeRevealer::AutoCollectChildren() {
    eyeObjects.clear();
    const Transform& self = GetTransform();
    for (int i = 0; i < self.ChildCount(); ++i) eyeObjects.emplace_back(self.GetChild(i));
    platform::LogInfo(platform::Format("[HandEyeRevealer] {0}個の子オブジェクトを登録しました",
                                       static_cast<int>(eyeObjects.size())));
}

void HandEyeRevealer::Log(const std::string& msg) const {
    if (debugLog) platform::LogInfo("[HandEyeRevealer] " + msg);
}

/*
 * Turns elapsed time or a directly given progress into one look of the passthrough layer. Each
 * frame OnUpdate() adds the frame time, TimeFraction() maps it to 0..1, the curve turns that into
 * progress, and ApplyEffect() writes colour and edge to the layer; SetProgress() enters the same
 * path at its last step. StoreInitialState() has to run before the first ApplyEffect(), because
 * ResetEffect() can only put back what was noted by then. Play() and ResetEffect() are the two
 * places that arm the edge peak again.
 */
#include "PassthroughHorrorEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using platform::Clamp01;

namespace {

constexpr platform::Slider kAdjustmentRange{-1.0f, 1.0f};
constexpr platform::Slider kProgressRange{0.0f, 1.0f};

using S = PassthroughHorrorEffectSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::passthroughLayer>("passthroughLayer", "=== Passthrough参照 ===",
                                            "対象の OVRPassthroughLayer。未指定なら自動検索"),
    platform::Setting<&S::duration>("duration", "=== 演出タイミング ===", "演出全体の所要時間 (秒)",
                                    platform::AtLeast(0)),
    platform::Setting<&S::playOnStart>("playOnStart", "", "開始時に自動再生する"),
    platform::Setting<&S::startDelay>("startDelay", "", "開始までの遅延 (秒)",
                                      platform::AtLeast(0)),
    platform::Setting<&S::brightnessFrom>("brightnessFrom", "=== 暗転 ===", "明度の開始値 (0=通常)",
                                          kAdjustmentRange),
    platform::Setting<&S::brightnessTo>("brightnessTo", "", "明度の最終値 (-1=真っ暗)",
                                        kAdjustmentRange),
    platform::Setting<&S::contrastFrom>("contrastFrom", "", "コントラストの開始値",
                                        kAdjustmentRange),
    platform::Setting<&S::contrastTo>("contrastTo", "", "コントラストの最終値 (上げると不気味に)",
                                      kAdjustmentRange),
    platform::Setting<&S::saturationFrom>("saturationFrom", "", "彩度の開始値 (0=通常)",
                                          kAdjustmentRange),
    platform::Setting<&S::saturationTo>("saturationTo", "", "彩度の最終値 (-1=モノクロ)",
                                        kAdjustmentRange),
    platform::Setting<&S::edgeTargetColor>(
        "edgeTargetColor", "=== エッジ ===", "エッジの色（アルファは自動制御される）",
        platform::Between(0, 1)),
    platform::Setting<&S::edgeFadeInStart>("edgeFadeInStart", "", "エッジ フェードイン開始 (0～1)",
                                           kProgressRange),
    platform::Setting<&S::edgeFadeInEnd>("edgeFadeInEnd", "", "エッジ フェードイン完了 (0～1)",
                                         kProgressRange),
    platform::Setting<&S::edgeFadeOutStart>("edgeFadeOutStart", "",
                                            "エッジ フェードアウト開始 (0～1)", kProgressRange),
    platform::Setting<&S::edgeFadeOutEnd>("edgeFadeOutEnd", "", "エッジ フェードアウト完了 (0～1)",
                                          kProgressRange),
    platform::Setting<&S::progressCurve>(
        "progressCurve", "=== カーブ ===", "演出の進行カーブ（X=時間0~1, Y=進捗0~1）"),
    platform::Setting<&S::onEdgePeak>("onEdgePeak", "=== イベント ===",
                                      "エッジが最大表示になった瞬間に発火（次の演出トリガー用）"),
    platform::Setting<&S::onComplete>("onComplete", "", "演出全体の完了時に発火"));

// Below this the edge counts as invisible and its rendering is switched off.
constexpr float kVisibleEdgeAlpha = 0.001f;

}  // namespace

std::span<const platform::SettingInfo> PassthroughHorrorEffect::EditorSettings() {
    return kSettings;
}

void PassthroughHorrorEffect::OnStart() {
    // The search happens once, here; the other operations only test the reference and never look
    // for a layer again.
    if (!passthroughLayer)
        passthroughLayer = GetWorld().FindObjectOfType<platform::PassthroughLayer>();
    if (!passthroughLayer) {
        platform::LogError("[PassthroughHorrorEffect] OVRPassthroughLayer が見つかりません。");
        return;
    }
    // Has to come before Play(), which changes the layer at once.
    StoreInitialState();
    if (playOnStart) Play();
}

void PassthroughHorrorEffect::StoreInitialState() {
    // Later calls end here, so a replay started in the middle of the effect does not take the
    // altered look for the original one.
    if (initialStateStored) return;
    platform::PassthroughLayer* layer = passthroughLayer.Get();
    if (!layer) return;
    originalBrightness = layer->Brightness();
    originalContrast = layer->Contrast();
    originalSaturation = layer->Saturation();
    originalEdgeEnabled = layer->EdgeRenderingEnabled();
    originalEdgeColor = layer->EdgeColor();
    initialStateStored = true;
}

void PassthroughHorrorEffect::Play() {
    if (!passthroughLayer) return;
    StoreInitialState();
    currentProgress = 0.0f;
    isPlaying = true;
    edgePeakFired = false;
    // The delay is counted as negative time: with a startDelay of 2, elapsed starts at -2 and
    // TimeFraction() stays at 0 until two seconds of frames have been added.
    elapsed = -startDelay;
    // Shows the "From" look immediately, so it is already visible during the delay.
    ApplyEffect(0.0f);
}

void PassthroughHorrorEffect::Pause() {
    isPlaying = false;
}

void PassthroughHorrorEffect::Resume() {
    // ResetEffect() leaves elapsed at 0, so resuming after it runs the effect from its start
    // without the delay.
    if (passthroughLayer) isPlaying = true;
}

void PassthroughHorrorEffect::ResetEffect() {
    isPlaying = false;
    elapsed = 0.0f;
    currentProgress = 0.0f;
    edgePeakFired = false;
    platform::PassthroughLayer* layer = passthroughLayer.Get();
    // The play state above is cleared even when there is no layer or nothing was noted; only the
    // layer writes below depend on both.
    if (!layer || !initialStateStored) return;
    layer->SetBrightnessContrastSaturation(originalBrightness, originalContrast,
                                           originalSaturation);
    layer->SetEdgeRenderingEnabled(originalEdgeEnabled);
    layer->SetEdgeColor(originalEdgeColor);
}

void PassthroughHorrorEffect::SetProgress(float progress) {
    if (!passthroughLayer) return;
    StoreInitialState();
    // Only the advance stops: elapsed keeps its value, so a later Resume() continues from the old
    // time and not from the progress given here. The peak flag is kept too, so moving back and
    // forth across the peak fires it once.
    isPlaying = false;
    // An event argument that is not a number must not reach the layer or the peak test.
    currentProgress = std::isnan(progress) ? 0.0f : Clamp01(progress);
    ApplyEffect(currentProgress);
}

float PassthroughHorrorEffect::TimeFraction() const {
    // A duration of zero or less leaves no time to spread the change over: the end comes as
    // soon as the delay is over, instead of dividing by zero or running backwards.
    if (!(duration > 0.0f)) return elapsed >= 0.0f ? 1.0f : 0.0f;
    // With a duration of 15, an elapsed time of 3 gives 0.2; the negative values of the delay
    // clamp to 0, and overshoot in the last frame clamps to 1.
    const float t = elapsed / duration;
    return std::isnan(t) ? 0.0f : Clamp01(t);
}

void PassthroughHorrorEffect::OnUpdate() {
    if (!isPlaying || !passthroughLayer) return;
    elapsed += FrameTime();
    const float t = TimeFraction();
    const float p = progressCurve.Evaluate(t);
    // This is the raw curve value, so GetProgress() can report numbers outside 0..1 when the curve
    // overshoots.
    currentProgress = p;
    ApplyEffect(p);
    if (t >= 1.0f) {
        // Cleared before the event, so that a listener which calls Play() from onComplete starts a
        // new run that is not switched off again here.
        isPlaying = false;
        onComplete.Invoke();
    }
}

void PassthroughHorrorEffect::ApplyEffect(float progress) {
    platform::PassthroughLayer* layer = passthroughLayer.Get();
    if (!layer) return;
    // Only the colour blend uses the clamped value. With the default brightness of 0 to -0.7, a
    // progress of 0.5 gives -0.35, and a curve value of 1.2 still gives -0.7.
    const float a = Clamp01(progress);
    layer->SetBrightnessContrastSaturation(brightnessFrom + a * (brightnessTo - brightnessFrom),
                                           contrastFrom + a * (contrastTo - contrastFrom),
                                           saturationFrom + a * (saturationTo - saturationFrom));
    const float alpha = ComputeEdgeAlpha(progress);
    const bool visible = alpha > kVisibleEdgeAlpha;
    layer->SetEdgeRenderingEnabled(visible);
    // The colour is written only while the edge shows; a hidden edge keeps the last colour it was
    // given.
    if (visible)
        layer->SetEdgeColor({edgeTargetColor.r, edgeTargetColor.g, edgeTargetColor.b, alpha});
    if (!edgePeakFired && progress >= edgeFadeOutStart) {
        // Set before the event, so that a listener which calls SetProgress() comes back through
        // here without firing the peak a second time.
        edgePeakFired = true;
        onEdgePeak.Invoke();
    }
}

float PassthroughHorrorEffect::ComputeEdgeAlpha(float progress) const {
    // The window test also keeps the division away from zero. A fade-in window that is empty or
    // reversed gives 0, which hides the edge for the whole effect; such a fade-out window gives 1
    // and never dims it.
    const float fadeIn =
        edgeFadeInEnd > edgeFadeInStart
            ? Clamp01((progress - edgeFadeInStart) / (edgeFadeInEnd - edgeFadeInStart))
            : 0.0f;
    const float fadeOut =
        edgeFadeOutEnd > edgeFadeOutStart
            ? 1.0f - Clamp01((progress - edgeFadeOutStart) / (edgeFadeOutEnd - edgeFadeOutStart))
            : 1.0f;
    // The lower ramp wins, which forms the rise, hold and fall. With the defaults, progress 0.3
    // gives min(0.5, 1) = 0.5, progress 0.6 gives 1, and progress 0.85 gives min(1, 0.5) = 0.5.
    return std::min(fadeIn, fadeOut);
}

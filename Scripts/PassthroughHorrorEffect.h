#pragma once
// One timed horror effect on the headset's passthrough layer.
//
// After `startDelay` seconds from Play(), over `duration` seconds and along `progressCurve`, the
// room darkens, its contrast rises and its colour drains (brightness, contrast and saturation
// move from their "From" to their "To" values), while the layer's edge rendering glows in
// `edgeTargetColor` with an alpha that fades in between `edgeFadeInStart` and `edgeFadeInEnd`,
// holds, and fades out between `edgeFadeOutStart` and `edgeFadeOutEnd` (all in progress 0..1).
//
//   - `onEdgePeak` fires once per play, when the progress first reaches `edgeFadeOutStart`,
//     whether the progress comes from the frame update or from SetProgress(). In the frame in
//     which both are due it fires before `onComplete`.
//   - `onComplete` fires when the effect time has run out. Completion goes by time alone; a
//     curve that never reaches 1 still completes, one that passes 1 early does not.
//   - The layer's own settings are noted once in the component's life, before its first change,
//     so that ResetEffect() can put them back.
//   - Without a passthrough layer (none set and none in the scene at start-up) the component
//     logs one error and then does nothing; a layer destroyed during play stops the effect
//     where it stands.
//   - Disabled, the component does not advance; the layer keeps the look last applied.
//
// The public operations are entry points for event lists and animation events.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Editor.h"
#include "platform/core/EventList.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/ValueCurve.h"
#include "platform/headset/PassthroughLayer.h"

struct PassthroughHorrorEffectSettings {
    platform::Ref<platform::PassthroughLayer> passthroughLayer;  // searched for when missing
    float duration = 15.0f;                                      // seconds, after the delay
    bool playOnStart = false;
    float startDelay = 0.0f;      // seconds from Play() to the start of the change
    float brightnessFrom = 0.0f;  // layer adjustment -1..1 at progress 0 (0 is normal)
    float brightnessTo = -0.7f;   // at progress 1 (-1 is black)
    float contrastFrom = 0.0f;    // layer adjustment -1..1 at progress 0
    float contrastTo = 0.3f;      // at progress 1
    float saturationFrom = 0.0f;  // layer adjustment -1..1 at progress 0 (0 is normal)
    float saturationTo = -0.8f;   // at progress 1 (-1 is monochrome)
    platform::Color edgeTargetColor{0.55f, 0.35f, 0.35f, 1.0f};  // alpha unused: it is computed
    float edgeFadeInStart = 0.1f;   // progress 0..1 at which the edge begins to fade in
    float edgeFadeInEnd = 0.5f;     // progress 0..1 at which the edge is fully in
    float edgeFadeOutStart = 0.7f;  // progress 0..1 at which it begins to fade out; the peak
    float edgeFadeOutEnd = 1.0f;    // progress 0..1 at which it has faded out
    // Time fraction 0..1 (after the delay) to progress 0..1.
    platform::ValueCurve progressCurve = platform::ValueCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    platform::EventList onEdgePeak;
    platform::EventList onComplete;
};

class PassthroughHorrorEffect : public platform::Behaviour, public PassthroughHorrorEffectSettings {
  public:
    using Settings = PassthroughHorrorEffectSettings;
    static std::span<const platform::SettingInfo> EditorSettings();

    // ---- operations --------------------------------------------------------------------------
    // From the beginning, delay included.
    void Play();
    // Stops advancing; the layer keeps its look.
    void Pause();
    // Advances again from the time where the effect stands (no delay once it has passed).
    void Resume();
    // Stops, clears the progress and puts the noted layer settings back.
    void ResetEffect();
    // Stops advancing and shows the effect at `progress`, clamped to 0..1 (a NaN counts as 0).
    void SetProgress(float progress);
    float GetProgress() const { return currentProgress; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    // Sets the layer for one progress value (colour adjustment clamped to the end values, edge
    // and peak test unclamped) and fires `onEdgePeak` when due.
    void ApplyEffect(float progress);
    float ComputeEdgeAlpha(float progress) const;
    void StoreInitialState();
    // Fraction 0..1 of `duration` that `elapsed` has covered.
    float TimeFraction() const;

    float elapsed = 0.0f;  // seconds since Play() minus startDelay: negative during the delay
    bool isPlaying = false;
    float currentProgress = 0.0f;
    bool edgePeakFired = false;
    float originalBrightness = 0.0f;
    float originalContrast = 0.0f;
    float originalSaturation = 0.0f;
    bool originalEdgeEnabled = false;
    platform::Color originalEdgeColor;
    bool initialStateStored = false;  // never cleared
};

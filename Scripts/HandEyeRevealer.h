#pragma once
// Makes the eye objects that the scene has placed around the user's hand appear one by one.
//
// At creation each eye's local scale is noted and, unless `hideOnAwake` is off, every eye is
// hidden (scale 0, inactive). Reveal shows the eyes one after another, shuffled by default, each
// growing from scale 0 to its noted scale along the ease-out-back curve (which swells to about
// 1.1 of the size before settling); the starts are spaced so that the last eye has finished
// growing when `totalRevealDuration` has passed. A restarted reveal begins again from its first
// position while eyes still growing from the earlier run go on growing. The component reads no
// hand tracking and has no per-frame callback: it costs one scale write per growing eye a frame.
//
// Information lines are printed only with `debugLog`, except the line of the editor menu
// command, which is always printed. Missing eyes are skipped everywhere but keep their time
// slot in a reveal.

#include <span>
#include <vector>

#include "platform/core/Engine.h"

struct HandEyeRevealerSettings {
    std::vector<platform::Ref<platform::Transform>> eyeObjects;  // entries may be missing
    float totalRevealDuration = 3.0f;  // seconds, from the start of a reveal to the last eye grown
    float scaleAnimDuration = 0.4f;    // seconds of one eye's scale-in
    bool randomOrder = true;
    bool hideOnAwake = true;
    bool debugLog = false;
};

class HandEyeRevealer : public platform::Behaviour, public HandEyeRevealerSettings {
  public:
    using Settings = HandEyeRevealerSettings;
    static std::span<const platform::SettingInfo> EditorSettings();

    // ---- operations for event lists ----------------------------------------------------------
    // Scale 0 and inactive for every present eye; stops no routine.
    void HideAll();
    // Starts the staggered reveal, or restarts a running one from its first position.
    void Reveal();
    // Stops the reveal and every scale-in, then hides all eyes.
    void CancelAndHide();
    // Stops the reveal and every scale-in, then shows every eye at its noted scale.
    void ShowAllImmediate();

    // Editor menu command "Auto Collect Children": the eye list becomes the direct children of
    // this object, in child order. The noted scales stay as they were.
    void AutoCollectChildren();

    // Ease-out-back of t clamped to 0..1: 0 at 0, 1 at 1, about 1.1 at its peak near 0.58.
    static float EaseOutBack(float t);

  protected:
    void OnCreate() override;

  private:
    // Shuffles in place with the engine random, drawing j in [0, i] for i from the last index
    // down to 1: n - 1 draws for n >= 2 elements, none otherwise.
    template <class T>
    static void ShuffleList(std::vector<T>& list, platform::Random& random);

    void CacheOriginalScales();
    platform::Routine RevealCoroutine();
    platform::Routine ScaleInCoroutine(platform::Ref<platform::Transform> t,
                                       platform::Vector3 targetScale);
    void Log(const std::string& msg) const;

    std::vector<platform::Vector3> originalScales;  // one per eye entry at creation, same index
    platform::RoutineHandle revealCoroutine;        // set while a reveal runs
};

template <class T>
void HandEyeRevealer::ShuffleList(std::vector<T>& list, platform::Random& random) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i) {
        const int j = random.Range(0, i + 1);
        std::swap(list[i], list[j]);
    }
}

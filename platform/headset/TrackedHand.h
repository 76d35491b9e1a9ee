#pragma once
// The headset's tracked hand: whether the hand is tracked right now.
//
// The scene drives the state over time: SetTracked changes it at the current game time, and
// ScheduleTracked queues a change for a later game time, so a test or the demo can script a hand
// that is lost and found again. IsTracked reads the state at the world's current game time, so
// every reader in one frame sees the same value whatever the order of the frame updates.
//
// The hand's bones are a separate concept (HandSkeleton), as on the headset.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"

namespace platform {

struct TrackedHandSettings {
    // State before any change takes effect; a hand in view of the cameras starts tracked.
    bool trackedAtStart = true;
};

class TrackedHand : public Component, public TrackedHandSettings {
  public:
    using Settings = TrackedHandSettings;
    static std::span<const SettingInfo> EditorSettings();

    // Tracked state at the current game time.
    bool IsTracked() const;
    // Changes the state now (at the current game time).
    void SetTracked(bool tracked);
    // Changes the state once game time reaches `gameTime` (seconds). Changes at the same time
    // apply in the order they were made; a time that is not a number is ignored.
    void ScheduleTracked(float gameTime, bool tracked);

  private:
    struct Change {
        double gameTime;  // seconds of game time
        bool tracked;
    };
    double Now() const;
    void Insert(double gameTime, bool tracked);
    // Changes already due are folded into settled_ whenever a change is added, so a scene that
    // sets the state every frame keeps the list short.
    std::vector<Change> changes_;  // sorted by game time, stable for equal times
    bool hasSettled_ = false;
    bool settled_ = true;
};

}  // namespace platform

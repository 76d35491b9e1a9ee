/*
 * Answers whether the hand is tracked from a time-sorted list of changes laid over a settled base
 * state. Setting and scheduling both go through Insert, which first folds the changes already due
 * into that base. Reading only walks the list and modifies nothing.
 */
#include "platform/headset/TrackedHand.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
using S = TrackedHandSettings;
constexpr auto kSettings = SettingsTable<S>(Setting<&S::trackedAtStart>("trackedAtStart"));
}  // namespace

std::span<const SettingInfo> TrackedHand::EditorSettings() {
    return kSettings;
}

double TrackedHand::Now() const {
    return GetWorld().GameTimeAsDouble();
}

// The last due change wins, and the early break relies on the list being sorted. Until something
// has been folded, trackedAtStart is the base.
bool TrackedHand::IsTracked() const {
    const double now = Now();
    bool tracked = hasSettled_ ? settled_ : trackedAtStart;
    for (const Change& c : changes_) {
        if (c.gameTime > now) break;
        tracked = c.tracked;
    }
    return tracked;
}

// The current time is kept in double precision: rounded to float it could lie just after the
// clock and leave the change pending.
void TrackedHand::SetTracked(bool tracked) {
    Insert(Now(), tracked);
}

void TrackedHand::ScheduleTracked(float gameTime, bool tracked) {
    if (std::isnan(gameTime)) return;
    Insert(gameTime, tracked);
}

// With changes at 1, 2 and 5 s and the clock at 3 s, the first two are folded, settled_ takes the
// value from 2 s, and only 5 s stays queued. A new time already past then lands at the front and
// takes effect at once.
void TrackedHand::Insert(double gameTime, bool tracked) {
    const double now = Now();
    std::size_t due = 0;
    while (due < changes_.size() && changes_[due].gameTime <= now) {
        settled_ = changes_[due].tracked;
        hasSettled_ = true;
        ++due;
    }
    changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(due));
    // The upper bound places a new change behind those of equal time, so the later call wins.
    auto pos = std::upper_bound(changes_.begin(), changes_.end(), gameTime,
                                [](double t, const Change& c) { return t < c.gameTime; });
    changes_.insert(pos, Change{gameTime, tracked});
}

}  // namespace platform

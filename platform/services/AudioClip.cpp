/*
 * Checks the length at construction, so that playback code can rely on a finite, non-negative
 * number.
 */
#include "platform/services/AudioClip.h"

#include <cmath>
#include <utility>

namespace platform {

AudioClip::AudioClip(std::string name, float lengthSeconds)
    : length_(std::isfinite(lengthSeconds) && lengthSeconds > 0.0f ? lengthSeconds : 0.0f) {
    SetName(std::move(name));
}

}  // namespace platform

#pragma once
// A sound asset: a name and a length in seconds of playback. The stand-in holds no samples;
// an audio source plays a clip for exactly its length of game time.
//
// A length that is not a finite positive number is kept as 0: such a clip sounds for no time
// at all, looping or not.

#include <string>

#include "platform/core/Asset.h"

namespace platform {

class AudioClip : public Asset {
  public:
    explicit AudioClip(std::string name = "AudioClip", float lengthSeconds = 0.0f);
    AudioClip(const AudioClip&) = default;

    // Seconds of playback, >= 0.
    float Length() const { return length_; }

  private:
    float length_ = 0.0f;  // seconds
};

}  // namespace platform

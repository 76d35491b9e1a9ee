#pragma once
// Plays a random clip from a list through an AnimatorAudioPlayer, never the clip chosen the time
// before, as an exclusive sound with this component's priority. Play is the entry point for
// event lists and animation events.
//
// Also home of the random choice without immediate repeat that AnimatorStateAudio shares.

#include <cstdint>
#include <span>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "platform/core/Engine.h"
#include "platform/services/AudioClip.h"

namespace Murl {

// Picks a slot of `clips` (at least one slot) and returns its clip, which may be missing. A list
// of one slot gives that slot and leaves `lastIndex` alone; otherwise an index in [0, count) is
// drawn again until it differs from `lastIndex`, and is stored there before returning.
platform::Ref<platform::AudioClip> SelectClipWithoutRepeat(
    std::span<const platform::Ref<platform::AudioClip>> clips, std::int32_t& lastIndex,
    platform::Random& random);

struct AnimatorAudioTriggerSettings {
    platform::Ref<AnimatorAudioPlayer> audioPlayer;              // receives the requests
    std::vector<platform::Ref<platform::AudioClip>> audioClips;  // a slot may be empty
    std::int32_t priority = 0;                                   // of every request; higher wins
};

class AnimatorAudioTrigger : public platform::Behaviour, public AnimatorAudioTriggerSettings {
  public:
    using Settings = AnimatorAudioTriggerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    void Play();

  private:
    platform::Ref<platform::AudioClip> SelectRandomClip();

    std::int32_t lastPlayedIndex = -1;  // slot chosen last, -1 before the first choice
};

}  // namespace Murl

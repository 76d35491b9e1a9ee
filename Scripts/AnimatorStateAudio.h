#pragma once
// A state behaviour that sounds a character's states through its AnimatorAudioPlayer.
//
// At state enter it sets an optional animation trigger, then picks a random clip (never the one
// it picked the time before) and requests it from the player, as an exclusive sound with its
// priority or as an overlapping one-shot; it can turn the player's audio source's loop flag on
// first. At state exit it can stop the player and turn the loop flag off again.
//
// The player is the one on the object that carries the state machine which raised the callback;
// it is looked up until found and then kept, so one instance serves one state machine. The loop
// flag lives on the source all states share: once on, every plain or exclusive sound of that
// player loops until some state exit with stopOnExit clears it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "platform/core/Engine.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioClip.h"

namespace Murl {

struct AnimatorStateAudioSettings {
    // Audio Settings
    std::vector<platform::Ref<platform::AudioClip>> audioClips;  // a slot may be empty
    float volume = 1.0f;                                         // 0..1, passed with every request
    std::int32_t priority = 0;  // of exclusive requests; higher wins
    // Playback Options
    bool playOnEnter = true;  // request a clip at state enter
    bool stopOnExit = false;  // stop the player and clear the loop flag at state exit
    bool useOneShot = false;  // one-shot instead of exclusive playback
    bool loop = false;        // turn the source's loop flag on at state enter
    // Animator Trigger
    std::string triggerName;  // set at state enter; empty for none
};

class AnimatorStateAudio : public platform::StateBehaviour, public AnimatorStateAudioSettings {
  public:
    using Settings = AnimatorStateAudioSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    void OnStateEnter(platform::Animator& animator, const platform::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
    void OnStateExit(platform::Animator& animator, const platform::AnimatorStateInfo& stateInfo,
                     int layerIndex) override;

  private:
    // Draws from the engine random of the state machine's world.
    platform::Ref<platform::AudioClip> SelectRandomClip(platform::Random& random);
    platform::Ref<AnimatorAudioPlayer> GetAudioPlayer(platform::Animator& animator);

    platform::Ref<AnimatorAudioPlayer> cachedPlayer;  // missing until found, and once destroyed
    std::int32_t lastPlayedIndex = -1;                // slot chosen last, -1 before the first
};

}  // namespace Murl

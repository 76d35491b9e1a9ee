#pragma once
// The one sound outlet of an animated character. It sits on the object that carries the
// character's animation state machine and plays every sound on one audio source, which may sit
// anywhere in the character (on the head bone, say).
//
// - Every sound starts PlayDelay seconds of game time after its request.
// - Every play request within InitialMuteTime seconds of the player's creation is dropped
//   (Stop and SetTrigger always act).
// - Exclusive requests are judged against the sound that plays by an integer priority: while
//   the source plays, a request for the last accepted exclusive clip, or with a lower priority
//   than that request's, is refused; anything else replaces the sound. Plain requests replace
//   the sound without being judged; one-shots overlap whatever plays and cancel nothing.
//
// The player refers to the source, the clips and the state machine without owning them; it
// owns only its delayed routines, which end with it. It does no work per frame.

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioClip.h"
#include "platform/services/AudioSource.h"

namespace Murl {

struct AnimatorAudioPlayerSettings {
    // Editor setting: the source on which every sound plays. The player never assigns it.
    platform::Ref<platform::AudioSource> audioSource;
};

class AnimatorAudioPlayer : public platform::Behaviour, public AnimatorAudioPlayerSettings {
  public:
    using Settings = AnimatorAudioPlayerSettings;

    static std::span<const platform::SettingInfo> EditorSettings();

    // Replaces whatever plays or is pending, without priority, PlayDelay later.
    void PlayClip(platform::Ref<platform::AudioClip> clip, float volume);
    // Sounds over whatever plays, PlayDelay later; cancels nothing and is never cancelled.
    void PlayOneShot(platform::Ref<platform::AudioClip> clip, float volume);
    // Cancels the pending plain or exclusive sound, silences the source and forgets the last
    // exclusive request. Does nothing without an audio source.
    void Stop();
    // Sets an animation trigger on the state machine of the player's own object.
    void SetTrigger(const std::string& triggerName);
    // An exclusive request with priority 0 at volume 1.
    void PlayExclusive(platform::Ref<platform::AudioClip> clip);
    // True when the request is accepted; the sound then starts PlayDelay later.
    bool PlayExclusiveWithPriority(platform::Ref<platform::AudioClip> clip, std::int32_t priority,
                                   float volume);

    platform::Ref<platform::AudioSource> AudioSource() const { return audioSource; }

  protected:
    void OnCreate() override;

  private:
    static constexpr float PlayDelay = 0.25f;       // seconds of game time
    static constexpr float InitialMuteTime = 3.0f;  // seconds of game time after creation

    bool IsInitializing() const;
    void StopCurrentCoroutine();
    platform::Routine PlayClipDelayed(platform::Ref<platform::AudioClip> clip, float volume);
    platform::Routine PlayOneShotDelayed(platform::Ref<platform::AudioClip> clip, float volume);
    platform::Routine PlayExclusiveDelayed(platform::Ref<platform::AudioClip> clip, float volume);

    platform::Ref<platform::AudioClip> currentClip;  // last accepted exclusive request
    std::int32_t currentPriority = 0;                // its priority
    // The pending plain or exclusive playback. Cleared only when the player cancels it, so it
    // may name a routine that has already ended.
    platform::RoutineHandle currentCoroutine;
    float startTime = 0.0f;                            // game time at creation, seconds
    platform::Ref<platform::Animator> cachedAnimator;  // on this object; may be missing
};

}  // namespace Murl

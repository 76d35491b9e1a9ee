/*
 * Sounds take two steps here: a request passes the guards at once, then a routine waits PlayDelay
 * before it touches the source. Plain and exclusive requests share one routine handle, so the
 * newer cancels the older, while one-shot routines are started without keeping a handle. An
 * accepted exclusive request records its clip and priority before its sound starts, and later
 * requests are judged against that record until Stop clears it.
 */
#include "AnimatorAudioPlayer.h"

namespace Murl {

using platform::AudioClip;
using platform::Ref;
using platform::Routine;
using platform::WaitSeconds;

namespace {
using S = AnimatorAudioPlayerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(platform::Setting<&S::audioSource>(
    "audioSource", "", "任意の位置に配置したAudioSource（例：Headボーン）"));

}  // namespace

std::span<const platform::SettingInfo> AnimatorAudioPlayer::EditorSettings() {
    return kSettings;
}

void AnimatorAudioPlayer::OnCreate() {
    startTime = GameTime();
    cachedAnimator = GetComponent<platform::Animator>();
}

bool AnimatorAudioPlayer::IsInitializing() const {
    // For a player created at game time 10, requests are dropped up to but not including 13, where
    // the difference reaches InitialMuteTime.
    return GameTime() - startTime < InitialMuteTime;
}

void AnimatorAudioPlayer::StopCurrentCoroutine() {
    if (currentCoroutine.IsSet()) {
        StopRoutine(currentCoroutine);
        currentCoroutine.Reset();
    }
}

void AnimatorAudioPlayer::PlayClip(Ref<AudioClip> clip, float volume) {
    if (!audioSource || !clip || IsInitializing()) return;
    StopCurrentCoroutine();
    currentCoroutine = StartRoutine(PlayClipDelayed(clip, volume));
}

void AnimatorAudioPlayer::PlayOneShot(Ref<AudioClip> clip, float volume) {
    if (!audioSource || !clip || IsInitializing()) return;
    StartRoutine(PlayOneShotDelayed(clip, volume));
}

bool AnimatorAudioPlayer::PlayExclusiveWithPriority(Ref<AudioClip> clip, std::int32_t priority,
                                                    float volume) {
    if (!audioSource) return false;
    if (!clip) return false;
    if (IsInitializing()) return false;
    const bool playing = audioSource->IsPlaying();
    if (playing && currentClip == clip) return false;
    // An equal priority passes: while a priority 5 sound plays, another clip with 4 is refused and
    // one with 5 or 6 replaces it. When the source is silent neither refusal applies, so even
    // priority 0 replaces a pending request.
    if (playing && currentPriority > priority) return false;

    StopCurrentCoroutine();
    // Silences the old sound at once, whereas PlayClip lets it run on through the delay.
    audioSource->Stop();
    currentClip = clip;
    currentPriority = priority;
    currentCoroutine = StartRoutine(PlayExclusiveDelayed(clip, volume));
    return true;
}

void AnimatorAudioPlayer::PlayExclusive(Ref<AudioClip> clip) {
    PlayExclusiveWithPriority(clip, 0, 1.0f);
}

void AnimatorAudioPlayer::Stop() {
    if (!audioSource) return;
    StopCurrentCoroutine();
    audioSource->Stop();
    currentClip.Reset();
    currentPriority = 0;
}

void AnimatorAudioPlayer::SetTrigger(const std::string& triggerName) {
    if (!cachedAnimator || triggerName.empty()) return;
    cachedAnimator->SetTrigger(triggerName);
}

Routine AnimatorAudioPlayer::PlayClipDelayed(Ref<AudioClip> clip, float volume) {
    co_await WaitSeconds{PlayDelay};
    // The source is not owned and may have gone during the wait, so the check made at the request
    // no longer counts.
    if (!audioSource) co_return;
    audioSource->SetClip(clip);
    audioSource->SetVolume(volume);
    audioSource->Play();
}

// Exclusive playback differs from plain playback only in how it is requested.
Routine AnimatorAudioPlayer::PlayExclusiveDelayed(Ref<AudioClip> clip, float volume) {
    return PlayClipDelayed(clip, volume);
}

Routine AnimatorAudioPlayer::PlayOneShotDelayed(Ref<AudioClip> clip, float volume) {
    co_await WaitSeconds{PlayDelay};
    if (!audioSource) co_return;
    audioSource->PlayOneShot(clip, volume);
}

}  // namespace Murl

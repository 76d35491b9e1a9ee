/*
 * Turns state callbacks into requests to the AnimatorAudioPlayer found beside the state machine.
 * Entering runs from the trigger through the clip choice and the player lookup to the loop flag
 * and the request, and a failed check ends the chain there. Leaving acts only with stopOnExit, and
 * it reaches the player even if this state requested nothing.
 */
#include "AnimatorStateAudio.h"

#include "AnimatorAudioTrigger.h"

namespace Murl {

using platform::AudioClip;
using platform::Ref;

namespace {
using S = AnimatorStateAudioSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::audioClips>("audioClips", "Audio Settings"),
    platform::Setting<&S::volume>("volume", "", "", platform::Slider{0.0f, 1.0f}),
    platform::Setting<&S::priority>("priority", "",
                                    "優先度（高い値ほど優先、再生中の音声より低いと再生されない）"),
    platform::Setting<&S::playOnEnter>("playOnEnter", "Playback Options",
                                       "trueの場合、ステート開始時に再生"),
    platform::Setting<&S::stopOnExit>("stopOnExit", "", "trueの場合、ステート終了時に停止"),
    platform::Setting<&S::useOneShot>("useOneShot", "",
                                      "trueの場合、PlayOneShotで再生（重複再生可能、優先度無視）"),
    platform::Setting<&S::loop>("loop", "", "trueの場合、ループ再生"),
    platform::Setting<&S::triggerName>("triggerName", "Animator Trigger",
                                       "ステート開始時に発動するトリガー名（空欄で無効）"));

}  // namespace

std::span<const platform::SettingInfo> AnimatorStateAudio::EditorSettings() {
    return kSettings;
}

Ref<AudioClip> AnimatorStateAudio::SelectRandomClip(platform::Random& random) {
    return SelectClipWithoutRepeat(audioClips, lastPlayedIndex, random);
}

Ref<AnimatorAudioPlayer> AnimatorStateAudio::GetAudioPlayer(platform::Animator& animator) {
    // A failed lookup is not remembered, so a player added later is found at the next callback
    // that needs one.
    if (!cachedPlayer) cachedPlayer = animator.GetComponent<AnimatorAudioPlayer>();
    return cachedPlayer;
}

void AnimatorStateAudio::OnStateEnter(platform::Animator& animator,
                                      const platform::AnimatorStateInfo& /*stateInfo*/,
                                      int /*layerIndex*/) {
    // Comes before the audio checks, so a state without clips or with playOnEnter off still sets
    // its trigger.
    if (!triggerName.empty()) animator.SetTrigger(triggerName);
    if (!playOnEnter) return;
    if (audioClips.empty()) return;
    // The choice is stored in lastPlayedIndex even if the slot is empty, no player is found or the
    // player refuses the request.
    Ref<AudioClip> clip = SelectRandomClip(animator.GetWorld().GetRandom());
    if (!clip) return;
    Ref<AnimatorAudioPlayer> player = GetAudioPlayer(animator);
    if (!player) return;
    // Before the request, whether or not the player then drops or refuses it.
    if (loop) {
        if (Ref<platform::AudioSource> source = player->AudioSource()) source->SetLoop(true);
    }
    // The one-shot path passes no priority, so it is neither judged against the playing sound nor
    // recorded as the last exclusive request.
    if (useOneShot)
        player->PlayOneShot(clip, volume);
    else
        player->PlayExclusiveWithPriority(clip, priority, volume);
}

void AnimatorStateAudio::OnStateExit(platform::Animator& animator,
                                     const platform::AnimatorStateInfo& /*stateInfo*/,
                                     int /*layerIndex*/) {
    if (!stopOnExit) return;
    Ref<AnimatorAudioPlayer> player = GetAudioPlayer(animator);
    if (!player) return;
    // Acts on the shared player, so it also ends a plain or exclusive sound that another state
    // requested.
    player->Stop();
    if (Ref<platform::AudioSource> source = player->AudioSource()) source->SetLoop(false);
}

}  // namespace Murl

#include "AnimatorStateAudio.h"

#include "AnimatorAudioTrigger.h"

namespace Murl {

using platform::AudioClip;
using platform::Ref;

namespace {
constexpr platform::SettingInfo kSettings[] = {
    {"audioClips", "Audio Settings", "", std::nullopt},
    {"volume", "", "", std::pair{0.0f, 1.0f}},
    {"priority", "", "優先度（高い値ほど優先、再生中の音声より低いと再生されない）", std::nullopt},
    {"playOnEnter", "Playback Options", "trueの場合、ステート開始時に再生", std::nullopt},
    {"stopOnExit", "", "trueの場合、ステート終了時に停止", std::nullopt},
    {"useOneShot", "", "trueの場合、PlayOneShotで再生（重複再生可能、優先度無視）", std::nullopt},
    {"loop", "", "trueの場合、ループ再生", std::nullopt},
    {"triggerName", "Animator Trigger", "ステート開始時に発動するトリガー名（空欄で無効）",
     std::nullopt},
};
}  // namespace

AnimatorStateAudio::AnimatorStateAudio(const AnimatorStateAudio& other)
    : StateBehaviour(other),
      audioClips(other.audioClips),
      volume(other.volume),
      priority(other.priority),
      playOnEnter(other.playOnEnter),
      stopOnExit(other.stopOnExit),
      useOneShot(other.useOneShot),
      loop(other.loop),
      triggerName(other.triggerName) {}

std::span<const platform::SettingInfo> AnimatorStateAudio::EditorSettings() {
    return kSettings;
}

Ref<AudioClip> AnimatorStateAudio::SelectRandomClip(platform::Random& random) {
    return SelectClipWithoutRepeat(audioClips, lastPlayedIndex, random);
}

Ref<AnimatorAudioPlayer> AnimatorStateAudio::GetAudioPlayer(platform::Animator& animator) {
    if (!cachedPlayer) cachedPlayer = animator.GetComponent<AnimatorAudioPlayer>();
    return cachedPlayer;
}

void AnimatorStateAudio::OnStateEnter(platform::Animator& animator,
                                      const platform::AnimatorStateInfo& /*stateInfo*/,
                                      int /*layerIndex*/) {
    if (!triggerName.empty()) animator.SetTrigger(triggerName);
    if (!playOnEnter) return;
    if (audioClips.empty()) return;
    Ref<AudioClip> clip = SelectRandomClip(animator.GetWorld().GetRandom());
    if (!clip) return;
    Ref<AnimatorAudioPlayer> player = GetAudioPlayer(animator);
    if (!player) return;
    // Before the request, whether or not the player then drops or refuses it.
    if (loop) {
        if (Ref<platform::AudioSource> source = player->AudioSource()) source->SetLoop(true);
    }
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
    player->Stop();
    if (Ref<platform::AudioSource> source = player->AudioSource()) source->SetLoop(false);
}

}  // namespace Murl

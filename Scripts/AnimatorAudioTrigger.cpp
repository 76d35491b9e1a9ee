/*
 * Chooses a clip slot at random and passes its clip to the player as an exclusive request at full
 * volume. The choice is a free function that keeps its memory in the caller's index, so each
 * component avoids only its own last choice.
 */
#include "AnimatorAudioTrigger.h"

#include <limits>

namespace Murl {

using platform::AudioClip;
using platform::Ref;

namespace {
using S = AnimatorAudioTriggerSettings;
constexpr auto kSettings = platform::SettingsTable<S>(
    platform::Setting<&S::audioPlayer>("audioPlayer"),
    platform::Setting<&S::audioClips>("audioClips"), platform::Setting<&S::priority>("priority"));

}  // namespace

Ref<AudioClip> SelectClipWithoutRepeat(std::span<const Ref<AudioClip>> clips,
                                       std::int32_t& lastIndex, platform::Random& random) {
    if (clips.empty()) return {};
    // Returns before the loop, which could never end with a single slot and a lastIndex of 0.
    if (clips.size() == 1) return clips[0];
    // Slots past the largest index the engine random can draw are never chosen.
    const int count = clips.size() < static_cast<std::size_t>(std::numeric_limits<int>::max())
                          ? static_cast<int>(clips.size())
                          : std::numeric_limits<int>::max();
    // With three slots and lastIndex 1, a draw of 1 is repeated until 0 or 2 comes up.
    int index = random.Range(0, count);
    while (index == lastIndex) index = random.Range(0, count);
    lastIndex = index;
    return clips[static_cast<std::size_t>(index)];
}

std::span<const platform::SettingInfo> AnimatorAudioTrigger::EditorSettings() {
    return kSettings;
}

Ref<AudioClip> AnimatorAudioTrigger::SelectRandomClip() {
    return SelectClipWithoutRepeat(audioClips, lastPlayedIndex, GetRandom());
}

void AnimatorAudioTrigger::Play() {
    if (!audioPlayer) return;
    if (audioClips.empty()) return;
    Ref<AudioClip> clip = SelectRandomClip();
    // An empty slot makes this call silent but still counts as the last choice.
    if (!clip) return;
    audioPlayer->PlayExclusiveWithPriority(clip, priority, 1.0f);
}

}  // namespace Murl

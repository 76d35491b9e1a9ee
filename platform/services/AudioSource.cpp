/*
 * Works out playback from game time instead of advancing it: a start time, a flag and the clip's
 * length tell whether a sound is still going. The source's own clip and the one-shots are tracked
 * apart, and both write their starts and cuts to the record through Append. A sound that runs out
 * changes no state, so methods compare times before they record a cut.
 */
#include "platform/services/AudioSource.h"

#include <cmath>
#include <utility>

#include "platform/core/Settings.h"
#include "platform/core/World.h"

namespace platform {
namespace {
constexpr auto kAudioSourceSettings = SettingsTable<AudioSourceSettings>(
    Setting<&AudioSourceSettings::clip_>("clip"),
    Setting<&AudioSourceSettings::volume_>("volume", "", "", Between(0.0, 1.0)),
    Setting<&AudioSourceSettings::loop_>("loop"));
}  // namespace

std::span<const SettingInfo> AudioSource::EditorSettings() {
    return kAudioSourceSettings;
}

double AudioSource::Now() const {
    return GetWorld().GameTimeAsDouble();
}

// One-shot events also carry the source's loop flag, though one-shots never loop.
void AudioSource::Append(AudioEvent::Kind kind, const Ref<AudioClip>& clip, float volume) {
    AudioEvent e;
    e.kind = kind;
    e.time = Now();
    e.clip = clip;
    if (AudioClip* c = clip.Get()) e.clipName = c->Name();
    e.volume = volume;
    e.loop = loop_;
    record_.push_back(std::move(e));
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
    if (clip == clip_) return;
    // The cut is recorded before clip_ changes, because IsPlaying and the event both need the old
    // clip. One-shots sound on.
    if (IsPlaying()) Append(AudioEvent::Kind::Stop, clip_, volume_);
    playing_ = false;
    clip_ = clip;
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

// IsPlaying skips the time check while looping, so turning the loop on must first clear a pass
// that has run out, or it would revive. Turning it off moves start_ to the current pass: with a 2
// s clip started at 10 and the call at 15, two whole passes are skipped, start_ becomes 14 and the
// sound ends at 16.
void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    if (playing_) {
        AudioClip* c = clip_.Get();
        double length = c ? c->Length() : 0.0;
        double elapsed = Now() - start_;
        if (loop) {
            // A pass that has already run out stays ended.
            if (length <= 0.0 || elapsed >= length) playing_ = false;
        } else if (length > 0.0 && elapsed > 0.0) {
            // Keep the pass that is sounding now; it ends at its own end.
            start_ += std::floor(elapsed / length) * length;
        }
    }
    loop_ = loop;
}

// A restart records a new Play with no Stop before it.
void AudioSource::Play() {
    if (!IsActiveAndEnabled() || !clip_) return;
    playing_ = true;
    start_ = Now();
    Append(AudioEvent::Kind::Play, clip_, volume_);
}

void AudioSource::Stop() {
    if (IsPlaying()) Append(AudioEvent::Kind::Stop, clip_, volume_);
    playing_ = false;
    CutOneShots();
}

bool AudioSource::IsPlaying() const {
    if (!playing_) return false;
    AudioClip* c = clip_.Get();
    if (!c || c->Length() <= 0.0f) return false;
    return loop_ || Now() - start_ < c->Length();
}

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale) {
    AudioClip* c = clip.Get();
    if (!IsActiveAndEnabled() || !c) return;
    const double now = Now();
    // Finished one-shots are dropped here, so the list does not grow with every sound played.
    std::erase_if(oneShots_, [now](const OneShotSound& s) { return now - s.start >= s.length; });
    const float scale = volumeScale > 0.0f ? volumeScale : 0.0f;
    oneShots_.push_back({clip, now, c->Length(), scale});
    Append(AudioEvent::Kind::OneShot, clip, scale);
}

int AudioSource::SoundingOneShots() const {
    const double now = Now();
    int n = 0;
    for (const auto& s : oneShots_)
        if (s.clip && now - s.start < s.length) ++n;
    return n;
}

void AudioSource::CutOneShots() {
    const double now = Now();
    for (const auto& s : oneShots_)
        if (s.clip && now - s.start < s.length)
            Append(AudioEvent::Kind::OneShotStop, s.clip, s.volumeScale);
    oneShots_.clear();
}

void AudioSource::OnDisable() {
    // Stop does not ask whether the source is active, so it still cuts and records sounds while
    // the source is being disabled.
    Stop();
}

}  // namespace platform

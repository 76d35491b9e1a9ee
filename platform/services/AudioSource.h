#pragma once
// An audio source: plays its own clip, looping or once, and overlapping one-shot sounds.
//
// Time is game time; the stand-in holds no samples, so a clip "plays" for exactly its length.
//   - Play() starts the source's clip from the start (again, if it was playing). IsPlaying() is
//     true while that clip plays: until its length has passed, or for as long as the loop flag
//     stays on. It is false after Stop() and before the next Play().
//   - Turning the loop flag off lets the current pass run to its end; turning it on keeps a
//     clip that still plays going, and does not revive one that has ended.
//   - Giving the source another clip while it plays stops the sound that was playing.
//   - PlayOneShot(clip, volumeScale) sounds a clip once over whatever plays. It leaves the
//     source's clip, volume and loop flag alone, never loops, and does not count toward
//     IsPlaying(). Stop() and disabling the source end the one-shots that still sound.
//   - A source that is not enabled and active in the scene plays nothing.
//
// Everything that starts or stops is appended to Record() with its game time, for tests and for
// the demo log. A sound that runs out by itself is not recorded: it ends at start + length.

#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/services/AudioClip.h"

namespace platform {

struct AudioEvent {
    enum class Kind {
        Play,         // the source's own clip started from the start
        Stop,         // the source's own clip was cut off while playing
        OneShot,      // a one-shot sound started
        OneShotStop,  // a one-shot sound was cut off while sounding
    };
    Kind kind = Kind::Play;
    double time = 0.0;     // seconds of game time
    Ref<AudioClip> clip;   // may be missing by the time the record is read
    std::string clipName;  // the clip's name when the event happened
    float volume = 1.0f;   // Play: the source's volume; OneShot: the volume scale
    bool loop = false;     // Play: the loop flag at the start
};

struct AudioSourceSettings {
    Ref<AudioClip> clip_;
    float volume_ = 1.0f;  // 0..1
    bool loop_ = false;
};

// A copy has the clip, volume and loop flag; it is silent and its record empty.
class AudioSource : public Behaviour, private AudioSourceSettings {
  public:
    using Settings = AudioSourceSettings;
    static std::span<const SettingInfo> EditorSettings();

    Ref<AudioClip> Clip() const { return clip_; }
    void SetClip(Ref<AudioClip> clip);
    // 0..1; values outside are clamped, a NaN counts as 0.
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);

    void Play();
    void Stop();
    bool IsPlaying() const;

    // `volumeScale` is kept with the sound and its record; negative or NaN counts as 0.
    void PlayOneShot(Ref<AudioClip> clip, float volumeScale = 1.0f);
    // One-shot sounds that are sounding now.
    int SoundingOneShots() const;

    const std::vector<AudioEvent>& Record() const { return record_; }
    void ClearRecord() { record_.clear(); }

  protected:
    void OnDisable() override;

  private:
    struct OneShotSound {
        Ref<AudioClip> clip;
        double start;   // game time
        double length;  // seconds
        float volumeScale;
    };

    double Now() const;
    void Append(AudioEvent::Kind kind, const Ref<AudioClip>& clip, float volume);
    void CutOneShots();

    friend struct SettingsAccess;

    bool playing_ = false;  // Play() ran and no Stop() since; the clip may have run out
    double start_ = 0.0;    // game time of the current pass's start
    std::vector<OneShotSound> oneShots_;
    std::vector<AudioEvent> record_;
};

}  // namespace platform

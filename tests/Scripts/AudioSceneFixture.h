#pragma once
// A character for the animation-audio tests: an object with an animation state machine and an
// AnimatorAudioPlayer, and a head child carrying the audio source the player sounds on. Frames
// are 1/20 s; what sounded when is read back from the source's record.

#include <cmath>
#include <string>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "support/WorldFixture.h"

namespace audio_test {

constexpr float kFrame = 0.05f;  // seconds per frame
constexpr double kTimeTolerance = 1e-4;

// One entry of the source's record, reduced to what the tests compare.
struct Sound {
    platform::AudioEvent::Kind kind;
    std::string clip;
    double time;  // seconds of game time
};

inline bool operator==(const Sound& a, const Sound& b) {
    return a.kind == b.kind && a.clip == b.clip && std::abs(a.time - b.time) < kTimeTolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Sound& s) {
    static const char* names[] = {"Play", "Stop", "OneShot", "OneShotStop"};
    return os << names[static_cast<int>(s.kind)] << ' ' << s.clip << " @" << s.time;
}

inline Sound Play(std::string clip, double t) {
    return {platform::AudioEvent::Kind::Play, std::move(clip), t};
}
inline Sound Stop(std::string clip, double t) {
    return {platform::AudioEvent::Kind::Stop, std::move(clip), t};
}
inline Sound OneShot(std::string clip, double t) {
    return {platform::AudioEvent::Kind::OneShot, std::move(clip), t};
}

struct Character {
    platform::SceneObject* object = nullptr;
    platform::Animator* animator = nullptr;
    Murl::AnimatorAudioPlayer* player = nullptr;
    platform::AudioSource* source = nullptr;

    std::vector<Sound> Sounds() const {
        std::vector<Sound> out;
        for (const auto& e : source->Record()) out.push_back({e.kind, e.clipName, e.time});
        return out;
    }
};

class AudioScene : public testing_support::WorldTest {
  protected:
    // Clips of one second each.
    platform::AudioClip& A = Clip("A");
    platform::AudioClip& B = Clip("B");
    platform::AudioClip& D = Clip("D");

    platform::AudioClip& Clip(std::string name, float seconds = 1.0f) {
        return platform::AssetStore::Create<platform::AudioClip>(std::move(name), seconds);
    }

    // A character made now (so its player's mute window starts now).
    Character MakeCharacter(bool withAnimator = true, bool withPlayer = true) {
        Character c;
        c.object = &world.CreateObject("Character");
        auto& head = world.CreateObject("Head", &c.object->GetTransform());
        c.source = &head.AddComponent<platform::AudioSource>();
        if (withAnimator) c.animator = &c.object->AddComponent<platform::Animator>();
        if (withPlayer) AddPlayer(c);
        return c;
    }
    void AddPlayer(Character& c) {
        platform::AudioSource* source = c.source;
        c.player = &c.object->AddComponent<Murl::AnimatorAudioPlayer>(
            [source](Murl::AnimatorAudioPlayer& p) { p.audioSource = source; });
    }

    // Steps whole frames until game time has reached `t`.
    void RunTo(double t) {
        while (world.GameTimeAsDouble() + kTimeTolerance < t) world.Step(kFrame);
    }
    // Steps whole frames for `seconds`.
    void Wait(double seconds) { RunTo(world.GameTimeAsDouble() + seconds); }
};

}  // namespace audio_test

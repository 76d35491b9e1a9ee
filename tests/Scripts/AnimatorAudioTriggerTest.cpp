/*
 * Tests a cue component that picks one of its clips at random and requests it, with its priority,
 * from a character's audio player. The fixture wires triggers to one event list and one shared
 * character; a test fires the list or calls Play directly, lets scene time run, then reads what
 * the source recorded. Tests first run to 4.0 because the player drops requests during its first
 * three seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimatorAudioTrigger.h"
#include "AudioSceneFixture.h"

namespace audio_test {
namespace {

class AnimatorAudioTrigger : public AudioScene {
  protected:
    Character character = MakeCharacter();
    platform::EventList onCue;  // what the scene wires to the trigger's Play

    // Each call adds a listener to onCue, so a later cue reaches every trigger made since the
    // listeners were last removed.
    Murl::AnimatorAudioTrigger& MakeTrigger(std::vector<platform::Ref<platform::AudioClip>> clips,
                                            std::int32_t priority = 0) {
        auto& t = world.CreateObject("Cue").AddComponent<Murl::AnimatorAudioTrigger>(
            [&](Murl::AnimatorAudioTrigger& s) {
                s.audioPlayer = character.player;
                s.audioClips = std::move(clips);
                s.priority = priority;
            });
        onCue.AddListener(t, &Murl::AnimatorAudioTrigger::Play);
        return t;
    }

    // Fires the cue `times` times, `every` seconds apart, and gives the clip each cue started
    // ("" when it started none).
    std::vector<std::string> Cue(int times, double every = 0.5) {
        std::vector<std::string> out;
        for (int i = 0; i < times; ++i) {
            // Records from this index on belong to this cue. Replacing a sound also records a
            // Stop, so only Play entries count. `every` must outlast the player's 0.25 s start
            // delay, or the sound is missed.
            const std::size_t before = character.source->Record().size();
            onCue.Invoke();
            Wait(every);
            std::string started;
            const auto& r = character.source->Record();
            for (std::size_t k = before; k < r.size(); ++k)
                if (r[k].kind == platform::AudioEvent::Kind::Play) started = r[k].clipName;
            out.push_back(started);
        }
        return out;
    }
};

TEST_F(AnimatorAudioTrigger, NeverChoosesTheSameSlotTwiceInARow) {
    MakeTrigger({A, B});
    RunTo(4.0);
    const auto two = Cue(8);
    for (std::size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;
    EXPECT_NE(two[0], "");

    // A, an empty slot and D: the empty slot sounds nothing, and is not chosen next either.
    onCue.RemoveAllListeners();
    MakeTrigger({A, {}, D});
    // With the last sound over, the player would accept the same clip again, so a repeated choice
    // would show as two equal names.
    const auto three = Cue(40, 1.5);  // each sound has ended before the next cue
    int silent = 0;
    for (std::size_t i = 0; i < three.size(); ++i) {
        if (three[i].empty()) ++silent;
        if (i > 0) {
            EXPECT_NE(three[i], three[i - 1]) << i;
        }
    }
    // Without a silent cue, the loop would have proved nothing about the empty slot.
    EXPECT_GT(silent, 0);
}

TEST_F(AnimatorAudioTrigger, AListOfOneAlwaysGivesItsClipWithoutDrawing) {
    MakeTrigger({A});
    RunTo(4.0);
    const auto draws = world.GetRandom().DrawCount();
    // A cue at 4.0 sounds A from 4.25 to 5.25; the next, at 5.5, is not refused as a clip still
    // playing.
    EXPECT_EQ(Cue(3, 1.5), (std::vector<std::string>{"A", "A", "A"}));
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
}

TEST_F(AnimatorAudioTrigger, RequestsNothingWithoutClipsOrPlayer) {
    auto& empty = MakeTrigger({});
    auto& unwired = MakeTrigger({A, B});
    unwired.audioPlayer = {};
    RunTo(4.0);
    const auto draws = world.GetRandom().DrawCount();
    empty.Play();
    unwired.Play();
    Wait(0.5);
    // Even the trigger with two clips draws nothing when it has no player.
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
    EXPECT_EQ(character.Sounds(), std::vector<Sound>{});
}

TEST_F(AnimatorAudioTrigger, RequestsAtFullVolumeWithItsPriorityAndIsRefusedSilently) {
    auto& high = MakeTrigger({A}, 2);
    RunTo(4.0);
    // Differs from full volume, so the 1.0 recorded below must come from the request.
    character.source->SetVolume(0.3f);
    high.Play();
    Wait(0.5);
    auto& low = MakeTrigger({B}, 1);
    low.Play();  // A with priority 2 plays
    Wait(0.5);
    EXPECT_EQ(character.Sounds(), (std::vector<Sound>{Play("A", 4.25)}));
    EXPECT_FLOAT_EQ(character.source->Record()[0].volume, 1.0f);
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace audio_test

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnimatorStateAudio.h"
#include "AudioSceneFixture.h"

namespace audio_test {
namespace {

using Sounds = std::vector<Sound>;
using Settings = std::function<void(Murl::AnimatorStateAudio&)>;

// A character whose state machine rests in "Idle" (entered in the first frame) and has a state
// per test with an AnimatorStateAudio on it. States are entered by Play (switching at once) or
// by trigger transitions the test declares.
class AnimatorStateAudio : public AudioScene {
  protected:
    Character c = MakeCharacter();

    void SetUp() override {
        c.animator->AddState("Idle", 2.0f);
        world.Step(kFrame);
    }

    Murl::AnimatorStateAudio& AudioState(Character& ch, const std::string& name,
                                         const Settings& settings) {
        ch.animator->AddState(name, 2.0f);
        auto* b = ch.animator->AddStateBehaviour<Murl::AnimatorStateAudio>(name, settings);
        EXPECT_NE(b, nullptr);
        return *b;
    }
    Murl::AnimatorStateAudio& AudioState(const std::string& name, const Settings& settings) {
        return AudioState(c, name, settings);
    }
    // Enters a state through a round trip to Idle, so the same state can be entered again.
    void Enter(const std::string& state) {
        if (c.animator->CurrentStateName() == state) c.animator->Play("Idle");
        c.animator->Play(state);
    }
};

Settings Clips(std::vector<platform::Ref<platform::AudioClip>> clips, std::int32_t priority = 0) {
    return [=](Murl::AnimatorStateAudio& s) {
        s.audioClips = clips;
        s.priority = priority;
    };
}

TEST_F(AnimatorStateAudio, EntersInTheMuteWindowSetTheTriggerAndLoopButSoundNothing) {
    c.animator->AddParameter("Roar", platform::AnimatorParameterType::Trigger);
    AudioState("Roar", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A, B};
        s.triggerName = "Roar";
        s.loop = true;
    });
    RunTo(2.9);
    const auto draws = world.GetRandom().DrawCount();
    Enter("Roar");
    EXPECT_TRUE(c.animator->IsTriggerSet("Roar"));
    EXPECT_TRUE(c.source->Loop());
    EXPECT_GT(world.GetRandom().DrawCount(), draws);  // the choice is made, and counts
    RunTo(3.0);
    Enter("Roar");
    Wait(0.5);
    ASSERT_EQ(c.Sounds().size(), 1u);
    EXPECT_NEAR(c.Sounds()[0].time, 3.25, kTimeTolerance);
    const std::string first = c.Sounds()[0].clip;
    EXPECT_TRUE(first == "A" || first == "B");
}

TEST_F(AnimatorStateAudio, StatesArbitrateByPriority) {
    AudioState("Hurt", Clips({A}, 2));
    AudioState("Talk", Clips({B}, 1));
    AudioState("Scream", Clips({D}, 2));
    RunTo(4.0);
    Enter("Hurt");
    RunTo(4.5);
    Enter("Talk");  // lower than Hurt's sound: refused
    RunTo(4.6);
    Enter("Hurt");  // the clip that plays: refused
    RunTo(4.7);
    Enter("Scream");  // equal priority, another clip: replaces it
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("A", 4.25), Stop("A", 4.7), Play("D", 4.95)}));
}

TEST_F(AnimatorStateAudio, APlainRequestCancelsAStatesPendingSound) {
    AudioState("Hurt", Clips({A}, 5));
    platform::EventList onGrunt;  // an event list wired to the player's PlayClip
    onGrunt.AddListener(platform::Ref<platform::Object>(c.player), [this](platform::Object& o) {
        static_cast<Murl::AnimatorAudioPlayer&>(o).PlayClip(D, 1.0f);
    });
    RunTo(4.0);
    Enter("Hurt");
    RunTo(4.1);
    onGrunt.Invoke();
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("D", 4.35)}));
}

TEST_F(AnimatorStateAudio, StopOnExitCancelsWhatIsPendingButNotAOneShot) {
    // Idle cross-fades into the next state over 0.1 s (5 % of its 2 s); Idle's exit, with
    // stopOnExit, comes after the next state has entered and requested its sound.
    c.animator->AddStateBehaviour<Murl::AnimatorStateAudio>("Idle",
                                                            [](Murl::AnimatorStateAudio& s) {
                                                                s.playOnEnter = false;
                                                                s.stopOnExit = true;
                                                            });
    platform::AudioClip& tick = Clip("tick", 0.5f);  // over before Shout's request stops the source
    AudioState("Step", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {tick};
        s.useOneShot = true;
    });
    AudioState("Shout", Clips({B}, 9));
    RunTo(4.0);
    c.animator->CrossFade("Step", 0.05f);
    RunTo(4.5);
    c.animator->Play("Idle");
    RunTo(5.0);
    c.animator->CrossFade("Shout", 0.05f);
    Wait(1.0);
    const auto& rec = c.animator->Record();
    ASSERT_GE(rec.size(), 2u);
    EXPECT_EQ(rec[rec.size() - 2].kind, platform::AnimatorEvent::Kind::StateEnter);
    EXPECT_EQ(rec.back().kind, platform::AnimatorEvent::Kind::StateExit);
    EXPECT_EQ(c.Sounds(), (Sounds{OneShot("tick", 4.25)}));
}

TEST_F(AnimatorStateAudio, StopOnExitStopsWhatPlaysAndClearsTheLoopFlag) {
    AudioState("Hurt", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A};
        s.loop = true;
        s.stopOnExit = true;
    });
    RunTo(4.0);
    Enter("Hurt");
    EXPECT_TRUE(c.source->Loop());
    RunTo(6.0);
    c.animator->Play("Idle");
    EXPECT_FALSE(c.source->Loop());
    EXPECT_FALSE(c.source->IsPlaying());
    EXPECT_EQ(c.Sounds(), (Sounds{Play("A", 4.25), Stop("A", 6.0)}));
}

TEST_F(AnimatorStateAudio, TheLoopFlagOutlivesItsStateUntilAStopOnExit) {
    AudioState("Loopy", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A};
        s.loop = true;
    });
    AudioState("Talk", Clips({B}));
    AudioState("Quiet", [](Murl::AnimatorStateAudio& s) {
        s.playOnEnter = false;
        s.stopOnExit = true;
    });
    RunTo(4.0);
    Enter("Loopy");
    RunTo(4.5);
    c.animator->Play("Idle");  // Loopy's exit leaves the flag and the sound alone
    RunTo(8.0);
    EXPECT_TRUE(c.source->IsPlaying());
    Enter("Talk");  // loop off here, yet B loops too
    RunTo(12.0);
    EXPECT_TRUE(c.source->IsPlaying());
    EXPECT_EQ(c.source->Clip(), &B);
    Enter("Quiet");
    c.animator->Play("Idle");  // Quiet's exit clears it
    EXPECT_FALSE(c.source->Loop());
    EXPECT_EQ(c.Sounds(),
              (Sounds{Play("A", 4.25), Stop("A", 8.0), Play("B", 8.25), Stop("B", 12.0)}));
}

TEST_F(AnimatorStateAudio, SetsTheLoopFlagBeforeTheRequestInBothModes) {
    // The flag is set whether or not the player then drops or refuses the request.
    AudioState("Hurt", Clips({A}, 5));
    AudioState("Refused", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {B};
        s.loop = true;
        s.priority = 1;
    });
    AudioState("Step", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {D};
        s.loop = true;
        s.useOneShot = true;
    });
    RunTo(1.0);
    Enter("Step");  // muted
    EXPECT_TRUE(c.source->Loop());
    c.source->SetLoop(false);

    RunTo(4.0);
    Enter("Hurt");
    RunTo(4.5);
    Enter("Refused");
    EXPECT_TRUE(c.source->Loop());
    c.source->SetLoop(false);
    Enter("Step");
    EXPECT_TRUE(c.source->Loop());
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("A", 4.25), OneShot("D", 4.75)}));
}

TEST_F(AnimatorStateAudio, AlternatesBetweenTwoClips) {
    AudioState("Talk", Clips({A, B}));
    RunTo(4.0);
    std::vector<std::string> heard;
    for (int i = 0; i < 8; ++i) {
        Enter("Talk");
        Wait(1.5);  // each sound has ended before the next enter
        heard.push_back(c.Sounds().back().clip);
    }
    ASSERT_EQ(c.Sounds().size(), 8u);
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << i;
}

TEST_F(AnimatorStateAudio, AnEmptySlotRequestsNothingAndIsNotChosenNext) {
    auto& state = AudioState("Talk", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A, {}, D};
        s.loop = true;  // the flag is only set once a clip has been chosen
    });
    RunTo(4.0);
    int silent = 0;
    bool lastSilent = false;
    for (int i = 0; i < 40; ++i) {
        const std::size_t before = c.Sounds().size();
        c.source->SetLoop(false);
        Enter("Talk");
        const bool nowSilent = !c.source->Loop();
        Wait(1.5);
        EXPECT_EQ(c.Sounds().size() == before, nowSilent) << i;
        if (nowSilent) {
            ++silent;
            EXPECT_FALSE(lastSilent) << i;
        }
        lastSilent = nowSilent;
    }
    EXPECT_GT(silent, 0);

    // An empty list, and a list of one empty slot, draw nothing and touch nothing.
    const auto draws = world.GetRandom().DrawCount();
    for (auto clips : {std::vector<platform::Ref<platform::AudioClip>>{},
                       std::vector<platform::Ref<platform::AudioClip>>{{}}}) {
        state.audioClips = clips;
        c.source->SetLoop(false);
        const std::size_t before = c.Sounds().size();
        Enter("Talk");
        Wait(0.5);
        EXPECT_FALSE(c.source->Loop());
        EXPECT_EQ(c.Sounds().size(), before);
    }
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
}

TEST_F(AnimatorStateAudio, WithPlayOnEnterOffOnlyTheTriggerIsSet) {
    c.animator->AddParameter("Wave", platform::AnimatorParameterType::Trigger);
    AudioState("Greet", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A, B};
        s.playOnEnter = false;
        s.loop = true;
        s.triggerName = "Wave";
    });
    RunTo(4.0);
    const auto draws = world.GetRandom().DrawCount();
    Enter("Greet");
    Wait(0.5);
    EXPECT_TRUE(c.animator->IsTriggerSet("Wave"));
    EXPECT_EQ(world.GetRandom().DrawCount(), draws);
    EXPECT_FALSE(c.source->Loop());
    EXPECT_EQ(c.Sounds(), Sounds{});
}

TEST_F(AnimatorStateAudio, FindsAPlayerAddedAfterTheFirstLookup) {
    Character mute = MakeCharacter(/*withAnimator=*/true, /*withPlayer=*/false);
    mute.animator->AddState("Idle", 2.0f);
    AudioState(mute, "Talk", [&](Murl::AnimatorStateAudio& s) {
        s.audioClips = {A};
        s.loop = true;
        s.stopOnExit = true;
    });
    // A player elsewhere in the character is not looked for.
    auto& headPlayer = mute.source->GetSceneObject().AddComponent<Murl::AnimatorAudioPlayer>(
        [&](Murl::AnimatorAudioPlayer& p) { p.audioSource = mute.source; });
    RunTo(4.0);
    mute.animator->Play("Talk");
    mute.animator->Play("Idle");
    EXPECT_FALSE(mute.source->Loop());
    world.Destroy(platform::Ref<platform::Object>(&headPlayer));
    Wait(0.1);

    AddPlayer(mute);  // its own mute window runs from now
    const double added = world.GameTimeAsDouble();
    RunTo(added + 3.0);
    mute.animator->Play("Talk");
    EXPECT_TRUE(mute.source->Loop());
    Wait(0.5);
    EXPECT_EQ(mute.Sounds(), (Sounds{Play("A", world.GameTimeAsDouble() - 0.25)}));

    // Once that player is gone, the next one on the object is found again.
    world.Destroy(platform::Ref<platform::Object>(mute.player));
    Wait(0.1);
    mute.animator->Play("Idle");  // stopOnExit: no player to stop
    EXPECT_TRUE(mute.source->Loop());
    AddPlayer(mute);
    mute.animator->Play("Talk");
    mute.animator->Play("Idle");
    EXPECT_FALSE(mute.source->Loop());
}

}  // namespace
}  // namespace audio_test

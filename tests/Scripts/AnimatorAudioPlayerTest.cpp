#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "AnimatorAudioPlayer.h"
#include "AudioSceneFixture.h"

namespace audio_test {
namespace {

using Sounds = std::vector<Sound>;

class AnimatorAudioPlayer : public AudioScene {};

TEST_F(AnimatorAudioPlayer, DropsRequestsUntilThreeSecondsAfterItsCreation) {
    using Kind = platform::AudioEvent::Kind;
    using Player = Murl::AnimatorAudioPlayer;
    // Each request kind, just inside and exactly at the end of the mute window of a player made
    // at the start of the scene and of one made later. `request` gives the acceptance result
    // where the operation has one.
    struct Case {
        const char* what;
        std::function<std::optional<bool>(Player&, platform::AudioClip&)> request;
        Kind sound;
    };
    const Case cases[] = {
        {"PlayClip", [](Player& p, auto& c) { return p.PlayClip(c, 1.0f), std::optional<bool>{}; },
         Kind::Play},
        {"PlayOneShot",
         [](Player& p, auto& c) { return p.PlayOneShot(c, 1.0f), std::optional<bool>{}; },
         Kind::OneShot},
        {"PlayExclusive",
         [](Player& p, auto& c) { return p.PlayExclusive(c), std::optional<bool>{}; }, Kind::Play},
        {"PlayExclusiveWithPriority",
         [](Player& p, auto& c) {
             return std::optional<bool>{p.PlayExclusiveWithPriority(c, 0, 1.0f)};
         },
         Kind::Play},
    };
    for (double created : {0.0, 5.0}) {
        RunTo(created);
        std::vector<std::pair<Character, Character>> pairs;  // (inside, at the edge) per case
        for (std::size_t i = 0; i < std::size(cases); ++i)
            pairs.emplace_back(MakeCharacter(), MakeCharacter());

        RunTo(created + 2.9);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_NE(cases[i].request(*pairs[i].first.player, A), std::optional<bool>{true});
        RunTo(created + 3.0);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_NE(cases[i].request(*pairs[i].second.player, A), std::optional<bool>{false});
        Wait(0.5);

        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].what << ", player made at " << created);
            EXPECT_EQ(pairs[i].first.Sounds(), Sounds{});
            EXPECT_EQ(pairs[i].second.Sounds(), (Sounds{{cases[i].sound, "A", created + 3.25}}));
        }
    }
}

// Requests below start after the mute window, at kAwake.
constexpr double kAwake = 4.0;

TEST_F(AnimatorAudioPlayer, JudgesExclusiveRequestsOnlyAgainstAPlayingSound) {
    struct Case {
        std::int32_t playing;  // priority of the exclusive sound that plays, or is pending
        std::int32_t request;
        bool sameClip;
        bool pending;  // request made inside the delay, before the sound has started
        bool accepted;
    };
    const Case cases[] = {
        {2, 1, false, false, false},  // lower priority
        {2, 2, false, false, true},   // equal priority replaces another clip
        {2, 9, true, false, false},   // the clip that plays, whatever the priority
        {0, -1, false, false, false},
        {-5, -3, false, false, true},
        {INT32_MAX, INT32_MIN, false, false, false},
        {INT32_MIN, INT32_MAX, false, false, true},
        {9, 0, false, true, true},  // nothing plays yet: anything goes
        {9, 0, true, true, true},
    };
    std::vector<Character> chars;
    for (std::size_t i = 0; i < std::size(cases); ++i) chars.push_back(MakeCharacter());
    RunTo(kAwake);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(chars[i].player->PlayExclusiveWithPriority(A, cases[i].playing, 1.0f));
    Wait(0.1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.pending) {
            EXPECT_EQ(
                chars[i].player->PlayExclusiveWithPriority(c.sameClip ? A : B, c.request, 1.0f),
                c.accepted)
                << "case " << i;
        }
    }
    Wait(0.3);  // the first sounds have started
    const double asked = world.GameTimeAsDouble();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (!c.pending) {
            EXPECT_EQ(
                chars[i].player->PlayExclusiveWithPriority(c.sameClip ? A : B, c.request, 1.0f),
                c.accepted)
                << "case " << i;
        }
    }
    Wait(0.5);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string second = c.sameClip ? "A" : "B";
        Sounds expected;
        if (c.pending)  // the first request never sounds; the second from its own request on
            expected = {Play(second, kAwake + 0.1 + 0.25)};
        else if (c.accepted)  // the first sound stops at once, the second starts after the delay
            expected = {Play("A", kAwake + 0.25), Stop("A", asked), Play(second, asked + 0.25)};
        else
            expected = {Play("A", kAwake + 0.25)};
        EXPECT_EQ(chars[i].Sounds(), expected) << "case " << i;
    }
}

TEST_F(AnimatorAudioPlayer, ASoundThatEndedByItselfBlocksNothing) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(A, 5, 1.0f));
    RunTo(kAwake + 1.3);  // A (1 s) ended at kAwake + 1.25
    EXPECT_TRUE(c.player->PlayExclusiveWithPriority(A, 0, 1.0f));
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("A", kAwake + 0.25), Play("A", kAwake + 1.55)}));
}

TEST_F(AnimatorAudioPlayer, PlainRequestReplacesTheSoundButNotTheExclusiveState) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(A, 5, 1.0f));
    RunTo(kAwake + 0.5);
    c.player->PlayClip(D, 0.5f);  // A plays on through the delay
    EXPECT_TRUE(c.source->IsPlaying());
    RunTo(kAwake + 1.0);
    // D plays; the requests are still judged against A with priority 5.
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority(B, 4, 1.0f));
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority(A, 100, 1.0f));
    EXPECT_TRUE(c.player->PlayExclusiveWithPriority(B, 5, 1.0f));
    Wait(0.5);
    EXPECT_EQ(c.Sounds(),
              (Sounds{Play("A", kAwake + 0.25), Stop("A", kAwake + 0.75), Play("D", kAwake + 0.75),
                      Stop("D", kAwake + 1.0), Play("B", kAwake + 1.25)}));
    EXPECT_FLOAT_EQ(c.source->Record()[2].volume, 0.5f);
}

TEST_F(AnimatorAudioPlayer, PlainRequestCancelsAPendingExclusiveOne) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(A, 5, 1.0f));
    RunTo(kAwake + 0.1);
    c.player->PlayClip(D, 1.0f);
    RunTo(kAwake + 0.5);
    // The cancelled request still stands as the last accepted one.
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority(A, 9, 1.0f));
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority(B, 4, 1.0f));
    Wait(1.0);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("D", kAwake + 0.35)}));
}

TEST_F(AnimatorAudioPlayer, StopCancelsPendingPlaybackButNotOneShots) {
    using Player = Murl::AnimatorAudioPlayer;
    struct Case {
        const char* what;
        std::function<void(Player&, platform::AudioClip&)> request;
        bool sounds;
    };
    const Case cases[] = {
        {"PlayOneShot", [](Player& p, auto& c) { p.PlayOneShot(c, 1.0f); }, true},
        {"PlayClip", [](Player& p, auto& c) { p.PlayClip(c, 1.0f); }, false},
        {"exclusive", [](Player& p, auto& c) { p.PlayExclusiveWithPriority(c, 3, 1.0f); }, false},
    };
    std::vector<Character> chars;
    for (std::size_t i = 0; i < std::size(cases); ++i) chars.push_back(MakeCharacter());
    RunTo(kAwake);
    for (std::size_t i = 0; i < std::size(cases); ++i) cases[i].request(*chars[i].player, A);
    RunTo(kAwake + 0.2);
    for (auto& c : chars) c.player->Stop();
    Wait(1.0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(chars[i].Sounds(),
                  cases[i].sounds ? Sounds{OneShot("A", kAwake + 0.25)} : Sounds{})
            << cases[i].what;
}

TEST_F(AnimatorAudioPlayer, StopSilencesTheSourceAndForgetsTheExclusiveRequest) {
    Character c = MakeCharacter();
    RunTo(1.0);
    c.source->SetClip(B);  // something the scene plays by itself, inside the mute window
    c.source->Play();
    RunTo(1.5);
    c.player->Stop();
    EXPECT_FALSE(c.source->IsPlaying());

    RunTo(kAwake);
    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(A, 5, 1.0f));
    RunTo(kAwake + 0.5);
    c.player->Stop();
    c.player->PlayClip(A, 1.0f);
    RunTo(kAwake + 1.0);
    // With the request forgotten, A playing by a plain request no longer blocks A.
    EXPECT_TRUE(c.player->PlayExclusiveWithPriority(A, 0, 1.0f));
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("B", 1.0), Stop("B", 1.5), Play("A", kAwake + 0.25),
                                  Stop("A", kAwake + 0.5), Play("A", kAwake + 0.75),
                                  Stop("A", kAwake + 1.0), Play("A", kAwake + 1.25)}));
}

TEST_F(AnimatorAudioPlayer, PlayExclusiveIsPriorityZeroAtFullVolume) {
    Character c = MakeCharacter();
    c.source->SetVolume(0.2f);
    RunTo(kAwake);
    c.player->PlayExclusive(A);
    Wait(0.5);
    ASSERT_EQ(c.Sounds(), (Sounds{Play("A", kAwake + 0.25)}));
    EXPECT_FLOAT_EQ(c.source->Record()[0].volume, 1.0f);

    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(B, 1, 1.0f));
    Wait(0.5);
    c.player->PlayExclusive(D);  // lower than B's priority 1
    Wait(0.5);
    EXPECT_EQ(c.Sounds().back(), Play("B", kAwake + 0.75));
}

TEST_F(AnimatorAudioPlayer, OneShotsOverlapAndCancelNothing) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    ASSERT_TRUE(c.player->PlayExclusiveWithPriority(B, 7, 0.4f));
    c.player->PlayOneShot(A, 2.5f);  // the pending sound stays pending
    RunTo(kAwake + 0.5);
    c.player->PlayOneShot(A, 1.0f);  // B plays on under it
    // The priority state is untouched: B's priority 7 still rules.
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority(D, 6, 1.0f));
    // Accepting D cancels the stored routine, B's, which has ended; the pending one-shot is not
    // touched. Stopping the source cuts the one-shot that sounds.
    EXPECT_TRUE(c.player->PlayExclusiveWithPriority(D, 7, 1.0f));
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), (Sounds{Play("B", kAwake + 0.25),
                                  OneShot("A", kAwake + 0.25),
                                  Stop("B", kAwake + 0.5),
                                  {platform::AudioEvent::Kind::OneShotStop, "A", kAwake + 0.5},
                                  OneShot("A", kAwake + 0.75),
                                  Play("D", kAwake + 0.75)}));
    // The player passes volumes on unchanged; a one-shot's volume scale is not clamped.
    EXPECT_FLOAT_EQ(c.source->Record()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(c.source->Record()[1].volume, 2.5f);
}

TEST_F(AnimatorAudioPlayer, DoesNothingWithoutASourceOrClip) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    EXPECT_FALSE(c.player->PlayExclusiveWithPriority({}, 0, 1.0f));
    c.player->PlayClip({}, 1.0f);
    c.player->PlayOneShot({}, 1.0f);

    Character unwired = MakeCharacter();
    unwired.player->audioSource = {};
    RunTo(kAwake + 3.0);
    EXPECT_FALSE(unwired.player->PlayExclusiveWithPriority(A, 0, 1.0f));
    unwired.player->PlayClip(A, 1.0f);
    unwired.player->PlayOneShot(A, 1.0f);
    unwired.player->Stop();
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), Sounds{});
    EXPECT_EQ(unwired.Sounds(), Sounds{});
}

TEST_F(AnimatorAudioPlayer, PendingSoundsEndSilentlyWhenTheSourceGoes) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    c.player->PlayClip(A, 1.0f);
    c.player->PlayOneShot(B, 1.0f);
    world.Destroy(platform::Ref<platform::Object>(&c.source->GetSceneObject()));
    Wait(0.5);
    EXPECT_FALSE(c.player->AudioSource());
    EXPECT_EQ(world.FindObjectOfType<platform::AudioSource>(), nullptr);
}

TEST_F(AnimatorAudioPlayer, StopWithoutASourceCancelsNothing) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    c.player->PlayClip(A, 1.0f);
    world.Destroy(platform::Ref<platform::Object>(&c.source->GetSceneObject()));
    Wait(0.1);
    c.player->Stop();
    // Given a new source before the delay is over, the pending sound plays there.
    Character rewired = c;
    rewired.source = &world.CreateObject("Spare").AddComponent<platform::AudioSource>();
    c.player->audioSource = rewired.source;
    Wait(0.5);
    EXPECT_EQ(rewired.Sounds(), (Sounds{Play("A", kAwake + 0.25)}));
}

TEST_F(AnimatorAudioPlayer, PendingSoundsEndWithThePlayer) {
    Character c = MakeCharacter();
    RunTo(kAwake);
    c.player->PlayClip(A, 1.0f);
    c.player->PlayOneShot(B, 1.0f);
    world.Destroy(platform::Ref<platform::Object>(c.player));
    Wait(0.5);
    EXPECT_EQ(c.Sounds(), Sounds{});
}

TEST_F(AnimatorAudioPlayer, SetsTriggersOnItsOwnStateMachineAtAnyTime) {
    Character c = MakeCharacter();
    c.animator->AddParameter("Jump", platform::AnimatorParameterType::Trigger);
    RunTo(1.0);  // inside the mute window
    c.player->SetTrigger("Jump");
    c.player->SetTrigger("");
    EXPECT_TRUE(c.animator->IsTriggerSet("Jump"));
    ASSERT_EQ(c.animator->Record().size(), 1u);  // the empty name set nothing

    // Without a state machine on the player's object (one added later is not looked up).
    Character bare = MakeCharacter(/*withAnimator=*/false);
    auto& late = bare.object->AddComponent<platform::Animator>();
    late.AddParameter("Jump", platform::AnimatorParameterType::Trigger);
    bare.player->SetTrigger("Jump");
    EXPECT_TRUE(late.Record().empty());
}

}  // namespace
}  // namespace audio_test

/*
 * Runs one source through clips of known length in a test world and compares what it says is
 * sounding, how many one-shots it counts and which events it recorded. World time moves on as a
 * test steps frames, so the tests set the source up, call it, wait and ask again. Recorded times
 * count from the start of the world, not from the latest play. The source's own sound and its
 * one-shots are tracked apart, but stopping or disabling the source ends both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/AudioSource.h"
#include "support/WorldFixture.h"

using platform::AssetStore;
using platform::AudioClip;
using platform::AudioEvent;
using platform::AudioSource;

namespace {

// Frames of a quarter second keep game time exact, so a clip's end falls on a frame.
constexpr float kFrame = 0.25f;

class AudioSourcePlayback : public testing_support::WorldTest {
  protected:
    AudioClip& one = AssetStore::Create<AudioClip>("one", 1.0f);  // 1 s long
    AudioClip& other = AssetStore::Create<AudioClip>("other", 2.0f);
    AudioSource& source = world.CreateObject("Speaker").AddComponent<AudioSource>();

    // Rounds to whole frames, so pass multiples of kFrame: 0.75 gives 3 frames, while 0.3 would
    // give 1 and advance just 0.25 s.
    void Wait(float seconds) {
        StepFrames(static_cast<int>(std::lround(seconds / kFrame)), kFrame);
    }
};

TEST_F(AudioSourcePlayback, PlaysForTheClipLengthAndIsSilentFromItsEnd) {
    // Moves the clock off zero first, so the recorded time of 0.5 can be told from a time within
    // the clip. The sound then runs from 0.5 to 1.5.
    Wait(0.5f);
    source.SetClip(one);
    source.SetVolume(0.5f);
    source.Play();
    Wait(0.75f);
    EXPECT_TRUE(source.IsPlaying());
    Wait(0.25f);  // exactly one clip length after the start
    EXPECT_FALSE(source.IsPlaying());

    ASSERT_EQ(source.Record().size(), 1u);  // running out by itself is not recorded
    const AudioEvent& e = source.Record()[0];
    EXPECT_EQ(e.kind, AudioEvent::Kind::Play);
    EXPECT_DOUBLE_EQ(e.time, 0.5);
    EXPECT_EQ(e.clipName, "one");
    EXPECT_FLOAT_EQ(e.volume, 0.5f);

    source.Play();  // from the start again
    Wait(0.75f);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourcePlayback, StopSilencesUntilTheNextPlayAndRecordsOnlyWhatItCut) {
    EXPECT_FALSE(source.IsPlaying());  // before any play
    source.SetClip(one);
    source.Play();
    Wait(0.5f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    Wait(0.25f);
    EXPECT_FALSE(source.IsPlaying());
    source.Stop();  // nothing plays: nothing to record
    Wait(1.0f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());

    // The first play is at 0 and the stop at 0.5; 0.25 + 1.0 s of silence puts the second play at
    // 1.75. The stop call at 0.75 left no entry, so that play has index 2.
    const auto& r = source.Record();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].kind, AudioEvent::Kind::Stop);
    EXPECT_DOUBLE_EQ(r[1].time, 0.5);
    EXPECT_EQ(r[2].kind, AudioEvent::Kind::Play);
    EXPECT_DOUBLE_EQ(r[2].time, 1.75);
}

TEST_F(AudioSourcePlayback, LoopsWhileTheFlagIsOnAndFinishesThePassWhenItGoesOff) {
    source.SetClip(one);
    source.SetLoop(true);
    source.Play();
    EXPECT_TRUE(source.Record()[0].loop);
    // 2.5 s is half way through the third pass (2.0 to 3.0), so a source that cut at once when the
    // flag goes off would fail the next check.
    Wait(2.5f);
    EXPECT_TRUE(source.IsPlaying());
    source.SetLoop(false);  // the third pass runs to 3.0
    Wait(0.25f);
    EXPECT_TRUE(source.IsPlaying());
    Wait(0.25f);
    EXPECT_FALSE(source.IsPlaying());
    source.SetLoop(true);  // an ended sound stays ended
    EXPECT_FALSE(source.IsPlaying());

    source.Play();  // a once-playing clip can be made to loop before its end
    // The flag is still on from the check above and has to go off before the first pass ends.
    source.SetLoop(false);
    Wait(0.5f);
    source.SetLoop(true);
    // This is 3.5 s after the start of a 1 s clip, so only the flag set at 0.5 s can keep it
    // sounding.
    Wait(3.0f);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioSourcePlayback, OneShotsOverlapAndLeaveTheSourceAlone) {
    source.SetClip(one);
    source.SetVolume(0.8f);
    source.Play();
    // The same clip twice at once: the second call adds a sound and does not restart the first.
    source.PlayOneShot(other, 0.3f);
    source.PlayOneShot(other, 2.0f);
    EXPECT_EQ(source.SoundingOneShots(), 2);
    EXPECT_EQ(source.Clip(), &one);
    EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
    // The source's own 1 s clip ends here, while both 2 s one-shots have a second to go.
    Wait(1.0f);
    EXPECT_FALSE(source.IsPlaying());  // one-shots do not count as the source playing
    EXPECT_EQ(source.SoundingOneShots(), 2);
    Wait(1.0f);
    EXPECT_EQ(source.SoundingOneShots(), 0);

    source.SetLoop(true);  // one-shots never loop
    // A negative volume does not reject the one-shot: it is recorded, with volume 0.
    source.PlayOneShot(one, -1.0f);
    EXPECT_FLOAT_EQ(source.Record().back().volume, 0.0f);
    Wait(1.0f);
    EXPECT_EQ(source.SoundingOneShots(), 0);
}

TEST_F(AudioSourcePlayback, StopCutsSoundingOneShots) {
    // The source has no clip set here; a one-shot brings its own.
    source.PlayOneShot(other, 0.5f);
    Wait(0.5f);
    source.Stop();
    EXPECT_EQ(source.SoundingOneShots(), 0);
    const auto& r = source.Record();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, AudioEvent::Kind::OneShot);
    EXPECT_EQ(r[1].kind, AudioEvent::Kind::OneShotStop);
    EXPECT_DOUBLE_EQ(r[1].time, 0.5);
    EXPECT_FLOAT_EQ(r[1].volume, 0.5f);
}

TEST_F(AudioSourcePlayback, AnotherClipStopsTheSoundThatPlays) {
    source.SetClip(one);
    source.Play();
    Wait(0.25f);
    source.SetClip(one);  // the same clip changes nothing
    EXPECT_TRUE(source.IsPlaying());
    source.SetClip(other);
    EXPECT_FALSE(source.IsPlaying());
    ASSERT_EQ(source.Record().size(), 2u);
    EXPECT_EQ(source.Record()[1].kind, AudioEvent::Kind::Stop);
    // The stop entry names the clip that was cut, not the one being set.
    EXPECT_EQ(source.Record()[1].clipName, "one");
}

TEST_F(AudioSourcePlayback, NothingSoundsWithoutAPlayableClipOrWhileDisabled) {
    source.Play();  // no clip
    source.PlayOneShot({}, 1.0f);
    EXPECT_TRUE(source.Record().empty());

    // A length that is not a number becomes 0. Looping is switched on as well, because even then a
    // clip of no length must not count as playing.
    AudioClip& empty = AssetStore::Create<AudioClip>("empty", std::nanf(""));
    EXPECT_EQ(empty.Length(), 0.0f);
    source.SetClip(empty);
    source.SetLoop(true);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());

    source.SetClip(one);
    source.Play();
    world.Destroy(platform::Ref<platform::Object>(&one));
    Wait(0.25f);
    EXPECT_FALSE(source.IsPlaying());  // its clip is gone

    // The clip `one` was destroyed above, so its reference must not be used again and this part
    // needs a clip of its own.
    AudioClip& again = AssetStore::Create<AudioClip>("again", 1.0f);
    source.SetClip(again);
    source.Play();
    source.PlayOneShot(again, 1.0f);
    source.SetEnabled(false);  // disabling silences everything
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.SoundingOneShots(), 0);
    // Counted after disabling, so entries made by the disabling itself do not matter; only the two
    // calls below could change the number.
    const auto before = source.Record().size();
    source.Play();
    source.PlayOneShot(again, 1.0f);
    EXPECT_EQ(source.Record().size(), before);
}

TEST_F(AudioSourcePlayback, VolumeIsClampedAndACopyIsSilent) {
    // The last case needs its own handling in the setter: NaN compares false with everything, so
    // plain range comparisons could let it through.
    const struct {
        float in, out;
    } cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        source.SetVolume(c.in);
        EXPECT_EQ(source.Volume(), c.out) << c.in;
    }

    auto& tpl = world.CreateTemplate("Tpl");
    auto& orig = tpl.AddComponent<AudioSource>();
    orig.SetClip(one);
    orig.SetVolume(0.5f);
    orig.SetLoop(true);
    auto& copy = *world.Instantiate(tpl).GetComponent<AudioSource>();
    EXPECT_EQ(copy.Clip(), &one);
    EXPECT_FLOAT_EQ(copy.Volume(), 0.5f);
    EXPECT_TRUE(copy.Loop());
    EXPECT_FALSE(copy.IsPlaying());
    EXPECT_TRUE(copy.Record().empty());
}

}  // namespace

// Sound sources with the dummy SDL driver (a real mixer that plays into
// nothing) and with no device at all: the state the game reads is the same.
#include <SDL_mixer.h>
#include <stdlib.h>

#include <set>

#include "backends/audio/Audio.h"
#include "backends/os/ServicesTestUtil.h"
#include "engine/Engine.h"

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioDevice;
using engine::SoundSource;

namespace {

// The length comes from the sample count, seconds times rate cut to a whole number: 0.5 s at 44100
// gives 22050 samples. No duration is stored beside it.
AudioClipPtr MakeClip(const std::string& name, double seconds, int rate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->samples.resize(static_cast<size_t>(seconds * rate));
    // A sawtooth that climbs from -5000 to 4900 every 100 samples. The sum is done in unsigned
    // size_t and wraps for the first 50 of them; the cast to int16_t brings the negative value
    // back, so i = 0 gives -5000.
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<int16_t>((i % 100) * 100 - 5000);
    return clip;
}

// The device is static state shared by all tests, so it is closed and enabled again on both sides
// of each one. TearDown runs before eng is destroyed: sources that a test leaves behind are still
// there when the device closes under them.
class SoundSourceTest : public ::testing::Test {
protected:
    engine::Engine eng;
    // Clips far longer than any test, so "still playing" never depends on speed.
    AudioClipPtr longA = MakeClip("a", 30.0);
    AudioClipPtr longB = MakeClip("b", 30.0, 22050);  // another rate: converted too

    void SetUp() override {
        // The last argument 0 keeps a value that is already set, so a driver chosen outside the
        // test wins.
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; a bare run must not look for speakers
        AudioDevice::Close();
        AudioDevice::SetEnabled(true);
    }
    void TearDown() override {
        AudioDevice::Close();
        AudioDevice::SetEnabled(true);
    }
    // The pointer is borrowed: the object lives in eng, and a test must not use it after
    // destroying that object.
    SoundSource* NewSource(const std::string& name = "speaker") {
        return eng.CreateObject(name)->AddComponent<SoundSource>();
    }
};

}  // namespace

// With no mixer to ask, whether a source plays can only follow from the clip's length and the time
// the engine has run. The steps below check that arithmetic.
TEST_F(SoundSourceTest, WithoutADeviceASourceIsSilentButKeepsItsState) {
    // Captures from before the first Open, because the warning count at the end covers the whole
    // test.
    testutil::LogCapture log;
    AudioDevice::SetEnabled(false);  // what --headless does
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::Open());
    SoundSource* s = NewSource();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->LastPlayed(), nullptr);

    s->clip = MakeClip("one second", 1.0);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // -1 means the source has no channel, although it counts as playing.
    EXPECT_EQ(s->Channel(), -1);
    eng.RunSeconds(0.3);
    EXPECT_TRUE(s->IsPlaying());

    s->clip = MakeClip("a fifth", 0.2);
    s->Play();  // cuts the first off: from now on only the 0.2 s clip counts
    EXPECT_EQ(s->PlayCount(), 2);
    EXPECT_EQ(s->LastPlayed(), s->clip.get());
    eng.RunSeconds(0.1);
    EXPECT_TRUE(s->IsPlaying());
    // The second clip began at 0.3 s and lasts 0.2 s, so it ran out at 0.5 s.
    eng.RunSeconds(0.2);  // 0.6 s in: the first clip would still be playing
    EXPECT_FALSE(s->IsPlaying());

    s->loop = true;
    s->Play();
    // Ten times the length of the 0.2 s clip, so only looping can keep it playing.
    eng.RunSeconds(2.0);
    EXPECT_TRUE(s->IsPlaying()) << "a loop plays until stopped";
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    // One for each Play: neither the repeats of a loop nor Stop change the count.
    EXPECT_EQ(s->PlayCount(), 3);
    EXPECT_EQ(log.Warnings(), 1) << "one warning for the whole silent run:\n" << log.All();
}

TEST_F(SoundSourceTest, ADeviceThatCannotBeOpenedGivesOneWarningAndSilence) {
    testutil::LogCapture log;
    {
        // The bad name holds only inside this block; the Plays below run with the former value
        // back in place.
        testutil::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_FALSE(AudioDevice::Open());
    }
    EXPECT_FALSE(AudioDevice::Available());
    SoundSource* s = NewSource();
    s->clip = MakeClip("short", 0.1);
    s->Play();
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    eng.RunSeconds(0.2);
    EXPECT_FALSE(s->IsPlaying());
    // The failed Open accounts for the one warning; the two Plays after it must add none.
    EXPECT_EQ(log.Warnings(), 1) << log.All();
}

TEST_F(SoundSourceTest, ASourceOwnsOneChannelAndPlayingAgainCutsOffTheLastClip) {
    ASSERT_TRUE(AudioDevice::Open()) << "the dummy driver must open";
    EXPECT_GE(AudioDevice::ChannelCount(), AudioDevice::kInitialChannels);
    SoundSource* s = NewSource();
    s->clip = longA;
    s->Play();
    int channel = s->Channel();
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(s->IsPlaying());
    // Mix_Playing(-1) counts the playing channels of the whole mixer, so a sound left running on a
    // channel that no source knows of would show up here.
    EXPECT_EQ(Mix_Playing(-1), 1);

    s->clip = longB;
    s->Play();
    EXPECT_EQ(s->Channel(), channel);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the second clip replaced the first";
    EXPECT_EQ(s->PlayCount(), 2);
    EXPECT_EQ(s->LastPlayed(), longB.get());
    EXPECT_TRUE(s->IsPlaying());

    SoundSource* other = NewSource("other");
    other->clip = longA;
    other->Play();
    EXPECT_NE(other->Channel(), channel);
    EXPECT_EQ(Mix_Playing(-1), 2);
    // Three Plays but two clips: longA, played by both sources, has one cache entry.
    EXPECT_EQ(AudioDevice::CachedClipCount(), 2) << "each clip converted once";

    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Mix_Playing(-1), 1);

    // Destroying a source halts it and frees its channel for the next one.
    int otherChannel = other->Channel();
    // The flush carries out the destruction, so it has to come before the mixer is counted.
    other->GetObject().Destroy();
    eng.FlushDestroyed();
    EXPECT_EQ(Mix_Playing(-1), 0);
    SoundSource* next = NewSource("next");
    next->clip = longA;
    next->Play();
    // s is stopped but still exists, so the newcomer is expected on the channel just given back
    // and not on the one s had.
    EXPECT_EQ(next->Channel(), otherChannel);
}

TEST_F(SoundSourceTest, VolumeAndMuteFollowWhilePlaying) {
    ASSERT_TRUE(AudioDevice::Open());
    SoundSource* s = NewSource();
    s->clip = longA;
    s->volume = 0.5f;
    s->Play();
    const int ch = s->Channel();
    // A volume of -1 asks the mixer without changing anything. The scale is 0 to 128, so 0.5 gives
    // 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 64);
    struct Step {
        float volume;
        bool mute;
        int mixer;  // 0..128
    };
    // Volumes are held to 0..1 before scaling: 0.25 gives 32, 3.0 gives 128 and -1.0 gives 0. Mute
    // wins over any volume, and a volume changed while muted (1.0 here) is heard once the mute
    // ends.
    const Step steps[] = {{0.25f, false, 32}, {0.25f, true, 0},   {1.0f, true, 0},
                          {1.0f, false, 128}, {3.0f, false, 128}, {-1.0f, false, 0}};
    for (const Step& step : steps) {
        s->volume = step.volume;
        s->mute = step.mute;
        // The fields are plain data; it takes one frame's Update to carry them to the mixer.
        eng.RunFrames(1);
        EXPECT_EQ(Mix_Volume(ch, -1), step.mixer) << step.volume << (step.mute ? " muted" : "");
    }
    EXPECT_TRUE(s->IsPlaying()) << "a muted source is still playing";

    s->volume = 0.5f;
    s->mute = true;
    s->Play();  // starts at the volume it has now, without waiting for Update
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
}

TEST_F(SoundSourceTest, TheMixerGrowsWhenEveryChannelIsOwned) {
    ASSERT_TRUE(AudioDevice::Open());
    // Six more than the mixer starts with, so the last sources find no free channel unless it
    // grows.
    const int n = AudioDevice::kInitialChannels + 6;
    std::set<int> channels;
    for (int i = 0; i < n; ++i) {
        SoundSource* s = NewSource("s" + std::to_string(i));
        s->clip = longA;
        s->Play();
        channels.insert(s->Channel());
    }
    EXPECT_EQ(static_cast<int>(channels.size()), n);
    // A single source left without a channel would still add one distinct value, -1, and pass the
    // size check above.
    EXPECT_EQ(channels.count(-1), 0u);
    EXPECT_GE(AudioDevice::ChannelCount(), n);
    EXPECT_EQ(Mix_Playing(-1), n);
}

TEST_F(SoundSourceTest, SourcesOutliveACloseOfTheDevice) {
    ASSERT_TRUE(AudioDevice::Open());
    SoundSource* s = NewSource();
    s->clip = MakeClip("half", 0.5);
    s->Play();
    ASSERT_GE(s->Channel(), 0);
    AudioDevice::Close();
    // Closing drops the converted clips too, so the next Play has to convert again.
    EXPECT_EQ(AudioDevice::CachedClipCount(), 0);
    EXPECT_EQ(s->Channel(), -1) << "a channel of a closed device is no channel";
    s->volume = 0.3f;
    eng.RunFrames(1);  // Update must not touch the closed mixer
    s->Play();         // opens the device again, with a fresh channel
    EXPECT_TRUE(AudioDevice::Available());
    EXPECT_GE(s->Channel(), 0);
    // 0.3 * 128 is 38.4, cut to 38: the volume set while the device was closed reaches the new
    // channel.
    EXPECT_EQ(Mix_Volume(s->Channel(), -1), 38);

    AudioDevice::SetEnabled(false);  // turning audio off closes the device
    EXPECT_FALSE(AudioDevice::Available());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // Longer than the 0.5 s clip, which is timed without a mixer from here on.
    eng.RunSeconds(0.6);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SoundSourceTest, ASourceWithoutAClipWarnsAndStops) {
    ASSERT_TRUE(AudioDevice::Open());
    SoundSource* s = NewSource();
    s->clip = longA;
    s->Play();
    // Starts after the good Play, so that only the Plays without sound are counted.
    testutil::LogCapture log;
    s->clip = nullptr;
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    // A Play without a clip is not counted, yet it still stops what was playing before.
    EXPECT_EQ(s->PlayCount(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(log.Warnings(), 1);

    s->clip = std::make_shared<AudioClip>();  // empty: counted, reported once, silent
    s->Play();
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    // One for the missing clip and one for the empty clip, however often that is played.
    EXPECT_EQ(log.Warnings(), 2);
}

TEST_F(SoundSourceTest, AClipMadeOnDemandIsMadeOnlyWhenADeviceNeedsItsSamples) {
    int made = 0;
    auto clip = std::make_shared<AudioClip>();
    clip->name = "made on demand";
    clip->sampleRate = 22050;
    // Stands in for the sample count until there are samples: 11025 at 22050 per second is 0.5 s.
    clip->madeCount = 11025;
    // The counter is captured by reference, while the clip is shared with a source in eng and
    // outlives this function. make must therefore not run once the test body has ended.
    clip->make = [&made] {
        ++made;
        return std::vector<int16_t>(11025, 1000);
    };
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f) << "known before it is made";

    AudioDevice::SetEnabled(false);
    SoundSource* s = NewSource();
    s->clip = clip;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    eng.RunSeconds(0.6);
    EXPECT_FALSE(s->IsPlaying()) << "the silent source keeps the clip's length";
    EXPECT_EQ(made, 0) << "no device: nothing synthesised";
    EXPECT_FALSE(clip->Made());

    AudioDevice::SetEnabled(true);
    s->Play();
    // The second Play finds the clip converted already and must not call make again.
    s->Play();
    EXPECT_EQ(made, 1) << "made for the device's first conversion, and only then";
    EXPECT_TRUE(clip->Made());
    EXPECT_EQ(clip->Samples().size(), 11025u);
    // Samples() hands out what was made before, so asking for it leaves the count at 1.
    EXPECT_EQ(made, 1);
}

// The synthesised sounds: all there, clean at the edges, never at full
// scale, and different from each other in the ways the game relies on.
#include <cmath>
#include <cstring>

#include "backends/os/ServicesTestUtil.h"
#include "scenes/SoundBank.h"

using engine::AudioClip;

namespace {

// Gives the largest absolute sample in decibels relative to 32767: full scale is 0, and a peak of
// 23198 is about -3. Samples are widened to int first because -32768 has no positive counterpart
// in 16 bits. A silent clip gives minus infinity.
double PeakDb(const AudioClip& c) {
    int peak = 0;
    for (int16_t s : c.Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return 20 * std::log10(peak / 32767.0);
}

// Sign changes per second over [from, to) seconds: a crude but robust
// measure of how high a sound sits.
double CrossingsPerSecond(const AudioClip& c, double from, double to) {
    // The window includes its first sample and excludes its last, and its end is cut to the clip's
    // length. The start is not cut, so it must lie inside the clip: b - a is unsigned.
    size_t a = static_cast<size_t>(from * c.sampleRate),
           b = std::min(c.Samples().size(), size_t(to * c.sampleRate));
    int crossings = 0;
    // Zero counts as positive, so 5, 0, -3 is one change. A pure tone changes sign twice per
    // cycle, so 440 Hz reads as about 880.
    for (size_t i = a + 1; i < b; ++i) crossings += (c.Samples()[i - 1] < 0) != (c.Samples()[i] < 0);
    return crossings / (double(b - a) / c.sampleRate);
}

// Root mean square over [from, to) as a fraction of full scale: 0 is silence, and a sine peaking
// at half scale reads about 0.35. Unlike the peak, it tells how loud a stretch is as a whole.
double Rms(const AudioClip& c, double from, double to) {
    size_t a = static_cast<size_t>(from * c.sampleRate),
           b = std::min(c.Samples().size(), size_t(to * c.sampleRate));
    double sum = 0;
    // Summed as double, since a few squared loud samples would already overflow a 32-bit integer.
    for (size_t i = a; i < b; ++i) sum += double(c.Samples()[i]) * c.Samples()[i];
    return std::sqrt(sum / double(b - a)) / 32767.0;
}

}  // namespace

TEST(SoundBank, EveryClipIsThereWithASensibleLengthAndLevel) {
    const scenes::SoundBank& bank = scenes::Sounds();
    // These sizes are asserted, not just expected, because the table below indexes into the lists.
    // Together they make 15 clips, one for each row.
    ASSERT_EQ(bank.clips.size(), 11u);
    ASSERT_EQ(bank.borderClips.size(), 2u);
    ASSERT_EQ(bank.tokanClips.size(), 2u);
    struct Case {
        const engine::AudioClipPtr& clip;
        const char* what;
        double minSeconds, maxSeconds;
        double peakDb;  // about -3 dBFS, except the quiet spare click
    };
    const Case cases[] = {
        {bank.clips[SoundIndex(SoundId::ButtonTap)], "button tap", 0.03, 0.15, -3},
        {bank.clips[SoundIndex(SoundId::StrikerShot)], "striker shot", 0.08, 0.4, -3},
        {bank.clips[SoundIndex(SoundId::UnusedClick)], "spare click", 0.02, 0.15, -12},
        {bank.clips[SoundIndex(SoundId::StrikerPocketed)], "striker pocketed", 0.2, 0.8, -3},
        {bank.clips[SoundIndex(SoundId::StrikerHitsPiece)], "striker hits a piece", 0.04, 0.15, -3},
        {bank.clips[SoundIndex(SoundId::MatchWon)], "match won", 1.0, 2.0, -3},
        {bank.clips[SoundIndex(SoundId::PopUpOpens)], "pop-up opens", 0.08, 0.4, -3},
        {bank.clips[SoundIndex(SoundId::PopUpCloses)], "pop-up closes", 0.08, 0.4, -3},
        {bank.clips[SoundIndex(SoundId::PieceReturns)], "piece returns", 0.15, 0.6, -3},
        {bank.clips[SoundIndex(SoundId::QueenWon)], "queen won", 0.6, 2.0, -3},
        {bank.clips[SoundIndex(SoundId::Foul)], "foul", 0.3, 1.0, -3},
        {bank.borderClips[SoundIndex(BorderSoundId::StrikerHitsBorder)], "striker hits the border", 0.1, 0.5,
         -3},
        {bank.borderClips[SoundIndex(BorderSoundId::PieceHitsBorder)], "piece hits the border", 0.08, 0.4,
         -3},
        {bank.tokanClips[SoundIndex(TokanSoundId::PieceHitsPiece)], "piece hits a piece", 0.03, 0.15, -3},
        {bank.tokanClips[SoundIndex(TokanSoundId::PiecePocketed)], "piece pocketed", 0.15, 0.6, -3},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.clip) << c.what;
        const AudioClip& clip = *c.clip;
        // The insert reports false for a name already seen. The names also become file names when
        // the bank is written out, so a duplicate would overwrite another sound.
        EXPECT_TRUE(names.insert(clip.name).second) << "names tell the files apart: " << clip.name;
        EXPECT_EQ(clip.sampleRate, 44100) << c.what;
        ASSERT_FALSE(clip.Samples().empty()) << c.what;
        EXPECT_GE(clip.Length(), c.minSeconds) << c.what;
        EXPECT_LE(clip.Length(), c.maxSeconds) << c.what;
        // With this tolerance a target of -3 accepts peaks from about 66 to 76 percent of full
        // scale.
        EXPECT_NEAR(PeakDb(clip), c.peakDb, 0.6) << c.what;
        for (int16_t s : clip.Samples())
            ASSERT_LT(std::abs(int(s)), 32767) << c.what << " touches full scale";
        // No click where the clip starts or stops: the edges are at rest.
        EXPECT_LT(std::abs(int(clip.Samples().front())), 330) << c.what;
        // 330 is about one percent of full scale.
        EXPECT_LT(std::abs(int(clip.Samples().back())), 330) << c.what;
        // One quiet last sample could be a loud wave just crossing zero, so the last 2 ms, about
        // 88 samples, must be quiet together.
        EXPECT_LT(Rms(clip, clip.Length() - 0.002, clip.Length()), 0.01) << c.what << " ends abruptly";
    }
}

TEST(SoundBank, ClipsAreMadeOnlyWhenAskedAndKeepTheLengthTheyAnnounce) {
    // A bank of its own is needed here: the clips of the shared one may already have been made by
    // another test.
    scenes::SoundBank bank = scenes::BuildSoundBank();
    for (const auto* list : {&bank.clips, &bank.borderClips, &bank.tokanClips})
        for (const engine::AudioClipPtr& clip : *list) {
            EXPECT_FALSE(clip->Made()) << clip->name << ": a new bank has made nothing yet";
            // Read before anything asks for the samples, so this is the length promised in
            // advance; it is compared again once they exist.
            const float announced = clip->Length();
            EXPECT_EQ(clip->make().size(), clip->madeCount) << clip->name;
            EXPECT_EQ(clip->Samples().size(), clip->madeCount) << clip->name;
            EXPECT_TRUE(clip->Made());
            EXPECT_EQ(clip->Length(), announced) << clip->name;
        }
}

TEST(SoundBank, SynthesisIsDeterministicAndBuiltOnce) {
    scenes::SoundBank a = scenes::BuildSoundBank(), b = scenes::BuildSoundBank();
    // Two separately built banks must agree sample for sample, so the synthesis cannot depend on
    // an unseeded random source or on what was made before.
    for (size_t i = 0; i < a.clips.size(); ++i) EXPECT_EQ(a.clips[i]->Samples(), b.clips[i]->Samples()) << i;
    EXPECT_EQ(a.tokanClips[0]->Samples(), b.tokanClips[0]->Samples());
    // Addresses are compared, not contents: the shared bank is one object, while BuildSoundBank
    // returns a new one at each call.
    EXPECT_EQ(&scenes::Sounds(), &scenes::Sounds());
    EXPECT_EQ(scenes::Sounds().clips[0], scenes::Sounds().clips[0])
        << "the same clip, so it is converted once";
}

TEST(SoundBank, SoundsDifferTheWayTheirNamesSay) {
    const scenes::SoundBank& bank = scenes::Sounds();
    const AudioClip& strikerClack = *bank.clips[SoundIndex(SoundId::StrikerHitsPiece)];
    const AudioClip& pieceClack = *bank.tokanClips[SoundIndex(TokanSoundId::PieceHitsPiece)];
    EXPECT_LT(pieceClack.Length(), strikerClack.Length());
    // Only the first 30 ms are compared, a stretch that even the shortest allowed piece clack
    // fills.
    EXPECT_GT(CrossingsPerSecond(pieceClack, 0, 0.03), CrossingsPerSecond(strikerClack, 0, 0.03))
        << "two small pieces sound higher than the striker on a piece";

    const AudioClip& deep = *bank.borderClips[SoundIndex(BorderSoundId::StrikerHitsBorder)];
    const AudioClip& light = *bank.borderClips[SoundIndex(BorderSoundId::PieceHitsBorder)];
    EXPECT_LT(CrossingsPerSecond(deep, 0, 0.05), CrossingsPerSecond(light, 0, 0.05));
    // For a pure tone this limit would be 750 Hz.
    EXPECT_LT(CrossingsPerSecond(deep, 0, 0.05), 1500) << "a deep knock, not a click";

    const AudioClip& opens = *bank.clips[SoundIndex(SoundId::PopUpOpens)];
    const AudioClip& closes = *bank.clips[SoundIndex(SoundId::PopUpCloses)];
    // Pitch movement is read from two 50 ms windows, one at the start and one beginning at 90 ms;
    // the closing sound is measured over the same two with the opposite result.
    EXPECT_LT(CrossingsPerSecond(opens, 0.0, 0.05), CrossingsPerSecond(opens, 0.09, 0.14)) << "opening rises";
    EXPECT_GT(CrossingsPerSecond(closes, 0.0, 0.05), CrossingsPerSecond(closes, 0.09, 0.14))
        << "closing falls";

    const AudioClip& foul = *bank.clips[SoundIndex(SoundId::Foul)];
    // The windows sit inside the two tones and keep clear of the pause around 0.22 s, which would
    // lower the count.
    EXPECT_GT(CrossingsPerSecond(foul, 0.02, 0.18), CrossingsPerSecond(foul, 0.28, 0.5))
        << "the second tone is lower";
    // A quarter of the first tone's level is about 12 dB down. The window is 30 ms wide and lies
    // within the pause.
    EXPECT_LT(Rms(foul, 0.205, 0.235), Rms(foul, 0.05, 0.15) / 4) << "two tones with a gap between";

    const AudioClip& fanfare = *bank.clips[SoundIndex(SoundId::MatchWon)];
    EXPECT_GT(Rms(fanfare, 0.55, 0.9), Rms(fanfare, 0.0, 0.1))
        << "it ends on a chord, fuller than a single note";

    const AudioClip& pocketed = *bank.clips[SoundIndex(SoundId::StrikerPocketed)];
    // The first 10 ms are left out of the drop's count. It must have less than 1 / 2.5, or 40
    // percent, of the clack's sign changes per second.
    EXPECT_LT(CrossingsPerSecond(pocketed, 0.01, 0.2), CrossingsPerSecond(strikerClack, 0, 0.05) / 2.5)
        << "a drop is a low sound";
}

TEST(SoundBank, ClipsWriteOutAsWavFiles) {
    testutil::TempDir dir;
    ASSERT_TRUE(scenes::WriteSoundBankWavs(scenes::Sounds(), dir.Path()));
    // One file per clip: 11 + 2 + 2.
    EXPECT_EQ(dir.Entries().size(), 15u);
    const AudioClip& tap = *scenes::Sounds().clips[SoundIndex(SoundId::ButtonTap)];
    std::string wav = testutil::ReadText(dir / (tap.name + ".wav"));
    // A 44-byte header, then two bytes per sample. The size is asserted because the reads below
    // use fixed offsets into the file.
    ASSERT_EQ(wav.size(), 44 + tap.Samples().size() * 2);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // WAV numbers are little-endian, so the bytes are taken from the highest down: 44 AC 00 00 in
    // hex gives AC44, which is 44100. The cast to uint8_t keeps bytes above 127 from being
    // sign-extended into the higher ones.
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(wav[at + i]);
        return v;
    };
    // Offset 24 holds the sample rate, and offset 40 the number of data bytes.
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(40), tap.Samples().size() * 2);
    int16_t mid;
    // Halving before doubling keeps the offset on a whole sample: with 5 samples it is 44 + 4. The
    // middle is checked because the edges are close to zero and would prove little.
    std::memcpy(&mid, wav.data() + 44 + (tap.Samples().size() / 2) * 2, 2);
    EXPECT_EQ(mid, tap.Samples()[tap.Samples().size() / 2]);

    // A plain file is passed as the folder, so no clip can be written there. A single warning
    // shows that the other 14 were not tried.
    testutil::WriteText(dir / "blocker", "x");
    testutil::LogCapture log;
    EXPECT_FALSE(scenes::WriteSoundBankWavs(scenes::Sounds(), dir / "blocker"));
    EXPECT_EQ(log.Warnings(), 1) << "it stops at the first file it cannot write";
}

// The sound switch silences the whole game: the die's rattle, the taps, the
// mode pop-up's sounds and the winner's fanfare. A recording hears what the
// sources start and what the mixer hands the (dummy) device, so "silent" means
// nothing reached the output, not only that no play was asked for.
#include <chrono>
#include <string>
#include <thread>

#include "backends/audio/Audio.h"
#include "backends/audio/SoundRecording.h"
#include "ids/SoundId.h"
#include "snakeladder/SnakeLadderFixture.h"

using engine::SoundRecording;

namespace {

std::string Names(const std::vector<engine::PlayedSound>& played) {
    std::string s;
    for (const engine::PlayedSound& p : played)
        s += p.clip + " on " + p.source + " at " + std::to_string(p.volume) + "; ";
    return s;
}

}  // namespace

class SoundSwitchTest : public SnakeLadderTest {
protected:
    void SetUp() override {
        engine::AudioDevice::SetEnabled(true);
        // Open now, whatever the switch says: the output must be heard.
        ASSERT_TRUE(engine::AudioDevice::Open()) << "the dummy device must open";
    }

    void Press(const std::string& button) {
        engine::Object* b = Find(button);
        ASSERT_NE(b, nullptr) << button;
        Tap(*b);
        Frames(30);
    }
    // The mixer runs on its own thread at the device's pace: a little real time
    // lets it mix what was started.
    static void LetTheMixerRun() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

    // Home, a player count and its pop-up (open, close, open), "local", a
    // throw, a tap during the next roll, the menu and back home; then a win.
    void PlayAGame() {
        Open("DashboardSnakeLadder", 0);
        gs->isSound = m_sound;
        Press("twoP");
        Press("close");
        Press("twoP");
        LetTheMixerRun();
        Press("local");
        Frames(2);
        ASSERT_EQ(E().ActiveScene(), "SnakeLadderPlayUI");
        ASSERT_TRUE(Throw());
        LetTheMixerRun();
        TapDie();
        Frames(10);
        TapDie();  // refused mid-roll, and rattles all the same
        ASSERT_TRUE(RunUntil([this] { return !die()->Busy(); }));
        Press("MenuButton");
        Press("CancelBtn");
        Place(Dice::whosTurn(), 99);
        die()->ShowDiceResult(1);
        ASSERT_TRUE(RunUntil([] { return GameControl::gameOver(); }));
        LetTheMixerRun();
        TapDie();  // after the win: no roll, but the rattle
        LetTheMixerRun();
    }

    bool m_sound = true;
};

TEST_F(SoundSwitchTest, WithSoundOffNothingReachesTheOutput) {
    m_sound = false;
    SoundRecording rec;
    ASSERT_NO_FATAL_FAILURE(PlayAGame());
    ASSERT_TRUE(engine::AudioDevice::Available()) << "the dummy device must open for the output to be heard";
    EXPECT_TRUE(rec.Audible().empty()) << Names(rec.Audible());
    EXPECT_EQ(rec.OutputPeak(), 0);
    EXPECT_FALSE(rec.From("Dice").empty()) << "the die was tapped; its source keeps its state, muted";
}

TEST_F(SoundSwitchTest, WithSoundOnTheSameGameIsHeard) {
    m_sound = true;
    SoundRecording rec;
    ASSERT_NO_FATAL_FAILURE(PlayAGame());
    ASSERT_TRUE(engine::AudioDevice::Available());
    const std::string opens = gs->_Clips[SoundIndex(SoundId::PopUpOpens)]->name;
    const std::string closes = gs->_Clips[SoundIndex(SoundId::PopUpCloses)]->name;
    const std::string tap = gs->_Clips[SoundIndex(SoundId::ButtonTap)]->name;
    const std::string fanfare = gs->_Clips[SoundIndex(SoundId::MatchWon)]->name;
    int rattles = 0, popups = 0, taps = 0, fanfares = 0;
    for (const engine::PlayedSound& p : rec.Audible()) {
        rattles += p.source == "Dice";
        popups += p.clip == opens || p.clip == closes;
        taps += p.clip == tap;
        fanfares += p.clip == fanfare;
    }
    EXPECT_EQ(rattles, 4) << "a throw, a roll, a refused tap, a tap after the win: " << Names(rec.Audible());
    EXPECT_EQ(popups, 3) << "open, close, open";
    EXPECT_GE(taps, 3) << "close, local, the menu button and cancel tap";
    EXPECT_EQ(fanfares, 1);
    EXPECT_GT(rec.OutputPeak(), 1000) << "the recording hears the mixer's output";
}

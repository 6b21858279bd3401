// The computer's turn as a player watches it, frame by frame on a real match:
// the delay before it starts, the striker's glide along the baseline, the
// wait after it, a new search when the glide ends on a piece, the placement
// correction, the growing power indicator and the push that ends the turn.
// Everything is read from what the striker, the slider and the board show.
#include <algorithm>
#include <cmath>
#include <vector>

#include "../carrom/PlayingFixture.h"
#include "computer/Computer.h"
#include "engine/ui/Slider.h"

using engine::Vector2;

namespace {

// What one frame of the turn showed.
struct Sample {
    double t = 0;            // real time at the end of the frame
    float slider = 0;        // the top slider's value
    float power = 0;         // the striker's power indicator (its scale factor)
    Vector2 striker;         // where the striker stands
    bool pushed = false;     // the shot is away
    Vector2 velocity;        // the striker's velocity
    bool adjusting = false;  // the board's placement correction is on
};

constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace

class ComputerTimelineTest : public PlayingTest {
protected:
    Computer* robo = nullptr;
    std::vector<Sample> samples;

    // The top side's turn against the computer, its own start held back.
    void TopTurn(GameMode mode, uint64_t seed = 13) {
        Open(mode, true, seed);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(RunUntil([&] { return bs->_isComputerTurn; }, 2));
        bs->CancelInvoke("TakeRoboTurn");
        robo = Computer::Inst();
        ASSERT_NE(robo, nullptr);
    }
    void SetSlider(float v) {
        bs->topSlider->SetValue(v);
        bs->UpdateSliderManual(false, true);
    }
    // Where the striker stands at slider value `v`.
    Vector2 StrikerAt(float v) {
        const float was = bs->topSlider->Value();
        SetSlider(v);
        Vector2 at = StrikerPos().XY();
        SetSlider(was);
        return at;
    }
    // Takes every other piece out of play, so the planner sees only these.
    void OnlyThese(std::initializer_list<std::string> keep) {
        for (Tokan* t : bs->AllTokans)
            if (std::find(keep.begin(), keep.end(), t->GetObject().name) == keep.end())
                t->GetObject().SetActive(false);
    }
    Vector2 PocketPos(int i) { return E().Find("Poket" + std::to_string(i))->Position().XY(); }
    // A piece `along` units from the striker at slider value `v`, on its line to pocket `pocket`.
    void PieceInLine(const std::string& name, float v, int pocket, float along) {
        const Vector2 from = StrikerAt(v);
        Place(Piece(name), from + (PocketPos(pocket) - from).Normalized() * along);
    }
    Sample Now() {
        Sample s;
        s.t = E().GetTime().realTime;
        s.slider = bs->topSlider->Value();
        s.power = striker()->getScaleFactor();
        s.striker = StrikerPos().XY();
        s.pushed = bs->isAddedForce;
        s.velocity = striker()->rb->Velocity();
        s.adjusting = bs->isAdjust;
        return s;
    }
    // Plays the turn from TakeTurn to the push, one sample a frame; `each`
    // may stage the table as the turn goes.
    bool PlayTurn(const std::function<void(const Sample&)>& each = {}) {
        samples.clear();
        samples.push_back(Now());
        robo->TakeTurn();
        return RunUntil(
            [&] {
                samples.push_back(Now());
                if (each) each(samples.back());
                return samples.back().pushed;
            },
            8);
    }
    // The first sample at or after `from` for which `what` holds, or -1.
    int First(size_t from, const std::function<bool(const Sample&)>& what) const {
        for (size_t i = from; i < samples.size(); ++i)
            if (what(samples[i])) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ComputerTimelineTest, GlideThenWaitThenPowerThenPush) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    ClearTableExcept({"Black1"});
    PieceInLine("Black1", 0.25f, 2, 1.6f);
    SetSlider(0.5f);
    Frames(2);
    const float oldValue = bs->topSlider->Value();
    ASSERT_TRUE(PlayTurn()) << "no shot";

    // The glide: from where the slider stood to the accepted place, in 0.5 s.
    const int moved = First(0, [&](const Sample& s) { return s.slider != oldValue; });
    ASSERT_GT(moved, 0);
    EXPECT_EQ(samples[moved - 1].slider, oldValue) << "the glide starts from the slider's value";
    const float accepted = samples.back().slider;
    EXPECT_NEAR(accepted, 0.25f, 0.06f) << "the striker goes where the line to the pocket starts";
    for (int i = moved; i + 1 < static_cast<int>(samples.size()); ++i)
        ASSERT_GE(samples[i].slider, samples[i + 1].slider) << "one way, frame " << i;
    const int arrived = First(moved, [&](const Sample& s) { return s.slider == accepted; });
    ASSERT_GT(arrived, moved);
    // The value moves in the frame the glide starts; it is where it goes in the frame 0.5 s on.
    const double glideStart = samples[moved].t - kFrameSeconds;
    EXPECT_NEAR(samples[arrived].t - glideStart, 0.5, kFrameSeconds + 1e-6);
    // It moves fastest at first (ease-out-expo): most of the way in the first fifth.
    const int fifth = First(moved, [&](const Sample& s) { return s.t - glideStart >= 0.1 - 1e-9; });
    EXPECT_LT(std::fabs(samples[fifth].slider - accepted), 0.25f * std::fabs(oldValue - accepted));

    // 0.8 s after the glide began, the power indicator grows from 0 to the
    // power over 0.5 to 0.8 s; the push comes 1 s after it began.
    const int growing = First(arrived, [](const Sample& s) { return s.power > 0; });
    ASSERT_GT(growing, arrived);
    const double powerStart = samples[growing].t - kFrameSeconds;
    EXPECT_NEAR(powerStart - glideStart, 0.8, kFrameSeconds + 1e-6);
    const int last = static_cast<int>(samples.size()) - 1;
    const float power = samples[last - 1].power;
    EXPECT_GE(power, 0.45f);
    EXPECT_LE(power, 1.0f);
    const int full = First(growing, [&](const Sample& s) { return s.power == power; });
    ASSERT_GT(full, growing);
    const double tween = samples[full].t - powerStart;
    EXPECT_GE(tween, 0.5 - kFrameSeconds);
    EXPECT_LE(tween, 0.8 + kFrameSeconds);
    EXPECT_NEAR(samples[last].t - powerStart, 1.0, kFrameSeconds + 1e-6);

    // The push: factor x |speed| along the line to the piece, from the glide's place.
    const Sample& push = samples[last];
    const float force = Computer::ForceFactor(power) * std::fabs(bs->speed);
    EXPECT_GT(force, 0);
    const Vector2 toPiece = (Piece("Black1")->GetObject().Position().XY() - push.striker).Normalized();
    // The push is a launch at the speed the force gives in one step, F dt / m,
    // set in the frame of the release (no physics step has damped it yet).
    const float dt = E().GetTime().fixedDeltaTime;
    const Vector2 pushed = push.velocity * (striker()->rb->Mass() / dt);
    EXPECT_NEAR(pushed.Length(), force, force * 1e-3f);
    EXPECT_NEAR(Vector2::Dot(pushed.Normalized(), toPiece), 1.0f, 1e-3f);
    EXPECT_LT((push.striker - StrikerAt(accepted)).Length(), 1e-3f) << "pushed from where it glided";
}

// A piece comes to lie where the glide ends, just before the wait after it
// is over (the board has no time to move the striker off it).
class GlideOntoAPieceTest : public ComputerTimelineTest {
protected:
    double glideStart = -1;
    Vector2 glideEnd;
    // Plays the turn, dropping `blocker` on the glide's end 0.75 s after the glide began.
    void PlayWithBlocker(const std::string& blocker, float oldValue) {
        bool dropped = false;
        ASSERT_TRUE(PlayTurn([&](const Sample& s) {
            if (glideStart < 0 && s.slider != oldValue) glideStart = s.t - kFrameSeconds;
            if (dropped || glideStart < 0 || s.t - glideStart < 0.75 - 1e-9) return;
            dropped = true;
            glideEnd = StrikerPos().XY();
            Place(Piece(blocker), glideEnd);
        })) << "no shot";
        ASSERT_TRUE(dropped) << "no glide";
    }
    int AfterTheWait() {
        return First(0, [&](const Sample& s) { return s.t - glideStart >= 0.8 - 1e-9; });
    }
};

// The next target's search begins with the striker flagged on a piece: it
// accepts no place before giving up, so the striker goes back to where the
// turn began, the board's correction is asked for, and the shot goes at the
// last target from there.
TEST_F(GlideOntoAPieceTest, TheComputerSearchesAgainWithItsNextTarget) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    OnlyThese({"Black1", "Black2", "White1"});
    PieceInLine("Black1", 0.25f, 2, 1.6f);
    PieceInLine("Black2", 0.8f, 3, 1.6f);
    SetSlider(0.5f);
    Frames(2);
    const float oldValue = bs->topSlider->Value();
    ASSERT_NO_FATAL_FAILURE(PlayWithBlocker("White1", oldValue));
    EXPECT_GT(std::fabs(glideEnd.x - StrikerAt(oldValue).x), 0.5f) << "the first glide went somewhere";

    const int after = AfterTheWait();
    ASSERT_GT(after, 0);
    const int back = First(after, [&](const Sample& s) { return s.slider == oldValue; });
    ASSERT_GT(back, 0) << "the striker stays on the piece";
    EXPECT_LE(samples[back].t - glideStart, 0.8 + 2 * kFrameSeconds) << "back where the turn began at once";
    EXPECT_TRUE(std::any_of(samples.begin() + after, samples.end(), [](const Sample& s) {
        return s.adjusting;
    })) << "the board's correction was asked for";
    const int growing = First(after, [](const Sample& s) { return s.power > 0; });
    ASSERT_GT(growing, 0);
    EXPECT_LE(samples[growing].t - glideStart, 0.8 + 3 * kFrameSeconds) << "one physics step, then the power";
    const Sample& push = samples.back();
    EXPECT_LT((push.striker - StrikerAt(oldValue)).Length(), 1e-3f);
    const Vector2 toLast = (Piece("Black1")->GetObject().Position().XY() - push.striker).Normalized();
    EXPECT_NEAR(Vector2::Dot(push.velocity.Normalized(), toLast), 1.0f, 1e-3f) << "at the last target";
}

// No target left to search: the board's correction moves the striker off
// the piece, and the shot is aimed from where the striker stands then.
TEST_F(GlideOntoAPieceTest, WithNoTargetLeftThePlacementCorrectionMovesItClear) {
    ASSERT_NO_FATAL_FAILURE(TopTurn(GameMode::Disc));
    OnlyThese({"Black1", "White1"});
    PieceInLine("Black1", 0.25f, 2, 1.6f);
    SetSlider(0.5f);
    Frames(2);
    const float oldValue = bs->topSlider->Value();
    ASSERT_NO_FATAL_FAILURE(PlayWithBlocker("White1", oldValue));

    const int after = AfterTheWait();
    ASSERT_GT(after, 0);
    EXPECT_TRUE(std::any_of(samples.begin() + after, samples.end(), [](const Sample& s) {
        return s.adjusting;
    })) << "the board's correction was asked for";
    const int growing = First(after, [](const Sample& s) { return s.power > 0; });
    ASSERT_GT(growing, 0);
    EXPECT_LE(samples[growing].t - glideStart, 0.8 + 3 * kFrameSeconds) << "one physics step, then the power";
    const Sample& push = samples.back();
    const float clear = striker()->Collider()->WorldRadius() + Piece("White1")->Collider()->WorldRadius();
    EXPECT_GT((push.striker - Piece("White1")->GetObject().Position().XY()).Length(), clear * 0.99f)
        << "pushed from a spot clear of the piece";
    // The aim was taken as the power began, from where the striker stood.
    const Vector2 aim =
        (Piece("Black1")->GetObject().Position().XY() - samples[growing - 1].striker).Normalized();
    EXPECT_NEAR(Vector2::Dot(push.velocity.Normalized(), aim), 1.0f, 1e-3f);
}

// The board hands the computer its turn 0.5 to 1 s after the turn begins,
// unless a side has nine pieces by then.
TEST_F(ComputerTimelineTest, TheTurnStartsHalfASecondToASecondInAndNotAfterNinePieces) {
    std::vector<double> delays;
    for (uint64_t seed : {3, 5, 8, 13, 21}) {
        Open(GameMode::Disc, true, seed);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(bs->IsInvoking("TakeRoboTurn"));
        const double begun = E().GetTime().time;
        ASSERT_TRUE(RunUntil([&] { return Computer::Inst()->RunningSequences() > 0; }, 2)) << "seed " << seed;
        delays.push_back(E().GetTime().time - begun);
    }
    for (double d : delays) {
        EXPECT_GE(d, 0.5 - kFrameSeconds);
        EXPECT_LE(d, 1.0 + kFrameSeconds);
    }
    EXPECT_GT(
        *std::max_element(delays.begin(), delays.end()) - *std::min_element(delays.begin(), delays.end()),
        2 * kFrameSeconds)
        << "a random delay";

    struct Case {
        const char* name;
        int side;
    };
    const Case cases[] = {{"the player has nine", 0}, {"the computer has nine", 1}};
    for (const Case& c : cases) {
        Open(GameMode::Disc, true, 13);
        ASSERT_TRUE(WaitForPlayerTurn());
        ASSERT_NO_FATAL_FAILURE(GiveTurnTo(1));
        ASSERT_TRUE(bs->IsInvoking("TakeRoboTurn")) << c.name;
        ASSERT_NO_FATAL_FAILURE(CreditToTray(c.side, Coins(c.side == 0 ? "White" : "Black", 1, 9)));
        Seconds(2.5);
        EXPECT_EQ(Computer::Inst()->RunningSequences(), 0) << c.name;
        EXPECT_EQ(Computer::Inst()->shotsTaken, 0) << c.name;
        EXPECT_FALSE(bs->isAddedForce) << c.name;
    }
}

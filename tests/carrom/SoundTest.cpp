// What the table plays, heard through a sound recording: the striker's clips,
// the borders' clips and their silence outside a shot, the pieces' contacts
// (never above 0.4) and their drop at the volume of their last contact, the
// computer's silent release, and a shot with sound off that reaches nothing.
#include <chrono>
#include <string>
#include <thread>

#include "PlayingFixture.h"
#include "backends/audio/Audio.h"
#include "backends/audio/SoundRecording.h"
#include "carrom/BoarderScript.h"
#include "carrom/CornerPocket.h"
#include "ids/SoundId.h"

using engine::PlayedSound;
using engine::SoundRecording;
using engine::Vector2;

namespace {

std::string Describe(const std::vector<PlayedSound>& played) {
    std::string s;
    for (const PlayedSound& p : played)
        s += p.clip + " on " + p.source + " at " + std::to_string(p.volume) + "; ";
    return s.empty() ? "nothing" : s;
}

}  // namespace

class SoundTest : public PlayingTest {
protected:
    void SetUp() override {
        engine::AudioDevice::SetEnabled(true);
        Open(GameMode::Carrom, false, 5);
        gs->isSound = true;
        ASSERT_TRUE(WaitForPlayerTurn());
        ClearTableExcept({"Black1", "Black2"});
        Place(Piece("Black1"), BoardCentre() + Vector2{-1.0f, 0.5f});
        Place(Piece("Black2"), BoardCentre() + Vector2{1.0f, 0.5f});
        Frames(2);
    }
    void BeginShot() {
        SetShot(true);
        striker()->Collider()->SetIsTrigger(false);
    }
    // A shot under way or not, as the board and its table see it.
    void SetShot(bool live) {
        bs->isAddedForce = live;
        if (live)
            bs->table().BeginShot();
        else
            bs->table().EndShot();
    }
    std::string Clip(SoundId id) const { return gs->_Clips[SoundIndex(id)]->name; }
    std::string Clip(TokanSoundId id) const { return gs->_TokanClips[SoundIndex(id)]->name; }
    std::string Clip(BorderSoundId id) const { return gs->_BoaderHitClips[SoundIndex(id)]->name; }
    engine::Collision2D HitBy(engine::Object& other) const {
        engine::Collision2D hit;
        hit.gameObject = &other;
        hit.rigidbody = other.GetComponent<engine::Rigidbody2D>();
        return hit;
    }
    CornerPocket* APocket() { return E().FindComponent<CornerPocket>(); }
};

TEST_F(SoundTest, TheStrikerSoundsItsReleaseItsContactWithAPieceAndItsDrop) {
    const std::string me = striker()->GetObject().name;
    Tokan* p = Piece("Black1");
    Place(p, StrikerPos().XY() + Vector2{0, 1.2f});
    Frames(2);
    SoundRecording rec;
    Pull({0, 1}, 1.2f);
    ASSERT_TRUE(bs->isAddedForce);
    ASSERT_FALSE(rec.From(me).empty()) << "the release";
    EXPECT_EQ(rec.From(me)[0].clip, Clip(SoundId::StrikerShot));
    EXPECT_FLOAT_EQ(rec.From(me)[0].volume, 1.0f);

    float speedBefore = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (rec.From(me).size() > 1) return true;
            speedBefore = striker()->rb->Velocity().Length();
            return false;
        },
        3))
        << "no contact with the piece";
    const PlayedSound hit = rec.From(me)[1];
    EXPECT_EQ(hit.clip, Clip(SoundId::StrikerHitsPiece));
    // The striker's volume follows its speed each physics step: the contact
    // sounds at the speed it came in with, over 100.
    EXPECT_NEAR(hit.volume, speedBefore / 100, 0.05f) << Describe(rec.From(me));
    EXPECT_LT(hit.volume, 1.0f);

    // The striker dropping into a pocket: its clip 3 once the drop has been animated.
    rec.Clear();
    APocket()->OnTriggerEnter2D(*striker()->Collider());
    EXPECT_TRUE(rec.From(me).empty()) << "nothing before the drop's animation ends";
    Seconds(CornerPocket::kDropSeconds + 0.1);
    ASSERT_FALSE(rec.From(me).empty());
    EXPECT_EQ(rec.From(me).back().clip, Clip(SoundId::StrikerPocketed));
}

TEST_F(SoundTest, ABorderSaysWhoHitItAtThatBodysSpeedAndOnlyDuringAShot) {
    auto* border = E().Find("BorderTop")->GetComponent<BoarderScript>();
    ASSERT_NE(border, nullptr);
    Tokan* piece = Piece("Black1");
    engine::Object* otherBorder = E().Find("BorderLeft");
    const std::string striking = Clip(BorderSoundId::StrikerHitsBorder);
    const std::string struck = Clip(BorderSoundId::PieceHitsBorder);
    struct Case {
        const char* what;
        engine::Object* other;
        engine::Rigidbody2D* body;
        Vector2 velocity;
        bool inAShot;
        std::string clip;  // empty: silent
        float volume;
    };
    const Case cases[] = {
        {.what = "the striker at 50",
         .other = &striker()->GetObject(),
         .body = striker()->rb,
         .velocity = {30, 40},
         .inAShot = true,
         .clip = striking,
         .volume = 0.5f},
        {.what = "a piece at 20",
         .other = &piece->GetObject(),
         .body = piece->rg.Get(),
         .velocity = {0, -20},
         .inAShot = true,
         .clip = struck,
         .volume = 0.2f},
        {.what = "the striker outside a shot",
         .other = &striker()->GetObject(),
         .body = striker()->rb,
         .velocity = {30, 40},
         .inAShot = false,
         .clip = "",
         .volume = 0},
        {.what = "a piece outside a shot",
         .other = &piece->GetObject(),
         .body = piece->rg.Get(),
         .velocity = {0, -20},
         .inAShot = false,
         .clip = "",
         .volume = 0},
        {.what = "another border",
         .other = otherBorder,
         .body = nullptr,
         .velocity = {},
         .inAShot = true,
         .clip = "",
         .volume = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetShot(c.inAShot);
        if (c.body) c.body->SetVelocity(c.velocity);
        SoundRecording rec;
        border->OnCollisionEnter2D(HitBy(*c.other));
        const std::vector<PlayedSound> heard = rec.From("BorderTop");
        if (c.clip.empty()) {
            EXPECT_TRUE(heard.empty()) << Describe(heard);
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << Describe(rec.Played());
        EXPECT_EQ(heard[0].clip, c.clip);
        EXPECT_NEAR(heard[0].volume, c.volume, 1e-5f);
    }
    SetShot(false);
}

// A piece voices its contacts with other pieces at its own speed over 100, never
// above 0.4 during a shot; its drop into a pocket then sounds at the volume of
// that last contact (the scene's volume when it had none).
TEST_F(SoundTest, APieceContactIsCappedAt0_4AndItsDropSoundsAtTheLastContactsVolume) {
    Tokan* b = Piece("Black2");
    const std::string clack = Clip(TokanSoundId::PieceHitsPiece);
    const std::string drop = Clip(TokanSoundId::PiecePocketed);
    const float sceneVolume = Piece("White1")->_sound->volume;
    struct Case {
        const char* piece;  // a fresh piece for each case: a drop takes its body away
        float speed;
        bool inAShot;
        engine::Object* other;
        float contact;  // the contact's volume; negative: silent
        float dropAt;   // the drop's volume afterwards
    };
    const Case cases[] = {
        {.piece = "White1",
         .speed = 25,
         .inAShot = true,
         .other = &b->GetObject(),
         .contact = 0.25f,
         .dropAt = 0.25f},
        {.piece = "White2",
         .speed = 39,
         .inAShot = true,
         .other = &b->GetObject(),
         .contact = 0.39f,
         .dropAt = 0.39f},
        {.piece = "White3",
         .speed = 60,
         .inAShot = true,
         .other = &b->GetObject(),
         .contact = 0.4f,
         .dropAt = 0.4f},
        {.piece = "White4",
         .speed = 90,
         .inAShot = true,
         .other = &Piece("Queen")->GetObject(),
         .contact = 0.4f,
         .dropAt = 0.4f},
        {.piece = "White5",
         .speed = 60,
         .inAShot = false,
         .other = &b->GetObject(),
         .contact = -1,
         .dropAt = sceneVolume},
        {.piece = "White6",
         .speed = 60,
         .inAShot = true,
         .other = &striker()->GetObject(),
         .contact = -1,
         .dropAt = sceneVolume},
        {.piece = "White7",
         .speed = 60,
         .inAShot = true,
         .other = E().Find("BorderTop"),
         .contact = -1,
         .dropAt = sceneVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + " at " + std::to_string(c.speed) +
                     (c.inAShot ? "" : ", no shot") + " against " + c.other->name);
        Tokan* a = Piece(c.piece);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->rg);
        SetShot(c.inAShot);
        a->rg->SetVelocity({0, c.speed});
        SoundRecording rec;
        a->OnCollisionEnter2D(HitBy(*c.other));
        std::vector<PlayedSound> heard = rec.From(c.piece);
        if (c.contact < 0) {
            EXPECT_TRUE(heard.empty()) << Describe(heard);
        } else {
            ASSERT_EQ(heard.size(), 1u) << Describe(rec.Played());
            EXPECT_EQ(heard[0].clip, clack);
            EXPECT_NEAR(heard[0].volume, c.contact, 1e-5f);
        }
        // Into a pocket, with the shot as it is: the drop sounds once its animation ends.
        rec.Clear();
        APocket()->OnTriggerEnter2D(*a->Collider());
        Seconds(CornerPocket::kDropSeconds + 0.1);
        heard = rec.From(c.piece);
        ASSERT_EQ(heard.size(), 1u) << Describe(rec.Played());
        EXPECT_EQ(heard[0].clip, drop);
        EXPECT_NEAR(heard[0].volume, c.dropAt, 1e-5f);
        SetShot(false);
    }
}

TEST_F(SoundTest, TheComputersReleaseMakesNoSound) {
    Open(GameMode::Carrom, true, 7);
    gs->isSound = true;
    ASSERT_TRUE(WaitForPlayerTurn());
    SoundRecording rec;
    GiveTurnTo(1);
    ASSERT_TRUE(RunUntil([this] { return bs->isAddedForce; }, 5)) << "the computer did not shoot";
    const std::string me = striker()->GetObject().name;
    EXPECT_TRUE(rec.From(me).empty()) << "its push: " << Describe(rec.From(me));
    ASSERT_TRUE(WaitForRest());
    for (const PlayedSound& p : rec.From(me))
        EXPECT_NE(p.clip, Clip(SoundId::StrikerShot))
            << "the release clip is a player's: " << Describe(rec.Played());
}

// Sound off: a shot that strikes a piece into another, into the cushions and
// into a pocket reaches nothing in the mixer's output; the same shot with sound
// on is heard there.
TEST_F(SoundTest, AShotWithSoundOffReachesNothingInTheOutput) {
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        // Open now: with sound off nothing would open it, and the output must be heard.
        ASSERT_TRUE(engine::AudioDevice::Open()) << "the dummy device must open";
        Open(GameMode::Carrom, false, 5);
        ASSERT_TRUE(WaitForPlayerTurn());
        gs->isSound = sound;
        ClearTableExcept({"Black1", "Black2"});
        Place(Piece("Black1"), StrikerPos().XY() + Vector2{0, 1.2f});
        Place(Piece("Black2"), StrikerPos().XY() + Vector2{0.1f, 2.0f});
        Frames(2);
        SoundRecording rec;
        Pull({0, 1}, 2.0f);
        ASSERT_TRUE(WaitForRest());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the mixer's thread mixes in real time
        ASSERT_TRUE(engine::AudioDevice::Available())
            << "the dummy device must open for the output to be heard";
        if (sound) {
            EXPECT_GE(rec.Audible().size(), 3u) << "the release and the contacts: " << Describe(rec.Played());
            EXPECT_GT(rec.OutputPeak(), 1000);
        } else {
            EXPECT_TRUE(rec.Audible().empty()) << Describe(rec.Audible());
            EXPECT_EQ(rec.OutputPeak(), 0);
        }
    }
}

// The table as a model: a copy plays a shot exactly as the scene does, a table
// written out and read back plays on as the original, and the player and the
// computer launch the striker through one intent.
#include <algorithm>
#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include "PlayingFixture.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Table.h"
#include "computer/Computer.h"

using engine::Vector2;

namespace {

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal; the tables are meant to
// agree to the last bit.
bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The largest distance between two tables' resting places (0 when every
// piece is where it is on the other, to the bit), or infinity when they
// disagree on which pieces are on the table.
float LargestDifference(const std::vector<carrom::PieceState>& a, const std::vector<carrom::PieceState>& b,
                        bool* exact) {
    *exact = a.size() == b.size();
    // Lists of different lengths cannot be paired up piece by piece, so the result is infinity
    // with `exact` already false.
    if (!*exact) return INFINITY;
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].onTable != b[i].onTable || a[i].kind != b[i].kind) {
            *exact = false;
            return INFINITY;
        }
        // Where a piece lies once it is off the table is not compared; both tables agreeing that
        // it is off is enough.
        if (!a[i].onTable) continue;
        // A difference in the last bit clears `exact` even when the distance is too small to
        // matter, and the loop goes on so that `worst` still covers every remaining piece on the
        // table.
        if (!SameBits(a[i].position.x, b[i].position.x) || !SameBits(a[i].position.y, b[i].position.y))
            *exact = false;
        worst = std::max(worst, (a[i].position - b[i].position).Length());
    }
    return worst;
}

}  // namespace

// Helpers for playing whole matches by chance but repeatably. The order is ReadyToShoot, then
// RandomShot, which reads the standing table, then PlayLive, which changes it; a shot drawn before
// the table is at rest would aim at places the pieces are about to leave.
class TableModelTest : public PlayingTest {
protected:
    // A shot such as a player makes: a slider spot clear of the pieces, most
    // often aimed at a piece on the table, at any strength that fires.
    carrom::ShotIntent RandomShot(engine::Random& rng) {
        // The draws come from the caller's seeded generator, so adding, dropping or reordering one
        // changes every later shot of the match and the counts the tests expect.
        const carrom::Table& t = bs->table();
        const int side = bs->First_Turn;
        carrom::ShotIntent intent;
        // Forty tries at most; on a crowded baseline the last spot drawn is kept even if it is not
        // clear.
        for (int tries = 0; tries < 40; ++tries) {
            intent.slider = rng.Range(0.0f, 1.0f);
            if (Clear(side, intent.slider)) break;
        }
        // Taken after the slider is settled, since the aim at a target is measured from this spot.
        const Vector2 from = t.StrikerSpot(side, intent.slider);
        std::vector<Vector2> targets;
        for (const carrom::PieceState& p : t.Pieces())
            if (p.onTable) targets.push_back(p.position);
        // About seven shots in ten go straight at a piece's centre. With no piece left the second
        // test is skipped, which also keeps the index draw below from working on an empty range.
        if (!targets.empty() && rng.Range(0, 100) < 70) {
            intent.direction =
                (targets[static_cast<size_t>(rng.Range(0, static_cast<int>(targets.size())))] - from)
                    .Normalized();
        } else {
            // Side 0 shoots up the board and the other side down it. The spread of 80 degrees
            // gives side 0 angles from 10 to 170, always away from its own baseline.
            const float forward = side == 0 ? 90.0f : -90.0f;
            const float a = (forward + rng.Range(-80.0f, 80.0f)) * engine::kDeg2Rad;
            intent.direction = {std::cos(a), std::sin(a)};
        }
        // Starting at the cancel strength keeps out pulls so weak that they would not fire.
        intent.strength = rng.Range(carrom::ShotIntent::kCancelStrength, 1.0f);
        return intent;
    }
    // No piece under the striker at that spot (the board would slide it clear first).
    bool Clear(int side, float slider) {
        const Vector2 at = bs->table().StrikerSpot(side, slider);
        const float reach = striker()->Collider()->WorldRadius();
        // Pieces without a body or not active in the scene are passed over, since they cannot be
        // in the striker's way. The extra 0.01 keeps a piece that is barely clear from counting as
        // free.
        for (Tokan* p : bs->AllTokans)
            if (p->rg && p->GetObject().ActiveInHierarchy() &&
                (p->GetObject().Position().XY() - at).Length() < reach + p->Collider()->WorldRadius() + 0.01f)
                return false;
        return true;
    }
    // A turn to shoot, once the last shot's returns are back on the table (a
    // piece taken back by a penalty lands there a moment after the turn begins).
    bool ReadyToShoot() {
        // Evaluated again and again by RunUntil, so it reads the live board through references
        // instead of keeping values from the first call.
        auto ready = [&] {
            const bool returning = std::any_of(bs->AllTokans.begin(), bs->AllTokans.end(),
                                               [](Tokan* t) { return t->IsInvoking("ResetTokan"); });
            // A finished match also counts as ready, or the wait would run out its 30 seconds at
            // the end of every match. Callers that may reach the end have to ask IsMatchOver()
            // themselves before shooting.
            return bs->IsMatchOver() || (bs->_isPlayerTurn && bs->_isTurnStarted && !bs->_isDrag &&
                                         !bs->AnythingMoving() && !bs->RunningSequences() && !returning);
        };
        if (!RunUntil(ready, 30)) return false;
        // The state can look ready for a moment before something else starts, such as a piece's
        // return. Half a second later it is tested again, and whatever began in between is waited
        // out.
        Seconds(0.5);
        return RunUntil(ready, 30);
    }
    // The shot played in the scene, to the table's rest.
    carrom::ShotOutcome PlayLive(const carrom::ShotIntent& intent) {
        // Shoot has to begin a new LastShot(): if the previous outcome still read as settled, the
        // wait below would end at once and return the old shot.
        bs->Shoot(intent, true);
        // EXPECT and not ASSERT, because gtest's ASSERT can only return from a void function.
        // After a timeout the unsettled outcome is returned, and the failure is already recorded.
        EXPECT_TRUE(RunUntil([&] { return bs->table().LastShot().settled; }, 90))
            << "the shot never came to rest";
        return bs->table().LastShot();
    }
};

// Before each shot the table is copied, the copy plays the shot on its own, and then the scene
// plays the same intent. Both outcomes must agree on drops, their order, step count and resting
// places to the bit, over six matches that cover each of the three modes twice.
TEST_F(TableModelTest, ACopyPlaysEveryShotAsTheSceneDoes) {
    struct Match {
        GameMode mode;
        uint64_t seed;
    };
    const Match matches[] = {{GameMode::Disc, 11},   {GameMode::Carrom, 12}, {GameMode::FreeStyle, 13},
                             {GameMode::Carrom, 14}, {GameMode::Disc, 15},   {GameMode::FreeStyle, 16}};
    int shots = 0, breaks = 0, drops = 0, strikerDrops = 0, inexact = 0;
    float worst = 0;
    for (const Match& m : matches) {
        Open(m.mode, false, m.seed);
        engine::Random rng;
        // The shots get a seed of their own derived from the match's, so a match repeats exactly
        // without the shots following the same sequence as the board: match 11 uses 87109.
        rng.Seed(m.seed * 7919);
        for (int shot = 0; shot < 55; ++shot) {
            ASSERT_TRUE(ReadyToShoot()) << "no turn to shoot in match " << m.seed;
            // ReadyToShoot() is also true once the match is over, so this must come before a shot
            // is drawn.
            if (bs->IsMatchOver()) break;
            const carrom::ShotIntent intent = RandomShot(rng);
            // The copy is taken after the intent is chosen and before the scene shoots, so both
            // start from the same standing table.
            std::unique_ptr<carrom::Table> copy = bs->table().Copy();
            ASSERT_TRUE(copy);
            // Played before the live shot, because First_Turn may name the other side once that
            // shot is resolved.
            const carrom::ShotOutcome predicted = copy->Play(bs->First_Turn, intent);
            const carrom::ShotOutcome played = PlayLive(intent);
            SCOPED_TRACE("match " + std::to_string(m.seed) + " shot " + std::to_string(shot));
            ASSERT_TRUE(predicted.settled);
            EXPECT_EQ(predicted.dropped, played.dropped) << "the same drops in the same order";
            EXPECT_EQ(predicted.strikerPocket, played.strikerPocket);
            EXPECT_EQ(predicted.steps, played.steps);
            bool exact = false;
            worst = std::max(worst, LargestDifference(predicted.rest, played.rest, &exact));
            if (!exact) {
                ++inexact;
                // The two lists can differ in length when the outcomes disagree, so the index is
                // held within both.
                for (size_t i = 0; i < predicted.rest.size() && i < played.rest.size(); ++i)
                    if (predicted.rest[i].onTable != played.rest[i].onTable ||
                        !SameBits(predicted.rest[i].position.x, played.rest[i].position.x))
                        ADD_FAILURE()
                            << "piece " << i << " on " << predicted.rest[i].onTable << "/"
                            << played.rest[i].onTable << " at " << predicted.rest[i].position.x << ","
                            << predicted.rest[i].position.y << " / " << played.rest[i].position.x << ","
                            << played.rest[i].position.y << " drops " << played.dropped.size() << " striker "
                            << predicted.striker.x << "," << predicted.striker.y << " / " << played.striker.x
                            << "," << played.striker.y << " intent " << intent.slider << " "
                            << intent.strength << " clear " << Clear(bs->First_Turn, intent.slider);
            }
            // The comparison adds 1 for a match's first shot and 0 for the rest, so the 6 expected
            // at the end shows that no match ended before its opening shot.
            breaks += shot == 0;
            drops += static_cast<int>(played.dropped.size());
            strikerDrops += played.StrikerPocketed();
            ++shots;
        }
    }
    RecordProperty("largest_difference", std::to_string(worst));
    // Six matches of up to 55 shots give 330 at most. These floors keep the agreement from passing
    // on a few short or uneventful matches in which nothing was pocketed.
    EXPECT_GE(shots, 200);
    EXPECT_EQ(inexact, 0) << "largest difference " << worst;
    EXPECT_GT(drops, 20) << "the shots should pocket pieces now and then";
    EXPECT_GT(strikerDrops, 0) << "and the striker too";
    EXPECT_EQ(breaks, 6);
}

// Plays a match some way in, writes the table out as text and reads it back. The restored table
// must write the same text, have the same checksum, and then play a run of shots exactly as a
// direct copy does.
TEST_F(TableModelTest, ATableWrittenAndReadBackPlaysOnAsTheOriginal) {
    Open(GameMode::Carrom, false, 21);
    engine::Random rng;
    rng.Seed(2121);
    for (int i = 0; i < 6; ++i) {  // a table some way into the match
        ASSERT_TRUE(ReadyToShoot());
        PlayLive(RandomShot(rng));
    }
    ASSERT_TRUE(ReadyToShoot());
    // Going through text, and not just a JSON object in memory, means each number must survive
    // being printed and parsed without losing a bit.
    const std::string text = bs->table().ToJson().dump();
    std::string error;
    std::unique_ptr<carrom::Table> restored = carrom::Table::FromJson(nlohmann::json::parse(text), &error);
    ASSERT_TRUE(restored) << error;
    // The comparison shots are played on a copy, so the scene's own table stays as it was written.
    std::unique_ptr<carrom::Table> original = bs->table().Copy();
    {
        const std::string again = restored->ToJson().dump();
        size_t at = 0;
        while (at < again.size() && at < text.size() && again[at] == text[at]) ++at;
        // The excerpt starts 80 characters before the first difference. The test on `at` matters
        // because the index is unsigned: at 30 the subtraction would wrap round, so the excerpt
        // starts at 0 instead.
        EXPECT_EQ(again, text) << "read back, it writes the same text; first difference at " << at << ": "
                               << text.substr(at > 80 ? at - 80 : 0, 160) << "\n vs \n"
                               << again.substr(at > 80 ? at - 80 : 0, 160);
    }
    EXPECT_EQ(restored->Checksum(), bs->table().Checksum());

    // Neither table is reset between shots, so each one starts from where the last came to rest,
    // and a tiny difference in hidden state has eight shots in which to grow and show.
    for (int shot = 0; shot < 8; ++shot) {
        carrom::ShotIntent intent;
        intent.slider = rng.Range(0.0f, 1.0f);
        const float a = rng.Range(20.0f, 160.0f) * engine::kDeg2Rad;
        intent.direction = {std::cos(a), std::sin(a)};
        intent.strength = rng.Range(0.3f, 1.0f);
        const carrom::ShotOutcome a1 = original->Play(0, intent);
        const carrom::ShotOutcome b1 = restored->Play(0, intent);
        SCOPED_TRACE("shot " + std::to_string(shot));
        EXPECT_EQ(a1.dropped, b1.dropped);
        EXPECT_EQ(a1.strikerPocket, b1.strikerPocket);
        EXPECT_EQ(a1.steps, b1.steps);
        bool exact = false;
        // Only `exact` is wanted here; the distance returned is ignored.
        LargestDifference(a1.rest, b1.rest, &exact);
        EXPECT_TRUE(exact);
        EXPECT_EQ(original->Checksum(), restored->Checksum());
    }
}

// Each case damages a good table in one place, from its outer shape down to single numbers and
// references between parts, and FromJson must return null and fill in a reason.
TEST_F(TableModelTest, ATableTextThatIsNotOneIsRefusedWithAReason) {
    Open(GameMode::Disc, false, 3);
    const nlohmann::json good = bs->table().ToJson();
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
    };
    const Case cases[] = {
        {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
        {"another version", [](nlohmann::json& j) { j["version"] = 2; }},
        {"no world", [](nlohmann::json& j) { j.erase("world"); }},
        {"a body of no mass", [](nlohmann::json& j) { j["world"]["bodies"][0]["m"] = 0; }},
        {"a number out of range", [](nlohmann::json& j) { j["world"]["bodies"][0]["p"][0] = 1e300; }},
        {"a piece on no body", [](nlohmann::json& j) { j["pieces"][0]["body"] = 9999; }},
        {"a pocket on no collider", [](nlohmann::json& j) { j["pockets"][0] = -4; }},
        {"a pair of one collider",
         [](nlohmann::json& j) {
             j["world"]["pairs"] = {{1, 1, true}};
         }},
        {"a collider on a missing body", [](nlohmann::json& j) { j["world"]["colliders"][0]["body"] = 500; }},
        {"text for a number", [](nlohmann::json& j) { j["dt"] = "fast"; }},
        {"a piece of no kind", [](nlohmann::json& j) { j["pieces"][0]["kind"] = "rook"; }},
    };
    for (const Case& c : cases) {
        // Spoiling a fresh copy keeps the damage of one case out of the next, so each refusal is
        // due to its own fault.
        nlohmann::json j = good;
        c.spoil(j);
        std::string error;
        EXPECT_EQ(carrom::Table::FromJson(j, &error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    // The untouched table must still be accepted; otherwise a reader that refused everything would
    // pass all the cases above.
    EXPECT_NE(carrom::Table::FromJson(good, &error), nullptr) << error;
}

// Follows a player's pull and a computer's push to the same kind of intent, checks that each comes
// out at the speed its shooter meant, then fires one intent with `voiced` on and off and expects
// identical starts.
TEST_F(TableModelTest, ThePlayerAndTheComputerLaunchThroughOneIntent) {
    Open(GameMode::Carrom, true, 5);
    ASSERT_TRUE(WaitForPlayerTurn());
    const carrom::Table& t = bs->table();
    // The player's pull: strength is the pull over a full pull, speed the table's mapping.
    BeginPull({0, 1}, 0.6f * rules::kFullPull);
    // Read while the pull is still held; Release() then fires it, and the speed measured
    // afterwards is compared with this strength.
    const carrom::ShotIntent pulled = bs->PlayerIntent();
    EXPECT_TRUE(pulled.Valid());
    EXPECT_NEAR(pulled.strength, 0.6f, 0.05f);
    Release();
    ASSERT_TRUE(bs->isAddedForce);
    // One physics step has run since the release: Box2D's damping, v / (1 + dt drag).
    const float damped =
        t.LaunchSpeed(pulled.strength) / (1 + E().GetTime().fixedDeltaTime * striker()->rb->Drag());
    EXPECT_NEAR(striker()->rb->Velocity().Length(), damped, 1e-3f * damped);

    // The computer's push of a force F for one step gives F dt / m: the same
    // speed through the same intent.
    ASSERT_TRUE(WaitForRest());
    Computer* computer = E().FindComponent<Computer>();
    ASSERT_NE(computer, nullptr);
    const float force = 0.5f * bs->speed;
    const carrom::ShotIntent pushed = computer->PushIntent({0, 1}, force);
    EXPECT_TRUE(pushed.Valid());
    // A force held for one step changes the speed by F dt / m: a force of 10 for 0.02 s on a mass
    // of 2 would give 0.1.
    const float expected = force * E().GetTime().fixedDeltaTime / striker()->rb->Mass();
    EXPECT_NEAR(t.LaunchSpeed(pushed.strength), expected, 1e-4f * expected);

    // One intent, either shooter: the striker starts the same.
    carrom::ShotIntent same;
    same.slider = 0.3f;
    same.direction = Vector2{0.3f, 1}.Normalized();
    same.strength = 0.7f;
    Vector2 starts[2];
    // The flag doubles as the index: the voiced start is written to starts[1] first, then the
    // silent one to starts[0]. Each opens the game anew with the same seed, so both leave from the
    // same table.
    for (bool voiced : {true, false}) {
        Open(GameMode::Carrom, false, 5);
        ASSERT_TRUE(WaitForPlayerTurn());
        bs->Shoot(same, voiced);
        // Read straight after Shoot, with no frame run in between, so no damping has touched it.
        // That is why the last check compares it with LaunchSpeed directly, unlike the player's
        // release above.
        starts[voiced] = striker()->rb->Velocity();
        EXPECT_EQ(striker()->rb->Position().x, bs->table().StrikerSpot(0, 0.3f).x);
    }
    // Exact equality, since `voiced` must not alter the launch by even a rounding.
    EXPECT_EQ(starts[0].x, starts[1].x);
    EXPECT_EQ(starts[0].y, starts[1].y);
    EXPECT_NEAR(starts[0].Length(), bs->table().LaunchSpeed(0.7f), 1e-4f);
}

// The computer's push is its own number (a force for one step); the intent's
// strength only carries it. Through the launch line (whose lowest speed lies
// below zero) it comes back as the same speed, to rounding, soft or hard.
TEST_F(TableModelTest, TheComputersPushesKeepTheirSpeedsThroughTheLaunchLine) {
    Open(GameMode::Carrom, true, 5);
    ASSERT_TRUE(WaitForPlayerTurn());
    Computer* computer = E().FindComponent<Computer>();
    ASSERT_NE(computer, nullptr);
    const carrom::Table& t = bs->table();
    // The round trip is only a real test when the launch line starts below zero; if the scene's
    // setting changed, this stops the test instead of letting it pass on an easier line.
    ASSERT_LT(bs->multiplier[0], 0.0f) << "the line this guards";
    float worst = 0;
    for (int i = 1; i <= 200; ++i) {
        // Runs from half a percent of the full force to all of it. Starting at 1 also keeps
        // `meant`, the divisor below, above zero.
        const float force = bs->speed * static_cast<float>(i) / 200;
        const carrom::ShotIntent pushed = computer->PushIntent({0, 1}, force);
        ASSERT_TRUE(pushed.Valid()) << force;
        const float meant = force * E().GetTime().fixedDeltaTime / striker()->rb->Mass();
        // The error is relative to the speed meant, so a soft push is held to the same standard as
        // a hard one.
        worst = std::max(worst, std::fabs(t.LaunchSpeed(pushed.strength) - meant) / meant);
    }
    EXPECT_LT(worst, 1e-5f) << "to rounding: the softest pushes lose a few digits to the line's offset";
}

// Plays up to twelve shots so that the state has something in it, checks it against the board,
// sends it through text and back, and then expects each spoiled variant to be refused.
TEST_F(TableModelTest, TheMatchStateReadsBackAsItWasAndRefusesWhatItCannotBe) {
    Open(GameMode::Carrom, false, 31);
    engine::Random rng;
    rng.Seed(31);
    for (int i = 0; i < 12 && !bs->IsMatchOver(); ++i) {
        ASSERT_TRUE(ReadyToShoot());
        PlayLive(RandomShot(rng));
    }
    ASSERT_TRUE(ReadyToShoot());
    const carrom::MatchState state = bs->State();
    EXPECT_EQ(state.shotsResolved, bs->shotsResolved);
    EXPECT_EQ(state.credits[0].size(), bs->bottomTokanInPocket().size());
    // The state keeps credits as indices into AllTokans while the board keeps lists of objects, so
    // the two are matched by name, place by place. Credits 0 belong to the bottom side and credits
    // 1 to the top.
    for (size_t i = 0; i < state.credits[1].size(); ++i)
        EXPECT_EQ(bs->AllTokans[static_cast<size_t>(state.credits[1][i])]->GetObject().name,
                  bs->topTokanInPoket()[i]->name)
            << "credits keep their order";
    std::string error;
    // Dumped and parsed as text, so the comparison covers what would be read from a written copy,
    // not just the object in memory.
    const auto back = carrom::MatchState::FromJson(nlohmann::json::parse(state.ToJson().dump()), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, state);
    EXPECT_EQ(back->Checksum(), state.Checksum());

    const std::pair<const char*, std::function<void(nlohmann::json&)>> spoiled[] = {
        {"a side that is not one", [](nlohmann::json& j) { j["turn"] = 2; }},
        {"a piece credited twice",
         [](nlohmann::json& j) {
             j["credits"] = {{3, 3}, {}};
         }},
        {"a piece that is not one", [](nlohmann::json& j) { j["credits"][0] = {500}; }},
        {"no rule set", [](nlohmann::json& j) { j.erase("mode"); }},
        {"a count below zero",
         [](nlohmann::json& j) {
             j["fouls"] = {-1, 0};
         }},
    };
    for (const auto& [name, spoil] : spoiled) {
        // Built from the state again for every case, so only one thing is wrong at a time.
        nlohmann::json j = state.ToJson();
        spoil(j);
        EXPECT_FALSE(carrom::MatchState::FromJson(j, &error)) << name;
    }
}

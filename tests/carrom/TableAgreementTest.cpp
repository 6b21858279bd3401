// What two tables playing one match (two computers online) must never differ
// by: a table at rest stands exactly still however long it waits for the
// next shot, a piece put back lands clear of the others instead of being
// pushed out of them step by step, and a table can take another's state in
// place, to the bit, or refuse it whole.
#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include "PlayingFixture.h"
#include "carrom/OnlineMatch.h"
#include "carrom/Table.h"

using engine::Vector2;

namespace {

bool SameBits(Vector2 a, Vector2 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

}  // namespace

class TableAgreementTest : public PlayingTest {
protected:
    // The first piece on the table, or -1.
    int OnTable() const {
        for (int i = 0; i < bs->table().PieceCount(); ++i)
            if (bs->table().Piece(i).onTable) return i;
        return -1;
    }
    Tokan* PieceAt(int i) const { return bs->AllTokans[static_cast<size_t>(i)]; }
    bool Overlaps(int i) const {
        const carrom::PieceState p = bs->table().Piece(i);
        const float reach = 2 * PieceAt(i)->Collider()->WorldRadius();
        for (int j = 0; j < bs->table().PieceCount(); ++j) {
            const carrom::PieceState q = bs->table().Piece(j);
            if (j != i && q.onTable && (q.position - p.position).Length() < reach * 0.999f) return true;
        }
        return false;
    }
};

TEST_F(TableAgreementTest, BetweenShotsNothingMovesAndInAShotATraceOfSpeedStopsDead) {
    // Speeds the drag alone never takes to zero in a float: the smallest squares
    // to zero and so read as no speed at all to a test of the squared length.
    struct Case {
        const char* name;
        Vector2 velocity;
    } cases[] = {
        {.name = "too small to square", .velocity = {3e-23f, -2e-23f}},
        {.name = "a denormal", .velocity = {1e-40f, 0}},
        {.name = "a crawl below the stop speed", .velocity = {0.1f, 0.05f}},
    };
    for (const Case& c : cases) {
        for (bool duringShot : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (duringShot ? ", during a shot" : ", between shots"));
            Open(GameMode::Disc, false, 7);
            Seconds(1);
            // A shot has ended: from here to the next one the pieces stand where it left them.
            bs->table().BeginShot();
            bs->table().EndShot();
            ASSERT_FALSE(bs->AnythingMoving());
            const int i = OnTable();
            ASSERT_GE(i, 0);
            const Vector2 before = bs->table().Piece(i).position;
            if (duringShot) bs->table().BeginShot();
            PieceAt(i)->rg->SetVelocity(c.velocity);
            Seconds(0.1);
            EXPECT_TRUE(SameBits(bs->table().Piece(i).velocity, {0, 0}));
            EXPECT_FALSE(bs->table().PieceMoving(i));
            // In a shot a step of a crawl may move it a hair before it stops; a trace moves
            // nothing, and between shots nothing moves at all.
            if (!duringShot || c.velocity.Length() < 1e-6f) {
                EXPECT_TRUE(SameBits(bs->table().Piece(i).position, before));
                EXPECT_TRUE(SameBits(PieceAt(i)->rg->Position(), before));
            }
            if (duringShot) bs->table().EndShot();
        }
    }
}

TEST_F(TableAgreementTest, PiecesLeftTouchingAreNotPushedApartWhileTheTableWaits) {
    Open(GameMode::Disc, false, 7);
    Seconds(1);
    // Two pieces touching a hair deeper than the physics lets be, as a shot can leave them.
    Tokan* a = PieceAt(OnTable());
    Tokan* b = nullptr;
    for (Tokan* t : bs->AllTokans)
        if (t != a && t->rg && t->GetObject().ActiveInHierarchy()) b = t;
    ASSERT_TRUE(b);
    const float reach = 2 * a->Collider()->WorldRadius();
    a->rg->SetPosition({-1.5f, 1.5f});
    b->rg->SetPosition({-1.5f + reach - 0.006f, 1.5f});
    bs->table().BeginShot();
    bs->table().EndShot();
    const int ia = a->tableIndex, ib = b->tableIndex;
    const Vector2 atA = bs->table().Piece(ia).position, atB = bs->table().Piece(ib).position;
    Seconds(2);
    // As the table reads, and as the next shot (or a copy of the table) starts from.
    EXPECT_TRUE(SameBits(bs->table().Piece(ia).position, atA));
    EXPECT_TRUE(SameBits(bs->table().Piece(ib).position, atB));
    std::unique_ptr<carrom::Table> copy = bs->table().Copy();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SameBits(copy->Piece(ia).position, atA));
    EXPECT_TRUE(SameBits(copy->Piece(ib).position, atB));
}

TEST_F(TableAgreementTest, APieceTakenBackLandsClearOfThePiecesAndOfTheOthersComingBack) {
    Open(GameMode::Carrom, false, 3);  // the queen and a ring round it fill the centre
    Seconds(1);
    std::vector<carrom::PieceState> standing = bs->table().Pieces();
    // Two pieces off the table, both put back at once.
    std::vector<int> back;
    for (int i = static_cast<int>(standing.size()) - 1; i >= 0 && back.size() < 2; --i)
        if (standing[static_cast<size_t>(i)].onTable &&
            standing[static_cast<size_t>(i)].kind != carrom::PieceKind::King)
            back.push_back(i);
    ASSERT_EQ(back.size(), 2u);
    for (int i : back) {
        PieceAt(i)->tokanInPoket();
        PieceAt(i)->GetObject().SetLocalPosition({3, 3, 0});  // somewhere off the table, as a tray
    }
    for (int i : back) bs->tokanMoveCenterAnim(&PieceAt(i)->GetObject());
    ASSERT_TRUE(RunUntil(
        [&] {
            return !PieceAt(back[0])->IsInvoking("ResetTokan") && !PieceAt(back[1])->IsInvoking("ResetTokan");
        },
        5));
    Seconds(0.5);
    for (int i : back) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_TRUE(bs->table().Piece(i).onTable);
        EXPECT_FALSE(Overlaps(i));
    }
    // Nothing was pushed aside to make room.
    for (size_t j = 0; j < standing.size(); ++j)
        if (std::find(back.begin(), back.end(), static_cast<int>(j)) == back.end()) {
            EXPECT_TRUE(SameBits(bs->table().Piece(static_cast<int>(j)).position, standing[j].position)) << j;
        }
}

TEST_F(TableAgreementTest, FreeSpotIsTheCentreWhenClearElseTheNearestClearSpot) {
    Open(GameMode::Disc, false, 3);
    Seconds(1);
    const carrom::Table& t = bs->table();
    const float clearance = 2 * PieceAt(0)->Collider()->WorldRadius();
    const Vector2 far{-1.9f, 1.9f};  // a corner of the board's middle, away from the pieces
    EXPECT_TRUE(SameBits(t.FreeSpot(far, clearance, {}), far));
    // A spot already taken by a piece on its way back is not given twice.
    const Vector2 next = t.FreeSpot(far, clearance, {far});
    const float touching = clearance * (1 - carrom::Table::kTouchTolerance);
    EXPECT_GE((next - far).Length(), touching);
    EXPECT_LT((next - far).Length(), clearance * 1.01f) << "just clear of it";
    // A piece on the table at the centre moves the spot off it, to just clear of it.
    const int i = OnTable();
    const Vector2 at = t.Piece(i).position;
    const Vector2 spot = t.FreeSpot(at, clearance, {});
    EXPECT_GE((spot - at).Length(), touching);
    for (const carrom::PieceState& p : t.Pieces())
        if (p.onTable) {
            EXPECT_GE((p.position - spot).Length(), touching);
        }
}

class TakeHostTableTest : public TableAgreementTest {
protected:
    OnlineMatch* MakeMatch() {
        engine::Engine::Scope scope(E());
        auto* m = E().CreateObject("Online")->AddComponent<OnlineMatch>();
        m->board = bs;
        return m;
    }
};

TEST_F(TakeHostTableTest, TheLiveTableTakesAnotherTablesStateToTheBit) {
    Open(GameMode::Disc, false, 5);
    Seconds(1);
    OnlineMatch* match = MakeMatch();
    // The other table: this one after a shot that drops pieces here and there.
    std::unique_ptr<carrom::Table> other = bs->table().Copy();
    ASSERT_TRUE(other);
    carrom::ShotIntent intent;
    intent.slider = 0.5f;
    intent.direction = Vector2{0.1f, 1}.Normalized();
    intent.strength = 1;
    const carrom::ShotOutcome shot = other->Play(0, intent);
    ASSERT_TRUE(shot.settled);
    nlohmann::json state = match->StateJson();
    state["First_Turn"] = 1;
    state["bottomTokanInPocket"] = nlohmann::json::array({0, 2});
    std::string error;
    ASSERT_TRUE(match->TakeHostTable(other->ToJson(), state, &error)) << error;
    EXPECT_EQ(bs->First_Turn, 1);
    ASSERT_EQ(bs->bottomTokanInPocket().size(), 2u);
    EXPECT_EQ(bs->bottomTokanInPocket()[1], &PieceAt(2)->GetObject());
    // Where the bodies are, not only where their objects were put: they hold it through steps.
    Seconds(0.1);
    for (int i = 0; i < other->PieceCount(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const carrom::PieceState want = other->Piece(i), got = bs->table().Piece(i);
        EXPECT_EQ(got.onTable, want.onTable);
        EXPECT_EQ(got.heavy, want.heavy);
        if (want.onTable) {
            EXPECT_TRUE(SameBits(got.position, want.position));
        }
    }
}

TEST_F(TakeHostTableTest, AStateOfAnotherMatchIsRefusedWholeAndChangesNothing) {
    Open(GameMode::Disc, false, 5);
    Seconds(1);
    OnlineMatch* match = MakeMatch();
    const nlohmann::json table = bs->table().ToJson();
    const nlohmann::json state = match->StateJson();
    nlohmann::json fewer = table;
    fewer["pieces"].erase(fewer["pieces"].size() - 1);
    auto with = [&state](const char* key, nlohmann::json v) {
        nlohmann::json s = state;
        s[key] = std::move(v);
        return s;
    };
    nlohmann::json missing = state;
    missing.erase("isCoverMove");
    struct Case {
        const char* name;
        nlohmann::json table, state;
    } cases[] = {
        {.name = "not a table", .table = nlohmann::json::array({1, 2}), .state = state},
        {.name = "a piece fewer", .table = fewer, .state = state},
        {.name = "a side that is not one", .table = table, .state = with("First_Turn", 5)},
        {.name = "a credit for no piece", .table = table, .state = with("topTokanInPoket", {0, 99})},
        {.name = "a credit that is a word", .table = table, .state = with("topTokanInPoket", {"queen"})},
        {.name = "a field missing", .table = table, .state = missing},
        {.name = "not an object", .table = table, .state = "state"},
    };
    const uint64_t before = match->Checksum();
    const int first = bs->First_Turn;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(match->TakeHostTable(c.table, c.state, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(match->Checksum(), before) << c.name;
        EXPECT_EQ(bs->First_Turn, first) << c.name;
    }
}

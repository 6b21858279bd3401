// The planning levels' choices on prepared tables, with a simulator whose
// outcomes are written out per piece struck: no physics, so each test says
// exactly what every line would do and checks which one the planner takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "computer/ShotPlanner.h"

using engine::Vector2;
using planner::Kind;
using planner::PlannedShot;
using planner::PlannerSettings;
using planner::ShotPlanner;
using planner::SimOutcome;

namespace {

constexpr float kPiece = 0.15f;
constexpr float kStrikerR = 0.2f;
constexpr float kHalf = 3.0f;      // the surface is 6 units across, centred on the origin
constexpr float kBaseline = 2.0f;  // the baselines' distance from the centre
constexpr float kBaseHalf = 1.6f;  // half a baseline's length

// A table whose shots do what the test says: the first piece on the striker's
// way decides the outcome (an empty one when nothing is struck).
class FakeTable : public planner::ShotSimulator {
public:
    planner::TableView view;
    std::map<int, SimOutcome> outcomes;  // by the index of the piece struck
    std::vector<float> blockedSpots;     // slider values the striker may not take
    std::vector<PlannedShot> played;
    // Tables kept after a shot (After), by the piece the shot struck: what
    // every reply played on that table does. Without one, no table is kept.
    std::map<int, SimOutcome> replies;
    std::optional<SimOutcome> always;  // a kept table's: every shot on it does this
    int kept = 0;
    int repliesPlayed = 0;

    FakeTable(GameMode mode, int side) {
        view.mode = mode;
        view.side = side;
        view.pieceRadius = kPiece;
        view.strikerRadius = kStrikerR;
        view.frameHalf = kHalf;
        view.pockets = {Vector2{-kHalf, -kHalf}, Vector2{kHalf, -kHalf}, Vector2{-kHalf, kHalf},
                        Vector2{kHalf, kHalf}};
    }
    int Add(Kind kind, Vector2 at) {
        const int n = static_cast<int>(view.pieces.size());
        view.pieces.push_back({n, kind, at});
        return n;
    }
    Vector2 StrikerSpot(int side, float slider) const override {
        return {(slider * 2 - 1) * kBaseHalf, side == 1 ? kBaseline : -kBaseline};
    }
    bool CanPlace(int, float slider) const override {
        for (float b : blockedSpots)
            if (std::fabs(b - slider) < 1e-4f) return false;
        return true;
    }
    // The piece the striker meets first going straight along the shot.
    std::optional<int> Struck(const PlannedShot& s) const {
        const Vector2 from = StrikerSpot(view.side, s.slider);
        std::optional<int> best;
        float bestT = 0;
        for (const auto& p : view.pieces) {
            const Vector2 rel = p.position - from;
            const float along = Vector2::Dot(rel, s.direction);
            const float across2 = rel.SqrLength() - along * along;
            const float reach = kPiece + kStrikerR;
            if (along <= 0 || across2 > reach * reach) continue;
            const float t = along - std::sqrt(reach * reach - across2);
            if (!best || t < bestT) {
                best = p.index;
                bestT = t;
            }
        }
        return best;
    }
    SimOutcome Play(const PlannedShot& s) override {
        played.push_back(s);
        if (always) return *always;
        SimOutcome o;
        if (auto hit = Struck(s)) {
            auto it = outcomes.find(*hit);
            if (it != outcomes.end()) o = it->second;
        }
        if (!o.rest.empty()) return o;  // the test says where everything stops
        for (const auto& p : view.pieces) {
            const bool gone = std::find(o.dropped.begin(), o.dropped.end(), p.kind) != o.dropped.end() &&
                              Struck(s) == p.index;
            if (!gone) o.rest.push_back(p);
        }
        return o;
    }
    std::unique_ptr<planner::ShotSimulator> After(const PlannedShot& s, int nextSide,
                                                  SimOutcome& out) override {
        if (replies.empty()) return nullptr;
        out = Play(s);
        ++kept;
        auto next = std::make_unique<FakeTable>(view.mode, nextSide);
        next->view.pieces = out.rest;
        const auto hit = Struck(s);
        next->always = hit && replies.count(*hit) ? replies.at(*hit) : SimOutcome{};
        next->always->rest = out.rest;
        next->repliesOf = this;
        return next;
    }
    FakeTable* repliesOf = nullptr;  // a kept table counts its plays on the table it was kept from
    ~FakeTable() override {
        if (repliesOf) repliesOf->repliesPlayed += static_cast<int>(played.size());
    }
};

SimOutcome Drops(std::vector<Kind> kinds, bool striker = false) {
    SimOutcome o;
    o.dropped = std::move(kinds);
    o.strikerPocketed = striker;
    return o;
}

// Nothing drops; the pieces come to rest where given.
SimOutcome StopsAt(std::vector<planner::Piece> rest) {
    SimOutcome o;
    o.rest = std::move(rest);
    return o;
}

}  // namespace

// Easy looks at its two most promising lines only, so it may never see the clean one: Hard always does.
TEST(ShotPlannerTest, NeverTakesTheStrikerIntoAPocketWhenAnotherLinePotsCleanly) {
    struct Case {
        const char* name;
        GameMode mode;
        PlannerSettings settings;
    };
    const Case cases[] = {
        {.name = "Hard, Disc", .mode = GameMode::Disc, .settings = PlannerSettings::For(ComputerLevel::Hard)},
        {.name = "Hard, Carrom",
         .mode = GameMode::Carrom,
         .settings = PlannerSettings::For(ComputerLevel::Hard)},
        {.name = "Hard, FreeStyle",
         .mode = GameMode::FreeStyle,
         .settings = PlannerSettings::For(ComputerLevel::Hard)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tempting piece sits on the lip of a pocket beside the top
        // baseline: the best line by geometry; the striker follows it in, and
        // takes a second own piece with it. The other, down the table, drops alone.
        FakeTable table(c.mode, 1);
        const int tempting = table.Add(Kind::Top, {-2.6f, 2.6f});
        const int clean = table.Add(Kind::Top, {1.0f, -0.6f});
        table.outcomes[tempting] = Drops({Kind::Top, Kind::Top}, true);
        table.outcomes[clean] = Drops({Kind::Top});
        ShotPlanner planner(c.settings);
        const auto lines = planner.Candidates(table.view, table);
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines.front().target, tempting) << "the geometry alone would take the striker in";
        engine::Random rng(7);
        const ShotPlanner::Choice choice = planner.Choose(table.view, table, rng);
        ASSERT_TRUE(choice.planned);
        EXPECT_EQ(table.Struck(choice.shot), clean);
        EXPECT_FALSE(table.Play(choice.shot).strikerPocketed);
        EXPECT_GT(choice.copies, 0);
        EXPECT_LE(choice.copies, c.settings.candidates * static_cast<int>(c.settings.strengths.size()) *
                                         c.settings.errorSamples +
                                     c.settings.finalists * c.settings.finalSamples);
    }
}

TEST(ShotPlannerTest, InFreeStyleAWhiteBeforeABlack) {
    // Both drop cleanly; the black lies nearer its pocket and straighter, so
    // only the outcome's worth can put the white first.
    FakeTable table(GameMode::FreeStyle, 1);
    const int black = table.Add(Kind::Top, {-2.3f, -2.3f});
    const int white = table.Add(Kind::Bottom, {1.2f, -0.9f});
    table.outcomes[black] = Drops({Kind::Top});
    table.outcomes[white] = Drops({Kind::Bottom});
    for (ComputerLevel level : {ComputerLevel::Hard, ComputerLevel::Easy}) {
        SCOPED_TRACE(ComputerLevelName(level));
        ShotPlanner planner(PlannerSettings::For(level));
        engine::Random rng(3);
        const ShotPlanner::Choice choice = planner.Choose(table.view, table, rng);
        EXPECT_EQ(table.Struck(choice.shot), white);
    }
    EXPECT_GT(ShotPlanner::Value(table.view, Drops({Kind::Bottom})),
              ShotPlanner::Value(table.view, Drops({Kind::Top})));
}

TEST(ShotPlannerTest, LinesKeepTheirPathsClearAndGoOffACushionWhenBlocked) {
    // One own piece behind a wall of the opponent's that closes every
    // straight way from the baseline: only lines off a cushion remain.
    FakeTable table(GameMode::Disc, 1);
    const int target = table.Add(Kind::Top, {0, -1.5f});
    for (int i = -4; i <= 4; ++i) table.Add(Kind::Bottom, {0.3f * static_cast<float>(i), -0.5f});
    ShotPlanner planner(PlannerSettings::For(ComputerLevel::Hard));
    const auto lines = planner.Candidates(table.view, table);
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        EXPECT_EQ(l.target, target);
        EXPECT_GE(l.pocket, 0);
        EXPECT_TRUE(l.rebound) << "slider " << l.shot.slider;
    }
    // With the middle of the wall open, straight lines go through the gap, and only through it.
    table.view.pieces.erase(table.view.pieces.begin() + 4, table.view.pieces.begin() + 7);
    int straight = 0;
    for (const auto& l : planner.Candidates(table.view, table)) {
        if (l.rebound) continue;
        ++straight;
        const Vector2 from = table.StrikerSpot(1, l.shot.slider);
        const float t = (-0.5f - from.y) / l.shot.direction.y;
        EXPECT_LT(std::fabs(from.x + l.shot.direction.x * t), 0.6f - kPiece - kStrikerR) << l.shot.slider;
    }
    EXPECT_GT(straight, 0);
}

TEST(ShotPlannerTest, OnlyFreeSpotsAndOnlyPiecesTheRuleSetLetsItAimAt) {
    struct Case {
        const char* name;
        GameMode mode;
        int side;
        int queenWinner;
        std::vector<Kind> aimed;  // kinds the lines may aim at
    };
    const Case cases[] = {
        {.name = "Disc, top: its own black",
         .mode = GameMode::Disc,
         .side = 1,
         .queenWinner = -1,
         .aimed = {Kind::Top}},
        {.name = "Carrom, bottom: white and the open queen",
         .mode = GameMode::Carrom,
         .side = 0,
         .queenWinner = -1,
         .aimed = {Kind::Bottom, Kind::Queen}},
        {.name = "Carrom, queen won",
         .mode = GameMode::Carrom,
         .side = 1,
         .queenWinner = 0,
         .aimed = {Kind::Top}},
        {.name = "FreeStyle: everything",
         .mode = GameMode::FreeStyle,
         .side = 1,
         .queenWinner = -1,
         .aimed = {Kind::Top, Kind::Bottom, Kind::Queen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTable table(c.mode, c.side);
        table.view.queenWinner = c.queenWinner;
        table.Add(Kind::Top, {-1.0f, 0.3f});
        table.Add(Kind::Bottom, {1.0f, -0.3f});
        table.Add(Kind::Queen, {0, 0});
        for (int i = 0; i <= 20; i += 2) table.blockedSpots.push_back(static_cast<float>(i) / 20);
        ShotPlanner planner(PlannerSettings::For(ComputerLevel::Hard));
        std::set<Kind> seen;
        for (const auto& l : planner.Candidates(table.view, table)) {
            seen.insert(table.view.pieces[static_cast<size_t>(l.target)].kind);
            EXPECT_TRUE(table.CanPlace(c.side, l.shot.slider)) << l.shot.slider;
        }
        EXPECT_EQ(seen, std::set<Kind>(c.aimed.begin(), c.aimed.end()));
    }
}

TEST(ShotPlannerTest, TheExecutionErrorIsSeededAndBounded) {
    const PlannedShot meant{.slider = 0.4f, .direction = Vector2{0.6f, -0.8f}, .strength = 0.7f};
    struct Case {
        ComputerLevel level;
        float degrees, strength;
    };
    for (const Case& c : {Case{ComputerLevel::Hard, 0.5f, 0.03f}, Case{ComputerLevel::Easy, 24.0f, 0.25f}}) {
        SCOPED_TRACE(ComputerLevelName(c.level));
        const ShotPlanner planner(PlannerSettings::For(c.level));
        engine::Random a(11), b(11);
        float widest = 0, strongest = 0;
        for (int i = 0; i < 2000; ++i) {
            const PlannedShot x = planner.WithExecutionError(meant, a);
            const PlannedShot y = planner.WithExecutionError(meant, b);
            ASSERT_EQ(x.direction, y.direction) << "the same seed, the same hand";
            ASSERT_EQ(x.strength, y.strength);
            EXPECT_EQ(x.slider, meant.slider) << "the placement is the planned one";
            EXPECT_NEAR(x.direction.Length(), 1.0f, 1e-5f);
            const float off = std::acos(std::clamp(Vector2::Dot(x.direction, meant.direction), -1.0f, 1.0f));
            widest = std::max(widest, off * 180 / 3.14159265f);
            strongest = std::max(strongest, std::fabs(x.strength / meant.strength - 1));
        }
        EXPECT_LE(widest, c.degrees + 0.01f);
        EXPECT_GT(widest, c.degrees * 0.9f) << "the whole bound is used";
        EXPECT_LE(strongest, c.strength + 1e-4f);
        EXPECT_GT(strongest, c.strength * 0.9f);
    }
    // Kept within a player's strength range.
    const ShotPlanner easy(PlannerSettings::For(ComputerLevel::Easy));
    engine::Random r(5);
    for (float s : {0.2f, 1.0f})
        for (int i = 0; i < 200; ++i) {
            const float got =
                easy.WithExecutionError({.slider = 0.5f, .direction = {0, -1}, .strength = s}, r).strength;
            EXPECT_GE(got, planner::kMinStrength);
            EXPECT_LE(got, planner::kMaxStrength);
        }
}

TEST(ShotPlannerTest, TheRulesDecideWhatAnOutcomeIsWorth) {
    FakeTable carrom(GameMode::Carrom, 1);
    const float own = ShotPlanner::Value(carrom.view, Drops({Kind::Top}));
    const float other = ShotPlanner::Value(carrom.view, Drops({Kind::Bottom}));
    const float nothing = ShotPlanner::Value(carrom.view, Drops({}));
    const float striker = ShotPlanner::Value(carrom.view, Drops({}, true));
    const float queen = ShotPlanner::Value(carrom.view, Drops({Kind::Queen}));
    EXPECT_GT(own, nothing);
    EXPECT_LT(other, nothing);
    EXPECT_LT(striker, other);
    EXPECT_GT(queen, own) << "the queen, then a turn to cover it";
    // The last own piece before the queen is won costs a penalty.
    carrom.view.ownCount = 8;
    EXPECT_LT(ShotPlanner::Value(carrom.view, Drops({Kind::Top})), nothing);
    // A pending cover: an own piece covers it.
    carrom.view.ownCount = 3;
    carrom.view.coverPending = true;
    EXPECT_GT(ShotPlanner::Value(carrom.view, Drops({Kind::Top})), own);
}

// Two safe shots (nothing drops) that leave the table alike by geometry, each
// the other's mirror image: only the replies played on the tables they leave
// tell them apart. Whichever the geometry would take, a reply that pots after
// it makes Hard take the other.
TEST(ShotPlannerTest, TheOpponentsReplyPlayedOnTheTableLeftDecides) {
    FakeTable table(GameMode::Disc, 1);
    // Each beside a bottom pocket: the only pocket either has a line to.
    const int left = table.Add(Kind::Top, {-2.55f, -2.55f});
    const int right = table.Add(Kind::Top, {2.55f, -2.55f});
    const int white = table.Add(Kind::Bottom, {0, 0});
    auto rest = [&](float whiteX) {
        return std::vector<planner::Piece>{table.view.pieces[static_cast<size_t>(left)],
                                           table.view.pieces[static_cast<size_t>(right)],
                                           {white, Kind::Bottom, Vector2{whiteX, 1.0f}}};
    };
    table.outcomes[left] = StopsAt(rest(-0.5f));
    table.outcomes[right] = StopsAt(rest(0.5f));
    // Every line played again, so that both stay in the running whichever the geometry puts first.
    PlannerSettings hard = PlannerSettings::For(ComputerLevel::Hard);
    hard.finalists = 12;
    ShotPlanner planner(hard);

    engine::Random rng(5);
    const auto byGeometry = table.Struck(planner.Choose(table.view, table, rng).shot);
    ASSERT_TRUE(byGeometry == left || byGeometry == right);
    EXPECT_EQ(table.kept, 0) << "no tables kept: the geometry judged the replies";
    const int other = *byGeometry == left ? right : left;

    // After the geometry's choice the white drops, its own piece; after the other nothing does.
    table.replies[*byGeometry] = Drops({Kind::Bottom});
    table.replies[other] = Drops({});
    engine::Random again(5);
    const ShotPlanner::Choice choice = planner.Choose(table.view, table, again);
    EXPECT_EQ(table.Struck(choice.shot), other);
    EXPECT_GT(table.kept, 1) << "both lines' tables were kept";
    EXPECT_LE(table.kept, hard.replyFinalists);
    EXPECT_GT(choice.replies, 0);
    EXPECT_EQ(choice.replies, table.repliesPlayed) << "each reply played on a kept table";
    EXPECT_LE(choice.replies, table.kept * hard.replyLines * static_cast<int>(hard.replyStrengths.size()));
}

// The work a turn may spend is counted, not timed: past the bound nothing
// more is played, the best so far is taken, and the same table and seed give
// the same shot from the same copies.
TEST(ShotPlannerTest, ABoundedTurnStopsAtItsWorkAndKeepsTheBestSoFar) {
    FakeTable table(GameMode::Disc, 1);
    const int best = table.Add(Kind::Top, {1.0f, -0.6f});
    table.Add(Kind::Top, {-1.2f, -0.4f});
    SimOutcome pots = Drops({Kind::Top});
    pots.steps = 100;
    table.outcomes[best] = pots;
    PlannerSettings unbounded = PlannerSettings::For(ComputerLevel::Hard);
    unbounded.workBudget = 0;
    engine::Random r0(9);
    const ShotPlanner::Choice all = ShotPlanner(unbounded).Choose(table.view, table, r0);
    ASSERT_TRUE(all.planned);
    struct Case {
        const char* name;
        int budget;
    };
    for (const Case& c :
         {Case{.name = "a copy's work", .budget = 1}, Case{.name = "a third", .budget = all.work / 3},
          Case{.name = "two thirds", .budget = all.work * 2 / 3}}) {
        SCOPED_TRACE(c.name);
        PlannerSettings bounded = unbounded;
        bounded.workBudget = c.budget;
        const ShotPlanner planner(bounded);
        engine::Random a(9), b(9);
        const ShotPlanner::Choice one = planner.Choose(table.view, table, a);
        const ShotPlanner::Choice two = planner.Choose(table.view, table, b);
        ASSERT_TRUE(one.planned);
        EXPECT_GE(one.copies, 1);
        EXPECT_LT(one.copies, all.copies);
        EXPECT_GE(one.work, c.budget) << "it stops only once the bound is reached";
        // Past the bound at most one more copy: the one that crossed it.
        EXPECT_LT(one.work - c.budget, ShotPlanner::Work(pots, table.view.pieces.size()) + 1);
        EXPECT_EQ(one.copies, two.copies);
        EXPECT_EQ(one.shot.direction, two.shot.direction);
        EXPECT_EQ(one.shot.strength, two.shot.strength);
    }
}

/*
 * Plays Snake & Ladder games in a headless engine and judges each throw against a second
 * working-out of the rules. A game builds its own engine and board, then loops: tap the die, run
 * frames while it is busy, and compare the resting squares, the turn and the end of the game with
 * what the throw should give. The squares recorded after one throw are the starting point for
 * judging the next. The first broken invariant stops the game and travels in its result to the
 * batch runner, which prints JSON lines and sets the measured averages beside the solved chain.
 */
#include "app/harness/SnakeLadderSimulation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "snakeladder/BoardChain.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"
#include "snakeladder/GameControl.h"

namespace app {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The checks cover this many tokens whatever the number of players: in a game for two, the unused
// tokens must exist as well and stay where they are.
constexpr int kTokens = snakeladder::kMaxPlayers;
constexpr float kOnWaypoint = 1e-4f;  // world units: float round trips through the board's scale
constexpr int kBusyTapOneIn = 3;      // about one throw in three also gets a tap while it runs

// Depends on nothing but the seed and the game's index, so a game from a long run replays alone.
// Seed 1 gives 1000003 + 7919 + 1 = 1007923 for game 1 and 1015842 for game 2; unsigned arithmetic
// simply wraps for large seeds.
uint64_t GameSeed(uint64_t seed, int game) {
    return seed * 1000003ull + static_cast<uint64_t>(game) * 7919ull + 1;
}

// The waypoint a token rests on between moves: the start before its first
// move, afterwards the one before the waypoint it would walk to next.
int RestIndex(const FollowThePath& t) {
    // A token resting on waypoint 7 has waypointIndex 8. Both 0 and 1 give 0, so a token at the
    // start reads the same whichever of the two it holds.
    return std::max(t.waypointIndex - 1, 0);
}

// An index outside the list counts as not standing there, which turns a runaway index into a
// reported failure instead of a bad read.
bool StandsOn(const FollowThePath& t, int index) {
    if (index < 0 || index >= static_cast<int>(t.waypoints.size())) return false;
    return engine::Vector3::Distance(t.GetObject().Position(),
                                     t.waypoints[static_cast<size_t>(index)]->Position()) < kOnWaypoint;
}

// The turn as the rules say it passes, written out again rather than asked
// of the game: a six keeps the turn, anything else passes it round the table.
int ExpectedNext(int players, int current, int result) {
    // With 4 players, player 4's three gives 4 % 4 + 1 = 1, back to the first seat. A single
    // player keeps the turn whatever the die shows.
    if (players == 1) return 1;
    return result == snakeladder::kExtraThrowResult ? current : current % players + 1;
}

// Empty when the object or its text component is absent, so CheckEnd reports that as a wrong
// label.
std::string WinnerLabel() {
    engine::Object* w = engine::Engine::Current().Find("WhoWinsText");
    if (!w) return {};
    auto* text = w->GetComponent<engine::Text>();
    return text ? text->text : std::string();
}

// One game from scene load to verdict. Play may run once per object, because the scene, the
// counters and m_rest are set up in the constructor and not reset.
class Game {
public:
    // The per-player counters get one slot for each player in the game, not for each token, so an
    // index must be checked against the player count first. The tap generator gets a seed of its
    // own, derived from the game's.
    Game(const SnakeLadderOptions& o, int index) : m_opt(o), m_taps(GameSeed(o.seed, index) ^ 0x5eedull) {
        m_result.game = index;
        m_result.throws.assign(static_cast<size_t>(o.players), 0);
        m_result.ladders.assign(static_cast<size_t>(o.players), 0);
        m_result.snakes.assign(static_cast<size_t>(o.players), 0);
        scenes::RegisterAll();
        // Seeded before the global state and the board are built, so random draws made while they
        // load repeat as well.
        m_eng.GetRandom().Seed(GameSeed(o.seed, index));
        auto input = std::make_unique<engine::EventSystem>(m_eng);
        input->SetScreenSize(540, 960);
        // The plain pointer is taken before ownership moves to the engine; it stays valid as long
        // as m_eng keeps this input.
        m_input = input.get();
        m_eng.SetInput(std::move(input));
        scenes::BuildGlobalState(m_eng);
        GS::Inst()->isSound = false;
        GS::Inst()->isVibrate = false;
        // What the home scene's player-count button leaves for the board.
        GameControl::nofPlayers() = o.players;
        m_eng.LoadSceneNow("SnakeLadderPlayUI");
        m_eng.Frame(kFrame);
    }

    // Each stage runs only while nothing is broken. The die and the tokens are checked for
    // existence first because the later steps dereference them without asking.
    SnakeLadderResult Play() {
        auto wallStart = std::chrono::steady_clock::now();
        if (!Dice::Inst()) Fail("the board has no die");
        for (int p = 1; p <= kTokens && m_result.broken.empty(); ++p)
            if (!GameControl::Token(p)) Fail("the board has no token for player " + std::to_string(p));
        // Besides checking, this fills m_rest, which the first throw needs as its starting
        // squares.
        if (m_result.broken.empty()) CheckAtRest("at the start");
        while (m_result.broken.empty() && !GameControl::gameOver()) OneThrow();
        if (m_result.broken.empty()) CheckEnd();
        m_result.simSeconds = m_eng.GetTime().time;
        m_result.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        return m_result;
    }

private:
    // Keeps the first failure; a later one would often be a mere consequence of it.
    void Fail(const std::string& what) {
        if (m_result.broken.empty()) m_result.broken = what;
    }
    int Total() const {
        int n = 0;
        for (int t : m_result.throws) n += t;
        return n;
    }

    // Presses where the die appears on screen, so the tap follows the die if the layout moves it.
    // The press gets a frame before the release, and that frame counts towards the game's clock.
    void Tap() {
        const engine::Vector2 at =
            engine::Camera::Main()->WorldToScreenPoint(Dice::Inst()->GetObject().Position()).XY();
        m_input->PointerDown(at);
        m_eng.Frame(kFrame);
        m_input->PointerUp(at);
    }

    // Every token stands on a waypoint of its own list; only `mover` may have
    // left the square it stood on before the throw.
    void CheckAtRest(const std::string& when) {
        // Records each token's square in m_rest as it goes. On a failure it returns early with
        // later entries still holding the previous throw's squares, so callers must look at
        // `broken` before using m_rest.
        for (int p = 1; p <= kTokens; ++p) {
            FollowThePath& t = *GameControl::Token(p);
            const int rest = RestIndex(t);
            if (!StandsOn(t, rest))
                return Fail("token " + std::to_string(p) + " is not on a waypoint of its own list " + when);
            // Standing on the right waypoint is not enough: a token still allowed to move could
            // walk on in the next frame. A finished token is exempt from this.
            if (t.moveAllowed && !t.Finished())
                return Fail("token " + std::to_string(p) + " still walks " + when);
            m_rest[static_cast<size_t>(p - 1)] = rest;
        }
    }

    // Needs an idle die and m_rest from the last rest. It works in three parts: start the roll,
    // watch the frames while it runs, then check the outcome.
    void OneThrow() {
        const int current = Dice::whosTurn();
        const int players = m_opt.players;
        // Also keeps `current - 1` within the per-player counters used below.
        if (current < 1 || current > players)
            return Fail("the turn is with player " + std::to_string(current) + " of " +
                        std::to_string(players));
        // A copy, because CheckAtRest overwrites m_rest before the move is judged.
        const std::array<int, kTokens> before = m_rest;
        const int rolls = Dice::Inst()->RollsStarted();
        const double tappedAt = m_eng.GetTime().time;
        Tap();
        if (Dice::Inst()->RollsStarted() != rolls + 1) return Fail("a tap on the idle die started no roll");

        // While the throw runs: at most one waypoint per frame for the mover,
        // no step at all for anybody else, and extra taps refused.
        std::array<int, kTokens> index{};
        for (int p = 1; p <= kTokens; ++p)
            index[static_cast<size_t>(p - 1)] = GameControl::Token(p)->waypointIndex;
        const bool busyTap = m_opt.tapWhileBusy && m_taps() % kBusyTapOneIn == 0;
        // A frame from 0 to 149, so within the first 2.5 simulated seconds at 60 frames a second.
        // If the throw ends before that frame comes, no extra tap is made or counted.
        const int busyTapFrame = static_cast<int>(m_taps() % 150);
        for (int frame = 0; Dice::Inst()->Busy(); ++frame) {
            if (busyTap && frame == busyTapFrame) {
                Tap();
                ++m_result.refusedTaps;
                if (Dice::Inst()->RollsStarted() != rolls + 1)
                    return Fail("a tap during a roll or a walk started a second roll");
            }
            m_eng.Frame(kFrame);
            for (int p = 1; p <= kTokens; ++p) {
                FollowThePath& t = *GameControl::Token(p);
                // A reference into `index`, so the assignment at the end of the loop body becomes
                // the value the next pass compares with.
                int& last = index[static_cast<size_t>(p - 1)];
                if (t.waypointIndex != last && p != current)
                    return Fail("token " + std::to_string(p) + " moved on player " + std::to_string(current) +
                                "'s throw");
                // A snake or ladder is the one move allowed to skip waypoints. If a ladder led
                // from 4 to 14, a token starting on 1 and throwing 3 would land on 4 and then jump
                // to waypointIndex 15, one past its new square.
                const int landing = before[static_cast<size_t>(p - 1)] + GameControl::diceSideThrown();
                const bool jump = t.waypointIndex == snakeladder::JumpDestination(landing) + 1 &&
                                  snakeladder::JumpDestination(landing) != landing;
                if (t.waypointIndex != last && t.waypointIndex != last + 1 && !jump)
                    return Fail("token " + std::to_string(p) + " went from waypoint index " +
                                std::to_string(last) + " to " + std::to_string(t.waypointIndex) +
                                " in one frame");
                last = t.waypointIndex;
            }
            // Measured on the simulated clock from before the tap, so a slow machine cannot cause
            // this failure.
            if (m_eng.GetTime().time - tappedAt > m_opt.maxThrowSeconds)
                return Fail("a throw was not walked to its end within 30 simulated seconds");
        }

        const int result = GameControl::diceSideThrown();
        if (result < 1 || result > snakeladder::kDieFaces)
            return Fail("the die showed " + std::to_string(result) + ", not 1 to 6");
        ++m_result.throws[static_cast<size_t>(current - 1)];
        // Brings m_rest up to date; the comparisons below are between it and `before`.
        CheckAtRest("after a throw");
        if (!m_result.broken.empty()) return;

        const int start = before[static_cast<size_t>(current - 1)];
        // A throw larger than needed still finishes: two squares short of the end, a five lands on
        // the finish.
        const int landing = std::min(start + result, snakeladder::kFinish);
        const int destination = snakeladder::JumpDestination(landing);
        const int end = m_rest[static_cast<size_t>(current - 1)];
        if (end != destination)
            return Fail("player " + std::to_string(current) + " threw " + std::to_string(result) + " from " +
                        std::to_string(start) + " and ended on " + std::to_string(end) + ", not " +
                        std::to_string(destination));
        // A jump that ends higher is a ladder, one that ends lower a snake; the two are equal when
        // the landing square has neither.
        if (destination != landing) {
            if (destination > landing)
                ++m_result.ladders[static_cast<size_t>(current - 1)];
            else
                ++m_result.snakes[static_cast<size_t>(current - 1)];
        }
        // The frame loop watched the waypoint indices; this compares the squares at rest, once the
        // whole throw is over.
        for (int p = 1; p <= kTokens; ++p)
            if (p != current && m_rest[static_cast<size_t>(p - 1)] != before[static_cast<size_t>(p - 1)])
                return Fail("token " + std::to_string(p) + " moved on player " + std::to_string(current) +
                            "'s throw");
        // Checked before the end of the game is considered, so the winning throw must pass the
        // turn on by the same rule.
        const int next = ExpectedNext(players, current, result);
        if (Dice::whosTurn() != next)
            return Fail("after " + std::to_string(result) + " by player " + std::to_string(current) +
                        " the turn went to " + std::to_string(Dice::whosTurn()) + ", not " +
                        std::to_string(next));

        // Compared in both directions: a finish without a game over fails, and so does a game over
        // without a finish.
        const bool finished = end == snakeladder::kFinish;
        if (finished != GameControl::gameOver())
            return Fail(finished ? "a token reached the finish and the game went on"
                                 : "the game ended with no token at the finish");
        if (finished) m_result.winner = current;
        // Counts the throws of all players together. A win on the very last permitted throw still
        // stands.
        if (Total() >= m_opt.maxThrows && !GameControl::gameOver())
            Fail("the game did not end within 1000 throws");
    }

    // Runs after a game over, with m_rest from the last throw and the winner already set.
    void CheckEnd() {
        int atFinish = 0;
        for (int p = 1; p <= kTokens; ++p)
            if (m_rest[static_cast<size_t>(p - 1)] == snakeladder::kFinish) ++atFinish;
        if (atFinish != 1)
            return Fail("the game ended with " + std::to_string(atFinish) + " tokens at the finish");
        const std::string expected = "Player " + std::to_string(m_result.winner) + " Wins";
        if (WinnerLabel() != expected)
            return Fail("the winner text reads '" + WinnerLabel() + "', not '" + expected + "'");
        // A tap after the win plays the die's sound and rolls nothing.
        const int rolls = Dice::Inst()->RollsStarted();
        Tap();
        m_eng.Frame(kFrame);
        if (Dice::Inst()->RollsStarted() != rolls) Fail("the die rolled after the game was won");
    }

    SnakeLadderOptions m_opt;
    engine::Engine m_eng;
    engine::EventSystem* m_input = nullptr;
    std::mt19937_64 m_taps;  // the harness's own choices, apart from the game's random source
    // Squares by token, player 1 at index 0, as of the last CheckAtRest.
    std::array<int, kTokens> m_rest{};
    SnakeLadderResult m_result;
};

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: 20 and
// 25 give 22.5.
double Median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2.0;
}

// Rounds to `unit` (0.1, 0.001...) so the JSON shows as few digits as the value needs.
double Round(double v, double unit) {
    // Scaling by a whole number avoids the inexact 0.1: 2.34 becomes 23.4, then 23, and 23 / 10
    // prints as 2.3.
    const double perUnit = std::round(1 / unit);
    return std::round(v * perUnit) / perUnit;
}

}  // namespace

SnakeLadderResult PlaySnakeLadderGame(const SnakeLadderOptions& options, int gameIndex) {
    Game game(options, gameIndex);
    return game.Play();
}

int RunSnakeLadderSimulation(const SnakeLadderOptions& opt, std::ostream& out) {
    std::vector<int> wins(static_cast<size_t>(opt.players), 0);
    std::vector<int> winnerThrows;
    int breaks = 0, played = 0;
    double wallTotal = 0;
    for (int g = opt.firstGame; g < opt.firstGame + opt.games; ++g) {
        SnakeLadderResult r = PlaySnakeLadderGame(opt, g);
        ++played;
        nlohmann::ordered_json line = {{"game", r.game},
                                       {"players", opt.players},
                                       {"seed", opt.seed},
                                       {"winner", r.winner},
                                       {"throws", r.throws},
                                       {"ladders", r.ladders},
                                       {"snakes", r.snakes},
                                       {"refused_taps", r.refusedTaps},
                                       {"sim_s", Round(r.simSeconds, 0.1)},
                                       {"wall_ms", Round(r.wallMs, 0.01)}};
        if (!r.broken.empty()) line["broken"] = r.broken;
        out << line.dump() << "\n";
        wallTotal += r.wallMs / 1000.0;
        // A game that breaks in the end checks already has its winner, so it still counts among
        // the wins.
        if (r.winner >= 1) {
            ++wins[static_cast<size_t>(r.winner - 1)];
            winnerThrows.push_back(r.throws[static_cast<size_t>(r.winner - 1)]);
        }
        if (!r.broken.empty()) {
            ++breaks;
            // Puts the broken game's JSON line out ahead of the message on stderr.
            out.flush();
            std::cerr << "invariant broken in game " << g << ": " << r.broken << "\n";
            if (!opt.keepGoing) break;
        }
    }
    // The throws the winning token needed. With one player that is the
    // number of throws a single token needs to finish; with more, the first
    // of several tokens finishes, sooner. The board's chain gives both
    // exactly, and the wins by seat: the measured means should agree within
    // a few standard errors.
    double mean = 0, var = 0;
    for (int t : winnerThrows) mean += t;
    if (!winnerThrows.empty()) mean /= static_cast<double>(winnerThrows.size());
    for (int t : winnerThrows) var += (t - mean) * (t - mean);
    // Sample variance, dividing by n - 1. Throws of 10 and 14 have mean 12 and variance 8, hence a
    // standard error of sqrt(8 / 2) = 2. A single game skips the division and keeps 0.
    if (winnerThrows.size() > 1) var /= static_cast<double>(winnerThrows.size() - 1);
    const snakeladder::ThrowsToFinish chain = snakeladder::SolveThrowsToFinish();
    const snakeladder::WinnerLaw game = snakeladder::SolveWinner(opt.players);
    std::vector<double> winShare;
    for (double share : game.winShare) winShare.push_back(Round(share, 0.0001));
    // The games per second are computed from games that produced a winner, while their time
    // includes the broken ones.
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"games", opt.games},
        {"players", opt.players},
        {"wins", wins},
        {"breaks", breaks},
        {"games_per_wall_s",
         wallTotal > 0 ? Round(static_cast<double>(winnerThrows.size()) / wallTotal, 0.1) : 0},
        {"winner_throws_mean", Round(mean, 0.001)},
        {"winner_throws_se", winnerThrows.empty() ? 0 : Round(std::sqrt(var / winnerThrows.size()), 0.001)},
        {"winner_throws_median", Median(winnerThrows)},
        {"chain_winner_throws_mean", Round(game.winnerThrowsMean, 0.001)},
        {"chain_win_share", winShare},
        {"chain_single_token_mean", Round(chain.mean, 0.001)},
        {"chain_single_token_median", chain.median}};
    out << summary.dump() << std::endl;
    return breaks > 0 ? 1 : 0;
}

}  // namespace app

#pragma once
// Headless whole matches, as fast as the machine allows, with the table's
// invariants checked after every resolution and at the end of each match.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "ids/ComputerLevel.h"
#include "ids/GameMode.h"

class BoardScript;
namespace engine {
class Engine;
}

namespace app {

struct SimulationOptions {
    int matches = 1;
    GameMode mode = GameMode::Disc;
    bool vsComputer = false;  // the top side is the real computer
    bool demo = false;        // the computer plays the bottom side too (a match to watch)
    // The computer plays the bottom side: with vsComputer a match to watch,
    // else against the harness's player at the top.
    bool bottomComputer = false;
    ComputerLevel levels[2] = {kDefaultComputerLevel, kDefaultComputerLevel};  // the computers' (bottom, top)
    uint64_t seed = 1;
    double maxShotSeconds = 30;   // simulated seconds from a release to its resolution
    int maxShots = 1000;          // per match
    double maxTurnSeconds = 120;  // simulated seconds for a turn to get its shot away
    bool keepGoing = false;       // play every match even after a broken invariant
    int firstMatch = 1;           // the first match's index: one of a long run replays alone
    int onlineNudge = -1;         // online: the guest's table is put wrong after this shot (-1: never)
};

struct MatchResult {
    int match = 0;
    int winner = -1;  // side index; -1 when the match did not finish
    int shots[2] = {0, 0};
    int pocketed[2] = {0, 0};  // own colour (any colour in FreeStyle) dropped by that side's shots
    int fouls[2] = {0, 0};
    // Per side, over its shots: pieces of its own colour dropped, of the
    // other's, and shots that ended with the striker in a pocket.
    int ownDropped[2] = {0, 0};
    int otherDropped[2] = {0, 0};
    int strikerDropped[2] = {0, 0};
    // The planning levels' work: turns planned on a copy of the table, the
    // shots played on copies, and the thinking time of each planned turn.
    int plannedTurns = 0;
    int copiedShots = 0;
    long long copiedWork = 0;  // their body-steps: the work the turns' budget counts
    std::vector<double> thinkMs;
    int queen = -1;
    double simSeconds = 0;
    double wallMs = 0;
    int computerFallbacks = 0;
    // Digest of the final table (every piece's place, body and tray, the
    // striker, the lists, scores and queen): equal only when two replays end alike.
    uint64_t tableChecksum = 0;
    std::string broken;  // the first invariant broken, empty when all held
    // Stopped at the shot limit with every shot resolved and the pieces still
    // going somewhere: two players who foul about as often as they pocket can
    // play that long without any fault. A match whose last tables repeat at
    // the limit is stuck, and that breaks it.
    bool longMatch = false;
};

// At the shot limit, the settled tables of the last kRecentTables shots (the
// pieces' places and credits) tell a long match from a stuck one: random play
// leaves a new table after most shots (a miss repeats one), a match going
// round in circles shows the same few again and again, one where nothing
// moves only one. The pieces kept moving when at least one in kNewTableShare
// of those tables is a new one.
constexpr size_t kRecentTables = 100;
constexpr size_t kNewTableShare = 10;
bool PiecesKeptMoving(const std::deque<uint64_t>& recentTables);

// FNV-1a digest of the table as it stands now.
uint64_t TableChecksum();

// A headless match's engine as every harness run makes it, once its random
// source is seeded: a portrait screen for the input, the house adverts in their
// headless form (nobody is there to close one), the global state, no sound or
// vibration.
void SetUpHeadlessMatch(engine::Engine& eng);
// One match in an engine of its own, a frame at a time, with the checks after
// each frame. Each step runs in its own engine's scope, so matches stepped in
// turn in one thread play as each would alone.
class MatchRun {
public:
    MatchRun(const SimulationOptions& options, int matchIndex);
    ~MatchRun();
    MatchRun(const MatchRun&) = delete;
    MatchRun& operator=(const MatchRun&) = delete;

    // One frame; false once the match is over or an invariant broke.
    bool Step();
    // What the match came to so far (its end after the last step).
    MatchResult Result() const;
    engine::Engine& GetEngine() const { return *m_eng; }
    BoardScript& Board() const { return *m_bs; }

private:
    void Fail(const std::string& what);

    SimulationOptions m_opt;
    std::chrono::steady_clock::time_point m_wallStart;
    std::unique_ptr<engine::Engine> m_eng;
    BoardScript* m_bs = nullptr;
    MatchResult m_r;
    bool m_inShot = false, m_awaitingCheck = false, m_done = false;
    double m_shotStart = 0, m_turnStart = 0, m_matchOverAt = -1, m_maxSeconds = 0;
    int m_lastResolved = 0;
    int m_shooter = 0;                    // the side whose shot is under way
    std::deque<uint64_t> m_recentTables;  // digests of the last settled tables
};

// Plays one match; the result says which invariant broke, if any.
MatchResult PlayMatch(const SimulationOptions& options, int matchIndex);
// Plays every match, one JSON line each and a summary line with the matches
// actually played; 1 when an invariant broke (each named on stderr), else 0.
// Stops at the first broken invariant unless keepGoing is set.
int RunSimulation(const SimulationOptions& options, std::ostream& out);

}  // namespace app

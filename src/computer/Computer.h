#pragma once
// The computer opponent: plans and plays a side's shot, the top side's against
// the player, either side's in a match to watch. Planning picks the pieces it
// may aim at and orders them; the line search sweeps the side's baseline for a
// spot from which the first object struck would run into a pocket; the shot
// then glides the striker there, shows aim and power and pushes the striker
// for one physics step.
//
// The planner works in the table's own coordinates for both sides: its casts
// are plain geometry, so the bottom side's plan is the top side's seen in the
// mirror across the table's centre line. What differs between the sides is
// named once, in its Seat: the slider, the colours, the pocketed list, the
// guard rings, the way down the table and the order of the pockets.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/physics/Physics2D.h"
#include "carrom/ShotIntent.h"
#include "computer/ShotSimulator.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "ids/ComputerLevel.h"

class Tokan;
class Striker;
namespace engine {
class Slider;
}

class Computer : public engine::Component {
public:
    Computer();
    ~Computer() override;
    static Computer* Inst() { return engine::Current<Computer>::Get(); }
    std::vector<engine::Object*> pokets;  // the order decides ties between pockets (the top side's)

    // The side it plays now: 1 the top (against the player), 0 the bottom.
    int side = 1;
    // Its level at each seat (bottom, top); the match's builder copies them from GS.
    std::array<ComputerLevel, 2> levels{kDefaultComputerLevel, kDefaultComputerLevel};
    // The copies of the table the planning levels (Hard, Easy) play their
    // shots on, for the side to play; bound by the match's builder. Unbound,
    // every level plays as Normal.
    std::function<std::unique_ptr<planner::ShotSimulator>(int side)> simulatorFor;
    // Half the playing surface's side, in world units (the cushions' place), from the match's builder.
    float surfaceHalf = 0;
    // What a player at `playSide` sees of the table now, for the planner.
    planner::TableView ViewOf(int playSide) const;

    // One side's place at the table, as the planner sees it.
    struct Seat {
        int side = 1;
        engine::Slider* slider = nullptr;       // its baseline slider
        std::vector<engine::Object*> inPocket;  // its own colour, credited
        const char* ownTag = nullptr;           // the colour it plays
        const char* otherTag = nullptr;         // the other side's colour
        const char* guardTag = nullptr;         // rings round the other colour: a line keeps clear of them
        const char* ownGuardTag = nullptr;      // rings round its own colour: not in its way at all
        engine::Vector2 forward;                // down the table from the top, up it from the bottom
        // The pockets in the order that decides ties: the top side's order,
        // and for the bottom side the mirror of each pocket in that order.
        std::vector<engine::Object*> pockets;
    };
    Seat SeatOf(int side) const;

    // How often the computer lets the board's placement correction clear an
    // overlapping striker and plans again before it gives the turn away.
    static constexpr int kMaxReplans = 3;

    void TakeTurn();              // plays `side`
    void TakeTurn(int playSide);  // plays the side given
    Tokan* GetClosestEnemy(const std::vector<engine::Object*>& enemies, const engine::Object& from) const;

    // --- The planning steps, public for tests and the benchmark -------------
    std::vector<engine::Object*> Candidates() const;
    bool IsEligible(const Tokan& t) const;
    std::vector<Tokan*> BuildTargetList(const std::vector<engine::Object*>& candidates) const;

    struct Ray2D {
        engine::Vector2 origin, direction;
    };
    struct SearchState {
        std::vector<Tokan*> AllPoketNearest;
        Tokan* tokan = nullptr;
        std::string strPoketTag;
        float oldValue = 0;
        Ray2D ray;
        engine::RaycastHit2D hit;
        engine::RaycastHit2D poket;  // distance 0 when no pocket was found
        bool sweepingLeft = true;
        bool giveUp = false;
        std::vector<float> evaluated;  // slider values evaluated, in order (tests)
    };
    enum class Outcome { LineAccepted, NoObstacle };
    // Runs the whole line search synchronously from "next target". The sweep
    // works out the striker's place for each slider value instead of moving it
    // there, casts one ray for the struck object and one for its path, keeping
    // only the nearest of what the rule needs, and answers the second pocket
    // kind's sweep from the first's casts. It ends with the slider and the
    // striker where the step-by-step sweep would leave them.
    Outcome LineSearch(SearchState& s);
    // Casts made by the last LineSearch (the benchmark's count).
    int lastSearchCasts = 0;
    static float PowerFromInput(float input);  // 0.45..1; random below 0.45
    static float ForceFactor(float f);
    // The shot of a push of `force` along `direction`, from where the slider stands.
    carrom::ShotIntent PushIntent(engine::Vector2 direction, float force) const;

    void Awake() override;
    void OnDestroy() override;

    int shotsTaken = 0;  // for the harness
    int fallbacks = 0;   // turns the computer could not plan normally
    // The planning levels' work, for the harness: turns planned on a copy of
    // the table, the shots played on copies, and each such turn's thinking time.
    int plannedTurns = 0;
    int copiedShots = 0;
    long long copiedWork = 0;  // their body-steps (planner::PlannerSettings::workBudget)
    std::vector<double> thinkMs;
    planner::PlannedShot lastPlanned;  // the last planned shot, before the hand's error

    // With the computer at both seats, two plans can answer each other for
    // ever: a shot that changes nothing (or whose drop is taken back) brings
    // the same table back to the same plan. So, only then, each side keeps the
    // tables it last shot from; facing one of them again, it starts its list of
    // targets that many places further on, shoots harder and strikes the
    // piece off its centre. Against a player the table never comes back of
    // itself, and the computer plays as it always has (its replays stay as
    // they were).
    static constexpr size_t kTablesRemembered = 12;
    // How many turns in a row `side` has met a table it shot from before (0: a new one).
    int Repeats(int side) const { return m_repeats[side != 0 ? 1 : 0]; }
    // Notes the table at the start of `side`'s turn; once per turn.
    void NoteTable(int side);
    // The direction of a cut at `target` for a table met `repeats` times.
    engine::Vector2 CutAcross(engine::Vector2 dir, const Tokan& target, int repeats) const;

private:
    engine::Sequence ThrowStriker(std::vector<engine::Object*> myTransforms);
    engine::Sequence Replan();
    // A planning level's turn: the same pause, the plan made inside it, then
    // the glide, the aim and the release a player's shot goes through.
    engine::Sequence PlanOnCopies(int playSide, ComputerLevel level);
    // The board still waits for this computer to play `playSide`.
    bool StillPlaying(int playSide) const;
    struct LinePlan;
    struct SearchBuffers;
    std::unique_ptr<SearchBuffers> m_searchBuffers;
    void UpdateValue(float value);
    void computerSlider(float val);
    bool StrikerBlocked() const;
    bool Evaluate(SearchState& s, LinePlan& plan, int kind, bool& noObstacle);
    // When no line can be planned: aim at the nearest piece, or pass.
    void FallbackShot();
    int m_replans = 0;
    std::vector<std::vector<engine::Vector2>> m_tables[2];  // each side's latest tables, oldest first
    int m_repeats[2] = {0, 0};
    int m_notedTurn[2] = {-1, -1};
};

#pragma once
// The planner of the Hard and Easy levels. It proposes lines as a player
// would look for them (each baseline spot against each piece it may pocket
// and each pocket: straight and cut lines whose paths are clear, and off a
// cushion where the straight way is blocked), plays the most promising ones
// on copies of the table at several strengths, each under a few small errors
// of the hand, and keeps the shot with the best expected outcome by the rule
// set: pieces or points pocketed, the queen and its cover, no striker in a
// pocket, and what the table then offers the opponent. The shot it plays
// carries an error of its own, bounded and drawn from the game's seeded
// source. It sees only what a player sees, and the copies play by the table's
// own physics.
#include <vector>

#include "computer/ShotSimulator.h"
#include "engine/Random.h"
#include "ids/ComputerLevel.h"

namespace planner {

struct PlannerSettings {
    int candidates = 12;  // lines played on copies
    // Pull strengths (Table::LaunchSpeed): the striker leaves at about 13, 29
    // and 41 units a second.
    std::vector<float> strengths{0.49f, 0.70f, 0.92f};
    int errorSamples = 1;  // copies of each line and strength, each with an error
    // Then the best few are played again, more often: a line that drops a
    // piece once may take the striker in on a hand a little off.
    int finalists = 6;
    int finalSamples = 6;
    float sampleAimDegrees = 1.0f;  // the errors those copies are played under: wider than the hand
    float sampleStrength = 0.05f;   // relative
    float aimErrorDegrees = 0.5f;   // the played shot's error: at most this far off
    float strengthError = 0.03f;    // and this much weaker or stronger, relative
    bool judgeReply = true;         // weigh what the table offers the opponent
    // The opponent's reply played on the table each of the best few shots
    // leaves (where the simulator keeps one): its most promising lines at a
    // few strengths, the best of them counted against the shot.
    int replyFinalists = 3;
    int replyLines = 3;
    std::vector<float> replyStrengths{0.58f, 0.87f};  // about 22 and 38 units a second
    // The work a turn may spend on copies, in body-steps (each copy's physics
    // steps, and a few for making it, times the bodies on the table); 0: no
    // bound. Counted, not timed, so that a turn's choice is the same on any
    // machine and a match replays alike: past it, nothing more is played and
    // the best shot so far is taken.
    int workBudget = 0;
    bool rebounds = true;  // looks for lines off a cushion
    int spots = 21;        // baseline spots from one end to the other

    static PlannerSettings For(ComputerLevel level);
};

// Rule numbers of the strength range, as a player's pull gives it.
inline constexpr float kMinStrength = 0.2f;
inline constexpr float kMaxStrength = 1.0f;

class ShotPlanner {
public:
    explicit ShotPlanner(PlannerSettings settings) : m_settings(std::move(settings)) {}
    const PlannerSettings& Settings() const { return m_settings; }

    // A line before any strength is chosen.
    struct Candidate {
        PlannedShot shot;      // strength 0: not yet chosen
        int target = -1;       // index into view.pieces; -1 for no piece in particular
        int pocket = -1;       // index into view.pockets; -1 for none
        bool rebound = false;  // off a cushion
        float prior = 0;       // how promising it looks before any copy is played
    };
    // Every line found, most promising first; never empty while a spot is free.
    std::vector<Candidate> Candidates(const TableView& view, const ShotSimulator& sim) const;

    // What an outcome is worth to the side that shot, by the rule set (higher is better).
    // `keepsTurn`, when given, says whether the side shoots again.
    static float Value(const TableView& view, const SimOutcome& outcome, bool* keepsTurn = nullptr);
    // How good a line the table at rest offers the other side (0: none), judged
    // by geometry from its baseline spots.
    static float Threat(const TableView& view, const ShotSimulator& sim, const std::vector<Piece>& rest);
    // The work of one copied shot, in body-steps, on a table of `pieces` pieces.
    static int Work(const SimOutcome& outcome, size_t pieces);

    struct Choice {
        PlannedShot shot;
        float expected = 0;    // the mean value of its copies
        int copies = 0;        // shots played on copies this turn
        int work = 0;          // their body-steps (see workBudget)
        int replies = 0;       // of the copies, the opponent's replies
        bool planned = false;  // false: no spot was free, nothing to shoot
    };
    // Plays the candidates on copies and picks the best; the errors come from `rng`.
    Choice Choose(const TableView& view, ShotSimulator& sim, engine::Random& rng) const;

    // The shot as the hand plays it: the aim off by up to aimErrorDegrees, the
    // strength off by up to strengthError, kept within the strength range.
    PlannedShot WithExecutionError(const PlannedShot& shot, engine::Random& rng) const;

private:
    // The other side's best outcome over its most promising replies on the
    // table `left` leaves; the copies' work is added to `work`.
    float BestReply(const TableView& view, const SimOutcome& left, ShotSimulator& next, Choice& work) const;
    PlannedShot Perturbed(const PlannedShot& shot, float aimDegrees, float strength,
                          engine::Random& rng) const;
    PlannerSettings m_settings;
};

}  // namespace planner

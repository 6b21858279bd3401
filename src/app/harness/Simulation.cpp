/*
 * Plays whole matches without a window, frame by frame at a fixed step, and checks the table's
 * bookkeeping as they go. RunSimulation calls PlayMatch per match; that builds a MatchRun, steps
 * it until Step returns false and reads its Result. Step watches the board for releases and
 * resolutions, waits for the pieces to settle, then runs the checks, which return an empty string
 * on success and a message otherwise. The first message ends the match and is reported as broken.
 * Digests of the table serve to spot a match going round in circles and to compare final tables.
 */
#include "app/harness/Simulation.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/harness/Autoplay.h"
#include "app_state/GS.h"
#include "app_state/MatchClock.h"
#include "app_state/MatchSetup.h"
#include "backends/physics/Physics2D.h"
#include "carrom/BoardScript.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "computer/Computer.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "scenes/GlobalState.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/carrom/PlayingScene.h"
#include "scenes/carrom/TableViews.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace app {

namespace {

// Simulated time moves by this step whatever the machine's speed: ten simulated seconds are 600
// frames, however long they take to compute.
constexpr double kFrame = 1.0 / 60.0;

// Compares addresses, so two objects that share a name are still different pieces.
bool InList(const std::vector<engine::Object*>& list, const engine::Object* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

// A piece between places: dropping, flying, or on its way back to the centre.
bool InTransit(Tokan* t) {
    static const std::string kReset = "ResetTokan";  // asked for every piece, every frame of a wait
    engine::Object& o = t->GetObject();
    // A pending ResetTokan counts too: such a piece is off the table and credited to nobody for a
    // while, and CheckPieces would otherwise call it lost.
    return engine::Tweens().IsTweening(&o) || t->IsInvoking(kReset) || t->RunningSequences() > 0;
}

// Inactive pieces are passed over, as in CheckPieces, so they cannot hold up a check.
bool AnyInTransit(BoardScript* bs) {
    return std::any_of(bs->AllTokans.begin(), bs->AllTokans.end(),
                       [](Tokan* t) { return t->GetObject().ActiveInHierarchy() && InTransit(t); });
}

// Every piece is exactly one of: on the table, between places, credited once,
// or the queen (waiting for cover, won, or back on the table).
std::string CheckPieces(BoardScript* bs) {
    // The half-width of the surface in world units, with 0.01 of slack so that a piece resting
    // against the edge does not fail on rounding.
    const float limit = scenes::board::kSurfaceHalf * scenes::kCanvasToWorld + 0.01f;
    engine::Vector3 centre = bs->GetObject().Position();
    for (Tokan* t : bs->AllTokans) {
        engine::Object& o = t->GetObject();
        if (!o.ActiveInHierarchy()) continue;  // the queen in Disc
        // On the table means a body and an enabled collider together; a piece with just one of
        // them is treated as off it.
        bool onTable = t->rg && t->Collider() && t->Collider()->Enabled();
        bool inBottom = InList(bs->bottomTokanInPocket(), &o), inTop = InList(bs->topTokanInPoket(), &o);
        // Double credit and broken numbers are tested before the transit skip below, since neither
        // is acceptable even while a piece is flying.
        if (inBottom && inTop) return "piece " + o.name + " is credited to both sides";
        if (auto* body = t->rg.Get()) {
            engine::Vector2 p = body->Position(), v = body->Velocity();
            // Needs its own test: comparisons with NaN are false, so the limit test further down
            // would let such a piece through.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y))
                return "piece " + o.name + " has a NaN position or velocity";
        }
        if (InTransit(t)) continue;
        if (onTable) {
            // Measured from the board's own position, so the limit holds wherever the board stands
            // in the world.
            engine::Vector3 rel = o.Position() - centre;
            if (std::fabs(rel.x) > limit || std::fabs(rel.y) > limit)
                return "piece " + o.name + " has a body outside the playing surface";
            if (inBottom || inTop) return "piece " + o.name + " is on the table and credited";
            continue;
        }
        if (inBottom || inTop) continue;
        // The queen may be off the table and in neither list while her cover is being played or
        // once a side has won her; a King_Winner_Index of -1 means nobody has.
        if (o.tag == tags::kKingTokan) {
            bool pending = bs->King() == t && bs->isCoverMove;
            if (pending || bs->King_Winner_Index != -1) continue;
            return "the queen is neither on the table, waiting for cover nor won";
        }
        return "piece " + o.name + " is lost: off the table and credited to nobody";
    }
    return {};
}

// State of the pieces for a failure message: [B] and [T] mark the credit lists, [cur] the drops of
// the current turn, and the end gives the game time and the resolved shots.
std::string Describe(BoardScript* bs) {
    std::string out;
    for (Tokan* t : bs->AllTokans) {
        engine::Object& o = t->GetObject();
        out += " " + o.name + (t->rg ? "[body]" : "") + (t->isMove() ? "[moving]" : "") +
               (InList(bs->bottomTokanInPocket(), &o) ? "[B]" : "") +
               (InList(bs->topTokanInPoket(), &o) ? "[T]" : "") +
               (InList(bs->currentTurnPoketTokans(), &o) ? "[cur]" : "");
    }
    return out + " t=" + std::to_string(engine::GameTime().time) +
           " shots=" + std::to_string(bs->shotsResolved);
}

// Compares what the players see with what the board holds. FreeStyle is scored in points, so there
// the piece counts and credit lists are not compared. Call it when the table has settled, as Step
// does.
std::string CheckScores(BoardScript* bs, GameMode mode) {
    const engine::Text* bottomText = scenes::ScoreText::Of(bs->GetObject().GetEngine(), 0);
    const engine::Text* topText = scenes::ScoreText::Of(bs->GetObject().GetEngine(), 1);
    if (!bottomText || !topText) return "a seat has no score text";
    if (mode != GameMode::FreeStyle) {
        // The counters and the lists are kept separately on the board, so each pair is compared
        // before the texts are held against the counters.
        if (bs->bottomCount != static_cast<int>(bs->bottomTokanInPocket().size()) ||
            bs->topCount != static_cast<int>(bs->topTokanInPoket().size()))
            return "the counts (" + std::to_string(bs->bottomCount) + ", " + std::to_string(bs->topCount) +
                   ") do not match the credit lists (" + std::to_string(bs->bottomTokanInPocket().size()) +
                   ", " + std::to_string(bs->topTokanInPoket().size()) + ")" + Describe(bs);
        if (bottomText->text != std::to_string(bs->bottomCount) ||
            topText->text != std::to_string(bs->topCount))
            return "the score texts do not match the counts";
    } else {
        // The whole string is compared, size markup and target included, so a change to how the
        // score text is written must be made here as well.
        auto expect = [](int points) {
            return "<size=20>" + std::to_string(points) + "</size>/" +
                   std::to_string(GS::Inst()->freeStyleTargetPoint);
        };
        if (bottomText->text != expect(bs->bottomPlayerPoint()) ||
            topText->text != expect(bs->topPlayerPoint()))
            return "the FreeStyle score texts (" + bottomText->text + ", " + topText->text +
                   ") do not match the points (" + std::to_string(bs->bottomPlayerPoint()) + ", " +
                   std::to_string(bs->topPlayerPoint()) + ")" + Describe(bs);
    }
    return {};
}

// Runs after each frame, unlike the piece and score checks, so a bad number is reported in the
// frame it appears. A striker without a body passes.
std::string CheckStriker(BoardScript* bs) {
    if (auto* rb = bs->striker->rb) {
        engine::Vector2 p = rb->Position(), v = rb->Velocity();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y))
            return "the striker has a NaN position or velocity";
    }
    return {};
}

// Folds bytes into an FNV-1a digest.
class Digest {
public:
    // Each byte is mixed in before the multiplication, so order matters: the same values fed in
    // another order give another digest.
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) m_h = (m_h ^ p[i]) * 1099511628211ull;
    }
    void Float(float f) {
        if (f == 0.0f) f = 0.0f;  // -0 and +0 are the same place
        Bytes(&f, sizeof f);
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Text(const std::string& s) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // differs from "a" then "bc".
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    uint64_t Value() const { return m_h; }

private:
    uint64_t m_h = 14695981039346656037ull;
};

// "random" for the harness's player, "computer:LEVEL" for a computer.
std::string SeatName(const SimulationOptions& opt, int side) {
    // Side 0 is the bottom seat and side 1 the top; a demo puts computers in both.
    const bool computer = side == 0 ? opt.bottomComputer || opt.demo : opt.vsComputer || opt.demo;
    if (!computer) return "random";
    return std::string("computer:") + ComputerLevelName(opt.levels[side]);
}

std::string Hex(uint64_t v) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the right, one hex digit per four bits, and keeps leading zeros: 255 gives
    // fourteen zeros and then "ff".
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = kDigits[v & 0xf];
    return out;
}

// Digest of where the pieces are and whom they are credited to, leaving out
// the striker (placed afresh every turn): a table that keeps coming back has
// the same digest each time.
uint64_t PiecesDigest(BoardScript* bs) {
    Digest d;
    for (Tokan* t : bs->AllTokans) {
        engine::Object& o = t->GetObject();
        d.Int(o.ActiveInHierarchy());
        // Tells a piece lying on the table from one without a body at the same spot.
        d.Int(t->rg ? 1 : 0);
        engine::Vector3 p = o.Position();
        // Exact float values are hashed, so a piece that moved by the smallest amount already
        // makes a new table.
        d.Float(p.x);
        d.Float(p.y);
    }
    for (const auto& list : {bs->bottomTokanInPocket(), bs->topTokanInPoket()}) {
        d.Int(static_cast<int64_t>(list.size()));
        for (engine::Object* o : list) d.Text(o->name);
    }
    d.Int(bs->King_Winner_Index);
    return d.Value();
}

// Depends on the run's seed and the match number alone, so a match can be replayed without those
// before it. Seed 1 and match 2 give 1000003 + 15838 + 1 = 1015842.
uint64_t MatchSeed(uint64_t seed, int match) {
    return seed * 1000003ull + static_cast<uint64_t>(match) * 7919ull + 1;
}

}  // namespace

// True when enough of the recent tables differ from each other. If kNewTableShare were 4, forty
// tables would need at least ten distinct ones: 10 * 4 reaches 40, 9 * 4 does not. An empty list
// passes.
bool PiecesKeptMoving(const std::deque<uint64_t>& recent) {
    std::vector<uint64_t> distinct(recent.begin(), recent.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Multiplying instead of dividing avoids integer rounding.
    return distinct.size() * kNewTableShare >= recent.size();
}

// Expects the engine to be the current one, as the Engine::Scope in MatchRun's constructor makes
// it. GS is fetched after BuildGlobalState, and sound and vibration are then turned off for the
// run.
void SetUpHeadlessMatch(engine::Engine& eng) {
    auto input = std::make_unique<engine::EventSystem>(eng);
    input->SetScreenSize(540, 960);
    eng.SetInput(std::move(input));
    engine::ads::HouseAdNetwork::Install(eng, engine::ads::HouseAdSettings::Headless());
    scenes::BuildGlobalState(eng);
    GS* gs = GS::Inst();
    gs->isSound = false;
    gs->isVibrate = false;
}

// Wider than PiecesDigest: it adds names, scale, the current turn's drops, the striker and the
// counters, so two equal values mean the same state of play and not just the same layout. With no
// board it returns the digest's starting value. It reads the current engine's board, so an
// Engine::Scope must be in place.
uint64_t TableChecksum() {
    BoardScript* bs = BoardScript::Inst();
    Digest d;
    if (!bs) return d.Value();
    for (Tokan* t : bs->AllTokans) {
        engine::Object& o = t->GetObject();
        d.Text(o.name);
        d.Int(o.ActiveInHierarchy());
        d.Int(t->rg ? 1 : 0);
        engine::Vector3 p = o.Position();
        d.Float(p.x);
        d.Float(p.y);
        d.Float(o.LocalScale().x);
    }
    // The lists are hashed in their own order, so the same pieces credited in another sequence
    // give another checksum.
    for (const auto& list :
         {bs->bottomTokanInPocket(), bs->topTokanInPoket(), bs->currentTurnPoketTokans()}) {
        d.Int(static_cast<int64_t>(list.size()));
        for (engine::Object* o : list) d.Text(o->name);
    }
    if (bs->striker) {
        engine::Vector3 p = bs->striker->GetObject().Position();
        d.Float(p.x);
        d.Float(p.y);
    }
    for (int v :
         {bs->First_Turn, bs->bottomCount, bs->topCount, bs->King_Winner_Index, bs->bottomPlayerPoint(),
          bs->topPlayerPoint(), bs->shotsResolved, static_cast<int>(bs->isCoverMove)})
        d.Int(v);
    return d.Value();
}

// Brings a match to the point where Step can run. The order matters: the engine is made current
// first, its random numbers are seeded before any scene is built, the settings are in GS before
// PrepareMatch, and the board is looked up once the scene that holds it is loaded.
MatchRun::MatchRun(const SimulationOptions& opt, int matchIndex)
    : m_opt(opt), m_wallStart(std::chrono::steady_clock::now()), m_eng(std::make_unique<engine::Engine>()) {
    m_r.match = matchIndex;
    scenes::RegisterAll();

    engine::Engine& eng = *m_eng;
    engine::Engine::Scope scope(eng);
    // Seeding here puts draws made while the scene loads under the match's seed too.
    eng.GetRandom().Seed(MatchSeed(opt.seed, matchIndex));
    SetUpHeadlessMatch(eng);
    GS* gs = GS::Inst();
    // Two computers make a match to watch; a computer at the bottom alone faces the harness's player.
    const bool bothComputers = opt.demo || (opt.bottomComputer && opt.vsComputer);
    gs->isDemo = bothComputers;
    gs->bottomIsComputer = opt.bottomComputer && !bothComputers;
    // The stored level is the player's: the harness seats its own.
    gs->bottomComputerLevel = opt.levels[0];
    // Index 0 of the levels is the bottom seat and index 1 the top, the same order SeatName uses.
    gs->computerLevel = opt.levels[1];
    MatchClock::recording = false;  // the harness's matches are not the player's record
    PrepareMatch(*gs, opt.mode, opt.vsComputer || bothComputers);
    eng.LoadSceneNow("Playing");
    m_bs = BoardScript::Inst();

    engine::Object* players = eng.CreateObject("Autoplay");
    // A seat gets an autoplay player just when no computer holds it; two players on one seat would
    // both try to shoot its turns.
    if (!bothComputers && !opt.bottomComputer) players->AddComponent<AutoplayPlayer>()->side = 0;
    if (!opt.vsComputer && !bothComputers) players->AddComponent<AutoplayPlayer>()->side = 1;
    // An upper bound for the whole match, with every shot taking its full time: 100 shots at 20
    // seconds to aim and 10 to resolve allow 3000 simulated seconds.
    m_maxSeconds = opt.maxShots * (opt.maxTurnSeconds + opt.maxShotSeconds);
}

MatchRun::~MatchRun() = default;

// Keeps the first message: later failures are often consequences of it, and several checks can
// fail in one frame.
void MatchRun::Fail(const std::string& what) {
    if (m_r.broken.empty()) m_r.broken = what;
}

// Advances one frame and inspects the result. Returns true while the match should go on; false
// means it ended, ran long or broke, and further calls then do nothing.
bool MatchRun::Step() {
    if (m_done || !m_r.broken.empty()) return false;
    const SimulationOptions& opt = m_opt;
    BoardScript* bs = m_bs;
    engine::Engine& eng = *m_eng;
    engine::Engine::Scope scope(eng);
    {
        // The frame comes first, so all the tests below see the board as this frame left it.
        eng.Frame(kFrame);
        double now = eng.GetTime().time;
        if (std::string s = CheckStriker(bs); !s.empty()) Fail(s);

        if (!m_inShot && bs->isAddedForce) {  // a release
            m_inShot = true;
            m_shotStart = now;
            // Noted at the release, so that the drops are counted for the side that shot even if
            // First_Turn has changed by the time the shot resolves.
            m_shooter = bs->First_Turn;
            ++m_r.shots[m_shooter];
        }
        // A change in the count marks the resolution, so each one is handled in a single frame.
        if (bs->shotsResolved != m_lastResolved) {  // a resolution happened this frame
            m_lastResolved = bs->shotsResolved;
            // The shot's drops stay listed until the next turn is set up.
            const int s = m_shooter;
            const char* own = s == 0 ? tags::kBottomTokan : tags::kTopTokan;
            const char* other = s == 0 ? tags::kTopTokan : tags::kBottomTokan;
            for (const engine::Object* o : bs->currentTurnPoketTokans()) {
                // Counts drops as they happened; a piece that a penalty later returns to the table
                // stays counted here.
                if (o->tag == own) ++m_r.ownDropped[s];
                if (o->tag == other) ++m_r.otherDropped[s];
            }
            if (bs->striker && bs->striker->isFoul) ++m_r.strikerDropped[s];
            m_inShot = false;
            m_awaitingCheck = true;
            // The next turn's time runs from here, so penalties and flights after the shot use up
            // part of it.
            m_turnStart = now;
        }
        if (m_inShot && now - m_shotStart > opt.maxShotSeconds)
            Fail(fmt::format("a shot did not resolve within {:g} simulated seconds", opt.maxShotSeconds));
        // Checked once the resolution's penalties, returns and flights are all done.
        if (m_awaitingCheck && !bs->isAddedForce && bs->RunningSequences() == 0 && !AnyInTransit(bs)) {
            m_awaitingCheck = false;
            if (std::string s = CheckPieces(bs); !s.empty()) Fail(s);
            if (std::string s = CheckScores(bs, opt.mode); !s.empty()) Fail(s);
            m_recentTables.push_back(PiecesDigest(bs));
            // Keeps a sliding window, so an early lively phase cannot hide a match that has since
            // got stuck.
            if (m_recentTables.size() > kRecentTables) m_recentTables.pop_front();
        }
        // Counted at the release of the shot past the limit: every shot before
        // it has resolved (a shot that does not breaks the match first).
        if (m_r.broken.empty() && m_r.shots[0] + m_r.shots[1] > opt.maxShots) {
            if (!PiecesKeptMoving(m_recentTables)) {
                Fail("the match is stuck: its last " + std::to_string(m_recentTables.size()) +
                     " shots came back to the same few tables");
            } else {
                m_r.longMatch = true;
                m_done = true;
                return false;
            }
        }
        if (bs->WinnerPopup->ActiveSelf() && !bs->IsMatchOver())
            Fail("the winner pop-up shows while the match goes on");
        // Catches a seat that cannot or does not shoot; the flags in the message show which side
        // of the turn handling was waiting.
        if (!m_inShot && !bs->IsMatchOver() && now - m_turnStart > opt.maxTurnSeconds)
            Fail("a turn got no shot away within its time (side " + std::to_string(bs->First_Turn) +
                 ", player turn " + std::to_string(bs->_isPlayerTurn) + ", started " +
                 std::to_string(bs->_isTurnStarted) + ", computer " + std::to_string(bs->_isComputerTurn) +
                 ", drag " + std::to_string(bs->_isDrag) + ", blocked " +
                 std::to_string(bs->striker->disabledImg->ActiveSelf()) + ", resolved " +
                 std::to_string(bs->_isChangeTurn) + ")" + Describe(bs));

        // A ninth piece credited at its drop can still be taken back by a penalty.
        if (!bs->IsMatchOver())
            m_matchOverAt = -1;
        else if (m_matchOverAt < 0)
            m_matchOverAt = now;
        // After the end, let every flight land, then check once more and stop.
        if (m_matchOverAt >= 0 && now - m_matchOverAt > 0.5 && !bs->isAddedForce &&
            bs->RunningSequences() == 0 && !AnyInTransit(bs)) {
            if (std::string s = CheckPieces(bs); !s.empty()) Fail(s);
            if (std::string s = CheckScores(bs, opt.mode); !s.empty()) Fail(s);
            // The counterpart of the pop-up test above: there it must not show early, here it must
            // be showing at the end.
            if (!bs->WinnerPopup->ActiveSelf()) Fail("the match ended without the winner pop-up");
            m_done = true;
            return false;
        }
        // A last guard that holds even when each shot and turn stays within its own limit.
        if (now > m_maxSeconds) Fail("the match ran out of simulated time");
    }
    // A failure in this frame stops the caller's loop at once.
    return m_r.broken.empty();
}

// Can be read at any point, but the winner is filled in just when the match is over; a long or
// broken match otherwise keeps the default. The scope makes this match's engine current again for
// the lookups below.
MatchResult MatchRun::Result() const {
    const SimulationOptions& opt = m_opt;
    BoardScript* bs = m_bs;
    engine::Engine::Scope scope(*m_eng);
    MatchResult r = m_r;
    const bool freeStyle = opt.mode == GameMode::FreeStyle;
    if (bs->IsMatchOver()) {
        int bottom = freeStyle ? bs->bottomPlayerPoint() : static_cast<int>(bs->bottomTokanInPocket().size());
        int target = freeStyle ? kFreeStyleTargetDefault : rules::kPiecesPerSide;
        // The match is over, so a bottom side short of its target means the top side reached its
        // own.
        r.winner = bottom >= target ? 0 : 1;  // the bottom side wins ties
    }
    r.queen = bs->King_Winner_Index;
    r.fouls[0] = bs->foulsBySide[0];
    r.fouls[1] = bs->foulsBySide[1];
    r.pocketed[0] = bs->pocketedBySide[0];
    r.pocketed[1] = bs->pocketedBySide[1];
    // Without a computer in the scene these fields keep their defaults.
    if (Computer* c = Computer::Inst()) {
        r.computerFallbacks = c->fallbacks;
        r.plannedTurns = c->plannedTurns;
        r.copiedShots = c->copiedShots;
        r.copiedWork = c->copiedWork;
        r.thinkMs = c->thinkMs;
    }
    r.tableChecksum = TableChecksum();
    r.simSeconds = m_eng->GetTime().time;
    // Counted from the construction of the MatchRun, so building the engine and loading the scene
    // are included.
    r.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_wallStart).count();
    return r;
}

// Each match gets an engine of its own, destroyed on return, so nothing on its table carries over
// to the next.
MatchResult PlayMatch(const SimulationOptions& opt, int matchIndex) {
    MatchRun run(opt, matchIndex);
    while (run.Step()) {
    }
    return run.Result();
}

// Writes one JSON line per match to `out`, then a summary; messages about breaks go to stderr so
// they do not mix with the lines. Returns 1 if any match broke, otherwise 0.
int RunSimulation(const SimulationOptions& opt, std::ostream& out) {
    int wins[2] = {0, 0}, breaks = 0, played = 0, longMatches = 0;
    double simTotal = 0, wallTotal = 0;
    // Match numbers start at firstMatch: 5 with three matches plays 5, 6 and 7, with the same
    // seeds they have in a longer run.
    for (int m = opt.firstMatch; m < opt.firstMatch + opt.matches; ++m) {
        MatchResult r = PlayMatch(opt, m);
        ++played;
        // The ordered type keeps the fields as inserted, which comparing lines as text relies on.
        nlohmann::ordered_json line = {{"match", r.match},
                                       {"mode", GameModeName(opt.mode)},
                                       {"seed", opt.seed},
                                       {"winner", r.winner},
                                       {"shots", {r.shots[0], r.shots[1]}},
                                       {"pocketed", {r.pocketed[0], r.pocketed[1]}},
                                       {"fouls", {r.fouls[0], r.fouls[1]}},
                                       {"queen", r.queen},
                                       {"sim_s", std::round(r.simSeconds * 10) / 10},
                                       {"table", Hex(r.tableChecksum)},
                                       {"wall_ms", std::round(r.wallMs)}};
        if (opt.vsComputer || opt.demo) line["computer_fallbacks"] = r.computerFallbacks;
        if (r.longMatch) line["long"] = true;
        if (!r.broken.empty()) line["broken"] = r.broken;
        // Added fields only, after the old ones: old lines compare as they were.
        line["players"] = {SeatName(opt, 0), SeatName(opt, 1)};
        line["own_dropped"] = {r.ownDropped[0], r.ownDropped[1]};
        line["other_dropped"] = {r.otherDropped[0], r.otherDropped[1]};
        line["striker_dropped"] = {r.strikerDropped[0], r.strikerDropped[1]};
        if (r.plannedTurns > 0) {
            line["planned_turns"] = r.plannedTurns;
            line["copied_shots"] = r.copiedShots;
            std::vector<double> t = r.thinkMs;
            std::sort(t.begin(), t.end());
            // For an even number of readings this takes the upper of the middle two: with four it
            // is the third smallest.
            line["think_ms_median"] = std::round(t[t.size() / 2] * 100) / 100;
            line["think_ms_max"] = std::round(t.back() * 100) / 100;
            line["copied_work"] = r.copiedWork;
        }
        // Flushed at each match, so finished results are already out if a later match hangs.
        out << line.dump() << std::endl;
        // Matches without a winner count for neither side, so the wins may add up to less than the
        // matches played.
        if (r.winner >= 0) ++wins[r.winner];
        if (r.longMatch) ++longMatches;
        simTotal += r.simSeconds;
        wallTotal += r.wallMs / 1000.0;
        if (!r.broken.empty()) {
            ++breaks;
            std::cerr << "invariant broken in match " << m << ": " << r.broken << "\n";
            // Stopping here leaves "matches" below "requested" in the summary, unless the break
            // came in the last match.
            if (!opt.keepGoing) break;
        }
    }
    // The speed is total simulated time over total wall time, so long matches weigh more than
    // short ones; it is 0 when no wall time was measured.
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"matches", played},
        {"requested", opt.matches},
        {"wins", {wins[0], wins[1]}},
        {"long", longMatches},
        {"breaks", breaks},
        {"sim_s_per_wall_s", wallTotal > 0 ? std::round(simTotal / wallTotal * 10) / 10 : 0}};
    out << summary.dump() << std::endl;
    return breaks > 0 ? 1 : 0;
}

}  // namespace app

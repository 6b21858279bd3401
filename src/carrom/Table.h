#pragma once
// The carrom table as a model: the striker, the pieces and the pockets, the
// rules of motion and "everything is at rest". It owns what a shot does and
// nothing else: turns, credits and scores are the match's, pictures and sounds
// the scene's.
//
// The bodies are the engine's own (Rigidbody2D and colliders), so the table in
// the Playing scene and a copy of it run the same physics and the same rules:
// a copy (Copy) lives in a private engine with no scene, renderer, tween or
// sound, and plays a shot to rest in a few hundred steps (Play). Before every
// shot the table rebuilds its Box2D world from where everything stands
// (PhysicsWorld::Rebuild), so a shot depends only on the table it starts from,
// never on the shots before it: the copy plays it bit for bit as the scene does.
//
// Who tells the table what: the scene's components pass their physics events
// on (the striker's contacts, the pockets' triggers); the board launches the
// striker and, once per physics step, has the table apply its rules
// (BeforeStep). The table tells its listener what happened: a drop, the
// striker pocketed, the table at rest.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "carrom/AimPath.h"
#include "carrom/ShotIntent.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Engine;
class Object;
class Rigidbody2D;
class Collider2D;
struct WorldState;
}  // namespace engine

namespace carrom {

enum class PieceKind { Bottom, Top, King };

// What the table tells whoever plays on it. Called from inside the physics
// step's event dispatch (drops) or from BeforeStep (rest).
class TableListener {
public:
    virtual ~TableListener() = default;
    // A piece went into a pocket; its body and colliders are already off the table.
    virtual void OnPieceDropped(int piece, int pocket) = 0;
    // The striker went into a pocket; it is stopped and its collider is off.
    virtual void OnStrikerPocketed(int pocket) = 0;
    // Nothing on the table moves any more after a shot, and every drop has
    // been shown (once per shot).
    virtual void OnTableAtRest() = 0;
};

// A piece as it stands.
struct PieceState {
    PieceKind kind = PieceKind::Bottom;
    bool onTable = true;
    bool heavy = true;  // has not stopped yet this match: the striker loses most of its speed on it
    engine::Vector2 position;
    engine::Vector2 velocity;  // zero off the table
};

// What a shot did.
struct ShotOutcome {
    std::vector<int> dropped;      // pieces, in the order they dropped
    int strikerPocket = -1;        // the pocket the striker went into, or -1
    int steps = 0;                 // physics steps from the launch to rest
    bool settled = false;          // false: the step limit ended it first (a copy) or it is under way
    std::vector<PieceState> rest;  // every piece as it stood when the table came to rest
    engine::Vector2 striker;       // where the striker stopped (or went down)
    bool StrikerPocketed() const { return strikerPocket >= 0; }
};

class Table {
public:
    // The rules of motion, each number named once.
    static constexpr float kHeavyMass = 18.0f;  // a piece until its first stop
    static constexpr float kHeavyDrag = 3.0f;
    static constexpr float kLightMass = 5.0f;  // after it, and a piece back from a pocket
    static constexpr float kLightDrag = 2.3f;
    static constexpr float kPieceStopSpeed = 0.3f;     // below this during a shot a piece stops dead
    static constexpr float kSpeedCap = 40.0f;          // above this a piece loses a tenth per step
    static constexpr float kStrikerStopSpeed = 0.15f;  // at or below this the striker stops dead
    // The striker keeps a fifth of its speed when it meets a heavy piece.
    static constexpr float kStrikerLossOnHeavy = 0.8f;
    // A copy's shot never runs longer than this (60 s of table time).
    static constexpr int kMaxSteps = 3000;
    // Pieces closer than their reach by this part of its square still count as clear.
    static constexpr float kTouchTolerance = 1e-4f;
    // The most pieces a text form may hold.
    static constexpr int kMaxTextPieces = 64;

    Table();
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // --- Set-up (the scene builder, or Copy) ---------------------------------------
    void SetListener(TableListener* listener) { m_listener = listener; }
    void SetStriker(engine::Rigidbody2D* body, engine::Collider2D* collider);
    int AddPiece(engine::Object& piece, PieceKind kind);  // its body and collider found on it
    int AddPocket(engine::Object& pocket);
    // The object the striker sits under on a side's baseline, and the local x
    // span its slider covers (0..span).
    void SetBaseline(int side, engine::Object* anchor, float span);
    // Launch speeds at strength 0 and 1 (world units per second).
    void SetLaunchSpeeds(float atZero, float atFull);
    // Step length of the physics the table runs in.
    void SetStepSeconds(float dt) { m_dt = dt; }

    // --- The shot ---------------------------------------------------------------------
    // The one mapping of strength to speed, for every shooter.
    float LaunchSpeed(float strength) const;
    // The strength that gives a speed (the inverse of LaunchSpeed, clamped to 0..1).
    float StrengthForSpeed(float speed) const;
    // Starts a shot from where the striker stands: it turns solid and goes
    // along the intent's direction at the intent's speed. The Box2D world is
    // made afresh first, so that the shot depends on the table as it stands
    // and on nothing before it. (Placing the striker by the intent's slider is
    // the caller's: the board's slider in the scene, Play in a copy.)
    void Launch(const ShotIntent& intent);
    // A shot begins without a launch (a staged one): the rules of a shot apply.
    void BeginShot();
    // The last shot's outcome, complete once the table has come to rest.
    const ShotOutcome& LastShot() const { return m_shot; }
    // The rules of motion for every body, once per physics step before it;
    // tells the listener when a shot has come to rest.
    void BeforeStep();
    // The shot is over (resolved by the match): the rules of a shot stop applying.
    void EndShot();
    bool ShotLive() const { return m_shotLive; }
    bool StrikerLive() const { return m_strikerLive; }
    // A body on the table moves, or is about to (a force waiting).
    bool Moving() const;
    bool PieceMoving(int piece) const;
    bool StrikerMoving() const { return m_strikerMoving || m_strikerDropShowing; }

    // --- Events from the scene's components (or a copy's hooks) -------------------
    void StrikerTouched(engine::Object& other);
    // What a pocket's trigger took: nothing, a piece or the striker.
    enum class Took { Nothing, Piece, Striker };
    Took PocketTouched(int pocket, engine::Collider2D& other);
    // Takes a piece off the table, as a pocket does (its body and colliders go).
    void TakeOff(int piece);
    // The scene has shown a drop to its end: the piece, or the striker (-1),
    // no longer holds the shot open.
    void DropShown(int piece);
    // Counts a piece (or the striker, -1) as moving until its rule sees it
    // stop or its drop has been shown: a staged shot's stand-in for motion.
    void MarkMoving(int piece);
    // The striker counts as stopped: the rules of a shot no longer apply to it.
    void StopStriker() { m_strikerLive = false; }
    // A piece back on the table (a penalty or the queen's return): its new body.
    void PieceReturned(int piece);
    // Between shots every piece stays exactly where it stands now (the table
    // does this itself when a shot ends and a piece comes back; the board when
    // it puts pieces anywhere else). Two pieces left touching a hair deeper than
    // Box2D's slop would otherwise be pushed apart by a few bits each step, for
    // as long as the table waits for the next shot.
    void HoldWhereTheyStand();

    // --- Reading --------------------------------------------------------------------
    int PieceCount() const { return static_cast<int>(m_pieces.size()); }
    PieceState Piece(int index) const;
    std::vector<PieceState> Pieces() const;
    int PieceIndex(const engine::Object& o) const;  // -1 for anything else
    int PocketIndex(const engine::Object& o) const;
    engine::Vector2 StrikerPosition() const;
    // Where a piece put back on the table goes: `centre` itself when no piece
    // on the table and no spot in `taken` lies closer than `clearance` (centre
    // to centre), else the nearest such free spot (touching others). A piece
    // dropped on another would be pushed out of it step by step by the
    // physics, by an amount that depends on how long the table waits for the
    // next shot.
    engine::Vector2 FreeSpot(engine::Vector2 centre, float clearance,
                             const std::vector<engine::Vector2>& taken) const;
    // Where a side's slider value puts the striker, in world units.
    engine::Vector2 StrikerSpot(int side, float slider) const;
    float StrikerRadius() const;
    // The striker's path along `direction` from where it stands (or from
    // `from`) to the first piece, pocket or side of the frame it would touch.
    AimPath Aim(engine::Vector2 direction) const { return Aim(StrikerPosition(), direction); }
    AimPath Aim(engine::Vector2 from, engine::Vector2 direction) const;
    engine::Engine& GetEngine() const { return *m_engine; }

    // --- Copies -----------------------------------------------------------------------
    // The table as it stands, in a private engine of its own. The live match
    // is untouched.
    std::unique_ptr<Table> Copy() const;
    // Places the striker on the side's baseline by the intent's slider, shoots
    // and steps to rest (or kMaxSteps). For copies; the live table plays its
    // shots through the scene.
    ShotOutcome Play(int side, const ShotIntent& intent);

    // --- Text form ---------------------------------------------------------------------
    // Every body and collider with its state, floats bit for bit (hexadecimal).
    nlohmann::json ToJson() const;
    // A table in a private engine, as written by ToJson; null with a reason in
    // `error` for anything malformed.
    static std::unique_ptr<Table> FromJson(const nlohmann::json& j, std::string* error);
    // A hash of the resting table (bodies, pieces' kinds and states).
    uint64_t Checksum() const;

private:
    struct PieceRecord {
        engine::Ref<engine::Object> object;
        engine::Ref<engine::Rigidbody2D> body;  // empty while in a pocket
        PieceKind kind = PieceKind::Bottom;
        bool moving = false;
        bool dropShowing = false;  // gone into a pocket; the scene is still showing it
        bool held = false;         // between shots, kept at heldAt
        engine::Vector2 heldAt;
    };
    struct Baseline {
        engine::Ref<engine::Object> anchor;  // the scene's; a copy has none
        engine::Affine2D toWorld;            // the anchor's, as a copy was made
        bool set = false;
        float span = 0;
        engine::Affine2D ToWorld() const { return anchor ? anchor->LocalToWorld() : toWorld; }
    };
    class Hook;
    friend class Hook;
    struct Private;

    void StepPiece(PieceRecord& p);
    // Puts every held piece back where it is held, standing still.
    void KeepHeld();
    void StepStriker();
    void TakeOffTable(PieceRecord& p);
    void CheckRest();
    // A body moves: the table's own motion, without the drops still being shown.
    bool BodiesMoving() const;
    void Record(int pocket, int piece);
    void TakeRest();
    // Everything a copy or a saved table is made from.
    struct Seed;
    Seed Capture() const;
    static std::unique_ptr<Table> Make(const Seed& seed, std::string* error);

    engine::Engine* m_engine = nullptr;
    std::unique_ptr<engine::Engine> m_ownEngine;  // a copy's: the engine it lives in
    TableListener* m_listener = nullptr;
    engine::Ref<engine::Rigidbody2D> m_striker;
    engine::Ref<engine::Collider2D> m_strikerCollider;
    std::vector<PieceRecord> m_pieces;
    std::vector<engine::Ref<engine::Object>> m_pockets;
    Baseline m_baselines[2];
    float m_launch[2] = {0, 45};
    float m_dt = 0.02f;
    bool m_shotLive = false;
    bool m_strikerLive = false;
    bool m_strikerMoving = false;
    bool m_strikerDropShowing = false;
    bool m_restAnnounced = false;
    ShotOutcome m_shot;
};

}  // namespace carrom

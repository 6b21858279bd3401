/*
 * Runs shots on the physics world and keeps the record of each. Launch opens a shot; BeforeStep
 * then has to run ahead of every physics step to apply the speed rules, count steps and notice
 * rest, while contacts and pockets come in as events between. Rest is announced once per shot, and
 * EndShot pins the pieces until the next one. A live table also waits for the scene to show its
 * drops, whereas a copy owns its engine and plays a shot through by itself. Copies, the text form
 * and the checksum all go through the same plain-value Seed.
 */
#include "carrom/Table.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "backends/physics/Physics2D.h"
#include "backends/physics/PhysicsWorld.h"
#include "backends/physics/WorldState.h"
#include "carrom/Tags.h"
#include "engine/Engine.h"
#include "engine/Fnv.h"
#include "engine/Object.h"

namespace carrom {

namespace {

// Exactly still. Not a test of the squared speed: a speed below about 1e-19
// squares to zero in a float, and such a body, never stopped by a rule and
// decaying by drag each step, keeps a velocity that depends on how many steps
// the table has run since, which two tables playing the same match do not share.
bool Still(engine::Vector2 v) {
    // Negative zero counts as still here, and a NaN compares unequal to zero and so counts as
    // moving.
    return v.x == 0.0f && v.y == 0.0f;
}

}  // namespace

// Passes a copy's physics events to its table, as the scene's striker and
// pockets do for the live one.
class Table::Hook final : public engine::Component {
public:
    Table* table = nullptr;
    // The one class serves both roles: a hook with a pocket index ignores collisions, and the
    // striker's ignores triggers.
    int pocket = -1;  // -1: the striker
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        if (table && pocket < 0 && c.gameObject) table->StrikerTouched(*c.gameObject);
    }
    void OnTriggerEnter2D(engine::Collider2D& other) override {
        if (table && pocket >= 0) table->PocketTouched(pocket, other);
    }
};

Table::Table() = default;

Table::~Table() {
    // A copy's bodies go with its engine; the listener hears nothing of it.
    m_listener = nullptr;
    // The handles are let go before the engine that holds their objects. A live table has no
    // engine of its own, so the last reset does nothing there and the scene's objects stay.
    m_pieces.clear();
    m_striker.Reset();
    m_strikerCollider.Reset();
    m_pockets.clear();
    m_ownEngine.reset();
}

// --- Set-up ------------------------------------------------------------------------

void Table::SetStriker(engine::Rigidbody2D* body, engine::Collider2D* collider) {
    m_striker.Reset(body);
    m_strikerCollider.Reset(collider);
    // The first body or piece handed over decides the table's engine, and later ones do not change
    // it. Launch relies on this: once it has a striker body it uses m_engine without a check.
    if (body && !m_engine) m_engine = &body->GetObject().GetEngine();
}

// The index returned is the piece's identity from then on: drops, listener calls and piece states
// all use it. Records are not erased when a piece is pocketed, so indices do not shift during a
// match.
int Table::AddPiece(engine::Object& piece, PieceKind kind) {
    if (!m_engine) m_engine = &piece.GetEngine();
    PieceRecord r;
    r.object.Reset(&piece);
    r.body.Reset(piece.GetComponent<engine::Rigidbody2D>());
    r.kind = kind;
    m_pieces.push_back(r);
    return static_cast<int>(m_pieces.size()) - 1;
}

int Table::AddPocket(engine::Object& pocket) {
    m_pockets.emplace_back(&pocket);
    return static_cast<int>(m_pockets.size()) - 1;
}

// A null anchor marks the baseline as unset, and StrikerSpot then has no place to give for that
// side.
void Table::SetBaseline(int side, engine::Object* anchor, float span) {
    if (side < 0 || side > 1) return;
    Baseline& b = m_baselines[side];
    b.anchor.Reset(anchor);
    if (anchor) b.toWorld = anchor->LocalToWorld();
    b.set = anchor != nullptr;
    b.span = span;
}

void Table::SetLaunchSpeeds(float atZero, float atFull) {
    m_launch[0] = atZero;
    m_launch[1] = atFull;
}

// --- The shot ----------------------------------------------------------------------

float Table::LaunchSpeed(float strength) const {
    // With launch speeds 0 and 45, strength 0.5 gives 22.5, and a strength above 1 gives no more
    // than 45.
    return engine::LerpUnclamped(m_launch[0], m_launch[1], engine::Clamp01(strength));
}

// The inverse of LaunchSpeed: with speeds 0 and 45, 22.5 gives back 0.5. A range that is empty,
// reversed or NaN fails the test and gives 0, which also keeps the division from a zero divisor.
float Table::StrengthForSpeed(float speed) const {
    const float range = m_launch[1] - m_launch[0];
    if (!(range > 0)) return 0;
    return engine::Clamp01((speed - m_launch[0]) / range);
}

// The order matters. The collider turns solid so that the striker hits pieces instead of
// overlapping them, KeepHeld has to run before BeginShot clears the held marks, and the world is
// rebuilt last, with every body in its starting place. Without a striker body no shot opens.
void Table::Launch(const ShotIntent& intent) {
    engine::Rigidbody2D* rb = m_striker.Get();
    if (!rb) return;
    if (engine::Collider2D* c = m_strikerCollider.Get()) c->SetIsTrigger(false);
    rb->SetVelocity(intent.direction * LaunchSpeed(intent.strength));
    KeepHeld();  // the last step between shots may have nudged them
    BeginShot();
    if (engine::PhysicsWorld* world = engine::PhysicsWorld::Find(*m_engine)) world->Rebuild();
}

void Table::BeginShot() {
    for (PieceRecord& p : m_pieces) p.held = false;  // the shot moves them
    m_shotLive = true;
    m_strikerLive = true;
    // Left set from the last shot, this would make CheckRest return at once and the new shot's
    // rest would go unannounced.
    m_restAnnounced = false;
    m_shot = ShotOutcome{};
}

void Table::EndShot() {
    // Only a live shot takes new places. A second call leaves the held places as they are, and
    // does not adopt positions that idle steps have nudged since.
    if (m_shotLive) HoldWhereTheyStand();
    m_shotLive = false;
    m_strikerLive = false;
}

void Table::HoldWhereTheyStand() {
    for (PieceRecord& p : m_pieces) {
        const engine::Rigidbody2D* body = p.body.Get();
        p.held = body && p.object && p.object->ActiveInHierarchy();
        if (p.held) p.heldAt = body->Position();
    }
}

// Puts each held piece back exactly. The comparison has no tolerance, because even a change in the
// last bit would give the next shot a different start; bodies already in place are not written to.
void Table::KeepHeld() {
    for (PieceRecord& p : m_pieces) {
        engine::Rigidbody2D* body = p.body.Get();
        if (!p.held || !body) continue;
        const engine::Vector2 at = body->Position();
        if (at.x != p.heldAt.x || at.y != p.heldAt.y) body->SetPosition(p.heldAt);
        if (!Still(body->Velocity())) body->SetVelocity({0, 0});
    }
}

// The speed rules go first, since they set the moving flags that the rest test reads. Steps are
// counted only until the bodies first come to rest, so the time the scene then takes to show its
// drops does not enter the record.
void Table::BeforeStep() {
    if (!m_shotLive) KeepHeld();
    for (PieceRecord& p : m_pieces) StepPiece(p);
    StepStriker();
    if (m_shotLive && !m_shot.settled) {
        if (BodiesMoving())
            ++m_shot.steps;  // a step of the shot follows
        else
            TakeRest();  // where the shot left everything, before the scene has shown its drops
    }
    CheckRest();
}

void Table::StepPiece(PieceRecord& p) {
    engine::Rigidbody2D* body = p.body.Get();
    if (!body || !p.object || !p.object->ActiveInHierarchy()) return;  // in a pocket, or not in this rule set
    const engine::Vector2 v = body->Velocity();
    const float speed = v.Length();
    // A piece already at exact zero skips the stop rule below, so its mass and drag stay as they
    // were.
    if (Still(v)) p.moving = false;  // a contact can bring a piece to an exact standstill
    if (m_shotLive && !Still(v)) {
        if (speed < kPieceStopSpeed) {
            // Its first stop makes a piece light for the rest of the match.
            body->SetMass(kLightMass);
            body->SetDrag(kLightDrag);
            body->SetVelocity({0, 0});
            p.moving = false;
            return;
        }
        p.moving = true;
    }
    // Eases the speed down and does not clamp it: each step over the cap takes off a tenth, so 100
    // becomes 90, then 81, until the cap is reached.
    if (speed > kSpeedCap) body->SetVelocity(v - v * 0.1f);
}

void Table::StepStriker() {
    engine::Rigidbody2D* rb = m_striker.Get();
    if (!m_strikerLive || !rb || !rb->GetObject().ActiveInHierarchy()) return;
    const float speed = rb->Velocity().Length();
    // An exact standstill does not end the striker's part in the shot: it stays live, so a piece
    // that strikes it sets it moving again. Only the slow stop below, or a pocket, takes it out.
    if (Still(rb->Velocity())) {
        m_strikerMoving = false;
        return;
    }
    m_strikerMoving = true;
    if (speed <= kStrikerStopSpeed) {
        // Once this is false the striker's velocity no longer counts in BodiesMoving and this rule
        // stops running for it.
        m_strikerLive = false;
        rb->SetVelocity({0, 0});
        m_strikerMoving = false;
    }
}

bool Table::PieceMoving(int piece) const {
    if (piece < 0 || piece >= PieceCount()) return false;
    const PieceRecord& p = m_pieces[static_cast<size_t>(piece)];
    if (p.moving || p.dropShowing) return true;
    const engine::Rigidbody2D* body = p.body.Get();
    return body && p.object && p.object->ActiveInHierarchy() && !Still(body->Velocity());
}

// Adds the drops still being shown to the moving bodies. CheckRest waits on this, while BeforeStep
// asks BodiesMoving alone, so a live table and a copy take their rest positions at the same point
// whatever the animation lasts.
bool Table::Moving() const {
    if (m_strikerDropShowing) return true;
    for (const PieceRecord& p : m_pieces)
        if (p.dropShowing) return true;
    return BodiesMoving();
}

bool Table::BodiesMoving() const {
    if (m_strikerMoving) return true;
    // A body struck in the last physics step moves before its own rule has
    // seen it; a push acts at the next step: both count as moving.
    if (const engine::Rigidbody2D* rb = m_striker.Get();
        rb && m_strikerLive && (!Still(rb->Velocity()) || !Still(rb->PendingForce())))
        return true;
    for (const PieceRecord& p : m_pieces) {
        if (p.moving) return true;
        const engine::Rigidbody2D* body = p.body.Get();
        if (body && p.object && p.object->ActiveInHierarchy() && !Still(body->Velocity())) return true;
    }
    return false;
}

void Table::CheckRest() {
    if (!m_shotLive || m_restAnnounced || Moving()) return;
    // Set before the listener is called, so that a listener which calls back into the table does
    // not get a second announcement.
    m_restAnnounced = true;
    // DropShown can bring the table to rest between steps, before BeforeStep has had the chance to
    // take the positions.
    if (!m_shot.settled) TakeRest();
    if (m_listener) m_listener->OnTableAtRest();
}

void Table::TakeRest() {
    m_shot.settled = true;
    m_shot.rest = Pieces();
    m_shot.striker = StrikerPosition();
}

// --- Events --------------------------------------------------------------------------

void Table::StrikerTouched(engine::Object& other) {
    if (!tags::IsPiece(other.tag)) return;
    const int index = PieceIndex(other);
    // An object with a piece's tag that was not added to this table has no record and changes
    // nothing.
    if (index < 0) return;
    const engine::Rigidbody2D* piece = m_pieces[static_cast<size_t>(index)].body.Get();
    engine::Rigidbody2D* rb = m_striker.Get();
    // A piece that has never stopped this match is heavy: the striker keeps a fifth of its speed.
    if (piece && rb && piece->Mass() == kHeavyMass) {
        const engine::Vector2 v = rb->Velocity();
        rb->SetVelocity(v - v * kStrikerLossOnHeavy);
    }
}

// A piece's missing body doubles as the mark that it has dropped. One piece can touch a pocket
// with several colliders, or two pockets in turn, and only the first touch is recorded; the rest
// return Nothing.
Table::Took Table::PocketTouched(int pocket, engine::Collider2D& other) {
    engine::Object& o = other.GetObject();
    if (tags::IsPiece(o.tag)) {
        const int index = PieceIndex(o);
        if (index < 0) return Took::Nothing;
        PieceRecord& p = m_pieces[static_cast<size_t>(index)];
        if (!p.body) return Took::Nothing;  // already in a pocket
        Record(pocket, index);
        TakeOffTable(p);
        // It holds the shot open until the scene has shown its drop; a copy shows nothing.
        p.moving = false;
        p.dropShowing = !m_ownEngine;
        // Called last, so the listener finds the piece already off the table and the drop already
        // in the record.
        if (m_listener) m_listener->OnPieceDropped(index, pocket);
        return Took::Piece;
    }
    if (o.tag == tags::kStriker) {
        engine::Rigidbody2D* rb = m_striker.Get();
        if (!rb) return Took::Nothing;
        // Unlike a piece, the striker keeps its body when pocketed. It is stopped and taken out of
        // the rest test, and only the collider that touched is switched off.
        m_strikerLive = false;
        rb->SetVelocity({0, 0});
        m_shot.strikerPocket = pocket;
        m_strikerMoving = false;
        m_strikerDropShowing = !m_ownEngine;  // until its drop has been shown
        if (m_listener) m_listener->OnStrikerPocketed(pocket);
        other.SetEnabled(false);
        return Took::Striker;
    }
    return Took::Nothing;
}

void Table::TakeOffTable(PieceRecord& p) {
    engine::Rigidbody2D* body = p.body.Get();
    if (!body) {
        if (engine::Object* o = p.object.Get())
            if (auto* c = o->GetComponent<engine::Collider2D>()) c->SetEnabled(false);
        return;
    }
    // Every collider on its body goes with it (its own and its guard ring), so
    // nothing of it stays behind on the static body for a step.
    const std::vector<engine::Collider2D*> colliders = body->Colliders();
    // The loop runs over a copy of the list, so switching a collider off cannot disturb it.
    for (engine::Collider2D* c : colliders) c->SetEnabled(false);
    body->SetEnabled(false);  // out of the simulation now; the component goes at the end of the frame
    body->Destroy();
    // The component itself lives on until the engine flushes what was destroyed, but with the
    // handle empty the table treats the piece as gone at once.
    p.body.Reset();
    p.held = false;
}

// Removes a piece without counting it as dropped: nothing enters the shot's record and the
// listener is not told.
void Table::TakeOff(int piece) {
    if (piece < 0 || piece >= PieceCount()) return;
    TakeOffTable(m_pieces[static_cast<size_t>(piece)]);
}

// A negative index stands for the striker, as in MarkMoving. The rest check comes last because
// this drop may be the only thing the shot was still waiting for.
void Table::DropShown(int piece) {
    if (piece < 0) {
        m_strikerMoving = m_strikerDropShowing = false;
    } else if (piece < PieceCount()) {
        PieceRecord& p = m_pieces[static_cast<size_t>(piece)];
        p.moving = p.dropShowing = false;
    }
    CheckRest();
}

// Holds the shot open by hand. For a piece in play the next BeforeStep clears the flag again if
// its body is still; for one without a body it lasts until DropShown or PieceReturned.
void Table::MarkMoving(int piece) {
    if (piece < 0)
        m_strikerMoving = true;
    else if (piece < PieceCount())
        m_pieces[static_cast<size_t>(piece)].moving = true;
}

// The old body was destroyed when the piece left, so the new one is looked up on the object. It
// has to be there, and in its final place, before this call: between shots the piece is held where
// it stands now, and KeepHeld would undo a later move.
void Table::PieceReturned(int piece) {
    if (piece < 0 || piece >= PieceCount()) return;
    PieceRecord& p = m_pieces[static_cast<size_t>(piece)];
    p.body.Reset(p.object ? p.object->GetComponent<engine::Rigidbody2D>() : nullptr);
    p.moving = p.dropShowing = false;
    p.held = !m_shotLive && p.body;
    if (p.held) p.heldAt = p.body->Position();
}

void Table::Record(int, int piece) {
    // Keeps the order of the drops only; the pocket goes to the listener.
    m_shot.dropped.push_back(piece);
}

// --- Reading --------------------------------------------------------------------------

PieceState Table::Piece(int index) const {
    PieceState s;
    if (index < 0 || index >= PieceCount()) return s;
    const PieceRecord& p = m_pieces[static_cast<size_t>(index)];
    s.kind = p.kind;
    const engine::Rigidbody2D* body = p.body.Get();
    // A piece whose object is inactive counts as off the table even while it has a body.
    s.onTable = body != nullptr && p.object && p.object->ActiveInHierarchy();
    s.heavy = s.onTable && body->Mass() == kHeavyMass;  // off the table it weighs nothing here
    if (body) {
        // Between shots a piece stands where it is held: the step under way may have nudged it.
        s.position = p.held && !m_shotLive ? p.heldAt : body->Position();
        s.velocity = body->Velocity();
    } else if (p.object) {
        s.position = p.object->Position().XY();
    }
    return s;
}

std::vector<PieceState> Table::Pieces() const {
    std::vector<PieceState> out;
    out.reserve(m_pieces.size());
    for (int i = 0; i < PieceCount(); ++i) out.push_back(Piece(i));
    return out;
}

// Compares addresses, so a copy's objects are not found in the table they came from, nor the other
// way round.
int Table::PieceIndex(const engine::Object& o) const {
    for (size_t i = 0; i < m_pieces.size(); ++i)
        if (m_pieces[i].object.Get() == &o) return static_cast<int>(i);
    return -1;
}

int Table::PocketIndex(const engine::Object& o) const {
    for (size_t i = 0; i < m_pockets.size(); ++i)
        if (m_pockets[i].Get() == &o) return static_cast<int>(i);
    return -1;
}

engine::Vector2 Table::StrikerPosition() const {
    const engine::Rigidbody2D* rb = m_striker.Get();
    return rb ? rb->Position() : engine::Vector2{};
}

engine::Vector2 Table::FreeSpot(engine::Vector2 centre, float clearance,
                                const std::vector<engine::Vector2>& taken) const {
    std::vector<engine::Vector2> others = taken;
    for (int i = 0; i < PieceCount(); ++i)
        if (const PieceState p = Piece(i); p.onTable) others.push_back(p.position);
    // Touching counts as clear: an overlap this small is far inside Box2D's
    // slop, which it leaves alone.
    const float clear2 = clearance * clearance * (1 - kTouchTolerance);
    auto free = [&](engine::Vector2 at) {
        for (engine::Vector2 o : others)
            if ((o - at).SqrLength() < clear2) return false;
        return true;
    };
    if (free(centre)) return centre;
    // The nearest free spot touches one of the others (on the line from the
    // centre through it) or two of them (where their rings of reach cross):
    // every such spot is tried, the nearest free one wins, the first of equals.
    std::vector<engine::Vector2> spots;
    for (size_t a = 0; a < others.size(); ++a) {
        const engine::Vector2 away = centre - others[a];
        const float d = away.Length();
        // With another piece at (0, 0), clearance 1 and the centre at (0.3, 0), the spot is (1,
        // 0). When the centre lies exactly on the piece there is no direction to follow, and the
        // spot goes straight up.
        spots.push_back(others[a] + (d > 0 ? away * (clearance / d) : engine::Vector2{0, clearance}));
        for (size_t b = a + 1; b < others.size(); ++b) {
            const engine::Vector2 ab = others[b] - others[a];
            const float l2 = ab.SqrLength();
            // Two pieces on the same point give no crossing line, and rings more than two
            // clearances apart do not meet; either would break the square root or the division
            // below.
            if (!(l2 > 0) || l2 > 4 * clearance * clearance) continue;
            // Half the distance and h are the legs of a right triangle with the clearance as its
            // long side. Pieces 1.2 apart with clearance 1 give h = 0.8, one spot on each side of
            // the midpoint.
            const float h = std::sqrt(clearance * clearance - l2 / 4);
            const engine::Vector2 mid = others[a] + ab * 0.5f;
            const engine::Vector2 across = engine::Vector2{-ab.y, ab.x} * (h / std::sqrt(l2));
            spots.push_back(mid + across);
            spots.push_back(mid - across);
        }
    }
    engine::Vector2 best = centre;
    float bestD2 = INFINITY;
    for (engine::Vector2 at : spots) {
        const float d2 = (at - centre).SqrLength();
        // Distance is tested first, so the scan over all pieces runs only for a spot that would
        // win; the strict comparison keeps the first of equals.
        if (d2 < bestD2 && free(at)) {
            best = at;
            bestD2 = d2;
        }
    }
    return best;  // the centre itself when nothing is free (no table is that full)
}

engine::Vector2 Table::StrikerSpot(int side, float slider) const {
    // An unknown side or an unset baseline gives the world's origin. Otherwise slider 0.5 on a
    // span of 253 is local x 126.5, carried into the world by the anchor's matrix.
    if (side < 0 || side > 1 || !m_baselines[side].set) return {};
    const Baseline& b = m_baselines[side];
    // As the striker's object finds its place under the anchor.
    return b.ToWorld().Apply({engine::Clamp01(slider) * b.span, 0});
}

// --- Copies --------------------------------------------------------------------------

// A table as plain values: its world, what each of its things is in it, and
// its own records.
struct Table::Seed {
    struct PieceSeed {
        PieceKind kind = PieceKind::Bottom;
        int body = -1;  // index into world.bodies, or -1 while off the table
        bool moving = false;
        std::string name, tag;
        engine::Vector2 at;  // where it lies while off the table
    };
    engine::WorldState world;
    std::vector<PieceSeed> pieces;
    int strikerBody = -1;
    std::vector<int> pocketColliders;
    float launch[2] = {0, 45};
    float dt = 0.02f;
    Baseline baselines[2];
    // Neither the held marks nor the drops being shown are carried: held places are written into
    // the world's bodies by Capture, and a copy shows no drops.
    bool shotLive = false, strikerLive = false, strikerMoving = false, restAnnounced = false;
};

Table::Seed Table::Capture() const {
    Seed s;
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(*m_engine);
    s.world = world.Capture();
    // Indices in the captured world, which lists things in its canonical order.
    const std::vector<engine::Rigidbody2D*> bodies = world.CanonicalBodies();
    const std::vector<engine::Collider2D*> colliders = world.CanonicalColliders(bodies);
    auto bodyIndex = [&bodies](const engine::Rigidbody2D* rb) {
        // A null body skips the loop and gives -1, the mark for a piece off the table or a table
        // without a striker.
        for (size_t i = 0; rb && i < bodies.size(); ++i)
            if (bodies[i] == rb) return static_cast<int>(i);
        return -1;
    };
    for (const PieceRecord& r : m_pieces) {
        Seed::PieceSeed p;
        p.kind = r.kind;
        p.body = bodyIndex(r.body.Get());
        p.moving = r.moving;
        if (const engine::Object* o = r.object.Get()) {
            p.name = o->name;
            p.tag = o->tag;
            p.at = r.body ? r.body->Position() : o->Position().XY();
        }
        // What the next shot starts from (Launch puts held pieces back first).
        if (r.held && !m_shotLive && p.body >= 0) {
            p.at = r.heldAt;
            // Overwrites the captured body, so the copy starts where the live table's next Launch
            // will put the piece and not where an idle step has nudged it.
            s.world.bodies[static_cast<size_t>(p.body)].position = r.heldAt;
            s.world.bodies[static_cast<size_t>(p.body)].velocity = {0, 0};
        }
        s.pieces.push_back(std::move(p));
    }
    s.strikerBody = bodyIndex(m_striker.Get());
    for (const auto& pocket : m_pockets) {
        // Stays -1 when no collider sits on the pocket's object, and Make then refuses the seed.
        int index = -1;
        for (size_t i = 0; i < colliders.size(); ++i)
            if (&colliders[i]->GetObject() == pocket.Get()) index = static_cast<int>(i);
        s.pocketColliders.push_back(index);
    }
    s.launch[0] = m_launch[0];
    s.launch[1] = m_launch[1];
    s.dt = m_dt;
    for (int side : {0, 1}) {
        s.baselines[side] = m_baselines[side];
        s.baselines[side].toWorld = m_baselines[side].ToWorld();
        // The anchor belongs to this table's scene, so the copy keeps only the matrix as it is
        // now.
        s.baselines[side].anchor.Reset();
    }
    s.shotLive = m_shotLive;
    s.strikerLive = m_strikerLive;
    s.strikerMoving = m_strikerMoving;
    s.restAnnounced = m_restAnnounced;
    return s;
}

// Every index is checked before an engine is built, because the code below uses them without
// further tests. The striker or a piece may have -1 for no body, a pocket may not, and a piece may
// not share the striker's body.
std::unique_ptr<Table> Table::Make(const Seed& seed, std::string* error) {
    auto fail = [error](const char* why) -> std::unique_ptr<Table> {
        if (error) *error = why;
        return nullptr;
    };
    const auto bodyCount = static_cast<int>(seed.world.bodies.size());
    if (seed.strikerBody < -1 || seed.strikerBody >= bodyCount)
        return fail("the striker's body is not in the world");
    for (const Seed::PieceSeed& p : seed.pieces)
        if (p.body < -1 || p.body >= bodyCount || (p.body == seed.strikerBody && p.body >= 0))
            return fail("a piece's body is not in the world");
    for (int c : seed.pocketColliders)
        if (c < 0 || static_cast<size_t>(c) >= seed.world.colliders.size())
            return fail("a pocket's collider is not in the world");

    auto copy = std::make_unique<Table>();
    // Unlisted: code outside every scope goes on reaching the running engine.
    copy->m_ownEngine = std::make_unique<engine::Engine>(engine::Engine::Unlisted{});
    engine::Engine& e = *copy->m_ownEngine;
    copy->m_engine = &e;
    engine::Engine::Scope scope(e);
    const engine::PhysicsWorld::Restored made = engine::PhysicsWorld::Restore(e, seed.world);

    copy->m_launch[0] = seed.launch[0];
    copy->m_launch[1] = seed.launch[1];
    copy->m_dt = seed.dt;
    for (int side : {0, 1}) copy->m_baselines[side] = seed.baselines[side];
    copy->m_shotLive = seed.shotLive;
    copy->m_strikerLive = seed.strikerLive;
    copy->m_strikerMoving = seed.strikerMoving;
    copy->m_restAnnounced = seed.restAnnounced;

    if (seed.strikerBody >= 0) {
        engine::Rigidbody2D* rb = made.bodies[static_cast<size_t>(seed.strikerBody)];
        engine::Collider2D* own = nullptr;
        // Picks the collider on the body's own object, the one Launch makes solid, and passes over
        // those on other objects.
        for (engine::Collider2D* c : rb->Colliders())
            if (&c->GetObject() == &rb->GetObject()) own = c;
        copy->SetStriker(rb, own);
        rb->GetObject().AddComponent<Hook>()->table = copy.get();
    }
    for (const Seed::PieceSeed& p : seed.pieces) {
        engine::Object* o = nullptr;
        if (p.body >= 0) {
            o = &made.bodies[static_cast<size_t>(p.body)]->GetObject();
        } else {
            // Off the table (in a pocket or a tray): a place holder where it lies.
            o = e.CreateObject(p.name.empty() ? "Piece" : p.name);
            o->tag = p.tag;
            o->SetLocalPosition({p.at.x, p.at.y, 0});
        }
        // The record is filled by hand to carry the moving flag over. The order follows the seed,
        // so an index means the same piece in the copy as in the original.
        PieceRecord r;
        r.object.Reset(o);
        r.body.Reset(p.body >= 0 ? made.bodies[static_cast<size_t>(p.body)] : nullptr);
        r.kind = p.kind;
        r.moving = p.moving;
        copy->m_pieces.push_back(r);
    }
    for (int collider : seed.pocketColliders) {
        engine::Object& o = made.colliders[static_cast<size_t>(collider)]->GetObject();
        auto* hook = o.AddComponent<Hook>();
        hook->table = copy.get();
        hook->pocket = copy->AddPocket(o);
    }
    return copy;
}

std::unique_ptr<Table> Table::Copy() const {
    if (!m_engine || !engine::PhysicsWorld::Find(*m_engine)) return nullptr;
    std::unique_ptr<Table> copy = Make(Capture(), nullptr);
    // The seed does not carry the shot's record, so it is copied here; a table read from text
    // starts without one.
    if (copy) copy->m_shot = m_shot;
    return copy;
}

ShotOutcome Table::Play(int side, const ShotIntent& intent) {
    // The loop below steps the world itself, which on a live table would run the scene's physics
    // outside its own frames.
    if (!m_ownEngine) {
        spdlog::warn("table: only a copy plays a shot by itself");
        return {};
    }
    engine::Engine::Scope scope(*m_engine);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(*m_engine);
    if (engine::Rigidbody2D* rb = m_striker.Get()) {
        const engine::Vector2 spot = StrikerSpot(side, intent.slider);
        engine::Object& o = rb->GetObject();
        o.SetLocalPosition({spot.x, spot.y, o.LocalPosition().z});
        rb->SetVelocity({0, 0});
        // A striker pocketed in an earlier shot had its collider switched off, and without this it
        // would pass through everything in the next.
        if (engine::Collider2D* c = m_strikerCollider.Get()) c->SetEnabled(true);
    }
    Launch(intent);
    for (;;) {
        BeforeStep();
        // Leaves before the world steps again, so the record matches the bodies as they stand.
        // Each pass either adds a step or announces rest, so the limit is sure to end the loop.
        if (m_restAnnounced || m_shot.steps >= kMaxSteps) break;
        world.Step(m_dt);
        // Clears away the bodies of pieces pocketed in this step, as the end of a frame does for a
        // live table.
        m_engine->FlushDestroyed();
    }
    if (!m_restAnnounced) {
        TakeRest();
        // TakeRest has just set this to true. Putting it back to false tells the caller that the
        // step limit ended the shot and the positions were taken in motion.
        m_shot.settled = false;
    }
    // Pins the pieces where they ended, so the next Play on this copy continues from there.
    EndShot();
    return m_shot;
}

}  // namespace carrom

namespace carrom {

// --- Text form ---------------------------------------------------------------------------

namespace {

// Part of the text and so of the checksum as well: raising it changes the checksum of every table
// that has a world.
constexpr int kTextVersion = 1;
constexpr size_t kMaxPieces = Table::kMaxTextPieces;

const char* KindName(PieceKind k) {
    return k == PieceKind::King ? "king" : k == PieceKind::Bottom ? "bottom" : "top";
}

// Has to accept exactly the words KindName writes, or a saved table cannot be read back. On an
// unknown word k is left untouched.
bool KindFrom(const std::string& s, PieceKind& k) {
    if (s == "king")
        k = PieceKind::King;
    else if (s == "bottom")
        k = PieceKind::Bottom;
    else if (s == "top")
        k = PieceKind::Top;
    else
        return false;
    return true;
}

bool Finite(const nlohmann::json& j) {
    // The bound lies well inside a float's range, so a number that passes does not turn into
    // infinity when it is read as a float.
    return j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) < 1e30;
}

}  // namespace

nlohmann::json Table::ToJson() const {
    using nlohmann::json;
    // Without a physics world the result is an empty object, which FromJson turns down for lack of
    // a version.
    if (!m_engine || !engine::PhysicsWorld::Find(*m_engine)) return json::object();
    const Seed s = Capture();
    json pieces = json::array();
    for (const Seed::PieceSeed& p : s.pieces)
        pieces.push_back({{"kind", KindName(p.kind)},
                          {"body", p.body},
                          {"moving", p.moving},
                          {"name", p.name},
                          {"tag", p.tag},
                          {"at", json::array({p.at.x, p.at.y})}});
    json baselines = json::array();
    for (const Baseline& b : s.baselines) {
        const engine::Affine2D& m = b.toWorld;
        baselines.push_back(
            {{"set", b.set}, {"span", b.span}, {"m", json::array({m.a, m.b, m.c, m.d, m.tx, m.ty})}});
    }
    return {{"version", kTextVersion},
            {"world", engine::ToJson(s.world)},
            {"pieces", pieces},
            {"striker", s.strikerBody},
            {"pockets", s.pocketColliders},
            {"launch", json::array({s.launch[0], s.launch[1]})},
            {"dt", s.dt},
            {"baselines", baselines},
            {"shot",
             {{"live", s.shotLive},
              {"striker", s.strikerLive},
              {"moving", s.strikerMoving},
              {"rest", s.restAnnounced}}}};
}

std::unique_ptr<Table> Table::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<Table> {
        if (error) *error = why;
        return nullptr;
    };
    try {
        if (!j.is_object()) return fail("a table is an object");
        // The key is checked first because reading a missing one with [] on a const object is
        // undefined. Further down at() throws instead, and the catch turns that into an error
        // text.
        if (!j.contains("version") || !j["version"].is_number_integer() ||
            j["version"].get<int>() != kTextVersion)
            return fail("not a table of version 1");
        Seed s;
        std::string why;
        if (!j.contains("world") || !engine::FromJson(j["world"], s.world, &why))
            return fail("world: " + why);
        const auto& pieces = j.at("pieces");
        if (!pieces.is_array() || pieces.size() > kMaxPieces)
            return fail("'pieces' is not a list of at most 64");
        for (const auto& p : pieces) {
            Seed::PieceSeed ps;
            if (!KindFrom(p.at("kind").get<std::string>(), ps.kind)) return fail("a piece of no known kind");
            if (!p.at("body").is_number_integer()) return fail("a piece's body is a whole number");
            ps.body = p.at("body").get<int>();
            ps.moving = p.at("moving").get<bool>();
            ps.name = p.at("name").get<std::string>();
            ps.tag = p.at("tag").get<std::string>();
            if (ps.name.size() > 64 || ps.tag.size() > 64) return fail("a piece's name is too long");
            const auto& at = p.at("at");
            if (!at.is_array() || at.size() != 2 || !Finite(at[0]) || !Finite(at[1]))
                return fail("a piece's place is two numbers");
            ps.at = {at[0].get<float>(), at[1].get<float>()};
            s.pieces.push_back(std::move(ps));
        }
        if (!j.at("striker").is_number_integer()) return fail("the striker's body is a whole number");
        // Only the type is checked here; whether the index, like those of pieces and pockets, lies
        // inside the world is left to Make.
        s.strikerBody = j.at("striker").get<int>();
        const auto& pockets = j.at("pockets");
        if (!pockets.is_array() || pockets.size() > 16) return fail("'pockets' is not a short list");
        for (const auto& p : pockets) {
            if (!p.is_number_integer()) return fail("a pocket is a collider's index");
            s.pocketColliders.push_back(p.get<int>());
        }
        const auto& launch = j.at("launch");
        if (!launch.is_array() || launch.size() != 2 || !Finite(launch[0]) || !Finite(launch[1]))
            return fail("'launch' is two numbers");
        s.launch[0] = launch[0].get<float>();
        s.launch[1] = launch[1].get<float>();
        // The value is tested as a float, so a tiny number that rounds to zero is refused along
        // with zero and negative ones.
        if (!Finite(j.at("dt")) || !(j.at("dt").get<float>() > 0) || j.at("dt").get<float>() > 1)
            return fail("'dt' is a step length in seconds");
        s.dt = j.at("dt").get<float>();
        const auto& baselines = j.at("baselines");
        if (!baselines.is_array() || baselines.size() != 2) return fail("'baselines' is two baselines");
        for (size_t side = 0; side < 2; ++side) {
            const auto& b = baselines[side];
            const auto& m = b.at("m");
            if (!m.is_array() || m.size() != 6) return fail("a baseline's matrix is six numbers");
            for (const auto& v : m)
                if (!Finite(v)) return fail("a baseline's matrix is six numbers");
            if (!Finite(b.at("span"))) return fail("a baseline's span is a number");
            Baseline& out = s.baselines[side];
            out.set = b.at("set").get<bool>();
            out.span = b.at("span").get<float>();
            // The six numbers come in the order ToJson writes them: a, b, c, d, tx, ty.
            out.toWorld = {m[0].get<float>(), m[1].get<float>(), m[2].get<float>(),
                           m[3].get<float>(), m[4].get<float>(), m[5].get<float>()};
        }
        const auto& shot = j.at("shot");
        s.shotLive = shot.at("live").get<bool>();
        s.strikerLive = shot.at("striker").get<bool>();
        s.strikerMoving = shot.at("moving").get<bool>();
        s.restAnnounced = shot.at("rest").get<bool>();
        return Make(s, error);
    } catch (const nlohmann::json::exception& e) {
        return fail(std::string("malformed table: ") + e.what());
    }
}

uint64_t Table::Checksum() const {
    // FNV-1a over the table's text form: every number that decides the next
    // shot, each to the bit, and nothing else.
    return engine::Fnv1a(ToJson().dump());
}

}  // namespace carrom

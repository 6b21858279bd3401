#include "carrom/Table.h"

#include <algorithm>

#include "backends/physics/Physics2D.h"
#include "carrom/Tags.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace carrom {

Table::Table() = default;

Table::~Table() {
    // A copy's bodies go with its engine; the listener hears nothing of it.
    m_listener = nullptr;
    m_pieces.clear();
    m_ownEngine.reset();
}

// --- Set-up ------------------------------------------------------------------------

void Table::SetStriker(engine::Rigidbody2D* body, engine::Collider2D* collider) {
    m_striker.Reset(body);
    m_strikerCollider.Reset(collider);
    if (body && !m_engine) m_engine = &body->GetObject().GetEngine();
}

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

void Table::SetBaseline(int side, engine::Object* anchor, float span) {
    if (side < 0 || side > 1) return;
    m_baselines[side].anchor.Reset(anchor);
    m_baselines[side].span = span;
}

void Table::SetLaunchSpeeds(float atZero, float atFull) {
    m_launch[0] = atZero;
    m_launch[1] = atFull;
}

// --- The shot ----------------------------------------------------------------------

float Table::LaunchSpeed(float strength) const {
    return engine::LerpUnclamped(m_launch[0], m_launch[1], engine::Clamp01(strength));
}

void Table::BeginShot() {
    m_shotLive = true;
    m_strikerLive = true;
    m_restAnnounced = false;
}

void Table::EndShot() {
    m_shotLive = false;
    m_strikerLive = false;
}

void Table::BeforeStep() {
    for (PieceRecord& p : m_pieces) StepPiece(p);
    StepStriker();
    CheckRest();
}

void Table::StepPiece(PieceRecord& p) {
    engine::Rigidbody2D* body = p.body.Get();
    if (!body || !p.object || !p.object->ActiveInHierarchy()) return;  // in a pocket, or not in this rule set
    const engine::Vector2 v = body->Velocity();
    const float speed = v.Length();
    if (speed == 0.0f) p.moving = false;  // a contact can bring a piece to an exact standstill
    if (m_shotLive && speed > 0.0f) {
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
    if (speed > kSpeedCap) body->SetVelocity(v - v * 0.1f);
}

void Table::StepStriker() {
    engine::Rigidbody2D* rb = m_striker.Get();
    if (!m_strikerLive || !rb || !rb->GetObject().ActiveInHierarchy()) return;
    const float speed = rb->Velocity().Length();
    if (speed == 0.0f) {
        m_strikerMoving = false;
        return;
    }
    m_strikerMoving = true;
    if (speed <= kStrikerStopSpeed) {
        m_strikerLive = false;
        rb->SetVelocity({0, 0});
        m_strikerMoving = false;
    }
}

bool Table::PieceMoving(int piece) const {
    if (piece < 0 || piece >= PieceCount()) return false;
    const PieceRecord& p = m_pieces[static_cast<size_t>(piece)];
    if (p.moving) return true;
    const engine::Rigidbody2D* body = p.body.Get();
    return body && p.object && p.object->ActiveInHierarchy() && body->Velocity().SqrLength() > 0;
}

bool Table::Moving() const {
    if (m_strikerMoving) return true;
    // A body struck in the last physics step moves before its own rule has
    // seen it; a push acts at the next step: both count as moving.
    if (const engine::Rigidbody2D* rb = m_striker.Get();
        rb && m_strikerLive && (rb->Velocity().SqrLength() > 0 || rb->PendingForce().SqrLength() > 0))
        return true;
    for (int i = 0; i < PieceCount(); ++i)
        if (PieceMoving(i)) return true;
    return false;
}

void Table::CheckRest() {
    if (!m_shotLive || m_restAnnounced || Moving()) return;
    m_restAnnounced = true;
    if (m_listener) m_listener->OnTableAtRest();
}

// --- Events --------------------------------------------------------------------------

void Table::StrikerTouched(engine::Object& other) {
    if (!tags::IsPiece(other.tag)) return;
    const int index = PieceIndex(other);
    if (index < 0) return;
    const engine::Rigidbody2D* piece = m_pieces[static_cast<size_t>(index)].body.Get();
    engine::Rigidbody2D* rb = m_striker.Get();
    // A piece that has never stopped this match is heavy: the striker keeps a fifth of its speed.
    if (piece && rb && piece->Mass() == kHeavyMass) {
        const engine::Vector2 v = rb->Velocity();
        rb->SetVelocity(v - v * kStrikerLossOnHeavy);
    }
}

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
        if (m_recording) p.moving = false;
        if (m_listener) m_listener->OnPieceDropped(index, pocket);
        return Took::Piece;
    }
    if (o.tag == tags::kStriker) {
        engine::Rigidbody2D* rb = m_striker.Get();
        if (!rb) return Took::Nothing;
        m_strikerLive = false;
        rb->SetVelocity({0, 0});
        if (m_recording)
            m_recording->strikerPocket = pocket;
        else
            m_strikerMoving = true;  // until its drop has been shown
        if (m_listener) m_listener->OnStrikerPocketed(pocket);
        other.SetEnabled(false);
        return Took::Striker;
    }
    return Took::Nothing;
}

void Table::TakeOff(int piece) {
    if (piece < 0 || piece >= PieceCount()) return;
    TakeOffTable(m_pieces[static_cast<size_t>(piece)]);
}

void Table::DropShown(int piece) {
    if (piece < 0)
        m_strikerMoving = false;
    else if (piece < PieceCount())
        m_pieces[static_cast<size_t>(piece)].moving = false;
    CheckRest();
}

void Table::TakeOffTable(PieceRecord& p) {
    engine::Object* o = p.object.Get();
    if (!o) return;
    if (auto* c = o->GetComponent<engine::CircleCollider2D>()) c->SetEnabled(false);
    if (engine::Rigidbody2D* body = p.body.Get()) {
        body->SetEnabled(false);  // out of the simulation now; the component goes at the end of the frame
        body->Destroy();
    }
    p.body.Reset();
}

void Table::PieceReturned(int piece) {
    if (piece < 0 || piece >= PieceCount()) return;
    PieceRecord& p = m_pieces[static_cast<size_t>(piece)];
    p.body.Reset(p.object ? p.object->GetComponent<engine::Rigidbody2D>() : nullptr);
    p.moving = false;
}

void Table::MarkMoving(int piece) {
    if (piece < 0)
        m_strikerMoving = true;
    else if (piece < PieceCount())
        m_pieces[static_cast<size_t>(piece)].moving = true;
}

void Table::Record(int pocket, int piece) {
    (void)pocket;
    if (m_recording) m_recording->dropped.push_back(piece);
}

// --- Reading --------------------------------------------------------------------------

PieceState Table::Piece(int index) const {
    PieceState s;
    if (index < 0 || index >= PieceCount()) return s;
    const PieceRecord& p = m_pieces[static_cast<size_t>(index)];
    s.kind = p.kind;
    const engine::Rigidbody2D* body = p.body.Get();
    s.onTable = body != nullptr;
    s.heavy = body && body->Mass() == kHeavyMass;
    if (body)
        s.position = body->Position();
    else if (p.object)
        s.position = p.object->Position().XY();
    return s;
}

std::vector<PieceState> Table::Pieces() const {
    std::vector<PieceState> out;
    out.reserve(m_pieces.size());
    for (int i = 0; i < PieceCount(); ++i) out.push_back(Piece(i));
    return out;
}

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

engine::Vector2 Table::StrikerSpot(int side, float slider) const {
    if (side < 0 || side > 1) return {};
    const Baseline& b = m_baselines[side];
    const engine::Object* anchor = b.anchor.Get();
    if (!anchor) return {};
    return anchor->LocalToWorld().Apply({engine::Clamp01(slider) * b.span, 0});
}

}  // namespace carrom

#include "computer/Computer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "platform/Engine.h"
#include "platform/Object.h"
#include "shell/GS.h"

Computer* Computer::Inst = nullptr;

namespace {
GameMode Mode() {
    return GS::Inst ? GS::Inst->Mode : GameMode::Disc;
}
bool Contains(const std::vector<engine::Object*>& list, const engine::Object* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}
constexpr float kSweepStep = 0.05f;
}  // namespace

void Computer::Awake() {
    Inst = this;
}

void Computer::OnDestroy() {
    if (Inst == this) Inst = nullptr;
}

Tokan* Computer::GetClosestEnemy(const std::vector<engine::Object*>& enemies,
                                 const engine::Object& from) const {
    engine::Object* best = nullptr;
    float bestDistance = 0;
    for (engine::Object* e : enemies) {
        float d = engine::Vector3::Distance(e->Position(), from.Position());
        if (!best || d < bestDistance) {  // only a strictly nearer one replaces: the earlier wins ties
            best = e;
            bestDistance = d;
        }
    }
    return best ? best->GetComponent<Tokan>() : nullptr;
}

// --- Planning -------------------------------------------------------------------

std::vector<engine::Object*> Computer::Candidates() const {
    std::vector<engine::Object*> out;
    BoardScript* bs = BoardScript::Inst;
    if (!bs || !bs->tokanContainer) return out;
    for (Tokan* t : bs->tokanContainer->GetComponentsInChildren<Tokan>()) {
        engine::Object& o = t->GetObject();
        if (Mode() == GameMode::FreeStyle) {
            if (o.LocalScale().x == 1.0f) out.push_back(&o);
        } else if (!Contains(bs->topTokanInPoket, &o) && o.tag != tags::kBottomTokan) {
            out.push_back(&o);
        }
    }
    return out;
}

bool Computer::IsEligible(const Tokan& t) const {
    BoardScript* bs = BoardScript::Inst;
    const std::string& tag = t.GetObject().tag;
    bool queenOpen = bs && bs->King_Winner_Index == -1 && !bs->isCoverMove;
    if (tag == tags::kKingTokan) return queenOpen;
    if (Mode() == GameMode::FreeStyle) return tag == tags::kTopTokan || tag == tags::kBottomTokan;
    return tag == tags::kTopTokan;
}

std::vector<Tokan*> Computer::BuildTargetList(const std::vector<engine::Object*>& candidates) const {
    std::vector<Tokan*> list;
    BoardScript* bs = BoardScript::Inst;
    if (!bs) return list;
    auto inList = [&list](Tokan* t) { return std::find(list.begin(), list.end(), t) != list.end(); };

    if (bs->topTokanInPoket.size() == 8 && Mode() == GameMode::Carrom && bs->King_Winner_Index == -1 &&
        !bs->isCoverMove) {
        for (engine::Object* c : candidates)
            if (c->tag == tags::kKingTokan) {
                list.push_back(c->GetComponent<Tokan>());
                return list;
            }
        // No queen among the candidates: plan as usual.
    }
    for (engine::Object* pocket : pokets) {
        Tokan* nearest = GetClosestEnemy(candidates, *pocket);
        if (!nearest || inList(nearest) || !IsEligible(*nearest)) continue;
        nearest->nearestPoket.Reset(pocket);
        list.push_back(nearest);
    }
    std::sort(list.begin(), list.end(), [](Tokan* a, Tokan* b) { return a->distance() < b->distance(); });
    for (engine::Object* c : candidates) {
        Tokan* t = c->GetComponent<Tokan>();
        if (t && !inList(t) && IsEligible(*t)) list.push_back(t);
    }
    return list;
}

// --- The line search -----------------------------------------------------------

bool Computer::StrikerBlocked() const {
    BoardScript* bs = BoardScript::Inst;
    return bs && bs->striker && bs->striker->disabledImg && bs->striker->disabledImg->ActiveSelf();
}

void Computer::UpdateValue(float value) {
    BoardScript* bs = BoardScript::Inst;
    if (!bs || !bs->topSlider) return;
    bs->topSlider->SetValue(value);
    bs->UpdateSliderManual(false, true);
}

void Computer::computerSlider(float val) {
    if (BoardScript::Inst && BoardScript::Inst->striker) BoardScript::Inst->striker->indicateDirection(val);
}

void Computer::StepSlider(float delta) {
    BoardScript* bs = BoardScript::Inst;
    float v = bs->topSlider->Value() + delta;
    // Repeated 0.05 steps drift in float; the sweep's bounds are exactly 0 and 1.
    if (std::fabs(v) < 1e-4f) v = 0;
    if (std::fabs(v - 1) < 1e-4f) v = 1;
    UpdateValue(engine::Clamp01(v));
}

// One position: true when the line is accepted; noObstacle when nothing lies on the ray.
bool Computer::Evaluate(SearchState& s, bool& noObstacle) {
    BoardScript* bs = BoardScript::Inst;
    s.evaluated.push_back(bs->topSlider->Value());
    engine::Vector2 from = bs->striker->GetObject().Position().XY();
    engine::Vector2 to = s.tokan->GetObject().Position().XY();
    s.ray = {from, (to - from).Normalized()};
    if (s.ray.direction.SqrLength() == 0) s.ray.direction = {0, -1};

    s.hit = {};
    bool found = false;
    for (const auto& h : engine::Physics2D::RaycastAll(s.ray.origin, s.ray.direction)) {
        if (!h.collider || !h.object) continue;
        const std::string& tag = h.object->tag;
        if (tag == tags::kStriker || tag == tags::kPokets || tag == tags::kSubPokets) continue;
        s.hit = h;
        found = true;
        break;
    }
    if (!found) {
        noObstacle = true;
        return false;
    }
    // The struck object runs along the line from the contact to its centre.
    engine::Vector2 struck = s.hit.object->Position().XY();
    engine::Vector2 pathDir = (struck - s.hit.point).Normalized();
    if (pathDir.SqrLength() == 0) pathDir = s.ray.direction;
    s.poket = {};
    bool pocketFound = false, blocked = false;
    for (const auto& h : engine::Physics2D::RaycastAll(struck, pathDir)) {
        if (!h.object) continue;
        if (!pocketFound && h.object->tag == s.strPoketTag) {
            s.poket = h;
            pocketFound = true;
        }
        if (h.object->tag == tags::kBottomTokanChild && Mode() != GameMode::FreeStyle) blocked = true;
    }
    return s.giveUp || (pocketFound && !blocked && !StrikerBlocked());
}

Computer::Outcome Computer::LineSearch(SearchState& s) {
    BoardScript* bs = BoardScript::Inst;
    enum class Step { B, T, R } step = Step::B;
    for (;;) {
        switch (step) {
            case Step::B:
                s.strPoketTag.clear();
                s.tokan = s.AllPoketNearest.front();
                s.AllPoketNearest.erase(s.AllPoketNearest.begin());
                step = Step::T;
                break;
            case Step::T:
                s.strPoketTag = s.strPoketTag == tags::kPokets ? tags::kSubPokets : tags::kPokets;
                s.sweepingLeft = true;
                s.giveUp = false;
                step = Step::R;
                break;
            case Step::R: {
                bool noObstacle = false;
                if (Evaluate(s, noObstacle)) return Outcome::LineAccepted;
                if (noObstacle) return Outcome::NoObstacle;
                if (!(bs->topSlider->Value() > 0)) s.sweepingLeft = false;
                StepSlider(s.sweepingLeft ? -kSweepStep : kSweepStep);
                if (bs->topSlider->Value() < 1) break;  // evaluate the new position
                UpdateValue(s.oldValue);                // this sweep failed
                if (s.strPoketTag == tags::kPokets)
                    step = Step::T;
                else if (!s.AllPoketNearest.empty())
                    step = Step::B;
                else
                    s.giveUp = true;
                break;
            }
        }
    }
}

float Computer::PowerFromInput(float input) {
    if (input > 1) return 1;
    if (input < 0.45f) return engine::Rng().Range(0.45f, 0.8f);
    return input;
}

float Computer::ForceFactor(float f) {
    if (f <= 0.22f) return 0;
    if (f < 0.8f) return f - 0.18f;
    return f;
}

// --- The turn ----------------------------------------------------------------------

void Computer::TakeTurn() {
    std::vector<engine::Object*> candidates = Candidates();
    if (candidates.empty()) {
        FallbackShot();
        return;
    }
    StartSequence(ThrowStriker(std::move(candidates)), "ThrowStriker");
}

engine::Sequence Computer::ThrowStriker(std::vector<engine::Object*> myTransforms) {
    BoardScript* bs = BoardScript::Inst;
    if (!bs || !bs->striker || !bs->topSlider) co_return;
    Striker* striker = bs->striker;

    if (StrikerBlocked()) {
        co_await engine::NextPhysicsStep();
        StartSequence(Replan(), "Replan");
        co_return;
    }
    SearchState s;
    s.AllPoketNearest = BuildTargetList(myTransforms);
    if (s.AllPoketNearest.empty()) {
        FallbackShot();
        co_return;
    }
    co_await engine::WaitRealtime(engine::Rng().Range(0.8f, 1.5f));
    if (!bs->IsComputerTurn()) co_return;  // the turn ended while we thought

    s.oldValue = bs->topSlider->Value();
    Outcome outcome = LineSearch(s);
    float powerInput = 0;
    if (outcome == Outcome::LineAccepted) {
        for (;;) {
            float accepted = bs->topSlider->Value();
            if (accepted == s.oldValue) break;
            UpdateValue(s.oldValue);
            engine::Ref<Computer> self(this);
            engine::Tweens().Value(&GetObject(), s.oldValue, accepted, 0.5f).OnUpdate([self](float v) {
                if (self) self->UpdateValue(v);
            });
            co_await engine::WaitRealtime(0.8);
            if (StrikerBlocked() && !s.AllPoketNearest.empty()) {
                outcome = LineSearch(s);
                if (outcome == Outcome::NoObstacle) break;
                continue;
            }
            break;
        }
    }
    if (outcome == Outcome::LineAccepted) {
        if (StrikerBlocked()) {
            bs->CorrectPlacement();
            co_await engine::NextPhysicsStep();
        }
        engine::Vector3 origin = striker->GetObject().Position();
        engine::Vector2 contact = s.ray.origin + s.ray.direction * s.hit.distance;
        if (bs->line) {
            bs->line->SetPositionCount(2);
            bs->line->SetPosition(0, {origin.x, origin.y, 0});
            bs->line->SetPosition(1, {contact.x, contact.y, 0});
        }
        if (bs->LineTouchObj) bs->LineTouchObj->SetPosition({contact.x, contact.y, 0});
        powerInput = std::max(s.hit.distance, s.poket.distance) * 0.125f;
    }

    // Shot set-up: aim at the target's centre from where the striker stands now.
    engine::Vector2 from = striker->GetObject().Position().XY();
    engine::Vector2 dir = (s.tokan->GetObject().Position().XY() - from).Normalized();
    if (dir.SqrLength() == 0) dir = {0, -1};
    striker->indicateDirection(0);
    if (striker->turnGlow) striker->turnGlow->SetActive(false);
    float power = PowerFromInput(powerInput);
    spdlog::debug("computer aims at {} ({}, {}): hit {} at {:.2f}, pocket at {:.2f}, power {:.2f}",
                  s.tokan->GetObject().name, outcome == Outcome::NoObstacle ? "no obstacle" : s.strPoketTag,
                  s.giveUp ? "gave up" : "found", s.hit.object ? s.hit.object->name : "-", s.hit.distance,
                  s.poket.distance, power);
    striker->GetObject().SetUp(dir);
    engine::Ref<Computer> self(this);
    engine::Tweens().Value(&GetObject(), 0, power, engine::Rng().Range(0.5f, 0.8f)).OnUpdate([self](float v) {
        if (self) self->computerSlider(v);
    });
    co_await engine::WaitRealtime(1.0);

    // Release.
    float factor = ForceFactor(striker->getScaleFactor());
    bs->LaunchStriker(BoardScript::StrikerLaunch::Push(dir, factor * std::fabs(bs->speed)));
    ++shotsTaken;
    m_replans = 0;
}

// The striker was over a piece when the turn began: let the board's own
// correction slide it clear, then plan again.
engine::Sequence Computer::Replan() {
    BoardScript* bs = BoardScript::Inst;
    if (!bs) co_return;
    if (++m_replans > kMaxReplans) {
        m_replans = 0;
        FallbackShot();
        co_return;
    }
    ++fallbacks;
    bs->CorrectPlacement();
    for (int frames = 0; StrikerBlocked() && frames < 240; ++frames) co_await engine::NextFrame();
    co_await engine::NextPhysicsStep();
    if (bs->IsComputerTurn()) TakeTurn();
}

// Nothing could be planned: shoot at the nearest piece on the table at a
// moderate power; with no piece at all, give the turn to the player.
void Computer::FallbackShot() {
    BoardScript* bs = BoardScript::Inst;
    if (!bs || !bs->striker) return;
    ++fallbacks;
    Striker* striker = bs->striker;
    engine::Object* nearest = nullptr;
    float best = 0;
    for (Tokan* t : bs->AllTokans) {
        engine::Object& o = t->GetObject();
        if (!t->rg || !o.ActiveInHierarchy()) continue;  // pocketed or not in play
        float d = engine::Vector3::Distance(o.Position(), striker->GetObject().Position());
        if (!nearest || d < best) {
            nearest = &o;
            best = d;
        }
    }
    if (!nearest || StrikerBlocked()) {
        spdlog::info("the computer has no shot; the turn passes");
        bs->PassTurnWithoutShot();
        return;
    }
    engine::Vector2 from = striker->GetObject().Position().XY();
    engine::Vector2 dir = (nearest->Position().XY() - from).Normalized();
    if (dir.SqrLength() == 0) dir = {0, -1};
    striker->GetObject().SetUp(dir);
    striker->indicateDirection(0.6f);
    bs->LaunchStriker(BoardScript::StrikerLaunch::Push(dir, ForceFactor(0.6f) * std::fabs(bs->speed)));
    ++shotsTaken;
}

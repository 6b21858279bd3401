#include "computer/Computer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <type_traits>
#include <typeinfo>

#include "app_state/GS.h"
#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/PhysicsWorld.h"
#include "carrom/BoardScript.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "computer/ShotPlanner.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace {
GameMode Mode() {
    return GS::Inst() ? GS::Inst()->Mode : GameMode::Disc;
}
bool Contains(const std::vector<engine::Object*>& list, const engine::Object* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}
constexpr float kSweepStep = 0.05f;

// The planner asks every piece's object for its Tokan, and the container for
// all of them, on each turn. Tokan is final, so a component is one exactly
// when its type is Tokan: a type_info comparison, where dynamic_cast would
// walk the class tree of every component it is asked about.
static_assert(std::is_final_v<Tokan>);
Tokan* AsTokan(engine::Component& c) {
    return typeid(c) == typeid(Tokan) ? static_cast<Tokan*>(&c) : nullptr;
}
// Object::GetComponent<Tokan>().
Tokan* TokanOf(const engine::Object& o) {
    for (const auto& c : o.Components())
        if (!c->IsDestroying())
            if (Tokan* t = AsTokan(*c)) return t;
    return nullptr;
}
// Object::GetComponentsInChildren<Tokan>(): the same pieces in the same order
// (an object's own first, then its children's in order, nothing below an
// inactive object), gathered into one list.
void TokansUnder(const engine::Object& o, std::vector<Tokan*>& out) {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
        if (!c->IsDestroying())
            if (Tokan* t = AsTokan(*c)) out.push_back(t);
    for (const engine::Object* child : o.Children()) TokansUnder(*child, out);
}
}  // namespace

Computer::Seat Computer::SeatOf(int playSide) const {
    Seat seat;
    seat.side = playSide;
    BoardScript* bs = BoardScript::Inst();
    const bool top = playSide != 0;
    if (bs) {
        seat.slider = top ? bs->topSlider : bs->bottomSlider;
        seat.inPocket = top ? bs->topTokanInPoket() : bs->bottomTokanInPocket();
    }
    seat.ownTag = top ? tags::kTopTokan : tags::kBottomTokan;
    seat.otherTag = top ? tags::kBottomTokan : tags::kTopTokan;
    seat.guardTag = top ? tags::kBottomTokanChild : tags::kTopTokanChild;
    seat.ownGuardTag = top ? tags::kTopTokanChild : tags::kBottomTokanChild;
    seat.forward = top ? engine::Vector2{0, -1} : engine::Vector2{0, 1};
    if (top || !bs || !bs->TopStrikerParent || !bs->BottomStrikerParent) {
        seat.pockets = pokets;
        return seat;
    }
    // The table's centre line lies halfway between the two baselines.
    const float centre = (bs->TopStrikerParent->Position().y + bs->BottomStrikerParent->Position().y) / 2;
    for (engine::Object* p : pokets) {
        const engine::Vector2 at = p->Position().XY();
        const engine::Vector2 mirror{at.x, 2 * centre - at.y};
        engine::Object* best = p;
        float bestDistance = 0;
        for (engine::Object* q : pokets) {
            float d = (q->Position().XY() - mirror).Length();
            if (best == p || d < bestDistance) {
                best = q;
                bestDistance = d;
            }
        }
        seat.pockets.push_back(best);
    }
    return seat;
}

bool Computer::StillPlaying(int playSide) const {
    BoardScript* bs = BoardScript::Inst();
    return bs && bs->IsComputerTurn() && bs->First_Turn == playSide;
}

void Computer::Awake() {
    engine::Current<Computer>::Set(*this);
}

void Computer::OnDestroy() {
    engine::Current<Computer>::Clear(*this);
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
    BoardScript* bs = BoardScript::Inst();
    if (!bs || !bs->tokanContainer) return out;
    const Seat seat = SeatOf(side);
    std::vector<Tokan*> tokans;
    tokans.reserve(bs->AllTokans.size());
    TokansUnder(*bs->tokanContainer, tokans);
    out.reserve(tokans.size());
    for (Tokan* t : tokans) {
        engine::Object& o = t->GetObject();
        if (Mode() == GameMode::FreeStyle) {
            if (o.LocalScale().x == 1.0f) out.push_back(&o);
        } else if (!Contains(seat.inPocket, &o) && o.tag != seat.otherTag) {
            out.push_back(&o);
        }
    }
    return out;
}

bool Computer::IsEligible(const Tokan& t) const {
    BoardScript* bs = BoardScript::Inst();
    const std::string& tag = t.GetObject().tag;
    bool queenOpen = bs && bs->King_Winner_Index == -1 && !bs->isCoverMove;
    if (tag == tags::kKingTokan) return queenOpen;
    if (Mode() == GameMode::FreeStyle) return tag == tags::kTopTokan || tag == tags::kBottomTokan;
    return tag == (side == 0 ? tags::kBottomTokan : tags::kTopTokan);
}

std::vector<Tokan*> Computer::BuildTargetList(const std::vector<engine::Object*>& candidates) const {
    std::vector<Tokan*> list;
    BoardScript* bs = BoardScript::Inst();
    if (!bs) return list;
    auto inList = [&list](Tokan* t) { return std::find(list.begin(), list.end(), t) != list.end(); };
    const Seat seat = SeatOf(side);

    if (seat.inPocket.size() == 8 && Mode() == GameMode::Carrom && bs->King_Winner_Index == -1 &&
        !bs->isCoverMove) {
        for (engine::Object* c : candidates)
            if (c->tag == tags::kKingTokan) {
                list.push_back(TokanOf(*c));
                return list;
            }
        // No queen among the candidates: plan as usual.
    }
    // GetClosestEnemy for each pocket and Tokan::distance for the order, with
    // every position read once: the same distances, so the same choices.
    std::vector<engine::Vector3> at;
    at.reserve(candidates.size());
    for (engine::Object* c : candidates) at.push_back(c->Position());
    std::vector<std::pair<float, Tokan*>> nearestFirst;
    for (engine::Object* pocket : seat.pockets) {
        const engine::Vector3 from = pocket->Position();
        size_t best = candidates.size();
        float bestDistance = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            float d = engine::Vector3::Distance(at[i], from);
            if (best == candidates.size() || d < bestDistance) {  // the earlier wins ties
                best = i;
                bestDistance = d;
            }
        }
        Tokan* nearest = best < candidates.size() ? TokanOf(*candidates[best]) : nullptr;
        if (!nearest || inList(nearest) || !IsEligible(*nearest)) continue;
        nearest->nearestPoket.Reset(pocket);
        list.push_back(nearest);
        nearestFirst.emplace_back(bestDistance, nearest);
    }
    // The same comparisons on the same sequence: std::sort leaves it in the same order.
    std::sort(nearestFirst.begin(), nearestFirst.end(),
              [](const std::pair<float, Tokan*>& a, const std::pair<float, Tokan*>& b) {
                  return a.first < b.first;
              });
    for (size_t i = 0; i < nearestFirst.size(); ++i) list[i] = nearestFirst[i].second;
    for (engine::Object* c : candidates) {
        Tokan* t = TokanOf(*c);
        if (t && !inList(t) && IsEligible(*t)) list.push_back(t);
    }
    return list;
}

// --- The line search -----------------------------------------------------------

bool Computer::StrikerBlocked() const {
    BoardScript* bs = BoardScript::Inst();
    return bs && bs->striker && bs->striker->disabledImg && bs->striker->disabledImg->ActiveSelf();
}

void Computer::UpdateValue(float value) {
    BoardScript* bs = BoardScript::Inst();
    engine::Slider* slider = bs ? SeatOf(side).slider : nullptr;
    if (!slider) return;
    slider->SetValue(value);
    bs->UpdateSliderManual(side == 0, true);
}

void Computer::computerSlider(float val) {
    if (BoardScript::Inst() && BoardScript::Inst()->striker)
        BoardScript::Inst()->striker->indicateDirection(val);
}

// --- The line search's casts ------------------------------------------------------
//
// The search asks, for each slider value, what the striker would strike and
// whether that object's path runs into a pocket. Moving the striker through
// the slider for each value (and syncing the whole world before each query)
// costs more than the casts themselves, so the plan works out the striker's
// place from the slider value and only puts its body there, which leaves
// Box2D exactly as the step-by-step move would (same transforms, in the same
// order, so the broad phase and its contacts later are the same). Each cast
// keeps just the nearest hit of each kind the rule needs and clips the ray
// there. The second pocket kind's sweep passes the same places with the same
// target, so its answers come from the first sweep's casts.
// What one line search leaves to the next: room in its lists, never their
// contents (each search clears what it uses before it reads it).
struct Computer::SearchBuffers {
    // The two casts' answers from one place of the striker, for both pocket kinds.
    struct Answer {
        engine::Vector2 origin;
        Ray2D ray;
        engine::RaycastHit2D hit;
        bool found = false;
        engine::RaycastHit2D poket[2];
        bool poketFound[2] = {false, false};
        bool guarded = false;
        bool tied =
            false;  // two hits at one distance: the answer may hang on Box2D's order, so it is cast again
    };
    std::vector<uint8_t> kinds;
    std::vector<Answer> answers;
    // The answers not tied, by origin: open addressing over a table of answer
    // numbers plus one (0: empty), kept at most half full.
    static constexpr size_t kTableBits = 8, kTableSize = size_t{1} << kTableBits;
    std::vector<uint16_t> settled = std::vector<uint16_t>(kTableSize);
    size_t settledCount = 0;
    bool settledFull = false;  // too many to index: look through the answers instead
    engine::PhysicsWorld::ShapeSnapshot shapes;
};

Computer::Computer() : m_searchBuffers(std::make_unique<SearchBuffers>()) {}
Computer::~Computer() = default;

struct Computer::LinePlan {
    // kClear: its own colour's guard rings, which it sees through like the striker.
    enum Kind : uint8_t { kSolid, kStriker, kPokets, kSubPokets, kGuard, kClear, kUnknown };

    Computer& robo;
    BoardScript& bs;
    Seat seat;
    engine::PhysicsWorld* world = nullptr;
    engine::Rigidbody2D* body = nullptr;  // the striker's, when it has one in the world
    engine::Affine2D baseline;            // the striker's parent: slider place to world
    engine::PhysicsWorld::Bounds others;  // every fixture but the striker's
    std::vector<uint8_t>& kinds;          // by collider handle slot, read from the tag on first sight
    bool freeStyle = false;

    float value = 0;           // what the slider reads in the sweep
    engine::Vector2 origin;    // where the striker stands for the next evaluation
    bool moved = false;        // the sweep has moved the slider
    bool pendingMove = false;  // ... since the last evaluation
    bool objectMoved = false;  // the striker object itself has been moved
    int casts = 0;

    using Answer = SearchBuffers::Answer;
    engine::PhysicsWorld::ShapeSnapshot& shapes;
    bool shapesTaken = false;
    const Tokan* answersFor = nullptr;
    engine::Vector2 target;
    std::vector<Answer>& answers;
    SearchBuffers& buffers;

    LinePlan(Computer& c, BoardScript& board, SearchBuffers& buffers)
        : robo(c),
          bs(board),
          seat(c.SeatOf(c.side)),
          kinds(buffers.kinds),
          freeStyle(Mode() == GameMode::FreeStyle),
          shapes(buffers.shapes),
          answers(buffers.answers),
          buffers(buffers) {
        answers.clear();
        engine::Object& so = bs.striker->GetObject();
        world = engine::PhysicsWorld::Find(engine::Engine::Current());
        if (world) {
            world->SyncForQueries();  // what the first query of the sweep would do
            if (engine::Rigidbody2D* rb = bs.striker->rb; rb && rb->NativeBody()) body = rb;
            others = world->FixtureBounds(body);
            uint32_t slots = 0;
            for (const engine::Collider2D* c : world->Colliders())
                slots = std::max(slots, c->HandleSlot() + 1);
            kinds.assign(slots, kUnknown);
        }
        if (engine::Object* parent = so.Parent()) baseline = parent->LocalToWorld();
        value = seat.slider->Value();
        origin = so.Position().XY();
    }

    // Colliders do not change objects during a search, but one may join the
    // world in it (the striker's, enabled again by its first real move).
    Kind KindOf(const engine::Collider2D& c) const {
        const uint32_t slot = c.HandleSlot();
        if (slot >= kinds.size()) kinds.resize(slot + 1, kUnknown);
        if (kinds[slot] == kUnknown) {
            const std::string& tag = c.GetObject().tag;
            kinds[slot] = tag == tags::kStriker     ? kStriker
                          : tag == tags::kPokets    ? kPokets
                          : tag == tags::kSubPokets ? kSubPokets
                          : tag == seat.guardTag    ? kGuard
                          : tag == seat.ownGuardTag ? kClear
                                                    : kSolid;
        }
        return static_cast<Kind>(kinds[slot]);
    }

    // The slider as the sweep sets it (Slider::SetValue keeps it in 0..1).
    void Set(float v) {
        value = engine::Clamp01(v);
        moved = pendingMove = true;
    }
    void Step(float delta) {
        float v = value + delta;
        // Repeated 0.05 steps drift in float; the sweep's bounds are exactly 0 and 1.
        if (std::fabs(v) < 1e-4f) v = 0;
        if (std::fabs(v - 1) < 1e-4f) v = 1;
        Set(engine::Clamp01(v));
    }

    // The striker stands where the slider says, as far as the casts can tell.
    void Arrive() {
        if (!pendingMove) return;
        pendingMove = false;
        if (!objectMoved || !body) {
            // The first move is made for real: it also settles the striker's scale,
            // collider and velocity as the board's placement does; and a striker
            // without a body of its own is always moved for real.
            objectMoved = true;
            robo.UpdateValue(value);
            if (world) world->SyncForQueries();
            origin = bs.striker->GetObject().Position().XY();
            if (!body && world) others = world->FixtureBounds();
            return;
        }
        // As BoardScript::UpdateSliderManual places it, and Object::Position reads it.
        origin = baseline.Apply({value * rules::kBaselineSpan, 0.0f});
        world->PlaceBodyForQueries(*body, origin);
    }

    // Where the sweep leaves the slider and the striker at the end.
    void Finish() {
        if (moved) robo.UpdateValue(value);
    }

    engine::PhysicsWorld::Bounds RayBounds() const {
        engine::PhysicsWorld::Bounds b = others;
        if (body) b.Add(world->BodyBounds(*body));
        return b;
    }

    // A clip a hair beyond a hit, so that a second hit at the very same
    // distance is still reported and the tie is seen.
    static float Beyond(float fraction) { return std::min(1.0f, fraction * 1.000001f + 1e-7f); }

    // What the striker strikes first: the nearest collider that is not the
    // striker or a pocket (a collider over the origin counts first, at 0).
    struct StrikeCast final : engine::PhysicsWorld::RayVisitor {
        const LinePlan* plan;
        Answer* a;
        float bestFraction = 1;
        bool AtOrigin(engine::Collider2D& c) override {
            Kind k = plan->KindOf(c);
            if (k == kStriker || k == kPokets || k == kSubPokets || k == kClear) return true;
            if (a->found) {
                a->tied = true;  // the first in Box2D's query order is the answer
                return false;
            }
            a->hit = {&c, c.GetObjectPtr(), a->ray.origin, 0.0f};
            a->found = true;
            return true;  // on, only to see whether another one is there too
        }
        float OnRay(engine::Collider2D& c, engine::Vector2 point, float distance, float fraction) override {
            Kind k = plan->KindOf(c);
            if (k == kStriker || k == kPokets || k == kSubPokets || k == kClear) return 1.0f;
            if (a->found && distance == a->hit.distance) a->tied = true;
            if (!a->found || distance < a->hit.distance) {
                a->hit = {&c, c.GetObjectPtr(), point, distance};
                a->found = true;
                bestFraction = fraction;
            }
            return Beyond(bestFraction);
        }
    };

    // Along the struck object's path: the nearest collider of each pocket kind,
    // and whether a light piece's guard lies anywhere on it.
    struct PathCast final : engine::PhysicsWorld::RayVisitor {
        const LinePlan* plan;
        Answer* a;
        engine::Vector2 from;
        float fraction[2] = {0, 0};
        bool AtOrigin(engine::Collider2D& c) override {
            Kind k = plan->KindOf(c);
            if (k == kGuard) a->guarded = true;
            if (k == kPokets || k == kSubPokets) {
                if (a->poketFound[k - kPokets]) {
                    a->tied = true;  // the first in Box2D's query order counts
                } else {
                    a->poket[k - kPokets] = {&c, c.GetObjectPtr(), from, 0.0f};
                    a->poketFound[k - kPokets] = true;
                }
            }
            return true;
        }
        float OnRay(engine::Collider2D& c, engine::Vector2 point, float distance, float at) override {
            Kind k = plan->KindOf(c);
            if (k == kGuard) a->guarded = true;
            if (k == kPokets || k == kSubPokets) {
                int i = k - kPokets;
                if (a->poketFound[i] && distance == a->poket[i].distance) a->tied = true;
                if (!a->poketFound[i] || distance < a->poket[i].distance) {
                    a->poket[i] = {&c, c.GetObjectPtr(), point, distance};
                    a->poketFound[i] = true;
                    fraction[i] = at;
                }
            }
            // Nothing farther matters once both pockets are known and the guard question is settled.
            if (a->poketFound[0] && a->poketFound[1] && (a->guarded || plan->freeStyle))
                return Beyond(std::max(fraction[0], fraction[1]));
            return 1.0f;
        }
    };

    // The two casts from the striker's place, over the snapshot or (exact) through Box2D's tree.
    void CastFrom(Answer& a, const engine::PhysicsWorld::Bounds& bounds, bool throughTree) {
        StrikeCast strike;
        strike.plan = this;
        strike.a = &a;
        if (throughTree)
            world->CastRay(a.ray.origin, a.ray.direction, bounds, strike);
        else
            world->CastRay(shapes, a.ray.origin, a.ray.direction, bounds, strike);
        ++casts;
        if (!a.found) return;
        // The struck object runs along the line from the contact to its centre.
        engine::Vector2 struck = a.hit.object->Position().XY();
        engine::Vector2 pathDir = (struck - a.hit.point).Normalized();
        if (pathDir.SqrLength() == 0) pathDir = a.ray.direction;
        PathCast path;
        path.plan = this;
        path.a = &a;
        path.from = struck;
        if (throughTree)
            world->CastRay(struck, pathDir, bounds, path);
        else
            world->CastRay(shapes, struck, pathDir, bounds, path);
        ++casts;
    }

    // The answer from `origin` that is not tied, if there is one: there is
    // never more than one (a place once answered untied is never cast again).
    // Origins are the same when they compare equal, as floats: both zeros are
    // one key, and a NaN is never found.
    static size_t Slot(engine::Vector2 at) {
        const uint32_t x = std::bit_cast<uint32_t>(at.x + 0.0f), y = std::bit_cast<uint32_t>(at.y + 0.0f);
        return (x * 0x9E3779B1u ^ y * 0x85EBCA77u) >> (32 - SearchBuffers::kTableBits);
    }
    static constexpr size_t kNextSlot = SearchBuffers::kTableSize - 1;
    const Answer* Settled() const {
        auto same = [this](const Answer& a) {
            return a.origin.x == origin.x && a.origin.y == origin.y && !a.tied;
        };
        if (std::isnan(origin.x) || std::isnan(origin.y)) return nullptr;
        if (buffers.settledFull) {
            for (const Answer& a : answers)
                if (same(a)) return &a;
            return nullptr;
        }
        for (size_t h = Slot(origin);; h = (h + 1) & kNextSlot) {
            const uint16_t k = buffers.settled[h];
            if (k == 0) return nullptr;
            if (same(answers[k - 1u])) return &answers[k - 1u];
        }
    }
    void Settle(size_t answer) {
        const engine::Vector2 at = answers[answer].origin;
        if (std::isnan(at.x) || std::isnan(at.y) || buffers.settledFull) return;
        if (++buffers.settledCount > SearchBuffers::kTableSize / 2 || answer + 1 > UINT16_MAX) {
            buffers.settledFull = true;
            return;
        }
        size_t h = Slot(at);
        while (buffers.settled[h] != 0) h = (h + 1) & kNextSlot;
        buffers.settled[h] = static_cast<uint16_t>(answer + 1);
    }

    const Answer& Cast(const Tokan& tokan) {
        if (answersFor != &tokan) {
            answersFor = &tokan;
            target = tokan.GetObject().Position().XY();
            answers.clear();
            std::fill(buffers.settled.begin(), buffers.settled.end(), uint16_t{0});
            buffers.settledCount = 0;
            buffers.settledFull = false;
        }
        if (const Answer* known = Settled()) return *known;
        Answer& a = answers.emplace_back();
        a.origin = origin;
        a.ray = {origin, (target - origin).Normalized()};
        if (a.ray.direction.SqrLength() == 0) a.ray.direction = seat.forward;
        if (world) {
            const engine::PhysicsWorld::Bounds bounds = RayBounds();
            // Only the striker moves in the search (its real moves touch its own
            // collider and body, which the picture leaves out), so the rest of the
            // world is pictured at the first place and cast over without the tree.
            if (body && !shapesTaken) {
                world->Snapshot(body, shapes);
                shapesTaken = true;
            }
            const bool overSnapshot = shapesTaken;
            CastFrom(a, bounds, !overSnapshot);
            if (overSnapshot && a.tied) {
                // Equal hits: which one counts is Box2D's order, so ask Box2D.
                const engine::Vector2 from = a.origin;
                const Ray2D ray = a.ray;
                a = Answer{};
                a.origin = from;
                a.ray = ray;
                CastFrom(a, bounds, true);
            }
        }
        if (!a.tied) Settle(answers.size() - 1);
        return a;
    }
};

// One position: true when the line is accepted; noObstacle when nothing lies on the ray.
bool Computer::Evaluate(SearchState& s, LinePlan& plan, int kind, bool& noObstacle) {
    s.evaluated.push_back(plan.value);
    plan.Arrive();
    const LinePlan::Answer& a = plan.Cast(*s.tokan);
    s.ray = a.ray;
    if (!a.found) {
        s.hit = {};
        noObstacle = true;
        return false;
    }
    s.hit = a.hit;
    s.poket = a.poketFound[kind] ? a.poket[kind] : engine::RaycastHit2D{};
    const bool blocked = a.guarded && !plan.freeStyle;
    return s.giveUp || (a.poketFound[kind] && !blocked && !StrikerBlocked());
}

Computer::Outcome Computer::LineSearch(SearchState& s) {
    BoardScript* bs = BoardScript::Inst();
    LinePlan plan(*this, *bs, *m_searchBuffers);
    if (s.evaluated.capacity() - s.evaluated.size() < 128) s.evaluated.reserve(s.evaluated.size() + 128);
    int kind = 0;  // the pocket kind the sweep looks for: 0 "Pokets", 1 "SubPokets"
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
                kind = s.strPoketTag == tags::kPokets ? 0 : 1;
                s.sweepingLeft = true;
                s.giveUp = false;
                step = Step::R;
                break;
            case Step::R: {
                bool noObstacle = false;
                const bool accepted = Evaluate(s, plan, kind, noObstacle);
                if (accepted || noObstacle) {
                    plan.Finish();
                    lastSearchCasts = plan.casts;
                    return accepted ? Outcome::LineAccepted : Outcome::NoObstacle;
                }
                if (!(plan.value > 0)) s.sweepingLeft = false;
                plan.Step(s.sweepingLeft ? -kSweepStep : kSweepStep);
                if (plan.value < 1) break;  // evaluate the new position
                plan.Set(s.oldValue);       // this sweep failed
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

carrom::ShotIntent Computer::PushIntent(engine::Vector2 direction, float force) const {
    // The push is tuned as a force acting for one physics step: the speed it
    // gives the striker (F dt / m), in the table's strength.
    BoardScript* bs = BoardScript::Inst();
    carrom::ShotIntent intent;
    intent.direction = direction;
    if (!bs || !bs->striker || !bs->striker->rb) return intent;
    if (engine::Slider* s = bs->First_Turn == 0 ? bs->bottomSlider : bs->topSlider)
        intent.slider = s->Value();
    const float dt = GetObject().GetEngine().GetTime().fixedDeltaTime;
    intent.strength = bs->table().StrengthForSpeed(force * dt / bs->striker->rb->Mass());
    return intent;
}

float Computer::ForceFactor(float f) {
    if (f <= 0.22f) return 0;
    if (f < 0.8f) return f - 0.18f;
    return f;
}

// --- The turn ----------------------------------------------------------------------

void Computer::TakeTurn(int playSide) {
    side = playSide;
    NoteTable(playSide);
    const ComputerLevel level = levels[playSide != 0 ? 1 : 0];
    if (level != ComputerLevel::Normal && simulatorFor) {
        StartSequence(PlanOnCopies(playSide, level), "ThrowStriker");
        return;
    }
    TakeTurn();
}

planner::TableView Computer::ViewOf(int playSide) const {
    planner::TableView v;
    v.mode = Mode();
    v.side = playSide;
    BoardScript* bs = BoardScript::Inst();
    if (!bs) return v;
    for (size_t i = 0; i < bs->AllTokans.size(); ++i) {
        Tokan* t = bs->AllTokans[i];
        const engine::Object& o = t->GetObject();
        if (!t->rg || !o.ActiveInHierarchy()) continue;  // in a pocket, in a tray, or not in this rule set
        const planner::Kind kind = o.tag == tags::kKingTokan     ? planner::Kind::Queen
                                   : o.tag == tags::kBottomTokan ? planner::Kind::Bottom
                                                                 : planner::Kind::Top;
        v.pieces.push_back({static_cast<int>(i), kind, o.Position().XY()});
        if (v.pieceRadius == 0)
            if (const auto* c = o.GetComponent<engine::CircleCollider2D>()) v.pieceRadius = c->WorldRadius();
    }
    if (bs->striker)
        if (const auto* c = bs->striker->GetObject().GetComponent<engine::CircleCollider2D>())
            v.strikerRadius = c->WorldRadius();
    v.centre = bs->GetObject().Position().XY();
    v.frameHalf = surfaceHalf;
    for (size_t i = 0; i < v.pockets.size() && i < pokets.size(); ++i)
        v.pockets[i] = pokets[i]->Position().XY();
    if (Mode() != GameMode::FreeStyle) {
        const bool top = playSide != 0;
        v.ownCount = static_cast<int>((top ? bs->topTokanInPoket() : bs->bottomTokanInPocket()).size());
        v.opponentCount = static_cast<int>((top ? bs->bottomTokanInPocket() : bs->topTokanInPoket()).size());
    }
    v.queenWinner = bs->King_Winner_Index;
    v.coverPending = bs->isCoverMove;
    return v;
}

engine::Sequence Computer::PlanOnCopies(int playSide, ComputerLevel level) {
    BoardScript* bs = BoardScript::Inst();
    engine::Slider* slider = bs ? SeatOf(playSide).slider : nullptr;
    if (!bs || !bs->striker || !slider) co_return;
    Striker* striker = bs->striker;
    // The pause a player sees is the Normal computer's; the thinking is done inside it.
    co_await engine::WaitRealtime(engine::Rng().Range(0.8f, 1.5f));
    if (!StillPlaying(playSide)) co_return;

    const auto thinking = std::chrono::steady_clock::now();
    const planner::ShotPlanner planner(planner::PlannerSettings::For(level));
    std::unique_ptr<planner::ShotSimulator> copies = simulatorFor(playSide);
    if (!copies) {  // no table to copy: the Normal computer plays the turn
        TakeTurn();
        co_return;
    }
    const planner::ShotPlanner::Choice choice = planner.Choose(ViewOf(playSide), *copies, engine::Rng());
    copies.reset();
    if (!choice.planned) {  // no spot on the baseline is free
        FallbackShot();
        co_return;
    }
    lastPlanned = choice.shot;
    const planner::PlannedShot shot = planner.WithExecutionError(choice.shot, engine::Rng());
    ++plannedTurns;
    copiedShots += choice.copies;
    copiedWork += choice.work;
    thinkMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - thinking).count());
    spdlog::debug(
        "{} computer plans slider {:.2f}, strength {:.2f}, worth {:.2f} over {} copied shots ({} "
        "body-steps, {} of them replies)",
        ComputerLevelName(level), shot.slider, shot.strength, choice.expected, choice.copies, choice.work,
        choice.replies);

    // The glide to the chosen spot, as the Normal computer glides.
    const float from = slider->Value();
    if (from != shot.slider) {
        engine::Ref<Computer> self(this);
        engine::Tweens().Value(&GetObject(), from, shot.slider, 0.5f).OnUpdate([self](float v) {
            if (self) self->UpdateValue(v);
        });
        co_await engine::WaitRealtime(0.8);
        if (!StillPlaying(playSide)) co_return;
    }
    UpdateValue(shot.slider);
    if (StrikerBlocked()) {  // the placement check refuses the spot: the board moves the striker clear
        bs->CorrectPlacement();
        co_await engine::NextPhysicsStep();
    }
    // The aim and the growing power indicator, then the release a player's shot goes through.
    striker->GetObject().SetUp(shot.direction);
    striker->indicateDirection(0);
    if (striker->turnGlow) striker->turnGlow->SetActive(false);
    engine::Ref<Computer> self(this);
    engine::Tweens()
        .Value(&GetObject(), 0, shot.strength, engine::Rng().Range(0.5f, 0.8f))
        .OnUpdate([self](float v) {
            if (self) self->computerSlider(v);
        });
    co_await engine::WaitRealtime(1.0);
    if (!StillPlaying(playSide)) co_return;
    carrom::ShotIntent intent;
    intent.slider = slider->Value();  // where it stands: the placement correction may have moved it
    intent.direction = shot.direction;
    intent.strength = shot.strength;
    bs->Shoot(intent, true);
    ++shotsTaken;
}

// A piece pinned to a cushion, struck full, only presses into it and stays:
// on a table met again the computer strikes it off its centre instead, by more
// each time and to either side in turn, so it slides along the cushion. Which
// side comes first goes by the table, not the seat (a bottom side's cut is the
// top side's in the mirror).
engine::Vector2 Computer::CutAcross(engine::Vector2 dir, const Tokan& target, int repeats) const {
    BoardScript* bs = BoardScript::Inst();
    float reach = 0;  // the centres' distance at contact
    for (const engine::Object* o :
         {&target.GetObject(), bs && bs->striker ? &bs->striker->GetObject() : nullptr})
        if (const auto* c = o ? o->GetComponent<engine::CircleCollider2D>() : nullptr)
            reach += c->WorldRadius();
    if (reach <= 0) return dir;
    engine::Vector2 across{-dir.y, dir.x};
    const bool first = repeats % 2 == 1;
    if (std::fabs(across.x) > 1e-3f) {
        if ((across.x > 0) != first) across = across * -1.0f;
    } else if (bs && bs->TopStrikerParent && bs->BottomStrikerParent) {
        // Along the table: towards the centre line first.
        const float centre = (bs->TopStrikerParent->Position().y + bs->BottomStrikerParent->Position().y) / 2;
        const float from = bs->striker ? bs->striker->GetObject().Position().y : centre;
        if (((centre - from) * across.y > 0) != first) across = across * -1.0f;
    }
    // From a third of the way to a glance at two thirds.
    const float share = std::min(0.33f + 0.11f * static_cast<float>((repeats - 1) / 2), 0.66f);
    const engine::Vector2 from =
        bs && bs->striker ? bs->striker->GetObject().Position().XY() : engine::Vector2{};
    const engine::Vector2 aim = target.GetObject().Position().XY() + across * (share * reach);
    const engine::Vector2 cut = (aim - from).Normalized();
    return cut.SqrLength() == 0 ? dir : cut;
}

void Computer::NoteTable(int playSide) {
    BoardScript* bs = BoardScript::Inst();
    if (!bs || !bs->ComputerPlays(0) || !bs->ComputerPlays(1)) return;
    const int k = playSide != 0 ? 1 : 0;
    if (m_notedTurn[k] == bs->turnsStarted) return;  // planning again in the same turn
    m_notedTurn[k] = bs->turnsStarted;
    // Every piece's place; one off the table (in a tray, in flight) counts as nowhere.
    constexpr float kNowhere = 1e6f;
    std::vector<engine::Vector2> table;
    table.reserve(bs->AllTokans.size());
    for (Tokan* t : bs->AllTokans) {
        const engine::Object& o = t->GetObject();
        table.push_back(t->rg && o.ActiveInHierarchy() ? o.Position().XY()
                                                       : engine::Vector2{kNowhere, kNowhere});
    }
    // A hundredth of a unit is far less than a piece's width: the same table.
    auto same = [&table](const std::vector<engine::Vector2>& seen) {
        if (seen.size() != table.size()) return false;
        for (size_t i = 0; i < table.size(); ++i)
            if ((seen[i] - table[i]).Length() > 0.01f) return false;
        return true;
    };
    auto& tables = m_tables[k];
    const bool again = std::any_of(tables.begin(), tables.end(), same);
    m_repeats[k] = again ? m_repeats[k] + 1 : 0;
    if (again)
        spdlog::debug("side {} meets a table it shot from before ({} in a row)", playSide, m_repeats[k]);
    tables.push_back(std::move(table));
    if (tables.size() > kTablesRemembered) tables.erase(tables.begin());
}

void Computer::TakeTurn() {
    std::vector<engine::Object*> candidates = Candidates();
    if (candidates.empty()) {
        FallbackShot();
        return;
    }
    StartSequence(ThrowStriker(std::move(candidates)), "ThrowStriker");
}

engine::Sequence Computer::ThrowStriker(std::vector<engine::Object*> myTransforms) {
    BoardScript* bs = BoardScript::Inst();
    const int playSide = side;
    engine::Slider* slider = bs ? SeatOf(playSide).slider : nullptr;
    if (!bs || !bs->striker || !slider) co_return;
    Striker* striker = bs->striker;
    const engine::Vector2 forward = SeatOf(playSide).forward;

    if (StrikerBlocked()) {
        co_await engine::NextPhysicsStep();
        StartSequence(Replan(), "Replan");
        co_return;
    }
    SearchState s;
    s.AllPoketNearest = BuildTargetList(myTransforms);
    // A piece behind the baseline cannot be struck straight at (the striker goes up
    // the table): those ahead of it are aimed at while there are any.
    {
        const engine::Vector2 baseline = bs->table().StrikerSpot(playSide, 0.5f);
        auto behind = [&](Tokan* t) {
            return engine::Vector2::Dot(t->GetObject().Position().XY() - baseline, forward) <= 0;
        };
        auto& list = s.AllPoketNearest;
        if (!std::all_of(list.begin(), list.end(), behind))
            list.erase(std::remove_if(list.begin(), list.end(), behind), list.end());
    }
    if (s.AllPoketNearest.empty()) {
        FallbackShot();
        co_return;
    }
    const int repeats = Repeats(playSide);
    if (repeats > 0) {
        auto& list = s.AllPoketNearest;
        std::rotate(list.begin(),
                    list.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(repeats) % list.size()),
                    list.end());
    }
    co_await engine::WaitRealtime(engine::Rng().Range(0.8f, 1.5f));
    if (!StillPlaying(playSide)) co_return;  // the turn ended while we thought

    s.oldValue = slider->Value();
    Outcome outcome = LineSearch(s);
    float powerInput = 0;
    if (outcome == Outcome::LineAccepted) {
        for (;;) {
            float accepted = slider->Value();
            if (accepted == s.oldValue) break;
            UpdateValue(s.oldValue);
            engine::Ref<Computer> self(this);
            engine::Tweens().Value(&GetObject(), s.oldValue, accepted, 0.5f).OnUpdate([self](float v) {
                if (self) self->UpdateValue(v);
            });
            co_await engine::WaitRealtime(0.8);
            if (!StillPlaying(playSide)) co_return;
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
    // A table met again: the same strength would bring it back once more.
    if (repeats > 0) powerInput = std::max(powerInput, 0.5f) + 0.15f * static_cast<float>(repeats);

    // Shot set-up: aim at the target's centre from where the striker stands now.
    engine::Vector2 from = striker->GetObject().Position().XY();
    engine::Vector2 dir = (s.tokan->GetObject().Position().XY() - from).Normalized();
    if (dir.SqrLength() == 0) dir = forward;
    if (repeats > 0) dir = CutAcross(dir, *s.tokan, repeats);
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
    if (!StillPlaying(playSide)) co_return;

    // Release.
    float factor = ForceFactor(striker->getScaleFactor());
    bs->Shoot(PushIntent(dir, factor * std::fabs(bs->speed)), false);
    ++shotsTaken;
    m_replans = 0;
}

// The striker was over a piece when the turn began: let the board's own
// correction slide it clear, then plan again.
engine::Sequence Computer::Replan() {
    BoardScript* bs = BoardScript::Inst();
    if (!bs) co_return;
    const int playSide = side;
    if (++m_replans > kMaxReplans) {
        m_replans = 0;
        FallbackShot();
        co_return;
    }
    ++fallbacks;
    bs->CorrectPlacement();
    for (int frames = 0; StrikerBlocked() && frames < 240; ++frames) co_await engine::NextFrame();
    co_await engine::NextPhysicsStep();
    if (StillPlaying(playSide)) TakeTurn(playSide);
}

// Nothing could be planned: shoot at the nearest piece on the table at a
// moderate power; with no piece at all, give the turn to the player.
void Computer::FallbackShot() {
    BoardScript* bs = BoardScript::Inst();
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
    if (dir.SqrLength() == 0) dir = SeatOf(side).forward;
    striker->GetObject().SetUp(dir);
    striker->indicateDirection(0.6f);
    bs->Shoot(PushIntent(dir, ForceFactor(0.6f) * std::fabs(bs->speed)), false);
    ++shotsTaken;
}

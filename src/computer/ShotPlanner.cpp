#include "computer/ShotPlanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "carrom/RuleNumbers.h"
#include "carrom/ShotResolution.h"

namespace planner {

using engine::Vector2;

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// A cut thinner than this (the angle between the striker's way and the
// piece's) sends the piece off too slowly and too unsurely to count.
constexpr float kMinCutCosine = 0.3f;
// Room kept between a path and a piece beside it, in piece radii.
constexpr float kClearance = 0.08f;
// A line off a cushion is worth less than a straight one of the same cut.
constexpr float kReboundShare = 0.55f;
// At most this many of the chosen lines aim one piece at one pocket.
constexpr int kPerPair = 2;

// What an outcome's parts are worth, in pieces of the side's own colour.
constexpr float kOwnPiece = 1.0f;
constexpr float kOtherPiece = -1.0f;
constexpr float kQueenDrop = 1.5f;  // the queen down, waiting for its cover
constexpr float kQueenWon = 2.0f;   // covered
constexpr float kPenalty = 1.0f;    // a piece paid back
constexpr float kStriker = 3.0f;    // a striker in a pocket, beyond its penalty: never worth it
constexpr float kKeepTurn = 0.4f;   // another shot at once
constexpr float kReplyWeight = 0.6f;
// The opponent's best reply, played on the copy, in pieces of its own: it
// picks the best of a few lines it may well miss in play.
constexpr float kPlayedReplyWeight = 0.5f;
// Making a copy costs about as much as this many physics steps of its bodies.
constexpr int kCopySteps = 4;
// FreeStyle counts points: each kind's worth in tens of points.
constexpr float kWhitePoints = 2.0f;
constexpr float kBlackPoints = 1.0f;
constexpr float kQueenPoints = 5.0f;

rules::Piece RulesPiece(Kind k) {
    return k == Kind::Bottom ? rules::Piece::Bottom
           : k == Kind::Top  ? rules::Piece::Top
                             : rules::Piece::Queen;
}

Kind OwnKind(int side) {
    return side == 0 ? Kind::Bottom : Kind::Top;
}

bool QueenOpen(const TableView& v) {
    return v.mode != GameMode::Disc && v.queenWinner == -1 && !v.coverPending;
}

// The pieces the side may aim to pocket.
bool Eligible(const TableView& v, Kind k, int side) {
    if (k == Kind::Queen) return QueenOpen(v);
    if (v.mode == GameMode::FreeStyle) return true;
    return k == OwnKind(side);
}

// What pocketing a piece of this kind brings, to rank the lines before any copy is played.
float Worth(const TableView& v, Kind k) {
    if (v.mode == GameMode::FreeStyle)
        return k == Kind::Bottom ? kWhitePoints : k == Kind::Top ? kBlackPoints : 2.5f;
    return k == Kind::Queen ? kQueenDrop : kOwnPiece;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = ab.SqrLength();
    float t = len2 > 0 ? Vector2::Dot(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return (p - (a + ab * t)).Length();
}

// No piece but `skip` (and `skip2`) comes within `reach` of the segment.
bool Clear(const std::vector<Piece>& pieces, Vector2 a, Vector2 b, float reach, int skip, int skip2 = -1) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        const int n = static_cast<int>(i);
        if (n == skip || n == skip2) continue;
        if (SegmentDistance(pieces[i].position, a, b) < reach) return false;
    }
    return true;
}

struct Geometry {
    float rp, rs, margin;
    float strikerReach() const { return rp + rs + margin; }
    float pieceReach() const { return 2 * rp + margin; }
};

// The lines from one spot at one piece into one pocket: straight, then off
// each cushion. Appends what it finds.
void LinesFrom(const TableView& v, const std::vector<Piece>& pieces, const Geometry& g, Vector2 spot,
               float slider, int target, int pocket, bool withRebounds,
               std::vector<ShotPlanner::Candidate>& out) {
    const Piece& p = pieces[static_cast<size_t>(target)];
    const Vector2 k = v.pockets[static_cast<size_t>(pocket)];
    const Vector2 toPocket = k - p.position;
    const float pieceRun = toPocket.Length();
    if (pieceRun <= 0) return;
    const Vector2 way = toPocket / pieceRun;
    if (!Clear(pieces, p.position, k, g.pieceReach(), target)) return;
    // Where the striker's centre must be at contact.
    const Vector2 ghost = p.position - way * (g.rp + g.rs);
    const float worth = Worth(v, p.kind);
    auto add = [&](Vector2 aimAt, Vector2 lastLeg, float run, bool rebound) {
        const float legLength = lastLeg.Length();
        if (legLength <= 0) return;
        const float cut = Vector2::Dot(lastLeg / legLength, way);
        if (cut < kMinCutCosine) return;
        ShotPlanner::Candidate c;
        c.shot.slider = slider;
        c.shot.direction = (aimAt - spot).Normalized();
        c.target = target;
        c.pocket = pocket;
        c.rebound = rebound;
        c.prior =
            worth * cut * cut / (1 + (run + pieceRun) / (2 * v.frameHalf)) * (rebound ? kReboundShare : 1);
        out.push_back(c);
    };
    const Vector2 straight = ghost - spot;
    if (Clear(pieces, spot, ghost, g.strikerReach(), target)) add(ghost, straight, straight.Length(), false);
    if (!withRebounds) return;
    // Off a cushion: aim at the ghost's mirror image in the line the striker's centre meets the cushion on.
    const float wall = v.frameHalf - g.rs;
    for (int axis = 0; axis < 2; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const float line = (axis == 0 ? v.centre.x : v.centre.y) + sign * wall;
            Vector2 image = ghost;
            float& coord = axis == 0 ? image.x : image.y;
            coord = 2 * line - coord;
            const Vector2 d = image - spot;
            const float from = axis == 0 ? spot.x : spot.y;
            const float span = (axis == 0 ? d.x : d.y);
            if (std::fabs(span) < 1e-6f) continue;
            const float t = (line - from) / span;
            if (t <= 0 || t >= 1) continue;
            const Vector2 bounce = spot + d * t;
            const float along = axis == 0 ? bounce.y - v.centre.y : bounce.x - v.centre.x;
            if (std::fabs(along) > wall - 2 * g.rp) continue;  // into a pocket's mouth, not a cushion
            if (!Clear(pieces, spot, bounce, g.strikerReach(), -1) ||
                !Clear(pieces, bounce, ghost, g.strikerReach(), target))
                continue;
            add(image, ghost - bounce, (bounce - spot).Length() + (ghost - bounce).Length(), true);
        }
}

}  // namespace

PlannerSettings PlannerSettings::For(ComputerLevel level) {
    PlannerSettings s;
    // A turn of Hard's plays about 65 shots on copies, the replies among
    // them: some 90,000 body-steps, 20-65 ms on the development machine with
    // a dozen other processes running (a copied body-step takes 0.2-0.7 us).
    // The bound trims the longest turns, at the break with every piece on
    // the table, so that a loaded machine still answers within half a second.
    s.workBudget = 100000;
    if (level == ComputerLevel::Easy) {
        // Looks at three straight lines (never off a cushion), plays each once
        // as meant at one soft strength, and shoots with a shaky hand: now and
        // then wide of the piece, short or long. Sized against Normal over
        // 300 matches a seat: a 20 degree hand, two lines, strength 0.3 and
        // rebounds lost about one FreeStyle match in three to it (where Normal
        // itself loses to the random player); each of the softer strength,
        // the wider hand and the cushions left out takes a little of that away.
        s.candidates = 3;
        s.strengths = {0.36f};  // about 11 units a second
        s.errorSamples = 1;
        s.finalists = 0;
        s.finalSamples = 0;
        s.sampleAimDegrees = 0;
        s.sampleStrength = 0;
        s.aimErrorDegrees = 24.0f;
        s.strengthError = 0.25f;
        s.rebounds = false;
        s.workBudget = 0;
        s.judgeReply = false;
    }
    return s;
}

std::vector<ShotPlanner::Candidate> ShotPlanner::Candidates(const TableView& v,
                                                            const ShotSimulator& sim) const {
    std::vector<Candidate> out;
    const Geometry g{v.pieceRadius, v.strikerRadius, kClearance * v.pieceRadius};
    const int spots = std::max(m_settings.spots, 2);
    std::vector<std::pair<float, Vector2>> free;
    for (int i = 0; i < spots; ++i) {
        const float slider = static_cast<float>(i) / static_cast<float>(spots - 1);
        if (sim.CanPlace(v.side, slider)) free.emplace_back(slider, sim.StrikerSpot(v.side, slider));
    }
    if (free.empty()) return out;
    for (size_t t = 0; t < v.pieces.size(); ++t) {
        if (!Eligible(v, v.pieces[t].kind, v.side)) continue;
        for (size_t k = 0; k < v.pockets.size(); ++k)
            for (const auto& [slider, spot] : free)
                LinesFrom(v, v.pieces, g, spot, slider, static_cast<int>(t), static_cast<int>(k),
                          m_settings.rebounds, out);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.prior > b.prior; });
    if (!out.empty()) return out;
    // No line to a pocket: strike the nearest piece it may pocket full, from the
    // free spot nearest the middle, and let the copies tell what comes of it.
    const auto middle = std::min_element(free.begin(), free.end(), [](const auto& a, const auto& b) {
        return std::fabs(a.first - 0.5f) < std::fabs(b.first - 0.5f);
    });
    for (int pass = 0; pass < 2 && out.empty(); ++pass)
        for (size_t t = 0; t < v.pieces.size(); ++t) {
            if (pass == 0 && !Eligible(v, v.pieces[t].kind, v.side)) continue;
            const Vector2 d = v.pieces[t].position - middle->second;
            if (d.SqrLength() <= 0) continue;
            Candidate c;
            c.shot.slider = middle->first;
            c.shot.direction = d.Normalized();
            c.target = static_cast<int>(t);
            c.prior = 1 / (1 + d.Length());
            out.push_back(c);
        }
    if (out.empty()) {
        // An empty table: straight up it.
        Candidate c;
        c.shot.slider = middle->first;
        c.shot.direction = (v.centre - middle->second).Normalized();
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Candidate& a, const Candidate& b) { return a.prior > b.prior; });
    return out;
}

float ShotPlanner::Value(const TableView& v, const SimOutcome& o, bool* keepsTurn) {
    rules::ShotFacts facts;
    facts.mode = v.mode;
    facts.side = v.side;
    facts.ownCount = v.ownCount;
    facts.opponentCount = v.opponentCount;
    facts.queenWinner = v.queenWinner;
    facts.coverPending = v.coverPending;
    facts.strikerDropped = o.strikerPocketed;
    for (Kind k : o.dropped) facts.drops.push_back(RulesPiece(k));
    const rules::ShotOutcome out = rules::ResolveShot(facts);
    const bool freeStyle = v.mode == GameMode::FreeStyle;
    const Kind own = OwnKind(v.side);
    float value = 0;
    for (size_t i = 0; i < o.dropped.size(); ++i) {
        const Kind k = o.dropped[i];
        const rules::Fate fate = out.fates[i];
        if (fate == rules::Fate::BothPay) continue;  // its penalties say what it cost
        if (fate != rules::Fate::ToTray) continue;
        if (k == Kind::Queen)
            value += freeStyle ? kQueenPoints / 2 : kQueenDrop;
        else if (freeStyle)
            value += k == Kind::Bottom ? kWhitePoints : kBlackPoints;
        else
            value += k == own ? kOwnPiece : kOtherPiece;
    }
    // A penalty gives back a piece of the side that pays it; in FreeStyle one of its points' worth.
    const float paid = freeStyle ? (kWhitePoints + kBlackPoints) / 2 : kPenalty;
    for (const rules::Penalty& p : out.penalties) value += p.side == v.side ? -paid : paid;
    if (out.queenWon) value += freeStyle ? kQueenPoints / 2 : kQueenWon;
    if (o.strikerPocketed) value -= kStriker;
    if (out.nextSide == v.side) value += kKeepTurn;
    if (keepsTurn) *keepsTurn = out.nextSide == v.side;
    return value;
}

float ShotPlanner::Threat(const TableView& v, const ShotSimulator& sim, const std::vector<Piece>& rest) {
    TableView other = v;
    other.side = 1 - v.side;
    other.pieces = rest;
    const Geometry g{v.pieceRadius, v.strikerRadius, kClearance * v.pieceRadius};
    constexpr int kSpots = 9;
    float best = 0;
    std::vector<ShotPlanner::Candidate> lines;
    for (size_t t = 0; t < rest.size(); ++t) {
        if (!Eligible(other, rest[t].kind, other.side)) continue;
        for (size_t k = 0; k < v.pockets.size(); ++k)
            for (int i = 0; i < kSpots; ++i) {
                const float slider = static_cast<float>(i) / (kSpots - 1);
                const Vector2 spot = sim.StrikerSpot(other.side, slider);
                lines.clear();
                LinesFrom(other, rest, g, spot, slider, static_cast<int>(t), static_cast<int>(k), false,
                          lines);
                for (const auto& c : lines) best = std::max(best, c.prior);
            }
    }
    return best;
}

PlannedShot ShotPlanner::Perturbed(const PlannedShot& shot, float aimDegrees, float strength,
                                   engine::Random& rng) const {
    PlannedShot out = shot;
    const float a = rng.Range(-aimDegrees, aimDegrees) * kDegrees;
    const float c = std::cos(a), s = std::sin(a);
    out.direction =
        Vector2{shot.direction.x * c - shot.direction.y * s, shot.direction.x * s + shot.direction.y * c};
    out.strength =
        std::clamp(shot.strength * (1 + rng.Range(-strength, strength)), kMinStrength, kMaxStrength);
    return out;
}

PlannedShot ShotPlanner::WithExecutionError(const PlannedShot& shot, engine::Random& rng) const {
    return Perturbed(shot, m_settings.aimErrorDegrees, m_settings.strengthError, rng);
}

int ShotPlanner::Work(const SimOutcome& o, size_t pieces) {
    return (o.steps + kCopySteps) * static_cast<int>(pieces + 1);
}

ShotPlanner::Choice ShotPlanner::Choose(const TableView& v, ShotSimulator& sim, engine::Random& rng) const {
    Choice best;
    const std::vector<Candidate> all = Candidates(v, sim);
    if (all.empty()) return best;
    // The most promising lines, no more than a few aiming one piece at one pocket.
    std::vector<const Candidate*> chosen;
    for (const Candidate& c : all) {
        if (static_cast<int>(chosen.size()) >= m_settings.candidates) break;
        const int same =
            static_cast<int>(std::count_if(chosen.begin(), chosen.end(), [&c](const Candidate* d) {
                return d->target == c.target && d->pocket == c.pocket;
            }));
        if (c.target >= 0 && c.pocket >= 0 && same >= kPerPair) continue;
        chosen.push_back(&c);
    }
    const auto spent = [&] { return m_settings.workBudget > 0 && best.work >= m_settings.workBudget; };
    // Each line at each strength, played under errors; the mean worth of its copies.
    struct Trial {
        const Candidate* line = nullptr;
        PlannedShot meant;
        float sum = 0;
        float threat = 0;  // of the sum, what the table offered the opponent, by geometry
        int plays = 0;
        int givenAway = 0;  // copies after which the opponent plays
        bool replied = false;
        float reply = 0;  // the opponent's best reply, played on the table the meant shot leaves
        bool meantLosesStriker = false;  // played exactly as meant, the striker goes in
        float Mean() const { return plays > 0 ? sum / static_cast<float>(plays) : 0; }
        // With the reply played, it stands in for the geometry.
        float Score() const {
            if (!replied) return Mean();
            const float given = plays > 0 ? static_cast<float>(givenAway) / static_cast<float>(plays) : 0;
            return Mean() + threat / static_cast<float>(plays) - kPlayedReplyWeight * given * reply;
        }
    };
    // One copy of a trial's shot; the first of a finalist's is played exactly as meant.
    auto play = [&](Trial& t, int times, bool meantFirst = false) {
        for (int i = 0; i < times && !spent(); ++i) {
            const bool asMeant = (meantFirst && i == 0) ||
                                 (m_settings.sampleAimDegrees <= 0 && m_settings.sampleStrength <= 0);
            // A finalist's copies are played under the hand's own error: what they
            // show is what the shot risks as it will be played.
            const float aim = meantFirst ? m_settings.aimErrorDegrees : m_settings.sampleAimDegrees;
            const float strength = meantFirst ? m_settings.strengthError : m_settings.sampleStrength;
            const PlannedShot played = asMeant ? t.meant : Perturbed(t.meant, aim, strength, rng);
            const SimOutcome o = sim.Play(played);
            if (meantFirst && i == 0) t.meantLosesStriker = o.strikerPocketed;
            ++best.copies;
            best.work += Work(o, v.pieces.size());
            bool keeps = false;
            float value = Value(v, o, &keeps);
            if (m_settings.judgeReply && !keeps) {
                const float threat = kReplyWeight * Threat(v, sim, o.rest);
                value -= threat;
                t.threat += threat;
                ++t.givenAway;
            }
            t.sum += value;
            ++t.plays;
        }
    };
    std::vector<Trial> trials;
    for (const Candidate* c : chosen)
        for (float strength : m_settings.strengths) {
            if (spent()) break;
            Trial& t = trials.emplace_back();
            t.line = c;
            t.meant = c->shot;
            t.meant.strength = std::clamp(strength, kMinStrength, kMaxStrength);
            play(t, std::max(m_settings.errorSamples, 1));
        }
    // The finalists, best first (the earlier wins ties), played again.
    auto ranked = [&trials](auto score) {
        std::vector<size_t> order(trials.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return score(trials[a]) > score(trials[b]); });
        return order;
    };
    std::vector<size_t> order = ranked([](const Trial& t) { return t.Mean(); });
    const size_t finalists = std::min(order.size(), static_cast<size_t>(std::max(m_settings.finalists, 1)));
    for (size_t k = 0; k < finalists && m_settings.finalSamples > 0; ++k)
        play(trials[order[k]], m_settings.finalSamples, true);
    // The opponent's reply on the table each of the best few lines leaves, at
    // the strength that served it best, as the shot is meant.
    order = ranked([](const Trial& t) { return t.Mean(); });
    const size_t replied =
        m_settings.judgeReply ? static_cast<size_t>(std::max(m_settings.replyFinalists, 0)) : 0;
    std::vector<const Candidate*> lines;
    for (size_t k = 0; k < finalists && lines.size() < replied && !spent(); ++k) {
        Trial& t = trials[order[k]];
        if (std::find(lines.begin(), lines.end(), t.line) != lines.end()) continue;
        lines.push_back(t.line);
        if (t.givenAway == 0) continue;  // it always shoots again: no reply to fear
        SimOutcome left;
        std::unique_ptr<ShotSimulator> next = sim.After(t.meant, 1 - v.side, left);
        if (!next) break;  // this simulator keeps no tables: the geometry stands
        ++best.copies;
        best.work += Work(left, v.pieces.size());
        t.replied = true;
        bool keeps = false;
        Value(v, left, &keeps);
        if (keeps) continue;  // as meant, it shoots again
        t.reply = BestReply(v, left, *next, best);
    }
    // The errors of the copies are wider than the hand's, and a shot that loses
    // the striker as meant loses it often under the hand's small error too: such
    // a finalist is played only when every finalist does.
    const bool safeExists =
        std::any_of(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(finalists),
                    [&trials](size_t i) { return trials[i].plays > 0 && !trials[i].meantLosesStriker; });
    for (size_t k = 0; k < finalists; ++k) {
        const Trial& t = trials[order[k]];
        if (t.plays == 0 || (safeExists && t.meantLosesStriker)) continue;
        if (!best.planned || t.Score() > best.expected) {
            best.shot = t.meant;
            best.expected = t.Score();
            best.planned = true;
        }
    }
    return best;
}

float ShotPlanner::BestReply(const TableView& v, const SimOutcome& left, ShotSimulator& next,
                             Choice& work) const {
    TableView other = v;
    other.side = 1 - v.side;
    other.pieces = left.rest;
    std::swap(other.ownCount, other.opponentCount);
    const std::vector<Candidate> lines = Candidates(other, next);
    float reply = 0;  // nothing at all is what a reply is worth when no line is found
    const size_t n = std::min(lines.size(), static_cast<size_t>(std::max(m_settings.replyLines, 0)));
    for (size_t i = 0; i < n; ++i)
        for (float strength : m_settings.replyStrengths) {
            if (m_settings.workBudget > 0 && work.work >= m_settings.workBudget) return reply;
            PlannedShot s = lines[i].shot;
            s.strength = std::clamp(strength, kMinStrength, kMaxStrength);
            const SimOutcome o = next.Play(s);
            ++work.copies;
            ++work.replies;
            work.work += Work(o, other.pieces.size());
            reply = std::max(reply, Value(other, o));
        }
    return reply;
}

}  // namespace planner

#include "carrom/AimPath.h"

#include <limits>

#include "backends/physics/CircleCollider2D.h"
#include "backends/physics/PhysicsWorld.h"
#include "backends/physics/ShapeCollider2D.h"
#include "carrom/Table.h"
#include "carrom/Tags.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace carrom {

namespace {
// What stops the striker's path: anything solid, and a pocket's mouth (a
// trigger that takes the striker the moment it overlaps it). The computer's
// wider aiming rings and the pieces' guard rings are triggers nothing feels.
bool StopsTheStriker(const engine::Collider2D& c, const void*) {
    return !c.IsTrigger() || c.GetObject().tag == tags::kPokets;
}
}  // namespace

float Table::StrikerRadius() const {
    const engine::Collider2D* c = m_strikerCollider.Get();
    if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(c)) return circle->WorldRadius();
    if (const auto* shape = dynamic_cast<const engine::ShapeCollider2D*>(c))
        return shape->Shape().circle ? shape->Shape().radius : 0.0f;
    return 0.0f;
}

AimPath Table::Aim(engine::Vector2 from, engine::Vector2 direction) const {
    AimPath path;
    path.from = path.ghost = path.contact = from;
    path.striker = StrikerRadius();
    engine::PhysicsWorld* world = m_engine ? engine::PhysicsWorld::Find(*m_engine) : nullptr;
    if (!world || !(direction.SqrLength() > 0)) return path;
    const engine::Vector2 dir = direction.Normalized();
    engine::CircleCastHit2D hit;
    if (!world->CircleCast(from, path.striker, dir, hit, m_striker.Get(),
                           std::numeric_limits<float>::infinity(), &StopsTheStriker))
        return path;
    path.ghost = hit.centroid;
    path.contact = hit.point;
    engine::Object& met = *hit.object;
    if (met.tag == tags::kPokets) {
        path.meets = AimPath::Meets::Pocket;
    } else if (const int piece = PieceIndex(met); piece >= 0) {
        path.meets = AimPath::Meets::Piece;
        path.piece = piece;
        // A push at the touch goes through both centres.
        path.onward = -hit.normal;
    } else {
        path.meets = AimPath::Meets::Frame;
        path.onward = dir - hit.normal * (2 * engine::Vector2::Dot(dir, hit.normal));
    }
    return path;
}

}  // namespace carrom

#include "engine/ui/Graphic.h"

namespace engine {

void Graphic::WorldCorners(Vector2 out[4]) const {
    float x0 = -pivot.x * size.x, x1 = (1.0f - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1.0f - pivot.y) * size.y;
    Affine2D m = GetObject().LocalToWorld();
    out[0] = m.Apply({x0, y0});
    out[1] = m.Apply({x1, y0});
    out[2] = m.Apply({x1, y1});
    out[3] = m.Apply({x0, y1});
}

bool Graphic::ContainsWorldPoint(Vector2 p) const {
    const Object& o = GetObject();
    Affine2D m = o.LocalToWorld();
    // A rect scaled to nothing covers no point (Affine2D::Inverse would keep
    // only the translation, which is not what a hit test wants).
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-20f) return false;
    Vector2 local = o.WorldToLocal().Apply(p);
    float x0 = -pivot.x * size.x, x1 = (1.0f - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1.0f - pivot.y) * size.y;
    // Negative sizes flip the rect rather than empty it.
    return local.x >= std::min(x0, x1) && local.x <= std::max(x0, x1) && local.y >= std::min(y0, y1) &&
           local.y <= std::max(y0, y1);
}

}  // namespace engine

/*
 * Converts points between their place in the world and the place where they are seen, by chaining
 * the half turns found on an object and its parents. Shown applies the enabled turns from the
 * nearest outwards, and Unshown undoes them in the opposite order. No object is moved.
 */
#include "engine/ui/ViewTurn.h"

#include <vector>

#include "engine/Object.h"

namespace engine {

namespace {

// The turns on `o` and above it, nearest first.
std::vector<const ViewTurn*> TurnsAbove(const Object& o) {
    std::vector<const ViewTurn*> turns;
    for (const Object* at = &o; at; at = at->Parent())
        if (const ViewTurn* t = at->GetComponent<ViewTurn>(); t && t->Enabled()) turns.push_back(t);
    return turns;
}

// A point turned half a turn about `centre`.
Vector2 About(Vector2 centre, Vector2 p) {
    // About (2, 3), the point (5, 4) goes to (-1, 2); a second call brings it back.
    return {2 * centre.x - p.x, 2 * centre.y - p.y};
}

}  // namespace

Vector2 ViewTurn::Centre() const {
    const Object* c = about.Get();
    return (c ? *c : GetObject()).Position().XY();
}

Vector2 ViewTurn::Show(Vector2 world) const {
    // Two half turns add up to a plain shift. With the centre at 0 and the object at x = 3, a
    // point at 4 goes to 2 and then -2, still 1 to the right of the object's shown place, -3.
    if (keepUpright) world = About(GetObject().Position().XY(), world);
    return About(Centre(), world);
}

Vector2 ViewTurn::Unshow(Vector2 seen) const {
    seen = About(Centre(), seen);
    return keepUpright ? About(GetObject().Position().XY(), seen) : seen;
}

Vector2 ViewTurn::Shown(const Object& o, Vector2 world) {
    for (const ViewTurn* t : TurnsAbove(o)) world = t->Show(world);
    return world;
}

Vector2 ViewTurn::Unshown(const Object& o, Vector2 seen) {
    // Undone from the outermost in.
    const std::vector<const ViewTurn*> turns = TurnsAbove(o);
    for (auto it = turns.rbegin(); it != turns.rend(); ++it) seen = (*it)->Unshow(seen);
    return seen;
}

Vector2 ViewTurn::ShownDirection(const Object& o, Vector2 direction) {
    // A direction has no position, so centres do not matter, only whether the turns cancel out.
    return Turned(o) ? Vector2{-direction.x, -direction.y} : direction;
}

bool ViewTurn::Turned(const Object& o) {
    bool turned = false;
    for (const ViewTurn* t : TurnsAbove(o))
        if (!t->keepUpright) turned = !turned;
    return turned;
}

}  // namespace engine

#pragma once
// Half a turn of what the eye sees, and nothing else. An object with a
// ViewTurn, and everything under it, is drawn turned 180 degrees about a
// centre (the place of `about`, or its own), and a pointer over it is turned
// back the same way before it is hit-tested or handed on; its world
// (positions, physics, the numbers a match sends) stays exactly as it is.
//
// This is how the second seat of a match between two computers sees the
// table from its own side: the same world, turned for the eye. Parts that
// must stay upright inside a turned view (a seat's name) keep their place in
// the turn and are turned back about their own place (`keepUpright`). Turns
// nest: each one further up the parents applies after the ones below it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class ViewTurn : public Component {
public:
    Ref<Object> about;  // the centre of the turn; this object's own place when empty
    // Seen in the turn's place but not turned: turned back about this object's own place.
    bool keepUpright = false;

    // The world point this turn shows `world` at (one turn, this object's alone), and back.
    Vector2 Show(Vector2 world) const;
    Vector2 Unshow(Vector2 seen) const;
    // Where a point of `o`'s subtree is seen, in world units (every turn above it, and its own).
    static Vector2 Shown(const Object& o, Vector2 world);
    // The world point seen at `seen` in `o`'s subtree: Shown's inverse.
    static Vector2 Unshown(const Object& o, Vector2 seen);
    // A direction in `o`'s subtree as it is seen: reversed by an odd count of half turns.
    static Vector2 ShownDirection(const Object& o, Vector2 direction);
    static bool Turned(const Object& o);
    Vector2 Centre() const;
};

}  // namespace engine

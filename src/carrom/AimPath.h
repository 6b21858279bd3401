#pragma once
// Where a shot would go first: the striker's path from where it stands to the
// first thing it touches (a piece, the frame or a pocket's mouth), and what
// happens there, by the table's own shapes (a cast of the striker's circle
// through the physics world). What the aim guide draws; worked out by the
// table (Table::Aim), so the guide and the shot never disagree about what is
// in the way.
#include "engine/Math.h"

namespace carrom {

struct AimPath {
    enum class Meets { Nothing, Piece, Frame, Pocket };
    Meets meets = Meets::Nothing;
    engine::Vector2 from;     // the striker's centre
    engine::Vector2 ghost;    // its centre as it touches what it meets (from, when nothing is met)
    engine::Vector2 contact;  // the point of touch
    int piece = -1;           // the piece it meets (Piece)
    // Which way things go on from the touch, a unit vector: the piece's way
    // along the line of centres (Piece), the striker's bounce off the frame
    // (Frame, the mirror of its path); zero otherwise.
    engine::Vector2 onward;
    float striker = 0;  // the striker's radius, world units
};

}  // namespace carrom

#pragma once
// Walks a Snake & Ladder token from waypoint to waypoint at a steady speed
// while the board allows it. The board switches walking on and off, reads how
// far the token has come and moves it directly for a snake or a ladder.
//
// A frame never carries the token past a waypoint (the distance left over is
// dropped), so it passes through every waypoint in order and advances at most
// one index per frame: the board's arrival test relies on that.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class FollowThePath : public engine::Component {
public:
    // Scene data: the squares in walking order (index 0 the start), at depth 0.
    std::vector<engine::Object*> waypoints;
    float moveSpeed = 1;  // world units per second
    // The waypoint the token walks to next; the number of waypoints once the
    // last one has been reached.
    int waypointIndex = 0;
    bool moveAllowed = false;

    // The last waypoint has been reached: the token never moves again.
    bool Finished() const { return waypointIndex >= static_cast<int>(waypoints.size()); }

    void Start() override;
    void Update() override;
};

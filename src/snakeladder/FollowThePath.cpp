/*
 * Moves a token towards its next waypoint each frame and counts the index up on landing, which
 * GameControl reads to detect an arrival.
 */
#include "snakeladder/FollowThePath.h"

#include "engine/Engine.h"

void FollowThePath::Start() {
    if (waypointIndex >= 0 && waypointIndex < static_cast<int>(waypoints.size()))
        GetObject().SetPosition(waypoints[static_cast<size_t>(waypointIndex)]->Position());
}

void FollowThePath::Update() {
    if (!moveAllowed || waypointIndex < 0 || Finished()) return;
    engine::Vector3 target = waypoints[static_cast<size_t>(waypointIndex)]->Position();
    target.z = 0;
    engine::Vector3 at = GetObject().Position();
    at.z = 0;
    const float step = moveSpeed * engine::GameTime().deltaTime;
    engine::Vector3 to = target - at;
    // A token already on its waypoint has distance 0 and takes the landing branch, so the division
    // never sees zero.
    const float distance = to.Length();
    // Within reach: land exactly on the waypoint, so the equality below holds.
    engine::Vector3 next = distance <= step ? target : at + to * (step / distance);
    GetObject().SetPosition(next);
    if (next == target) ++waypointIndex;
}

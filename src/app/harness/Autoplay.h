#pragma once
// A player that plays a side of a carrom match through the real input path:
// it presses the baseline slider where it wants the striker, then presses on
// the striker, drags back and releases, exactly as a finger would. Its choices
// come from the engine's seeded random source, so a seed replays a match.
#include "engine/Component.h"
#include "engine/Math.h"

class AutoplayPlayer : public engine::Component {
public:
    int side = 0;                   // the side it plays: 0 bottom, 1 top
    float aimAtPieceChance = 0.6f;  // otherwise a random direction up the table
    float minStrength = 0.25f;

    void Update() override;
    bool WantsFrames() const override { return true; }  // it plays by the frame
    int ShotsReleased() const { return m_shots; }

private:
    enum class Phase { Idle, Sliding, Settling, Pressing, Dragging, Releasing };
    void Begin();
    // Where a world point of `seenIn`'s subtree is on the screen (the table may be seen turned).
    engine::Vector2 ScreenOf(engine::Vector3 world, const engine::Object& seenIn) const;
    engine::Vector2 ChooseDirection() const;

    Phase m_phase = Phase::Idle;
    int m_wait = 0;  // frames left in this phase
    int m_step = 0;
    engine::Vector2 m_press, m_begin, m_target;
    int m_shots = 0;
};

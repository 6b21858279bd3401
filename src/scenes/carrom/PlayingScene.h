#pragma once
#include <string>
namespace engine {
class Engine;
}
class BoardScript;
namespace engine {
class Object;
}

namespace scenes {

// Tuning of the table, in world units and seconds unless stated. The feel
// targets: a full-power striker from the baseline runs at least three and a
// half board lengths before it stops, and a full break spreads the ring.
struct TableTuning {
    // multiplier[0]: the speed strength 0 would give. Below zero, as no pull
    // that weak fires: the line through it makes the softest shot that does
    // (strength 0.2, 2.5 units/s) stop a quarter of the board up, and leaves
    // every strength above it as much room as the full pull's speed allows.
    float launchSpeedMin = -8.125f;
    float launchSpeedMax = 45.0f;  // multiplier[1]: full strength
    // speed: force of a full-power computer shot, 30 units/s off the baseline.
    float computerForce = 22500;
    float strikerMass = 15.0f;  // about three light pieces
    // Close to a light piece's 2.3: a striker that has sent a piece on stops
    // well short of where the piece goes, as on a real board, instead of
    // following it into the pocket.
    float strikerDrag = 2.0f;
    float strikerBounce = 0.6f;
    float pieceBounce = 0.55f;
    float borderBounce = 0.95f;
    float friction = 0.05f;
    float restitutionThreshold = 0.1f;
    float pocketTriggerRadius = 12.0f;     // canvas units: a piece drops when its centre is within 32
    float subPocketTriggerRadius = 70.0f;  // canvas units: the computer's wider aim into a pocket
    float bottomChildRadius = 30.0f;       // canvas units: the computer keeps its shots this far from them
};
TableTuning& Tuning();
// Sets one tuning value by its field name ("strikerMass=12"). False, with the
// reason in *error, for an unknown name or a value that is not a plain decimal
// number within the range that name allows. For tuning with the harness.
bool SetTuning(const std::string& assignment, std::string* error = nullptr);

// Board geometry in canvas units, relative to the board's centre.
namespace board {
constexpr float kSurfaceHalf = 480;  // 5 world units square
constexpr float kFrame = 40;
constexpr float kPocketInset = 38;    // pocket centre from each side of the surface
constexpr float kBaselineY = 329.5f;  // striker centre line, from the centre
constexpr float kBaselineHalf = 286;  // the striker runs between the two base circles
constexpr float kCoinRadius = 20.16f;
constexpr float kStrikerRadius = 26.88f;
// The pictures carry a soft shadow inside their square: drawn this much larger,
// the visible disc matches the collider.
constexpr float kPictureOverscan = 42.9f / 40.32f;
}  // namespace board

void BuildPlaying(engine::Engine& eng);
// The online match's link on the table, and its banner for a player who is away
// (the Playing scene adds it when GS holds an online session).
void BuildOnlineMatch(engine::Object* canvas, BoardScript* board);
// The table as the top seat sees it: turned half a turn for the eye (the
// table, its sliders, its effects), the seats and trays changing ends
// upright, the world as it was (engine/ui/ViewTurn). The online guest's view.
void SeeFromTopSeat(BoardScript& board);

}  // namespace scenes

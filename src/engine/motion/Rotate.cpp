#include "engine/motion/Rotate.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"

void Rotate::Start() {
    const engine::Vector3 local = GetObject().LocalEulerAngles();
    angle = {local.x, local.y, GetObject().Angle()};
}

void Rotate::Update() {
    const float step = speed * engine::GameTime().deltaTime * 100;
    // Kept within a turn: the same rotation, and no precision lost over a long run.
    auto turn = [step](float a) { return std::fmod(a + step, 360.0f); };
    if (isXAxis) angle.x = turn(angle.x);
    if (isYAxis) angle.y = turn(angle.y);
    if (isZAxis) angle.z = turn(angle.z);
    engine::Object& o = GetObject();
    o.SetLocalEulerAngles({angle.x, angle.y, o.LocalAngle()});
    o.SetAngle(angle.z);
}

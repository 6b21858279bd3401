/*
 * Answers input polls by finding the current EventSystem on each call and reading the state it
 * keeps; with none current, the answers fall back to zero, false or a default position.
 */
#include "engine/ui/Input.h"

#include "engine/ui/EventSystem.h"

namespace engine {

int Input::TouchCount() {
    EventSystem* es = EventSystem::Current();
    return es && es->PointerIsDown() ? 1 : 0;
}

Vector2 Input::MousePosition() {
    EventSystem* es = EventSystem::Current();
    return es ? es->PointerPosition() : Vector2{};
}

bool Input::GetMouseButton() {
    return TouchCount() > 0;
}

bool Input::GetKeyDown(int key) {
    EventSystem* es = EventSystem::Current();
    return es && es->KeyDownThisFrame(key);
}

int Input::WheelSteps() {
    EventSystem* es = EventSystem::Current();
    return es ? es->WheelStepsThisFrame() : 0;
}

}  // namespace engine

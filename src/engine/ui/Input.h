#pragma once
// Pointer input. The mouse is the single touch. Screen coordinates are pixels
// of the window with the origin at the bottom-left and y up.
#include <deque>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Camera;
class Component;

struct PointerEvent {
    Vector2 position;  // screen pixels
    Vector2 delta;     // since the last event of this touch
    Vector2 pressPosition;
    Object* pointerPress = nullptr;  // the object that took the pointer-down
    bool dragging = false;
};

// Raw input as a window or a test feeds it; dispatched at the start of a frame.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, Text, Wheel };
    Kind kind;
    Vector2 position;       // screen pixels, y up
    int key = 0;            // KeyDown: one of the Key values below; Wheel: notches, away from the player > 0
    std::string text = {};  // Text: what was typed or pasted, UTF-8
};

// SDL's key codes for the keys the game reads (the window passes others on as they are).
enum Key {
    kKeyBackspace = 8,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeyF3 = 0x40000000 + 60,
    kKeyRight = 0x40000000 + 79,
    kKeyLeft = 0x40000000 + 80,
    kKeyDown = 0x40000000 + 81,
    kKeyUp = 0x40000000 + 82,
};

// The current pointer state, read by game code (touch count, position).
class Input {
public:
    static int TouchCount();
    static Vector2 MousePosition();
    static bool GetMouseButton();
    static bool GetKeyDown(int key);  // this frame
    // Mouse wheel notches this frame, away from the player (scrolling up) > 0.
    static int WheelSteps();
};

}  // namespace engine

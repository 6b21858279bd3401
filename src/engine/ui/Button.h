#pragma once
// Button: the control that calls the game's handlers with a bound text or number.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Input.h"

namespace engine {

// Calls its handler on a click (pointer down and up on it) with the bound
// text or number, e.g. onPlayingBtnClick("restart") or onModeButtonClick(2).
class Button : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    float pressedScale = 0.94f;  // a small press feedback

    static Button* Bind(Object* o, std::function<void(const std::string&)> handler, std::string text);
    static Button* Bind(Object* o, std::function<void(int)> handler, int number);

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;
    void OnDisable() override;
    bool IsPressed() const { return m_pressed; }

private:
    void Release();
    Vector3 m_restScale{1, 1, 1};
    bool m_pressed = false;
};

}  // namespace engine

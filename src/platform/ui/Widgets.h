#pragma once
// Button and Slider: the controls that call the game's handlers.
#include <functional>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"  // PointerEvent and Camera, which every control meets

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

// A horizontal slider, value clamped to 0..1. The handle object follows the
// value along the track (the slider's Graphic width). onValueChanged fires only
// when the clamped value really changes; onPress and onRelease on the pointer.
// The value follows the pointer's x: the track runs from -trackWidth/2 to
// +trackWidth/2 along the slider object's own x axis.
class Slider : public Component {
public:
    std::function<void(float)> onValueChanged;
    std::function<void()> onPress, onRelease;
    Ref<Object> handle;
    float trackWidth = 800;  // canvas units, centred on the slider's object
    bool interactable = true;

    float Value() const { return m_value; }
    void SetValue(float v);  // fires onValueChanged on a change
    void SetValueWithoutNotify(float v);

    bool HandlesPointer() const override { return true; }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent&) override {}
    void Start() override;

private:
    void SetFromPointer(const PointerEvent& e);
    void PlaceHandle();
    float m_value = 0;
    bool m_held = false;  // pressed while interactable: onRelease pairs with onPress
};

}  // namespace engine

#pragma once
// Slider: a horizontal control whose value runs from 0 to 1.
#include <functional>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Input.h"

namespace engine {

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
    void OnPointerCancel(PointerEvent& e) override { OnPointerUp(e); }
    void Start() override;

private:
    void SetFromPointer(const PointerEvent& e);
    void PlaceHandle();
    float m_value = 0;
    bool m_held = false;  // pressed while interactable: onRelease pairs with onPress
};

}  // namespace engine

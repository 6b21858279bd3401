/*
 * Turns pointer positions into a value from 0 to 1 and keeps the handle object placed to match.
 * Presses and drags go through SetFromPointer, which works in the slider's local space and hands
 * the result to SetValue. Drags count only after an accepted press has set m_held.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Input.h"

namespace engine {

void Slider::Start() {
    PlaceHandle();
}

void Slider::SetValue(float v) {
    if (std::isnan(v)) return;
    float clamped = Clamp01(v);
    if (clamped == m_value) return;
    m_value = clamped;
    // The handle moves before the callback runs, so a listener finds value and handle in
    // agreement.
    PlaceHandle();
    if (onValueChanged) onValueChanged(m_value);
}

void Slider::SetValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    m_value = Clamp01(v);
    PlaceHandle();
}

void Slider::OnPointerDown(PointerEvent& e) {
    if (!interactable) return;
    m_held = true;
    if (onPress) onPress();
    SetFromPointer(e);
}

void Slider::OnPointerUp(PointerEvent&) {
    // Tests m_held, not interactable, so a press still gets its onRelease if the slider is
    // disabled meanwhile.
    if (!m_held) return;
    m_held = false;
    if (onRelease) onRelease();
}

void Slider::OnBeginDrag(PointerEvent& e) {
    if (interactable && m_held) SetFromPointer(e);
}

void Slider::OnDrag(PointerEvent& e) {
    if (interactable && m_held) SetFromPointer(e);
}

void Slider::SetFromPointer(const PointerEvent& e) {
    Camera* camera = Camera::Main();
    if (!camera || trackWidth <= 0) return;
    Vector3 world = camera->ScreenToWorldPoint({e.position.x, e.position.y, 0}, GetObject());
    Vector3 local = GetObject().InverseTransformPoint(world);
    // With trackWidth 800, a local x of 200 gives 0.75 and -400 gives 0.
    SetValue(local.x / trackWidth + 0.5f);
}

void Slider::PlaceHandle() {
    Object* h = handle.Get();
    if (!h) return;
    // Keep the handle's height over the track; only its x follows the value.
    Object& self = GetObject();
    Vector3 inSlider = self.InverseTransformPoint(h->Position());
    inSlider.x = (m_value - 0.5f) * trackWidth;
    h->SetPosition(self.TransformPoint(inSlider));
}

}  // namespace engine

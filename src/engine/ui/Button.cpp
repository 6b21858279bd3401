/*
 * Binds handlers to clicks and shrinks the object while it is pressed. Pointer down saves the
 * scale, and both pointer up and disabling go through Release, which restores it once.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/ui/Input.h"

namespace engine {

namespace {
Button* ButtonOn(Object* o) {
    if (!o) return nullptr;
    // An existing Button is reused, so binding again replaces its click handler instead of adding
    // a second one.
    Button* b = o->GetComponent<Button>();
    return b ? b : o->AddComponent<Button>();
}
}  // namespace

Button* Button::Bind(Object* o, std::function<void(const std::string&)> handler, std::string text) {
    Button* b = ButtonOn(o);
    if (b)
        b->onClick = [handler = std::move(handler), text = std::move(text)] {
            if (handler) handler(text);
        };
    return b;
}

Button* Button::Bind(Object* o, std::function<void(int)> handler, int number) {
    Button* b = ButtonOn(o);
    if (b)
        b->onClick = [handler = std::move(handler), number] {
            if (handler) handler(number);
        };
    return b;
}

void Button::OnPointerDown(PointerEvent&) {
    // A second press while held would save the shrunken scale as the rest scale, and the object
    // would stay small after release.
    if (!interactable || m_pressed) return;
    m_pressed = true;
    m_restScale = GetObject().LocalScale();
    GetObject().SetLocalScale(m_restScale * pressedScale);
}

void Button::OnPointerUp(PointerEvent&) {
    Release();
}

void Button::OnPointerClick(PointerEvent&) {
    if (interactable && onClick) onClick();
}

void Button::OnDisable() {
    Release();
}

void Button::Release() {
    if (!m_pressed) return;
    m_pressed = false;
    GetObject().SetLocalScale(m_restScale);
}

}  // namespace engine

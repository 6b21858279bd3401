#pragma once
// A component whose pointer and drag handlers are plain functions, so a scene
// builder can bind events without writing a class.
#include <functional>

#include "engine/Component.h"
#include "engine/ui/Input.h"

namespace engine {

// Calls handlers of its own: the scene binds pointer and drag events with it.
class EventTrigger : public Component {
public:
    std::function<void(PointerEvent&)> onPointerDown, onPointerUp, onClick;
    std::function<void(PointerEvent&)> onBeginDrag, onDrag, onEndDrag;
    bool HandlesPointer() const override { return onPointerDown || onPointerUp || onClick; }
    bool HandlesDrag() const override { return onBeginDrag || onDrag || onEndDrag; }
    void OnPointerDown(PointerEvent& e) override {
        if (onPointerDown) onPointerDown(e);
    }
    void OnPointerUp(PointerEvent& e) override {
        if (onPointerUp) onPointerUp(e);
    }
    void OnPointerClick(PointerEvent& e) override {
        if (onClick) onClick(e);
    }
    void OnBeginDrag(PointerEvent& e) override {
        if (onBeginDrag) onBeginDrag(e);
    }
    void OnDrag(PointerEvent& e) override {
        if (onDrag) onDrag(e);
    }
    void OnEndDrag(PointerEvent& e) override {
        if (onEndDrag) onEndDrag(e);
    }
};

}  // namespace engine

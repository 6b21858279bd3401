#pragma once
// A camera and a 1080x1920 canvas on a 540x960 screen, so a canvas unit is
// half a pixel: canvas (x, y) is screen (270 + x/2, 480 + y/2).
#include "engine/EngineTestUtil.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"

class UiTest : public EngineTest {
protected:
    engine::EventSystem* events = nullptr;
    engine::Camera* camera = nullptr;
    engine::Object* canvas = nullptr;

    void SetUp() override {
        auto es = std::make_unique<engine::EventSystem>(eng);
        events = es.get();
        eng.SetInput(std::move(es));
        events->SetScreenSize(540, 960);
        camera = eng.CreateObject("Camera")->AddComponent<engine::Camera>();
        canvas = eng.CreateObject("Canvas");
        canvas->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
    }

    // The screen size is process-wide: leave it as the next test expects it.
    void TearDown() override { engine::Camera::SetScreenSize(540, 960); }

    static engine::Vector2 Screen(float canvasX, float canvasY) {
        return {270 + canvasX / 2, 480 + canvasY / 2};
    }

    engine::Image* Rect(engine::Object* parent, const char* name, engine::Vector2 pos, engine::Vector2 size) {
        engine::Object* o = eng.CreateObject(name, parent);
        o->SetLocalPosition(pos);
        auto* img = o->AddComponent<engine::Image>();
        img->size = size;
        return img;
    }

    // A press and release at canvas points, each in its own frame.
    void Tap(engine::Vector2 down, engine::Vector2 up) {
        events->PointerDown(Screen(down.x, down.y));
        Frames(1);
        events->PointerUp(Screen(up.x, up.y));
        Frames(1);
    }
};

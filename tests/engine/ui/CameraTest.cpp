// The letterboxed viewport at several window shapes, and screen <-> world.
#include "engine/ui/Camera.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {
struct ViewportCase {
    int w, h;
    float x, y, vw, vh;
};
}  // namespace

TEST_F(UiTest, ViewportLetterboxesThePortraitCanvas) {
    const ViewportCase cases[] = {
        {540, 960, 0, 0, 540, 960},              // exactly the canvas shape
        {1080, 960, 270, 0, 540, 960},           // wider: bars left and right
        {540, 1200, 0, 120, 540, 960},           // taller: bars top and bottom
        {1920, 1080, 656.25f, 0, 607.5f, 1080},  // a landscape monitor
        {1, 1, 0.21875f, 0, 0.5625f, 1},         // a degenerate window still gives a box inside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        events->SetScreenSize(c.w, c.h);
        EXPECT_EQ(events->ScreenSize(), (Vector2{float(c.w), float(c.h)}));
        float vp[4];
        camera->Viewport(vp);
        EXPECT_NEAR(vp[0], c.x, 1e-3f);
        EXPECT_NEAR(vp[1], c.y, 1e-3f);
        EXPECT_NEAR(vp[2], c.vw, 1e-3f);
        EXPECT_NEAR(vp[3], c.vh, 1e-3f);
        // orthographicSize 5: the viewport is 10 world units tall, centred on the camera.
        EXPECT_NEAR(camera->PixelsPerUnit(), c.vh / 10, 1e-4f);
        Vector3 top = camera->WorldToScreenPoint({0, 5, 0});
        EXPECT_NEAR(top.y, c.y + c.vh, 1e-2f);
        Vector3 right = camera->WorldToScreenPoint({5.625f / 2, 0, 0});
        EXPECT_NEAR(right.x, c.x + c.vw, 1e-2f);
    }
}

TEST_F(UiTest, ScreenAndWorldRoundTripWithAMovedCamera) {
    camera->GetObject().SetPosition({1.5f, -2, -10});
    camera->orthographicSize = 4;
    for (Vector2 screen : {Vector2{1080, 960}, Vector2{700, 1300}, Vector2{333, 777}}) {
        events->SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        // The viewport centre shows the camera's position.
        float vp[4];
        camera->Viewport(vp);
        Vector3 centre = camera->ScreenToWorldPoint({vp[0] + vp[2] / 2, vp[1] + vp[3] / 2, 10});
        EXPECT_NEAR(centre.x, 1.5f, 1e-4f);
        EXPECT_NEAR(centre.y, -2, 1e-4f);
        EXPECT_NEAR(centre.z, 0, 1e-5f);  // depth 10 in front of a camera at z -10
        for (Vector3 world : {Vector3{0, 0, 0}, Vector3{3.2f, -5.5f, 2}, Vector3{-1, 7, -4}}) {
            Vector3 s = camera->WorldToScreenPoint(world);
            Vector3 back = camera->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, world.x, 1e-4f);
            EXPECT_NEAR(back.y, world.y, 1e-4f);
            EXPECT_NEAR(back.z, world.z, 1e-4f);
        }
        // Up on screen is up in the world (y up, origin bottom-left).
        EXPECT_GT(camera->WorldToScreenPoint({0, 1, 0}).y, camera->WorldToScreenPoint({0, 0, 0}).y);
    }
}

TEST_F(UiTest, MainIsTheNewestLiveCamera) {
    EXPECT_EQ(Camera::Main(), camera);
    auto* second = eng.CreateObject("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), camera);
    second->GetObject().Destroy();
    camera->GetObject().Destroy();
    Frames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
}

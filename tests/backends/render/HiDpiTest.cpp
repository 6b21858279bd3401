// A high-density screen: the same 540x960 screen drawn at two pixels a point.
// The layout must be the same picture, and SVGs and text must be drawn at the
// pixel size (sharp), not drawn at one pixel a point and stretched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backends/render/SdlRenderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

struct Frame {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    int Luma(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
};

// Neighbouring pixels along rows that differ by more than a strong edge:
// a sharp edge is one such step at any size, a stretched one is split in two
// half steps.
int StrongSteps(const Frame& f) {
    constexpr int kStrongStep = 110;
    int n = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 1; x < f.w; ++x) n += std::abs(f.Luma(x, y) - f.Luma(x - 1, y)) > kStrongStep;
    return n;
}

// The 1x frame stretched to twice its size with linear filtering, as a
// renderer that ignored the pixel size would show it.
Frame Stretched(const Frame& f) {
    Frame out;
    out.w = f.w * 2;
    out.h = f.h * 2;
    out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float sx = std::clamp((x + 0.5f) / 2 - 0.5f, 0.0f, f.w - 1.0f);
            float sy = std::clamp((y + 0.5f) / 2 - 0.5f, 0.0f, f.h - 1.0f);
            int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            int x1 = std::min(x0 + 1, f.w - 1), y1 = std::min(y0 + 1, f.h - 1);
            float ax = sx - x0, ay = sy - y0;
            for (int c = 0; c < 4; ++c) {
                auto at = [&](int px, int py) {
                    return f.rgba[(static_cast<size_t>(py) * f.w + px) * 4 + c];
                };
                float v = (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) +
                          (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
                out.rgba[(static_cast<size_t>(y) * out.w + x) * 4 + c] = static_cast<uint8_t>(std::lround(v));
            }
        }
    return out;
}

class HiDpiTest : public UiTest {
protected:
    void Build() {
        camera->background = Color::Black();
        Image* star = Rect(canvas, "Star", {0, 300}, {600, 600});
        star->sprite = LoadSprite("ui/star.svg");
        Object* label = eng.CreateObject("Label", canvas);
        label->SetLocalPosition({0, -400});
        auto* text = label->AddComponent<Text>();
        text->text = "Carrom 2x";
        text->fontSize = 120;
        text->size = {1000, 200};
        text->color = Color::White();
    }
    Frame Draw(int scale) {
        Frame f;
        SdlRenderer* r = InstallOffscreenRenderer(eng, 540, 960, scale);
        EXPECT_NE(r, nullptr);
        if (r) {
            EXPECT_TRUE(r->ReadFrame(f.rgba, f.w, f.h));
        }
        return f;
    }
};

}  // namespace

TEST_F(HiDpiTest, TwoPixelsAPointDrawTheSamePictureSharper) {
    Build();
    eng.RunFrames(1);
    Frame one = Draw(1);
    Frame two = Draw(2);
    ASSERT_EQ(one.w, 540);
    ASSERT_EQ(one.h, 960);
    ASSERT_EQ(two.w, 1080) << "drawn at the output's pixel size";
    ASSERT_EQ(two.h, 1920);
    EXPECT_EQ(Camera::ScreenSize().x, 540) << "the game still sees a screen of 540 points";

    // The same picture in the same place: each 2x2 block averages to the 1x pixel.
    double diff = 0;
    for (int y = 0; y < one.h; ++y)
        for (int x = 0; x < one.w; ++x) {
            int sum = two.Luma(2 * x, 2 * y) + two.Luma(2 * x + 1, 2 * y) + two.Luma(2 * x, 2 * y + 1) +
                      two.Luma(2 * x + 1, 2 * y + 1);
            diff += std::abs(sum / 4.0 - one.Luma(x, y));
        }
    EXPECT_LT(diff / (one.w * one.h), 4.0) << "mean difference per pixel, of 255";

    // Sharp: twice the rows, each edge still one strong step; stretched, almost none.
    int sharp1 = StrongSteps(one), sharp2 = StrongSteps(two), stretched = StrongSteps(Stretched(one));
    ASSERT_GT(sharp1, 200) << "the star and the letters have edges";
    EXPECT_GT(sharp2, sharp1 * 3 / 2);
    EXPECT_LT(stretched, sharp2 / 2) << "the measure tells a stretched picture from a sharp one";
}

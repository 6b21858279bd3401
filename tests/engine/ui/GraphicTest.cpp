// Hit rectangles through rotation, non-uniform scale and pivots; markup runs.
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

struct HitCase {
    const char* name;
    float angle;
    Vector3 scale;
    Vector2 pivot;
    Vector2 inside, outside;  // world points relative to the object's position
};

}  // namespace

TEST_F(UiTest, HitRectFollowsRotationScaleAndPivot) {
    // A 200x100 rect on an object at world (1, 2) under a parent scaled 1/100.
    Object* parent = eng.CreateObject("Parent");
    parent->SetLocalScale({0.01f, 0.01f, 1});
    const HitCase cases[] = {
        {"plain", 0, {1, 1, 1}, {0.5f, 0.5f}, {0.95f, 0.45f}, {0, 0.55f}},
        // Turned a quarter: the long side now runs along y.
        {"turned90", 90, {1, 1, 1}, {0.5f, 0.5f}, {0.45f, 0.95f}, {0.95f, 0}},
        // Twice as wide, half as tall: 4 x 0.5 world units.
        {"stretched", 0, {2, 0.5f, 1}, {0.5f, 0.5f}, {1.95f, 0.2f}, {0, 0.3f}},
        // Pivot at the bottom-left corner: the rect lies up and to the right.
        {"cornerPivot", 0, {1, 1, 1}, {0, 0}, {1.9f, 0.9f}, {-0.1f, 0.5f}},
        // Turned 45 and stretched: the corner (1, 0.5) lands on a diagonal.
        {"turned45stretched",
         45,
         {2, 1, 1},
         {0.5f, 0.5f},
         Rotate({1.9f, 0.4f}, 45),
         Rotate({1.9f, 0.6f}, 45)},
        // A mirrored scale still covers its area.
        {"mirrored", 0, {-1, 1, 1}, {0.5f, 0.5f}, {-0.95f, 0.45f}, {0, 0.6f}},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = eng.CreateObject(c.name, parent);
        o->SetLocalPosition({100, 200, 0});
        o->SetLocalAngle(c.angle);
        o->SetLocalScale(c.scale);
        auto* g = o->AddComponent<Image>();
        g->size = {200, 100};
        g->pivot = c.pivot;
        Vector2 origin{1, 2};
        EXPECT_TRUE(g->ContainsWorldPoint(origin + c.inside));
        EXPECT_FALSE(g->ContainsWorldPoint(origin + c.outside));

        // The corners are the rect's own corners, in order BL, BR, TR, TL.
        Vector2 corners[4];
        g->WorldCorners(corners);
        const Vector2 local[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            Vector2 expected =
                o->TransformPoint({(local[i].x - c.pivot.x) * 200, (local[i].y - c.pivot.y) * 100, 0}).XY();
            EXPECT_NEAR(corners[i].x, expected.x, 1e-4f) << i;
            EXPECT_NEAR(corners[i].y, expected.y, 1e-4f) << i;
        }
        // Every point just inside a corner hits.
        Vector2 centre = (corners[0] + corners[2]) * 0.5f;
        for (auto& corner : corners) EXPECT_TRUE(g->ContainsWorldPoint(corner + (centre - corner) * 0.02f));
    }
}

TEST_F(UiTest, ZeroScaleCoversNothing) {
    auto* g = Rect(canvas, "flat", {}, {100, 100});
    g->GetObject().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(g->ContainsWorldPoint({0, 0}));
}

namespace {

struct MarkupCase {
    const char* name;
    std::string markup;
    std::vector<TextRun> runs;
};

const Color kBase = Color::Hex(0xffffff, 0.5f);

}  // namespace

TEST(Markup, ParsesRunsAndKeepsBrokenTagsAsText) {
    const Color red = Color::Hex(0xff0000, 0.5f), green = Color::Hex(0x00ff00, 0.5f);
    const MarkupCase cases[] = {
        {"plain", "hello", {{"hello", 40, kBase}}},
        {"empty", "", {}},
        {"size", "a<size=60>b</size>c", {{"a", 40, kBase}, {"b", 60, kBase}, {"c", 40, kBase}}},
        {"color", "<color=#ff0000>red</color> done", {{"red", 40, red}, {" done", 40, kBase}}},
        {"nested",
         "<size=20>s<color=#00ff00>g<size=10>t</size>g</color></size>",
         {{"s", 20, kBase}, {"g", 20, green}, {"t", 10, green}, {"g", 20, green}}},
        {"crossedCloseKeepsStacksApart",
         "<size=20><color=#ff0000>x</size>y</color>",
         {{"x", 20, red}, {"y", 40, red}}},
        {"unclosedStylesTheRest", "a<size=70>b", {{"a", 40, kBase}, {"b", 70, kBase}}},
        {"strayClose", "a</size>b", {{"a</size>b", 40, kBase}}},
        {"badNumber", "<size=big>x</size>", {{"<size=big>x</size>", 40, kBase}}},
        {"badColour", "<color=#ff00>x</color>", {{"<color=#ff00>x</color>", 40, kBase}}},
        {"unknownTag", "<b>bold</b>", {{"<b>bold</b>", 40, kBase}}},
        {"noClosingBracket", "1 < 2 <size=30", {{"1 < 2 <size=30", 40, kBase}}},
        {"emptyPairMerges", "a<size=40></size>b", {{"ab", 40, kBase}}},
        {"colourWithAlpha",
         "<color=#ff000080>x</color>",
         {{"x", 40, Color::Hex(0xff0000, (128 / 255.0f) * 0.5f)}}},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto runs = ParseMarkup(c.markup, 40, kBase);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
            EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << i;
            EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-6f) << i;
            EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-6f) << i;
            EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-6f) << i;
        }
        std::string joined;
        for (auto& r : runs) joined += r.text;
        EXPECT_EQ(StripMarkup(c.markup), joined);
    }
}

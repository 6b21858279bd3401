// Buttons click only on a press and release over themselves; sliders clamp,
// report only real changes and follow the pointer along their track.
#include <gmock/gmock.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class WidgetsTest : public UiTest {
protected:
    Slider* slider = nullptr;
    Object* knob = nullptr;
    std::vector<float> changes;
    std::vector<std::string> log;

    // A slider 800 wide at canvas (100, -300), with a child knob and a
    // recording of everything it reports.
    void MakeSlider() {
        auto* track = Rect(canvas, "Slider", {100, -300}, {800, 40});
        slider = track->GetObject().AddComponent<Slider>();
        slider->trackWidth = 800;
        knob = Rect(&track->GetObject(), "Knob", {0, 5}, {60, 60})->GetObjectPtr();
        knob->GetComponent<Image>()->raycastTarget = false;
        slider->handle = knob;
        slider->onValueChanged = [this](float v) { changes.push_back(v); };
        slider->onPress = [this] { log.push_back("press"); };
        slider->onRelease = [this] { log.push_back("release"); };
    }
};

}  // namespace

TEST_F(WidgetsTest, ButtonBindsTextOrNumberAndClicksOnlyWhenReleasedOnItself) {
    std::vector<std::string> texts;
    std::vector<int> numbers;
    auto* restart = Rect(canvas, "Restart", {-200, 0}, {200, 100});
    auto* mode = Rect(canvas, "Mode", {200, 0}, {200, 100});
    Button::Bind(
        restart->GetObjectPtr(), [&](const std::string& s) { texts.push_back(s); }, "restart");
    Button::Bind(
        mode->GetObjectPtr(), [&](int n) { numbers.push_back(n); }, 2);

    Tap({-200, 0}, {-180, 20});
    Tap({200, 0}, {200, 0});
    EXPECT_EQ(texts, std::vector<std::string>{"restart"});
    EXPECT_EQ(numbers, std::vector<int>{2});

    Tap({-200, 0}, {200, 0});  // pressed on one, released on the other
    Tap({-200, 0}, {0, 400});  // released on nothing
    Tap({0, 400}, {-200, 0});  // pressed on nothing
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_EQ(numbers.size(), 1u);

    // Binding again replaces the handler rather than adding a second button.
    Button::Bind(
        restart->GetObjectPtr(), [&](const std::string& s) { texts.push_back("again:" + s); }, "menu");
    EXPECT_EQ(restart->GetObject().GetComponents<Button>().size(), 1u);
    Tap({-200, 0}, {-200, 0});
    EXPECT_EQ(texts.back(), "again:menu");

    restart->GetObject().GetComponent<Button>()->interactable = false;
    Tap({-200, 0}, {-200, 0});
    EXPECT_EQ(texts.size(), 2u);
}

TEST_F(WidgetsTest, ButtonShrinksWhilePressedAndComesBackExactly) {
    auto* img = Rect(canvas, "B", {}, {300, 120});
    img->GetObject().SetLocalScale({1.5f, 1.5f, 1});
    auto* b = Button::Bind(
        img->GetObjectPtr(), [](int) {}, 0);
    events->PointerDown(Screen(0, 0));
    Frames(1);
    EXPECT_TRUE(b->IsPressed());
    EXPECT_NEAR(img->GetObject().LocalScale().x, 1.5f * b->pressedScale, 1e-6f);
    // Released on the rim that the shrunken button no longer covers: still a click.
    int clicks = 0;
    b->onClick = [&] { ++clicks; };
    events->PointerUp(Screen(220, 0));
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(img->GetObject().LocalScale(), (Vector3{1.5f, 1.5f, 1}));
}

TEST_F(WidgetsTest, SliderClampsAndReportsOnlyRealChanges) {
    MakeSlider();
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);          // same: silent
    slider->SetValue(1.7f);           // clamps to 1
    slider->SetValue(3.0f);           // still 1: silent
    slider->SetValue(-2.0f);          // clamps to 0
    slider->SetValue(-0.1f);          // still 0: silent
    slider->SetValue(std::nanf(""));  // ignored
    EXPECT_THAT(changes, testing::ElementsAre(0.25f, 1.0f, 0.0f));
    EXPECT_EQ(slider->Value(), 0.0f);

    slider->SetValueWithoutNotify(0.75f);
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(slider->Value(), 0.75f);
    // The knob sits at 0.75 of the track and keeps its height over it.
    EXPECT_NEAR(knob->LocalPosition().x, 200, 1e-3f);
    EXPECT_NEAR(knob->LocalPosition().y, 5, 1e-3f);
}

TEST_F(WidgetsTest, SliderFollowsThePointerThroughItsTransform) {
    MakeSlider();
    // Turn it upside down and double it: its track now runs right to left,
    // 1600 canvas units long.
    slider->GetObject().SetLocalAngle(180);
    slider->GetObject().SetLocalScale({2, 2, 1});
    Frames(1);
    events->PointerDown(Screen(100 - 400, -300));  // a quarter along its own x from the right end
    Frames(1);
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-3f);
    EXPECT_EQ(log, std::vector<std::string>{"press"});

    events->PointerMove(Screen(100 + 2000, -300));  // far past the end: clamps to 0
    Frames(1);
    EXPECT_EQ(slider->Value(), 0.0f);
    events->PointerMove(Screen(100 + 2100, -300));  // still 0: no report
    Frames(1);
    size_t reported = changes.size();
    events->PointerMove(Screen(100, -250));  // the middle, off the track vertically: drags still follow
    Frames(1);
    EXPECT_NEAR(slider->Value(), 0.5f, 1e-3f);
    EXPECT_EQ(changes.size(), reported + 1);
    events->PointerUp(Screen(100, -250));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
    // The knob is where the value says, in world space.
    Vector3 expected = slider->GetObject().TransformPoint({0, 5, 0});
    EXPECT_NEAR(knob->Position().x, expected.x, 1e-4f);
    EXPECT_NEAR(knob->Position().y, expected.y, 1e-4f);
}

TEST_F(WidgetsTest, NonInteractableSliderIgnoresThePointer) {
    MakeSlider();
    slider->interactable = false;
    Tap({100 + 300, -300}, {100 + 300, -300});
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(log.empty());
}

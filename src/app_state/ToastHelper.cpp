#include "app_state/ToastHelper.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ToastPlugin {

namespace {

// The toast on screen: a rounded dark plate with the message, fading out at
// the end of its time, then gone. A new toast replaces the one showing.
class ToastView : public engine::Component {
public:
    std::string message;
    float seconds = 2.0f;
    engine::Image* plate = nullptr;
    engine::Text* label = nullptr;

    void Update() override {
        m_age += engine::GameTime().unscaledDeltaTime;
        constexpr float kFade = 0.3f;
        float alpha = 1.0f;
        if (m_age < kFade) alpha = m_age / kFade;
        if (m_age > seconds - kFade) alpha = std::max(0.0f, (seconds - m_age) / kFade);
        if (plate) plate->color.a = 0.82f * alpha;
        if (label) label->color.a = alpha;
        if (m_age >= seconds) GetObject().Destroy();
    }
    bool WantsFrames() const override { return true; }  // it fades by the frame, and is gone soon
    bool Expired() const { return m_age >= seconds; }

private:
    float m_age = 0;
};

engine::Ref<ToastView> g_current;
int g_lastDuration = -1;

}  // namespace

void ToastHelper::ShowToast(const std::string& toastMsg, int duration) {
    spdlog::info("toast: {}", toastMsg);
    g_lastDuration = duration;
    if (!engine::Engine::HasCurrent()) return;
    engine::Engine& eng = engine::Engine::Current();
    if (ToastView* old = g_current.Get()) old->GetObject().Destroy();

    // Its own canvas root, made last so it draws over the scene, surviving a scene change.
    engine::Object* root = eng.CreateObject("Toast");
    root->SetLocalScale({1.0f / 192, 1.0f / 192, 1});
    root->SetLocalPosition({0, -3.6f, 0});
    root->DontDestroyOnLoad();
    auto* view = root->AddComponent<ToastView>();
    view->message = toastMsg;
    view->seconds = DurationSeconds(duration);

    engine::Object* plateObj = eng.CreateObject("Plate", root);
    view->plate = plateObj->AddComponent<engine::Image>();
    view->plate->size = {900, 150};
    view->plate->color = engine::Color::Hex(0x101010, 0.0f);
    view->plate->raycastTarget = false;
    engine::Object* labelObj = eng.CreateObject("Message", root);
    view->label = labelObj->AddComponent<engine::Text>();
    view->label->size = {820, 140};
    view->label->text = toastMsg;
    view->label->fontSize = 40;
    view->label->wrap = true;     // a long message takes a second line,
    view->label->bestFit = true;  // and a longer word shrinks to the plate rather than spilling over
    view->label->color = engine::Color::White();
    g_current.Reset(view);
}

std::string ToastHelper::CurrentMessage() {
    ToastView* v = g_current.Get();
    return v && !v->GetObject().IsDestroying() && !v->Expired() ? v->message : std::string{};
}

int ToastHelper::LastDuration() {
    return g_lastDuration;
}

}  // namespace ToastPlugin

/*
 * Grows the rate-us pop-up in, repaints its stars on a tap and shrinks it away after either
 * button. Both buttons end in onCloseScreen, and the end of the backdrop's tween destroys the
 * object through CloseScreen. The number of stars tapped is not kept, so the stored record is the
 * same whatever was lit.
 */
#include "shell/RateUs.h"

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "shell/RateRecord.h"

namespace {
constexpr float kCloseButtonDelay = 0.5f;
constexpr float kCloseButtonSeconds = 0.5f;
constexpr float kBackdropInSeconds = 0.4f;
constexpr float kBackdropOutDelay = 0.3f;
constexpr float kBackdropOutSeconds = 0.3f;
}  // namespace

void RateUs::Awake() {
    engine::Current<RateUs>::Set(*this);
}

void RateUs::OnDestroy() {
    engine::Current<RateUs>::Clear(*this);
}

void RateUs::Start() {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::PopUpOpens);
    // Zeroed before the tweens so both grow from nothing; the button waits 0.5 s and is full size
    // at 1.0 s.
    if (closeBtn) closeBtn->SetLocalScale(engine::Vector3::Zero());
    if (_blurBG) _blurBG->SetLocalScale(engine::Vector3::Zero());
    if (closeBtn)
        engine::Tweens()
            .Scale(closeBtn, engine::Vector3::One(), kCloseButtonSeconds)
            .SetDelay(kCloseButtonDelay)
            .SetEase(engine::Ease::OutBack);
    if (_blurBG)
        engine::Tweens()
            .Scale(_blurBG, engine::Vector3::One(), kBackdropInSeconds)
            .SetEase(engine::Ease::OutBack);
}

void RateUs::OnStarClick(int _star) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    if (_clr.size() < 2) return;
    // With _star = 3, indices 0 to 2 take the lit colour and lose their shadows, while 3 and 4 go
    // unlit and regain them.
    for (int i = 0; i < kStars; ++i) {
        const bool lit = i < _star;
        if (static_cast<size_t>(i) < star.size() && star[static_cast<size_t>(i)])
            star[static_cast<size_t>(i)]->color = _clr[lit ? 1 : 0];
        if (static_cast<size_t>(i) < starShadow.size() && starShadow[static_cast<size_t>(i)])
            starShadow[static_cast<size_t>(i)]->SetEnabled(!lit);
    }
}

void RateUs::OnrateUsClick(const std::string& str) {
    // A second press while closing would run the closing twice.
    if (m_closing) return;
    GS* gs = GS::Inst();
    if (str == "submit") {
        if (gs) gs->PlaySFX(SoundId::ButtonTap);
        // Stored before the store page opens, so the record survives the game being closed from
        // there.
        raterecord::StoreSubmitted(raterecord::Clock::now());
        if (gs) gs->RateApp();
        onCloseScreen();
    } else if (str == "close") {
        if (gs) gs->PlaySFX(SoundId::PopUpCloses);
        onCloseScreen();
    }
}

void RateUs::onCloseScreen() {
    m_closing = true;
    if (closeBtn)
        engine::Tweens()
            .Scale(closeBtn, engine::Vector3::Zero(), kCloseButtonSeconds)
            .SetEase(engine::Ease::InBack);
    engine::Ref<RateUs> self(this);
    if (!_blurBG) {
        CloseScreen();
        return;
    }
    // Ends 0.6 s after the press, later than the button's 0.5 s, so the button has shrunk fully
    // before the object goes.
    engine::Tweens()
        .Scale(_blurBG, engine::Vector3::Zero(), kBackdropOutSeconds)
        .SetDelay(kBackdropOutDelay)
        .SetEase(engine::Ease::InBack)
        .OnComplete([self] {
            if (self) self->CloseScreen();
        });
}

void RateUs::CloseScreen() {
    GetObject().Destroy();
}

#include "shell/Settings.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "app_state/PlayerLinks.h"
#include "app_state/PopupSound.h"
#include "backends/os/AppServices.h"
#include "backends/os/UrlEscape.h"
#include "engine/Engine.h"
#include "sdk/share/ShareSheet.h"
#include "services/AdsManager.h"
#include "shell/DashUI.h"
#include "shell/ShellEvents.h"

std::string Settings::SupportEmail = "support@woodlines.example";

namespace {

constexpr float kSlideDistance = 700;
constexpr float kSlideSeconds = 0.3f;
constexpr int kChanceRange = 100;

}  // namespace

void Settings::Awake() {
    engine::Current<Settings>::Set(*this);
}

void Settings::OnDestroy() {
    engine::Current<Settings>::Clear(*this);
}

void Settings::Start() {
    shellevents::Send("Settings");
    if (versionNumber) versionNumber->text = "Version : " + engine::AppServices::Version();
    ShowSwitches();
    if (feedbackNote) feedbackNote->GetObject().SetActive(false);
    showPopup(true);
}

void Settings::ShowSwitches() {
    GS* gs = GS::Inst();
    if (!gs || toggleSprite.size() < 2) return;
    if (soundImage) soundImage->sprite = toggleSprite[gs->isSound ? 0 : 1];
    if (vibrateImage) vibrateImage->sprite = toggleSprite[gs->isVibrate ? 0 : 1];
    if (aimGuideImage) aimGuideImage->sprite = toggleSprite[gs->isAimGuide ? 0 : 1];
}

void Settings::showPopup(bool value) {
    if (!popup) return;
    // Opening first jumps to 700 above and slides to 0; closing starts from wherever the panel is
    // and ends at -700.
    if (value) popup->SetLocalPosition({0, kSlideDistance, 0});
    // Set as the slide begins, so a second "close" during the slide is ignored.
    m_closing = !value;
    PlayPopupSound(_popupSFX, value);
    auto& tween = engine::Tweens()
                      .MoveLocal(popup, {0, value ? 0.0f : -kSlideDistance, 0}, kSlideSeconds)
                      .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack);
    if (!value) {
        engine::Ref<Settings> self(this);
        tween.OnComplete([self] {
            // The pop-up may be destroyed before the slide ends, so the reference is checked
            // first.
            if (self) self->onCloseScreen();
        });
    }
}

void Settings::onSettingsBtn(const std::string& str) {
    GS* gs = GS::Inst();
    if (!gs) return;
    // The tap first: switching sound off still sounds it, switching it on does not.
    gs->PlaySFX(SoundId::ButtonTap);
    if (str == "sound") {
        gs->isSound = !gs->isSound;
        if (gs->SFX) gs->SFX->mute = !gs->isSound;
        ShowSwitches();
    } else if (str == "vibrate") {
        gs->isVibrate = !gs->isVibrate;
        ShowSwitches();
    } else if (str == "aimguide") {
        gs->isAimGuide = !gs->isAimGuide;
        ShowSwitches();
    } else if (str == "moregames") {
        OpenLinkForPlayer(gs->getSTORELink(), "the store page");
    } else if (str == "rate") {
        if (gs->internetAvail()) {
            gs->RateApp();
        } else if (gs->RateUs) {
            if (engine::Object* parent = RateUsParent()) HandOver(gs->RateUs, parent);
        }
    } else if (str == "statistics") {
        if (gs->StatisticsPage) HandOver(gs->StatisticsPage, GetObject().Parent());
    } else if (str == "feedback") {
        SendEmail();
    } else if (str == "close") {
        if (!m_closing) showPopup(false);
    }
}

engine::Object* Settings::RateUsParent() const {
    if (DashUI::Inst() && !DashUI::Inst()->IsDestroying()) return &DashUI::Inst()->GetObject();
    if (engine::Object* board = MatchBoard().Get()) return board;
    spdlog::warn("no dashboard and no match to open the rate-us pop-up under");
    return nullptr;
}

std::string Settings::MyEscapeURL(const std::string& url) {
    // Escapers that write a space as "+" are common; mail apps show the plus
    // as it is, so every one that comes back becomes %20 (a literal "+" of
    // the text is already %2B by then).
    std::string out = engine::UrlEscape(url);
    // The replacement holds no plus, so each pass leaves one fewer and the loop ends:
    // "My+Feedback" becomes "My%20Feedback".
    for (size_t at; (at = out.find('+')) != std::string::npos;) out.replace(at, 1, "%20");
    return out;
}

std::string Settings::FeedbackLink() {
    // Subject and body are escaped separately, because the "?" and "&" between the fields must
    // stay literal to divide them.
    return "mailto:" + SupportEmail + "?subject=" + MyEscapeURL(kFeedbackSubject) +
           "&body=" + MyEscapeURL(kFeedbackBody);
}

void Settings::SendEmail() {
    if (OpenLinkForPlayer(FeedbackLink(), "the feedback e-mail", false)) return;
    // No mail program: the address itself, on the panel and on the clipboard,
    // so the player can write from whatever they use.
    const bool copied = engine::ShareSheet::CopyToClipboard(SupportEmail);
    if (feedbackNote) {
        feedbackNote->text = "No mail app here. Write to\n" + SupportEmail +
                             (copied ? "\n(the address is on the clipboard)" : "");
        feedbackNote->GetObject().SetActive(true);
        // In the version line's place, which has the room for three lines.
        if (versionNumber) versionNumber->GetObject().SetActive(false);
    }
}

void Settings::HandOver(const engine::Template& page, engine::Object* parent) {
    if (!parent || m_closing) return;
    GetObject().GetEngine().Instantiate(page, parent);
    // One pop-up at a time: the settings make way rather than stay open beneath
    // with a second close button showing. Going on to another page is no
    // moment for an advert.
    m_handedOver = true;
    showPopup(false);
}

void Settings::onCloseScreen() {
    if (!m_handedOver && engine::Rng().Range(0, kChanceRange) < kInterstitialBelow && AdsManager::Inst())
        AdsManager::Inst()->showInterstitialAd();
    GetObject().Destroy();
}

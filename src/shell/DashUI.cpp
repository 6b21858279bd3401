/*
 * Runs the dashboard's buttons and its two pop-ups, and writes the player's choices into GS before
 * a scene is loaded. A rule set button stores the mode and slides in the mode pop-up; its buttons
 * then go through onDashboardButtonClick, which names the seats, picks the avatars and starts a
 * match, opens the online panel or closes the pop-up. Both pop-ups are switched on before their
 * opening animation and off only when the closing one ends, so they still count as active while
 * leaving. OnBack relies on that, together with m_modeClosing, to decide what Esc means.
 */
#include "shell/DashUI.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "app_state/PopupSound.h"
#include "app_state/SceneNames.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "engine/Engine.h"
#include "engine/ui/TextField.h"
#include "sdk/share/ShareSheet.h"
#include "services/AdsManager.h"
#include "shell/OnlinePanel.h"
#include "shell/RateRecord.h"
#include "shell/ShellEvents.h"

namespace {

constexpr int kChanceRange = 100;  // draws are 0..99
constexpr int kToastShort = 2;

std::string Upper(std::string s) {
    // Taken as unsigned char because std::toupper is undefined for negative values, which a plain
    // char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

void DashUI::Awake() {
    engine::Current<DashUI>::Set(*this);
}

void DashUI::OnDestroy() {
    engine::Current<DashUI>::Clear(*this);
}

// Start reads fromSplash before clearing it: the first dashboard after launch skips the draws, and
// later entries make them.
void DashUI::Start() {
    GS* gs = GS::Inst();
    if (gs && !gs->fromSplash) {
        const int a = engine::Rng().Range(0, kChanceRange);
        const int b = engine::Rng().Range(0, kChanceRange);
        // The rating draw goes first and shuts out the advert even when no prompt is due. With
        // limits of 16 and 30, 16 entries in 100 check the rating, and 30% of the other 84, about
        // 25 in 100, ask for an interstitial.
        if (b < kRateCheckBelow) {
            if (raterecord::PromptDueNow()) OpenRateUs();
        } else if (a < kInterstitialBelow) {
            if (AdsManager::Inst()) AdsManager::Inst()->showInterstitialAd();
        }
    }
    if (Preloader) Preloader->SetLocalScale(engine::Vector3::Zero());
    if (gs) gs->fromSplash = false;
    if (ModePopup) ModePopup->SetActive(false);
    if (QuitPopup) QuitPopup->SetActive(false);
    // The match's banner has no place here: hidden and destroyed.
    if (AdsManager::Inst()) AdsManager::Inst()->NETWORKA_BannerVisibility(false, true);
}

engine::Object* DashUI::OpenRateUs() {
    GS* gs = GS::Inst();
    if (!gs || !gs->RateUs) return nullptr;
    return GetObject().GetEngine().Instantiate(gs->RateUs, &GetObject());
}

void DashUI::onModeButtonClick(int _index) {
    GS* gs = GS::Inst();
    if (!gs) return;
    gs->PlaySFX(SoundId::ButtonTap);
    // Checked before the cast, so GS never takes a mode outside the enum from a button's number;
    // the pop-up then stays shut.
    if (_index < static_cast<int>(GameMode::Disc) || _index > static_cast<int>(GameMode::FreeStyle)) {
        spdlog::warn("no rule set {}", _index);
        return;
    }
    gs->Mode = static_cast<GameMode>(_index);
    showModePopup(true);
}

// The panel enters from +700 to 0 and leaves from 0 to -700, so it crosses the screen in one
// direction. Each opening puts it back at +700, since the last close left it on the far side.
void DashUI::showModePopup(bool value) {
    if (!ModePopup || !ModeBgPop) return;
    if (value) {
        ModePopup->SetActive(true);
        ModeBgPop->SetLocalPosition({0, kSlideDistance, 0});
        FillNameFields();
    }
    // Set while the panel slides out, so that OnBack ignores Esc until OnPopupAnim clears it.
    m_modeClosing = !value;
    PlayPopupSound(_popupSFX, value);
    // The slide can outlast the dashboard when a scene change destroys it; the reference then
    // reads as empty and the completion does nothing.
    engine::Ref<DashUI> self(this);
    engine::Tweens()
        .MoveLocal(ModeBgPop, {0, value ? 0.0f : -kSlideDistance, 0}, kSlideSeconds)
        .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([self, value] {
            if (self) self->OnPopupAnim(value);
        });
}

void DashUI::FillNameFields() {
    // The names last given, as kept; one that cannot be shown leaves its field to the default.
    const auto& prefs = engine::Preferences::Instance();
    engine::TextField* fields[2] = {Player1Field, Player2Field};
    for (int seat : {0, 1})
        if (engine::TextField* f = fields[seat])
            f->SetValue(CleanSeatName(prefs.GetString(kLocalNameKeys[seat])));
}

// Runs at the end of the slide. Switching the pop-up off any earlier would hide the panel before
// it had moved away.
void DashUI::OnPopupAnim(bool value) {
    if (ModePopup) ModePopup->SetActive(value);
    if (!value) m_modeClosing = false;
}

// Seat names and avatars are set for whichever button was pressed, "close" included. An unknown
// string does no more than that and the tap sound.
void DashUI::onDashboardButtonClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (!gs) return;
    gs->PlaySFX(SoundId::ButtonTap);
    // The typed names are kept only for a match on this device, and only when both fields exist.
    if (str == "local" && Player1Field && Player2Field)
        StoreLocalSeatNames(Player1Field->value, Player2Field->value);
    NameSeats(*gs, str == "computer");
    SelectAvatar();
    if (str == "computer") {
        shellevents::Send(std::string(GameModeName(gs->Mode)) + "Computer");
        // Both kinds of match load the same scene, so this flag has to be set before the load to
        // tell them apart.
        gs->isComputer = true;
        gs->LoadNextScene(scenenames::kPlaying);
    } else if (str == "local") {
        shellevents::Send(std::string(GameModeName(gs->Mode)) + "Local");
        gs->isComputer = false;
        gs->LoadNextScene(scenenames::kPlaying);
    } else if (str == "online") {
        // The rule set is chosen; the online panel takes over from the mode pop-up.
        showModePopup(false);
        if (Online) Online->Open();
    } else if (str == "close") {
        showModePopup(false);
    } else if (str == "snakeLadder") {
        gs->LoadNextScene(scenenames::kSnakeLadderHome);
    }
}

void DashUI::SelectAvatar() {
    if (GS::Inst()) SelectTableAvatars(*GS::Inst());
}

void DashUI::onFooterClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (!gs) return;
    gs->PlaySFX(SoundId::ButtonTap);
    // The event is sent before the string is matched, so "setting" is reported as "SETTING" even
    // when GS has no settings template to open.
    shellevents::Send(Upper(str));
    engine::Engine& eng = GetObject().GetEngine();
    if (str == "setting") {
        if (gs->Settings) eng.Instantiate(gs->Settings, &GetObject());
    } else if (str == "equipments") {
        if (gs->EquipmentsStore) eng.Instantiate(gs->EquipmentsStore, &GetObject());
    } else if (str == "invite") {
        Share();
    } else if (str == "rate") {
        gs->RateApp();
    }
}

// Uses GS unchecked: onFooterClick, which calls it, has already returned if there is none.
void DashUI::Share() {
    GS* gs = GS::Inst();
    const std::string subject = engine::AppServices::ProductName() + engine::AppServices::Version();
    const std::string text = gs->_shareTxt + "\n " + gs->getShareRateUrl();
    switch (engine::ShareSheet::Share(gs->GameIconPath, subject, text)) {
        case engine::ShareOutcome::Composer:
            break;
        case engine::ShareOutcome::Clipboard:
            gs->ShowToastMsg("Invite copied to the clipboard: paste it to a friend!", kToastShort);
            break;
        case engine::ShareOutcome::Nothing:
            gs->ShowToastMsg("Sharing is not available on this device.", kToastShort);
            break;
    }
}

// The quit question is tested first, then the mode pop-up; only with neither active does Esc ask
// about quitting. While the mode pop-up is sliding out, Esc is swallowed, so it neither restarts
// the close nor brings up the question.
void DashUI::OnBack() {
    if (QuitPopup && QuitPopup->ActiveSelf()) {
        showQuitPopup(false);
    } else if (ModePopup && ModePopup->ActiveSelf()) {
        if (!m_modeClosing) onDashboardButtonClick("close");
    } else {
        if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
        showQuitPopup(true);
    }
}

void DashUI::showQuitPopup(bool value) {
    if (!QuitPopup || !QuitBgPop) return;
    if (value) {
        QuitPopup->SetActive(true);
        // Starts from nothing so that the panel grows in, whatever scale it was left at.
        QuitBgPop->SetLocalScale(engine::Vector3::Zero());
    }
    PlayPopupSound(_popupSFX, value);
    // Only the pop-up is needed at the end, so the handler holds a reference to that object and
    // not to the dashboard.
    engine::Ref<engine::Object> popup(QuitPopup);
    engine::Tweens()
        .Scale(QuitBgPop, value ? engine::Vector3::One() : engine::Vector3::Zero(), kSlideSeconds)
        .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([popup, value] {
            if (auto* p = popup.Get()) p->SetActive(value);
        });
}

void DashUI::onQuitClick(const std::string& str) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    if (str == "quit") {
        engine::AppServices::Quit();
    } else if (str == "stay") {
        showQuitPopup(false);
    }
}

/*
 * Turns button clicks into changes of the kept game settings, pop-up visibility and scene loads. A
 * new game takes two clicks: a count button stores the player count and slides the mode pop-up in,
 * then a click there stores who plays the other seats and loads the board, whose referee reads
 * both values. The way back to the dashboard is a sequence registered in Awake, because it waits
 * before it loads.
 */
#include "snakeladder/ButtonControl.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "app_state/PopupSound.h"
#include "backends/os/AppServices.h"
#include "engine/Engine.h"
#include "ids/SoundId.h"
#include "snakeladder/GameControl.h"

namespace {

const char* const kHomeSequence = "showHomeScreen";

}  // namespace

void ButtonControl::Awake() {
    RegisterSequence(kHomeSequence, [this] { return showHomeScreen(); });
}

void ButtonControl::Start() {
    if (menuPanel) menuPanel->SetActive(false);
    if (ModePopup) ModePopup->SetActive(false);
    if (LeavePopup) LeavePopup->SetActive(false);
}

void ButtonControl::ChoosePlayers(int count) {
    showModePopup(true);
    GameControl::nofPlayers() = count;
}

void ButtonControl::oneP() {
    ChoosePlayers(1);
}
void ButtonControl::twoP() {
    ChoosePlayers(2);
}
void ButtonControl::threeP() {
    ChoosePlayers(3);
}
void ButtonControl::fourP() {
    ChoosePlayers(4);
}

void ButtonControl::onDashboardButtonClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (gs) {
        gs->PlaySFX(SoundId::ButtonTap);
        gs->player1Name = "YOU";
        gs->player2Name = str == "computer" ? "COMPUTER" : "OPPONENT";
    }
    if (str == "computer" || str == "local") {
        // Written for "local" too: the flag outlives the scene, so an earlier game against the
        // computer would otherwise leave it true here.
        GameControl::vsComputer() = str == "computer";
        // Alone against the computer is a game of two: you and it.
        if (GameControl::vsComputer() && GameControl::nofPlayers() == 1) GameControl::nofPlayers() = 2;
        GetObject().GetEngine().LoadScene(kBoardScene);
    } else if (str == "close") {
        showModePopup(false);
    } else if (str == "closeSnakeLadder") {
        // The overlay is shown and hidden by its scale, not by SetActive; showHomeScreen scales it
        // back to 0 if there is no dashboard to load.
        if (Preloader) Preloader->SetLocalScale({1, 1, 1});
        StartSequence(kHomeSequence);
    }
}

// Opening activates the pop-up first and slides its panel from 700 to 0. Closing slides it on to
// -700 and deactivates the pop-up only when the slide ends, or it would vanish before moving.
void ButtonControl::showModePopup(bool value) {
    if (value && ModePopup) ModePopup->SetActive(true);
    if (value && ModeBgPop) ModeBgPop->SetLocalPosition({0, kPopupSlide, 0});
    // The pop-up's own source, muted with sound off like the dashboard's pop-ups.
    PlayPopupSound(_popupSFX, value);
    if (!ModeBgPop) {
        OnPopupAnim(value);
        return;
    }
    // The callback runs up to 0.3 seconds later, when a scene load may have removed this
    // component, so it tests a handle first.
    engine::Ref<ButtonControl> self(this);
    GetObject()
        .GetEngine()
        .Tweens()
        .MoveLocal(ModeBgPop, {0, value ? 0 : -kPopupSlide, 0}, kPopupSeconds)
        .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([self, value] {
            if (self) self->OnPopupAnim(value);
        });
}

void ButtonControl::OnPopupAnim(bool value) {
    if (ModePopup) ModePopup->SetActive(value);
}

engine::Sequence ButtonControl::showHomeScreen() {
    co_await engine::WaitRealtime(engine::Rng().Range(kHomeWaitMin, kHomeWaitMax));
    if (!engine::Engine::HasScene(kMainDashboard)) {
        // A build without the main dashboard: stay here, usable, rather than behind the overlay.
        spdlog::warn("no scene {} to go back to; staying on the Snake & Ladder home", kMainDashboard);
        if (Preloader) Preloader->SetLocalScale({0, 0, 1});
        co_return;
    }
    if (GS::Inst())
        GS::Inst()->LoadNextScene(kMainDashboard);
    else
        GetObject().GetEngine().LoadScene(kMainDashboard);
}

void ButtonControl::PlayBtn() {
    GetObject().GetEngine().LoadScene(kHomeScene);
    if (menuPanel) menuPanel->SetActive(false);
}

// The player count and the computer flag survive the reload, so the same seats play again.
void ButtonControl::ResetBtn() {
    GetObject().GetEngine().LoadScene(kBoardScene);
}

void ButtonControl::QuitBtn() {
    engine::AppServices::Quit();
}

void ButtonControl::CancelBtn() {
    if (menuPanel) menuPanel->SetActive(false);
}

// Without a leave question to show, Esc goes home even in mid-game.
void ButtonControl::BoardBack() {
    if (GameControl::gameOver() || !LeavePopup) {
        PlayBtn();
        return;
    }
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::PopUpOpens);
    LeavePopup->SetActive(true);
}

void ButtonControl::onLeaveClick(const std::string& str) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    if (str == "leave") {
        PlayBtn();
    } else if (str == "stay") {
        if (LeavePopup) LeavePopup->SetActive(false);
    }
}

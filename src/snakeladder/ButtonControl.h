#pragma once
// The menus of the Snake & Ladder game. On its home scene: the four
// player-count buttons, the mode pop-up that starts a game and the way back to
// the main dashboard; on the board: the menu panel with play (back to the
// game's home), reset (the same game again), quit and cancel, and the
// question Esc asks before a game under way is left. Its values for the game
// itself are the player count and whether the computer takes the other seats,
// written into GameControl::nofPlayers() and GameControl::vsComputer() before the
// board scene loads. Each scene binds the buttons it has; the fields it has
// not are left empty.
#include <string>

#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

class ButtonControl : public engine::Component {
public:
    // Scene data.
    engine::Object* menuPanel = nullptr;  // play, reset, quit, cancel
    engine::Object* ModePopup = nullptr;  // the mode pop-up as a whole ("computer", "local", "close")
    engine::Object* ModeBgPop = nullptr;  // its panel, which slides in and out
    engine::SoundSource* _popupSFX = nullptr;
    engine::Object* Preloader = nullptr;   // the busy overlay shown on the way back to the dashboard
    engine::Object* LeavePopup = nullptr;  // the board's "leave the game?" question

    // Scene names, and the slide of the mode pop-up (canvas units, seconds).
    static constexpr const char* kHomeScene = "DashboardSnakeLadder";
    static constexpr const char* kBoardScene = "SnakeLadderPlayUI";
    static constexpr const char* kMainDashboard = "Dashboard";
    static constexpr float kPopupSlide = 700;
    static constexpr float kPopupSeconds = 0.3f;
    static constexpr float kHomeWaitMin = 1.0f;  // real seconds before the dashboard loads
    static constexpr float kHomeWaitMax = 2.0f;

    void oneP();
    void twoP();
    void threeP();
    void fourP();
    void onDashboardButtonClick(const std::string& str);
    void PlayBtn();
    void ResetBtn();
    void QuitBtn();
    void CancelBtn();
    // Esc on the board: a game under way asks first; a won game goes home.
    void BoardBack();
    // The leave question's buttons: "leave" goes to the game's home, "stay" plays on.
    void onLeaveClick(const std::string& str);

    void Awake() override;
    void Start() override;

private:
    void showModePopup(bool value);
    void OnPopupAnim(bool value);
    void ChoosePlayers(int count);
    engine::Sequence showHomeScreen();
};

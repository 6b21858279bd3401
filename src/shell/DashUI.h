#pragma once
// The main dashboard: pick a rule set and an opponent and start a match, go to
// Snake & Ladder, or open the footer's settings, store, invite and rating.
// Everything it decides goes into GS, which the match reads. Each time the
// dashboard is entered again (not straight after launch) it may ask for a
// rating or show an interstitial.
#include <string>

#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"

class OnlinePanel;
namespace engine {
class TextField;
}

class DashUI : public engine::Component {
public:
    static DashUI* Inst() { return engine::Current<DashUI>::Get(); }

    // --- Scene data ---------------------------------------------------------
    engine::SoundSource* _popupSFX = nullptr;  // the mode pop-up's open and close sounds
    engine::Object* ModePopup = nullptr;       // the mode pop-up; active while open or moving
    engine::Object* ModeBgPop = nullptr;       // its panel, the part that slides
    engine::Object* Preloader = nullptr;       // the busy overlay, hidden at start
    engine::Object* QuitPopup = nullptr;       // "quit the game?", asked by Esc with nothing open
    engine::Object* QuitBgPop = nullptr;       // its panel, the part that grows
    OnlinePanel* Online = nullptr;             // the online panel: create or join a match with a friend
    // The two players' names on the mode pop-up, for a match on this device; empty: PLAYER 1 and 2.
    engine::TextField* Player1Field = nullptr;
    engine::TextField* Player2Field = nullptr;

    // Chances of the re-entry draws, out of 100.
    static constexpr int kRateCheckBelow = 16;
    static constexpr int kInterstitialBelow = 30;
    static constexpr float kSlideDistance = 700;  // canvas units the pop-up panel slides
    static constexpr float kSlideSeconds = 0.3f;

    // --- Handlers bound to the scene's buttons ---------------------------------
    void onModeButtonClick(int _index);
    void onDashboardButtonClick(const std::string& str);
    void onFooterClick(const std::string& str);
    // The quit question: "quit" or "stay".
    void onQuitClick(const std::string& str);
    // Esc: closes the mode pop-up when open, else asks whether to quit.
    void OnBack();

    void showModePopup(bool value);
    void OnPopupAnim(bool value);
    void SelectAvatar();
    void showQuitPopup(bool value);
    // The rate-us pop-up under the dashboard; null when there is no template.
    engine::Object* OpenRateUs();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Share();
    void FillNameFields();
    bool m_modeClosing = false;
};

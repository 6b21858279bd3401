#pragma once
// The settings pop-up, a copy of GS's template opened from the dashboard's
// footer and from the match's settings button: the version line, the sound,
// vibration and aim guide switches, the statistics page, more games, rating, a feedback
// e-mail, and close. It slides in from above and out below, and is destroyed
// once the slide ends; a page it opens (statistics, the offline rate-us) takes
// its place rather than opening over it.
#include <string>
#include <vector>

#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class Settings : public engine::Component {
public:
    static Settings* Inst() { return engine::Current<Settings>::Get(); }

    // --- Template data --------------------------------------------------------
    engine::SoundSource* _popupSFX = nullptr;
    engine::Text* versionNumber = nullptr;
    engine::Image* soundImage = nullptr;
    engine::Image* vibrateImage = nullptr;
    engine::Image* aimGuideImage = nullptr;
    std::vector<engine::SpritePtr> toggleSprite;  // [0] on, [1] off
    engine::Object* popup = nullptr;              // the panel that slides
    // Shown when no mail program opens the feedback e-mail: the address to write to.
    engine::Text* feedbackNote = nullptr;

    // The match's board, where an offline "rate" puts the rate-us pop-up when
    // no dashboard is live; the match's scene sets it.
    // Kept by the running engine (each match its own).
    struct Board {
        engine::Ref<engine::Object> board;
    };
    static engine::Ref<engine::Object>& MatchBoard() { return engine::Engine::Current().Kept<Board>().board; }

    static constexpr int kInterstitialBelow = 30;  // out of 100, on close
    // The feedback e-mail; the address is a setting.
    static std::string SupportEmail;
    static constexpr const char* kFeedbackSubject = "Carrom Feedback";
    static constexpr const char* kFeedbackBody = "My Feedback";

    void onSettingsBtn(const std::string& str);
    void showPopup(bool value);
    void SendEmail();
    // Percent-encoding with %20 for a space (never "+": mail apps show it as is).
    static std::string MyEscapeURL(const std::string& url);
    static std::string FeedbackLink();
    void onCloseScreen();
    bool Closing() const { return m_closing; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowSwitches();
    engine::Object* RateUsParent() const;
    void HandOver(const engine::Template& page, engine::Object* parent);
    bool m_closing = false;
    bool m_handedOver = false;  // closing for another page: no advert
};

#pragma once
// The dashboard's offer to go back into an online match the game was closed
// (or killed) in: a small pop-up, shown at the dashboard's start while the
// saved match (services/online/SavedMatch) is recent enough for the other
// player to be waiting still. RESUME comes back into the match as the same
// player (the same client id, so the broker still holds what was sent
// meanwhile); LEAVE drops it and tells the other player this one has left.
// Esc closes the offer and keeps the match saved until it is too old.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "services/online/OnlineSession.h"

class ResumeOffer : public engine::Component {
public:
    static ResumeOffer* Inst() { return engine::Current<ResumeOffer>::Get(); }

    // --- Scene data ---------------------------------------------------------
    engine::Object* Popup = nullptr;
    engine::Text* Line = nullptr;  // which match, with whom

    static constexpr const char* kLine = "Your online match %s is still on. Go back to it?";
    static constexpr double kFarewellSeconds = 5.0;  // a LEAVE's goodbye waits this long for the broker

    // "resume", "leave", "close".
    void onResumeClick(const std::string& str);
    bool IsOpen() const { return Popup && Popup->ActiveSelf(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFrames() const override { return m_farewell != nullptr; }

private:
    void Show(bool on);
    // A session only to say goodbye: stopped once it has said it, or after kFarewellSeconds.
    std::shared_ptr<online::OnlineSession> m_farewell;
    double m_farewellUntil = 0;
};

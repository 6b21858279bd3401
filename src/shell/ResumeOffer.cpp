/*
 * Offers a recent saved online match when the dashboard starts and carries out the answer. RESUME
 * and LEAVE both start a session from the saved match; RESUME hands it to OnlinePanel, while LEAVE
 * keeps it in m_farewell. WantsFrames is true as long as m_farewell is set, and Update uses those
 * frames to stop and release it.
 */
#include "shell/ResumeOffer.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>

#include "app_state/GS.h"
#include "backends/os/Preferences.h"
#include "engine/Engine.h"
#include "services/online/BrokerSettings.h"
#include "services/online/SavedMatch.h"
#include "shell/OnlinePanel.h"

namespace {

// Steady rather than system time, so setting the clock cannot stretch or cut the goodbye's wait.
double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void ResumeOffer::Awake() {
    engine::Current<ResumeOffer>::Set(*this);
}

void ResumeOffer::OnDestroy() {
    engine::Current<ResumeOffer>::Clear(*this);
    // A dashboard left during the wait stops the session here, without waiting for the broker.
    if (m_farewell) m_farewell->Stop("leave", /*matchOver=*/true);
    m_farewell.reset();
}

void ResumeOffer::Start() {
    auto saved = online::SavedMatch::Recent(engine::Preferences::Instance(), online::SavedMatch::Now());
    if (saved && Line) {
        char text[160];
        std::snprintf(text, sizeof text, kLine, saved->code.Display().c_str());
        Line->text = text;
    }
    Show(saved.has_value());
}

void ResumeOffer::Show(bool on) {
    if (Popup) Popup->SetActive(on);
}

void ResumeOffer::Update() {
    if (!m_farewell) return;
    // Said once connected; the goodbye and the cleared state go out before the connection closes.
    if (m_farewell->BrokerConnected() || Wall() > m_farewellUntil) {
        m_farewell->Stop("leave", /*matchOver=*/true);
        m_farewell.reset();
    }
}

void ResumeOffer::onResumeClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (gs) gs->PlaySFX(SoundId::ButtonTap);
    engine::Preferences& prefs = engine::Preferences::Instance();
    if (str == "close") {
        Show(false);
        return;
    }
    if (str != "resume" && str != "leave") return;
    // Hidden before the checks below, so an expired match or a failed start leaves no offer on
    // screen.
    Show(false);
    // Read again: the offer may have waited longer than the match.
    auto saved = online::SavedMatch::Recent(prefs, online::SavedMatch::Now());
    if (!saved) return;
    const engine::MqttOptions broker = online::BrokerSettings::ForThisRun(prefs).Options();
    auto session =
        std::make_shared<online::OnlineSession>(GetObject().GetEngine().MainQueue(), saved->Config(broker));
    std::string error;
    if (!session->Start(&error)) {
        spdlog::warn("online: the saved match {} cannot be resumed: {}", saved->code.Display(), error);
        online::SavedMatch::Clear(prefs);
        return;
    }
    if (str == "leave") {
        // Cleared at once, not after the goodbye, so the match is not offered again even if the
        // broker is never reached.
        online::SavedMatch::Clear(prefs);
        m_farewell = std::move(session);
        m_farewellUntil = Wall() + kFarewellSeconds;
        return;
    }
    spdlog::info("online: resuming match {}", saved->code.Display());
    if (gs) OnlinePanel::PlayMatch(*gs, std::move(session));
}

#pragma once
// The dashboard's panel for a match against a friend on another computer,
// opened by the mode pop-up's "ONLINE". Its pages:
//   Choose  "CREATE", "JOIN", the broker in use and a button to change it;
//   Create  a fresh match code in large letters, what the connection is
//           doing, and "SEND CODE", which hands the code to the invite share
//           sheet; the match starts when the friend has joined;
//   Join    a field for the friend's code (typing, pasting, Backspace, Return
//           to join, Esc to go back), and why a join failed;
//   Broker  host, port, TLS, user name and password, kept with the preferences.
// Esc (and each page's back arrow) goes back one page: Create, Join and
// Broker lead to Choose, Choose to the dashboard. Leaving Create or Join ends
// its broker connection; nothing is left behind on the broker but the
// match's retained hello, which a later match code never meets.
//
// Once the two sides have met, the session is handed to GS (GS::online) with
// the host's rule set and skins, and the match is loaded.
#include <memory>
#include <string>

#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "services/online/OnlineSession.h"

class GS;

class OnlinePanel : public engine::Component {
public:
    static OnlinePanel* Inst() { return engine::Current<OnlinePanel>::Get(); }

    enum class Page { Choose, Create, Join, Broker };

    // --- Scene data ---------------------------------------------------------
    engine::Object* Popup = nullptr;  // the whole pop-up; active while open
    engine::Object* ChoosePage = nullptr;
    engine::Object* CreatePage = nullptr;
    engine::Object* JoinPage = nullptr;
    engine::Object* BrokerPage = nullptr;
    engine::Text* BrokerLine = nullptr;    // Choose: the broker in use
    engine::Text* CodeText = nullptr;      // Create: the code, as read aloud
    engine::Text* CreateStatus = nullptr;  // Create: connecting, waiting, failed
    engine::TextField* CodeField = nullptr;
    engine::Text* JoinStatus = nullptr;
    engine::TextField* HostField = nullptr;
    engine::TextField* PortField = nullptr;
    engine::TextField* UserField = nullptr;
    engine::TextField* PasswordField = nullptr;
    engine::Image* TlsSwitch = nullptr;
    engine::Text* BrokerStatus = nullptr;
    engine::SpritePtr SwitchOn, SwitchOff;
    engine::SoundSource* _popupSFX = nullptr;
    double joinWaitSeconds = 8.0;  // how long a join listens for the host before "no such match"

    // What the pages say (the system's own texts).
    static constexpr const char* kConnecting = "Connecting to the broker...";
    static constexpr const char* kWaiting = "Waiting for your friend to join...";
    static constexpr const char* kLookingUp = "Looking for the match...";
    static constexpr const char* kNoBroker = "The broker cannot be reached. Check its address in BROKER.";
    static constexpr const char* kBrokerRefused = "The broker refused the connection: ";
    static constexpr const char* kBadCode = "That is not a match code. Check it and try again.";
    static constexpr const char* kNoSuchMatch = "No match with this code is waiting.";
    static constexpr const char* kMatchFull = "This match already has two players.";
    static constexpr const char* kOtherVersion =
        "Your friend's game speaks another protocol version (%d; this one speaks %d). Both need the same "
        "version of the game.";
    static constexpr const char* kBadHost = "The host is not a host name or address.";
    static constexpr const char* kBadPort = "The port must be a number from 1 to 65535.";
    static constexpr const char* kSaved = "Saved.";
    static constexpr double kNoBrokerAfterSeconds = 6.0;  // connecting this long without success: say so

    // --- Handlers bound to the scene's buttons --------------------------------
    // "create", "join", "broker", "joinGo", "send", "tls", "save", "back", "close".
    void onOnlineClick(const std::string& str);
    void Open();
    // Esc and the back arrows: one page back, from Choose out to the dashboard.
    void OnBack();
    void Close();

    // Opens the match with a session that has met the other player (here, or resumed after a restart).
    static void PlayMatch(GS& gs, std::shared_ptr<online::OnlineSession> session);

    Page CurrentPage() const { return m_page; }
    bool IsOpen() const { return Popup && Popup->ActiveSelf(); }
    online::OnlineSession* Session() const { return m_session.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFrames() const override { return m_session != nullptr; }

private:
    void Show(Page page);
    void StartSession(online::Role role, const online::MatchCode& code);
    void EndSession();
    void OnSessionEvent(online::SessionEvent e, const std::string& detail);
    void SetStatus(const std::string& text);
    void StartMatch();
    void SendCode();
    void FillBrokerPage();
    void SaveBroker();

    Page m_page = Page::Choose;
    std::shared_ptr<online::OnlineSession> m_session;
    std::unique_ptr<online::MatchCode> m_code;
    double m_connectingSince = 0;
    bool m_tls = false;
};

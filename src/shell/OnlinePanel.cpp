/*
 * Runs the online pop-up: its pages, the match code, the broker settings and the session that
 * looks for the other player. Button presses arrive by name in onOnlineClick; creating or joining
 * leads to StartSession. Update then drives the session, whose events come back through
 * OnSessionEvent to set the status text, end the session or start the match. The panel holds one
 * session at a time in m_session, until PlayMatch moves it into GS.
 */
#include "shell/OnlinePanel.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <chrono>
#include <cstdio>

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "app_state/PopupSound.h"
#include "app_state/SceneNames.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "engine/Engine.h"
#include "sdk/share/ShareSheet.h"
#include "services/online/BrokerSettings.h"
#include "shell/ShellEvents.h"

namespace {

constexpr int kToastShort = 2;

// The network's clock: a broker answers in wall-clock time, whatever the game's frames do.
double WallSeconds() {
    // A steady clock, so changing the system's date cannot stretch or cut a wait. Only the
    // difference between two readings has a meaning.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Gives the capital form of one ASCII letter, or a digit as it is, and an empty string for
// everything else: "k" becomes "K", while a character of several bytes gives nothing.
std::string CodeCharacter(const std::string& c) {
    if (c == "-" || c == " ") return "";
    if (c.size() != 1) return "";
    const char ch = c[0];
    if (ch >= 'a' && ch <= 'z') return std::string(1, static_cast<char>(ch - 'a' + 'A'));
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return c;
    return "";
}

std::string HostCharacter(const std::string& c) {
    if (c.size() != 1) return "";
    // isalnum is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the unsigned type.
    const unsigned char ch = static_cast<unsigned char>(c[0]);
    return (std::isalnum(ch) || ch == '.' || ch == '-' || ch == ':' || ch == '_') ? c : "";
}

std::string DigitCharacter(const std::string& c) {
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c : "";
}

}  // namespace

void OnlinePanel::Awake() {
    engine::Current<OnlinePanel>::Set(*this);
}

void OnlinePanel::OnDestroy() {
    engine::Current<OnlinePanel>::Clear(*this);
    // Stops a session still held here. One already handed to GS is unaffected, since m_session is
    // empty by then.
    EndSession();
}

void OnlinePanel::Start() {
    if (CodeField) {
        CodeField->accept = CodeCharacter;
        CodeField->maxLength = online::kCodeSymbols + 1;
        // The callback holds a Ref and tests it, so a submit that comes after the panel is gone
        // does nothing.
        engine::Ref<OnlinePanel> self(this);
        CodeField->onSubmit = [self](const std::string&) {
            if (self) self->onOnlineClick("joinGo");
        };
    }
    if (HostField) HostField->accept = HostCharacter;
    if (PortField) {
        PortField->accept = DigitCharacter;
        // Five digits are enough for 65535; SaveBroker checks the range itself.
        PortField->maxLength = 5;
    }
    if (UserField) UserField->maxLength = online::kMaxBrokerUser;
    if (PasswordField) PasswordField->secret = true;
}

void OnlinePanel::Open() {
    if (!Popup) return;
    Popup->SetActive(true);
    PlayPopupSound(_popupSFX, true);
    Show(Page::Choose);
}

void OnlinePanel::Close() {
    // Comes before the Popup test, so the session ends even when there is no pop-up to hide.
    EndSession();
    if (!Popup) return;
    PlayPopupSound(_popupSFX, false);
    Popup->SetActive(false);
}

void OnlinePanel::Show(Page page) {
    m_page = page;
    // Pages are switched off before the one shown is switched on, so its field takes the keyboard last.
    for (engine::Object* p : {ChoosePage, CreatePage, JoinPage, BrokerPage})
        if (p) p->SetActive(false);
    engine::Object* shown = page == Page::Choose   ? ChoosePage
                            : page == Page::Create ? CreatePage
                            : page == Page::Join   ? JoinPage
                                                   : BrokerPage;
    if (shown) shown->SetActive(true);
    if (page == Page::Choose && BrokerLine) {
        // The same settings StartSession connects with. The broker page shows what Load returns
        // instead.
        const online::BrokerSettings b = online::BrokerSettings::ForThisRun(engine::Preferences::Instance());
        BrokerLine->text = "Broker: " + b.Describe();
    }
    if (page == Page::Join) {
        if (JoinStatus) JoinStatus->text = "";
        if (CodeField) CodeField->Focus();
    }
    if (page == Page::Broker) {
        FillBrokerPage();
        if (HostField) HostField->Focus();
    }
}

void OnlinePanel::onOnlineClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (gs) gs->PlaySFX(SoundId::ButtonTap);
    if (str == "create") {
        // Kept in a member because SendCode later shares the very code the host session was
        // started with.
        m_code = std::make_unique<online::MatchCode>(online::MatchCode::Random());
        if (CodeText) CodeText->text = m_code->Display();
        // The page changes before the session starts, because SetStatus chooses its text line by
        // m_page.
        Show(Page::Create);
        StartSession(online::Role::Host, *m_code);
    } else if (str == "join") {
        if (CodeField) CodeField->Clear();
        Show(Page::Join);
    } else if (str == "joinGo") {
        if (m_session) return;  // already looking
        auto code = online::MatchCode::Parse(CodeField ? CodeField->value : "");
        if (!code) {
            SetStatus(kBadCode);
            return;
        }
        StartSession(online::Role::Guest, *code);
    } else if (str == "broker") {
        Show(Page::Broker);
    } else if (str == "tls") {
        // Changes only the panel's copy. SaveBroker stores it; opening the page again brings back
        // the stored value.
        m_tls = !m_tls;
        if (TlsSwitch) TlsSwitch->sprite = m_tls ? SwitchOn : SwitchOff;
    } else if (str == "save") {
        SaveBroker();
    } else if (str == "send") {
        SendCode();
    } else if (str == "back") {
        OnBack();
    } else if (str == "close") {
        Close();
    }
}

void OnlinePanel::OnBack() {
    if (!IsOpen()) return;
    if (m_page == Page::Choose) {
        Close();
        return;
    }
    EndSession();
    Show(Page::Choose);
}

void OnlinePanel::StartSession(online::Role role, const online::MatchCode& code) {
    // An earlier session is stopped before its replacement is made, so two never run side by side
    // from here.
    EndSession();
    GS* gs = GS::Inst();
    online::SessionConfig config;
    config.role = role;
    config.code = code;
    const online::BrokerSettings broker = online::BrokerSettings::ForThisRun(engine::Preferences::Instance());
    config.broker = broker.Options();
    config.joinWaitSeconds = joinWaitSeconds;
    // Host and guest alike put their own mode and skins in the config; PlayMatch later takes the
    // mode from the session's Rules(). Without GS the config keeps its defaults.
    if (gs) {
        config.rules = static_cast<int>(gs->Mode);
        config.skins = {.striker = gs->StrikerIndex, .tokan = gs->TokanIndex, .board = gs->BoardIndex};
    }
    m_session = std::make_shared<online::OnlineSession>(GetObject().GetEngine().MainQueue(), config);
    // The session can outlive this panel once GS owns it, so its events go through a tested Ref
    // too.
    engine::Ref<OnlinePanel> self(this);
    m_session->OnEvent([self](online::SessionEvent e, const std::string& detail) {
        if (self) self->OnSessionEvent(e, detail);
    });
    std::string error;
    if (!m_session->Start(&error)) {
        // Dropped at once, so "joinGo", which ignores presses while a session exists, works again
        // after a failed start.
        m_session.reset();
        SetStatus(error);
        return;
    }
    m_connectingSince = WallSeconds();
    SetStatus(kConnecting);
}

void OnlinePanel::EndSession() {
    if (!m_session) return;
    m_session->Stop();
    m_session.reset();
}

void OnlinePanel::Update() {
    if (!m_session) return;
    const double now = WallSeconds();
    m_session->Update(now);
    // The pointer is tested again because an event handled during Update may have emptied it. With
    // a start at 100, the text appears once the clock is past 106. The session is kept, so a later
    // Connected still replaces the message.
    if (m_session && !m_session->BrokerConnected() && now - m_connectingSince > kNoBrokerAfterSeconds)
        SetStatus(kNoBroker);
}

void OnlinePanel::SetStatus(const std::string& text) {
    // Outside Create the text goes to Join's line, which Show clears when that page opens.
    engine::Text* status = m_page == Page::Create ? CreateStatus : JoinStatus;
    if (status) status->text = text;
}

void OnlinePanel::OnSessionEvent(online::SessionEvent e, const std::string& detail) {
    switch (e) {
        case online::SessionEvent::Connected:
            m_connectingSince = WallSeconds();
            SetStatus(m_page == Page::Create ? kWaiting : kLookingUp);
            break;
        case online::SessionEvent::ConnectionLost:
            // The wait is counted afresh, so a lost connection gets the full time before the
            // broker is called unreachable.
            m_connectingSince = WallSeconds();
            SetStatus(kConnecting);
            break;
        case online::SessionEvent::BrokerRefused:
            // EndSession leaves the status text alone, so the reason stays on the page while the
            // panel is free for another try.
            SetStatus(kBrokerRefused + detail);
            EndSession();
            break;
        case online::SessionEvent::NoSuchMatch:
            SetStatus(kNoSuchMatch);
            EndSession();
            break;
        case online::SessionEvent::MatchFull:
            SetStatus(kMatchFull);
            EndSession();
            break;
        case online::SessionEvent::VersionRefused: {
            char text[256];
            // The first number is the friend's version, read from the detail text: "3" gives 3,
            // and text without leading digits gives 0.
            std::snprintf(text, sizeof text, kOtherVersion, std::atoi(detail.c_str()),
                          online::kProtocolVersion);
            SetStatus(text);
            EndSession();
            break;
        }
        case online::SessionEvent::Admitted:
            StartMatch();
            break;
        default:
            break;
    }
}

void OnlinePanel::StartMatch() {
    GS* gs = GS::Inst();
    if (!gs || !m_session) return;
    // Moving the pointer leaves m_session empty, so Update no longer drives the session and
    // closing the panel does not stop it.
    PlayMatch(*gs, std::move(m_session));
    m_session.reset();
}

void OnlinePanel::PlayMatch(GS& g, std::shared_ptr<online::OnlineSession> session) {
    GS* gs = &g;
    // The host's rule set and skins; each player sees their own side at the bottom.
    gs->Mode = static_cast<GameMode>(session->Rules());
    // Rules() had to be read before this move; from here on the session is reached through
    // gs->online, as the parameter is empty.
    gs->online = std::move(session);
    gs->isComputer = false;
    NameOnlineSeats(*gs);
    // The guest plays the top side: its name is the top seat's.
    if (gs->online->GetRole() == online::Role::Guest) std::swap(gs->player1Name, gs->player2Name);
    SelectTableAvatars(*gs);
    shellevents::Send(std::string(GameModeName(gs->Mode)) + "Online");
    // Asked for last, when the mode, session, names and avatars are already set in GS.
    gs->LoadNextScene(scenenames::kPlaying);
}

void OnlinePanel::SendCode() {
    GS* gs = GS::Inst();
    // There is a code only after "create" has been pressed at least once.
    if (!gs || !m_code) return;
    const std::string subject = engine::AppServices::ProductName() + engine::AppServices::Version();
    const std::string text = "Play carrom with me! Open ONLINE, choose JOIN and type the code " +
                             m_code->Display() + "\n " + gs->getShareRateUrl();
    switch (engine::ShareSheet::Share(gs->GameIconPath, subject, text)) {
        case engine::ShareOutcome::Composer:
            break;
        case engine::ShareOutcome::Clipboard:
            gs->ShowToastMsg("The code is on the clipboard: paste it to your friend!", kToastShort);
            break;
        case engine::ShareOutcome::Nothing:
            gs->ShowToastMsg("Sharing is not available on this device.", kToastShort);
            break;
    }
}

void OnlinePanel::FillBrokerPage() {
    const online::BrokerSettings b = online::BrokerSettings::Load(engine::Preferences::Instance());
    if (HostField) HostField->SetValue(b.host);
    if (PortField) PortField->SetValue(std::to_string(b.port));
    if (UserField) UserField->SetValue(b.user);
    if (PasswordField) PasswordField->SetValue(b.password);
    m_tls = b.tls;
    if (TlsSwitch) TlsSwitch->sprite = m_tls ? SwitchOn : SwitchOff;
    if (BrokerStatus) BrokerStatus->text = "";
}

void OnlinePanel::SaveBroker() {
    // Starts from the stored settings, so a value whose field is absent from the scene is saved
    // unchanged.
    online::BrokerSettings b = online::BrokerSettings::Load(engine::Preferences::Instance());
    const std::string host = HostField ? HostField->value : b.host;
    if (!online::ValidBrokerHost(host)) {
        if (BrokerStatus) BrokerStatus->text = kBadHost;
        return;
    }
    const std::string portText = PortField ? PortField->value : std::to_string(b.port);
    // Empty or overlong text counts as 0 and fails the range check, and the length limit keeps
    // atoi from overflowing. "70000" is read as a number but refused as above 65535.
    const int port = portText.empty() || portText.size() > 5 ? 0 : std::atoi(portText.c_str());
    if (port < 1 || port > 65535) {
        if (BrokerStatus) BrokerStatus->text = kBadPort;
        return;
    }
    // Reached only when host and port have both passed, so a refused entry leaves the stored
    // settings as they were.
    b.host = host;
    b.port = port;
    b.tls = m_tls;
    if (UserField) b.user = UserField->value;
    if (PasswordField) b.password = PasswordField->value;
    engine::Preferences& prefs = engine::Preferences::Instance();
    b.Save(prefs);
    prefs.Save();
    spdlog::info("online: the broker is now {}", b.Describe());
    if (BrokerStatus) BrokerStatus->text = kSaved;
}

#pragma once
// A carrom match against a friend on another computer: it binds the board to
// the online match link (services/online/MatchLink). This side's shots go out
// as intents with their turn number, the other side's come in and are played
// on this table through BoardScript::Shoot, exactly as a local shot; after each
// turn both sides publish the checksum of the resting table and match state,
// and the host its text forms (retained, for a player who comes back).
//
// The turn timer runs as for two players on one device; the side whose turn
// it is decides its own time-out and tells the other. When the other player's
// connection is gone a banner says so and the match waits; after 60 s without
// them this player may claim the win or leave.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "carrom/ShotIntent.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "services/online/MatchLink.h"

class BoardScript;

class OnlineMatch : public engine::Component {
public:
    static OnlineMatch* Inst() { return engine::Current<OnlineMatch>::Get(); }

    // --- Scene data ---------------------------------------------------------
    BoardScript* board = nullptr;
    engine::Object* Banner = nullptr;  // "your friend's connection is gone"
    engine::Text* BannerTitle = nullptr;
    engine::Text* BannerText = nullptr;
    engine::Object* ClaimButtons = nullptr;  // claim the win / leave, after kClaimAfterSeconds

    // Seconds for the away time and the round trips; the steady clock when empty (a test runs it ahead).
    std::function<double()> clock;
    // The match is saved with the preferences to resume after a restart (not the harness's matches).
    bool keepSaved = true;

    // The saved match (services/online/SavedMatch) is stamped this often while the match goes on.
    static constexpr double kSaveEverySeconds = 5.0;

    static constexpr const char* kWaitingTitle = "WAITING FOR YOUR FRIEND";
    static constexpr const char* kOverTitle = "MATCH OVER";
    static constexpr const char* kPeerGone = "Your friend's connection is gone. Waiting for them...";
    static constexpr const char* kMayClaim = "Your friend has been away for a minute.";
    static constexpr const char* kPeerLeft = "Your friend left the match.";
    static constexpr const char* kPeerClaimed = "Your friend claimed the win while you were away.";

    // The session the dashboard's panel (or the harness) met the other player with.
    void Bind(std::shared_ptr<online::OnlineSession> session);
    online::MatchLink* Link() const { return m_link.get(); }
    // "claim" or "leave", from the banner's buttons.
    void onOnlineBtnClick(const std::string& str);
    // The turn being played: every turn begun, shot or timed out, counts one.
    int Turn() const { return m_turn; }
    bool WaitingForPeer() const;

    // The checksum both sides compare after each turn, of the resting table and match state.
    uint64_t Checksum() const;
    nlohmann::json StateJson() const;
    // Puts the host's table and match state (their text forms, as StateJson and
    // Table::ToJson write them) on this table, in place. False with a reason,
    // and nothing changed, for anything that is not a state of this match.
    bool TakeHostTable(const nlohmann::json& table, const nlohmann::json& state, std::string* error);
    // Times this side took the host's table after a disagreement.
    int Adopted() const { return m_adopted; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool WantsFrames() const override { return m_link != nullptr; }

private:
    void OnTurnBegun(int side);
    // Nothing on the table is between places (a drop, a flight to a tray, a
    // piece on its way back): a shot may start here as on the other table.
    bool Settled() const;
    // Opens the turn set up last once the table has settled and both sides have
    // said what it holds.
    void TryOpenTurn();
    void OpenTurn();
    void OnShot(int side, const carrom::ShotIntent& intent);
    bool OnTimeUp(int side);
    void PlayRemote(int turn, const online::WireIntent& intent);
    void Adopt(int turn, const nlohmann::json& table, const nlohmann::json& state);
    void ShowBanner(const char* title, const std::string& text, bool claim);
    // The match is kept with the preferences while it goes on, to resume after a restart.
    void KeepSaved();
    void EndSaved();
    double Now() const;

    std::shared_ptr<online::OnlineSession> m_session;
    std::unique_ptr<online::MatchLink> m_link;
    int m_turn = -1;              // the turn set up last
    int m_side = 0;               // its side
    bool m_turnOpen = false;      // set up and not yet shot or timed out
    bool m_settling = false;      // set up by the board, opened once the table has settled
    bool m_resolvedSent = false;  // this side's checksum of the turn before it has gone
    // The other side's shots and time-outs that came before their turns were set up
    // here (its table may be several turns ahead), by turn.
    std::map<int, online::WireIntent> m_pendingShots;
    std::set<int> m_pendingTimeouts;
    bool m_ended = false;
    int m_adopted = 0;
    double m_savedAt = 0;  // when the saved match was last stamped (Now)
};

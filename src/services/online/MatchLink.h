#pragma once
// The turn-by-turn side of an online match, between a session and the table:
// what each side sends when it shoots, when a shot has come to rest and when
// its clock runs out, and what it does with what the other side sends. It
// knows nothing of the table itself: the match binds it with callbacks (play
// the other side's shot, pass the turn, adopt the host's state) and hands it
// its own checksums and text forms.
//
// After every shot both sides publish the checksum of their resting table and
// match state for that turn; the two must agree. When they do not, the
// mismatch is logged and counted, and the guest adopts the host's state (its
// retained text form): the host's table is the match's.
//
// Measures, for the harness: shots played, checksum mismatches, each shot's
// round trip (from sending one's own shot to hearing the other side's checksum
// of it), and when each shot left here or, the other side's, started here (the
// caller's clock: two processes on one machine share a steady clock, so the
// harness can tell how long a shot took from one table to the other).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/online/OnlineSession.h"

namespace online {

inline constexpr double kClaimAfterSeconds = 60.0;  // the other player away this long: claim or leave

class MatchLink {
public:
    struct Hooks {
        std::function<void(int turn, const WireIntent&)> playRemote;  // the other side's shot, for this turn
        std::function<void(int turn)> remoteTimeout;                  // the other side's clock ran out
        // The guest adopts the host's table and match state (their text forms) after `turn` shots.
        std::function<void(int turn, const nlohmann::json& table, const nlohmann::json& state)> adopt;
        std::function<void(bool present)> peerPresence;           // the banner: gone (false) or back
        std::function<void(const std::string& reason)> peerLeft;  // "leave" or "claim"
    };

    MatchLink(std::shared_ptr<OnlineSession> session, Hooks hooks);
    ~MatchLink();

    OnlineSession& Session() { return *m_session; }
    int MySide() const { return m_session->MySide(); }
    bool IsHost() const { return m_session->GetRole() == Role::Host; }

    // The caller's clock, each frame (for the time the other player has been away).
    void Tick(double now) { m_now = now; }
    // The turn being played now: `turn` shots so far, `side` to play.
    void BeginTurn(int turn, int side, double now);
    // This side shoots (after a round trip through the protocol's own encoding:
    // what both tables play is the message, bit for bit).
    WireIntent SendShot(int turn, const WireIntent& intent, double now);
    void SendTimeout(int turn);
    // The other side's shot of `turn` starts on this table now.
    void RemoteShotStarted(int turn, double now) { m_remoteStarts.push_back({turn, now}); }
    // The shot of `turn` has come to rest here: checksum and text forms of the table and match state.
    void Resolved(int turn, uint64_t checksum, const nlohmann::json& table, const nlohmann::json& state,
                  double now);

    // The other player, away since when (seconds of the caller's clock); nothing while present.
    std::optional<double> AwaySince() const { return m_awaySince; }
    bool MayClaim(double now) const { return m_awaySince && now - *m_awaySince >= kClaimAfterSeconds; }
    void Claim();  // this side takes the win: a goodbye saying so
    void Leave();  // this side leaves the match

    int Shots() const { return m_shots; }
    int Mismatches() const { return m_mismatches; }
    int Adoptions() const { return m_adoptions; }
    const std::vector<double>& RoundTrips() const { return m_roundTrips; }  // seconds
    struct ShotTime {
        int turn;
        double at;  // the caller's clock
    };
    const std::vector<ShotTime>& Releases() const { return m_releases; }          // this side's shots, sent
    const std::vector<ShotTime>& RemoteStarts() const { return m_remoteStarts; }  // the other's, started here
    // Both sides' checksums agree for every turn both have resolved, up to this one.
    int AgreedTurns() const { return m_agreed; }
    // The other side's checksum of `turn` has come (whether or not it agreed).
    bool Heard(int turn) const { return m_heard.count(turn) > 0; }
    // The guest has found its table wrong and waits for the host's to take over.
    bool AdoptPending() const { return m_adoptPending; }

private:
    void OnGame(const Message& m);
    void OnEvent(SessionEvent e, const std::string& detail);
    void Compare(int turn);

    std::shared_ptr<OnlineSession> m_session;
    Hooks m_hooks;
    std::map<int, uint64_t> m_mine, m_theirs;  // checksums by turn
    std::set<int> m_heard;                     // the turns the other side's checksum came for
    std::map<int, double> m_sentAt;            // our own shots, by turn
    std::optional<Message> m_hostState;        // the host's last retained state (guest)
    bool m_adoptPending = false;
    int m_adoptTurn = -1;
    std::optional<double> m_awaySince;
    double m_now = 0;
    int m_shots = 0, m_mismatches = 0, m_adoptions = 0, m_agreed = 0;
    std::vector<double> m_roundTrips;
    std::vector<ShotTime> m_releases, m_remoteStarts;
};

}  // namespace online

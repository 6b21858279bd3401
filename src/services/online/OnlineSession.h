#pragma once
// One side of an online match on the broker: the host who made the match
// code or the guest who typed it. It owns the broker connection, meets the
// other side (hello, join, welcome), keeps track of whether the other side
// is there (its presence, and the last will the broker sends when it dies),
// and stands between the network and the match: every message is read by the
// strict reader and then judged here, and only a message of the other player,
// about the turn being played, reaches the game. A message from anyone else
// on the match's topics, for another turn, for the side not playing, or a
// repeat of one already handed over, is dropped (repeats quietly, the rest
// with a warning in the log) and counted.
//
// Topics under the code's prefix P: P/host and P/guest carry each side's
// messages; P/host/presence and P/guest/presence each side's retained
// presence (the host's hello, the guest's join) that its will overwrites
// with "gone"; P/state the host's retained last resolved state, from which a
// player who comes back resumes. Each side subscribes only to the other's.
//
// Main thread only (the client hands everything over through the engine's
// main-thread queue).
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "backends/os/MqttClient.h"
#include "services/online/MatchCode.h"
#include "services/online/OnlineMessage.h"

namespace online {

enum class Role { Host, Guest };

// How many turns the other side's table may be ahead of this one. A side that
// pockets keeps the turn, and its own table plays its next shot at once while
// this one is still waiting for the first over the network: a run of pocketing
// shots can be a dozen turns or more, never anything like this many.
inline constexpr int kMaxTurnsAhead = 64;

struct SessionConfig {
    Role role = Role::Host;
    MatchCode code = MatchCode::FromBits(0);
    std::string peerId;          // this player's id; a fresh one when empty (a resumed match keeps its own)
    std::string otherId;         // a resumed match: the other player's id, met before
    engine::MqttOptions broker;  // host, port, TLS, user and password; the rest is set here
    int rules = 0;               // the host's rule set and skins, sent in its hello
    Skins skins;
    int seed = -1;                 // the host's match seed (a fresh one when below 0); the guest learns it
    double joinWaitSeconds = 8.0;  // a guest who hears no host in this long is told there is no such match
};

enum class SessionEvent {
    Connected,       // to the broker (again)
    ConnectionLost,  // from the broker; retried by itself
    BrokerRefused,   // the broker refused us (user, password): final
    Admitted,        // the two sides have met: the guest was welcomed, or the host has its guest
    NoSuchMatch,     // a guest found no host for the code
    MatchFull,       // a guest came to a match that plays someone else
    VersionRefused,  // the other side speaks another protocol version
    PeerGone,        // the other side's connection died (its will) or it stopped answering
    PeerBack,        // it is there again
    PeerLeft,        // it said goodbye ("leave") or claimed the win ("claim"): the text says which
};

// Why a message was dropped; counted per reason.
enum class DropReason { Unreadable, ThirdClient, NotForUs, WrongTurn, WrongSide, Repeat, Early };

class OnlineSession {
public:
    using GameHandler = std::function<void(const Message&)>;
    using EventHandler = std::function<void(SessionEvent, const std::string& detail)>;

    OnlineSession(engine::MainThreadQueuePtr queue, SessionConfig config);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // Game messages that came before a handler was set (the other side shot
    // while this side was still loading its table) are handed to it at once.
    void OnGame(GameHandler handler);
    void OnEvent(EventHandler handler) { m_onEvent = std::move(handler); }

    bool Start(std::string* error);
    // Says goodbye with `reason` ("leave", "claim") when not empty, clears the
    // match's retained messages when the match is over, and disconnects.
    void Stop(const std::string& reason = "", bool matchOver = false);
    // Time for the guest's wait for a host, in seconds of the caller's clock.
    void Update(double now);

    Role GetRole() const { return m_config.role; }
    int MySide() const { return m_config.role == Role::Host ? 0 : 1; }
    int PeerSide() const { return 1 - MySide(); }
    const std::string& PeerId() const { return m_config.peerId; }
    const std::string& OtherId() const { return m_otherId; }
    const MatchCode& Code() const { return m_config.code; }
    bool Met() const { return m_met; }
    bool PeerPresent() const { return m_peerPresent; }
    bool BrokerConnected() const { return m_client.Connected(); }
    // The host's rule set and skins (the guest learns them from its hello).
    int Rules() const { return m_config.rules; }
    const Skins& HostSkins() const { return m_config.skins; }
    int MatchSeed() const { return m_config.seed; }

    // The turn being played: `turn` shots played so far, `side` to play. An
    // intent or time-out is taken for this turn from the side that plays it, or
    // for one of the next kMaxTurnsAhead turns (the other side's table may be
    // that far ahead) from the other side, to wait there for its turn.
    void ExpectTurn(int turn, int side);
    int ExpectedTurn() const { return m_turn; }

    void SendIntent(int turn, const WireIntent& intent);
    void SendResolved(int turn, uint64_t checksum);
    // The host's state after `turn` shots, retained for a player who comes back.
    void SendState(int turn, const nlohmann::json& table, const nlohmann::json& state);
    void SendTimeout(int turn);

    size_t Dropped(DropReason reason) const;
    size_t DroppedTotal() const;

    static std::string NewPeerId();
    static const char* DropName(DropReason reason);

private:
    std::string Prefix() const { return m_config.code.TopicPrefix(); }
    std::string MyStream() const;
    std::string OtherStream() const;
    std::string MyPresence() const;
    std::string OtherPresence() const;
    std::string StateTopic() const { return Prefix() + "/state"; }

    Message Make(MessageType type) const;
    void Publish(const std::string& topic, const Message& m, bool retain = false, bool keep = true);
    void PublishPresence();
    void OnState(engine::MqttState state, bool sessionPresent, const std::string& why);
    void OnMessage(const engine::MqttMessage& message);
    void OnPresence(const Message& m);
    void OnStream(const Message& m);
    void OnOtherVersion(const ParseResult& r, const std::string& topic);
    void Drop(DropReason reason, const std::string& what);
    void Event(SessionEvent e, const std::string& detail = "");
    void Meet(const std::string& otherId);
    void PeerGoneNow();
    void PeerSaidBye(const std::string& reason);

    SessionConfig m_config;
    engine::MqttClient m_client;
    GameHandler m_onGame;
    EventHandler m_onEvent;
    std::string m_otherId;  // the host's id (guest), the admitted guest's (host)
    bool m_met = false;
    bool m_peerPresent = false;
    bool m_peerSaidBye = false;  // it left or claimed the win: the match is over for it
    bool m_heardHost = false;
    bool m_stopped = false;
    bool m_refused = false;
    double m_startedAt = -1;
    int m_turn = 0;
    int m_side = 0;
    std::set<std::pair<int, int>>
        m_delivered;  // (type, turn) of intents, resolutions and time-outs handed over
    std::vector<std::pair<std::string, std::string>> m_recent;  // topic, payload: sent again on reconnection
    size_t m_dropped[7] = {};
    std::vector<Message> m_early;  // game messages before there was a handler
};

}  // namespace online

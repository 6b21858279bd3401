/*
 * Runs one side of a two-player match over an MQTT broker: it pairs host and guest, then hands the
 * other player's game messages to the game and drops what does not belong. Each side writes to its
 * own stream and retained presence topics and reads the other's; a guest also reads the retained
 * state. Incoming bytes pass Parse in OnMessage and go by topic to OnPresence or OnStream, which
 * share m_met, m_otherId and m_peerPresent. The game must keep ExpectTurn current, as shots are
 * judged against that turn and side. Once m_stopped or m_refused is set, incoming messages are
 * ignored.
 */
#include "services/online/OnlineSession.h"

#include <spdlog/spdlog.h>

#include <random>

namespace online {

namespace {

// Stream messages kept to send again when the connection comes back: a shot,
// its resolution and the state fit, and the other side drops the repeats.
constexpr size_t kKeptForReconnect = 4;

// Separates a lost connection, after which the player may come back (PeerGoneNow), from a goodbye
// the player sent itself (PeerSaidBye).
const char* kByeGone = "gone";

}  // namespace

// Joins two 32-bit draws into 64 bits, as much as the 16 hex digits of a peer id hold. The first
// draw is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::string OnlineSession::NewPeerId() {
    std::random_device device;
    const uint64_t bits = (uint64_t{device()} << 32) | device();
    return ChecksumText(bits);
}

// The phrases are written to stand in brackets after the message's description in Drop's log line.
const char* OnlineSession::DropName(DropReason reason) {
    switch (reason) {
        case DropReason::Unreadable:
            return "unreadable";
        case DropReason::ThirdClient:
            return "from a third client";
        case DropReason::NotForUs:
            return "not for this player";
        case DropReason::WrongTurn:
            return "for another turn";
        case DropReason::WrongSide:
            return "for the side not playing";
        case DropReason::Repeat:
            return "a repeat";
        case DropReason::Early:
            return "before the players met";
    }
    return "?";
}

// The body reads m_config and not config, which has been moved from. A peer id of the wrong form
// is replaced by a new one, so a caller that wants to resume must pass its old id.
OnlineSession::OnlineSession(engine::MainThreadQueuePtr queue, SessionConfig config)
    : m_config(std::move(config)), m_client(std::move(queue)) {
    if (!IsPeerId(m_config.peerId)) m_config.peerId = NewPeerId();
    // A negative seed asks for a random one. The mask clears the top bit so the int stays
    // non-negative: a draw of 0xffffffff becomes 2147483647.
    if (m_config.seed < 0) {
        std::random_device device;
        m_config.seed = static_cast<int>(device() & 0x7fffffff);
    }
    // A known other player means a match being resumed: the session starts as already met, so Meet
    // raises no Admitted event and Update does not wait for a host.
    if (IsPeerId(m_config.otherId)) {
        m_otherId = m_config.otherId;
        m_met = m_heardHost = true;
    }
    m_client.OnState(
        [this](engine::MqttState s, bool present, const std::string& why) { OnState(s, present, why); });
    m_client.OnMessage([this](const engine::MqttMessage& m) { OnMessage(m); });
}

// Publishes no goodbye; a player who leaves on purpose needs Stop with a reason first.
OnlineSession::~OnlineSession() {
    m_client.Stop();
}

namespace {
// Kept for a handler that is not there yet: a turn's shot, resolution and state, and a few more.
constexpr size_t kMaxEarly = 16;
}  // namespace

// Hands over the messages that came before the handler, in the order they arrived. The list is
// swapped out first, so a call to OnGame from inside the handler does not deliver them twice. An
// empty handler turns the buffering on again.
void OnlineSession::OnGame(GameHandler handler) {
    m_onGame = std::move(handler);
    if (!m_onGame) return;
    std::vector<Message> early;
    early.swap(m_early);
    for (const Message& m : early) m_onGame(m);
}

// The two roles mirror each other: the host writes to ".../host" and reads ".../guest", the guest
// the reverse.
std::string OnlineSession::MyStream() const {
    return Prefix() + (m_config.role == Role::Host ? "/host" : "/guest");
}
std::string OnlineSession::OtherStream() const {
    return Prefix() + (m_config.role == Role::Host ? "/guest" : "/host");
}
std::string OnlineSession::MyPresence() const {
    return MyStream() + "/presence";
}
std::string OnlineSession::OtherPresence() const {
    return OtherStream() + "/presence";
}

Message OnlineSession::Make(MessageType type) const {
    Message m;
    m.type = type;
    m.from = m_config.peerId;
    return m;
}

// The client id is built from the peer id and must stay the same across reconnects, because the
// broker files the kept session under it.
bool OnlineSession::Start(std::string* error) {
    engine::MqttOptions options = m_config.broker;
    options.clientId = "cr" + m_config.peerId;
    options.cleanSession = false;
    Message gone = Make(MessageType::Bye);
    gone.reason = kByeGone;
    // The will is retained on the presence topic, so it replaces the last hello or join there, and
    // a player who subscribes later still learns that this one is gone. PublishPresence overwrites
    // it on the next connection.
    options.will = {MyPresence(), Encode(gone), /*retain=*/true};
    options.maxPayload = kMaxMessageBytes;
    if (!m_client.Start(options, error)) return false;
    // Made again on each connection.
    m_client.Subscribe(OtherStream());
    m_client.Subscribe(OtherPresence());
    if (m_config.role == Role::Guest) m_client.Subscribe(StateTopic());
    spdlog::info("online: {} of match {} as {}", m_config.role == Role::Host ? "host" : "guest",
                 m_config.code.Display(), m_config.peerId);
    return true;
}

// Only the first call acts. m_stopped is set at once so that callbacks and Update do nothing from
// here on, and the goodbyes are published before the client stops. An empty reason leaves without
// a goodbye; matchOver has an effect only for the host, which owns the state topic.
void OnlineSession::Stop(const std::string& reason, bool matchOver) {
    if (m_stopped) return;
    m_stopped = true;
    if (!reason.empty()) {
        Message bye = Make(MessageType::Bye);
        bye.reason = reason;
        Publish(MyStream(), bye, false, false);
        Publish(MyPresence(), bye, true, false);
    }
    if (matchOver && m_config.role == Role::Host) {
        // An empty retained message clears the topic: the code names no match any more.
        m_client.Publish(StateTopic(), "", true);
    }
    m_client.Stop();
}

// Gives up on a host that never answers. The wait starts at the first update with a connection,
// not at Start: with a wait of 10 seconds and a first connected update at 5, NoSuchMatch comes at
// 15. A negative m_startedAt means not started, so now must not be negative.
void OnlineSession::Update(double now) {
    if (m_stopped || m_config.role != Role::Guest || m_heardHost || m_refused) return;
    if (!m_client.Connected()) return;
    if (m_startedAt < 0) m_startedAt = now;
    if (now - m_startedAt >= m_config.joinWaitSeconds) {
        m_refused = true;
        Event(SessionEvent::NoSuchMatch);
    }
}

// m_delivered is not cleared here, so setting the turn back does not let a shot already delivered
// for that turn through again.
void OnlineSession::ExpectTurn(int turn, int side) {
    m_turn = turn;
    m_side = side;
}

// A kept message is stored even while there is no connection, and OnState sends it later. Retained
// ones are not stored, as the broker holds the latest itself. With room for 4, a fifth message
// pushes out the first.
void OnlineSession::Publish(const std::string& topic, const Message& m, bool retain, bool keep) {
    const std::string payload = Encode(m);
    if (keep && !retain) {
        m_recent.emplace_back(topic, payload);
        if (m_recent.size() > kKeptForReconnect) m_recent.erase(m_recent.begin());
    }
    m_client.Publish(topic, payload, retain);
}

// Sent on each connection, because the will may have replaced the retained presence meanwhile, and
// by the host again when it admits a guest.
void OnlineSession::PublishPresence() {
    if (m_config.role == Role::Host) {
        Message hello = Make(MessageType::Hello);
        hello.match = m_config.code.Canonical();
        hello.rules = m_config.rules;
        hello.skins = m_config.skins;
        hello.seed = m_config.seed;
        hello.guest = m_met ? m_otherId : "";
        Publish(MyPresence(), hello, true);
    } else {
        Publish(MyPresence(), Make(MessageType::Join), true);
    }
}

// The receiver drops an intent whose side is not the sender's own, and a second one for the same
// turn.
void OnlineSession::SendIntent(int turn, const WireIntent& intent) {
    Message m = Make(MessageType::Intent);
    m.turn = turn;
    m.intent = intent;
    Publish(MyStream(), m);
}

void OnlineSession::SendResolved(int turn, uint64_t checksum) {
    Message m = Make(MessageType::Resolved);
    m.turn = turn;
    m.checksum = checksum;
    Publish(MyStream(), m);
}

// The role is not checked here, but only a guest subscribes to this topic, so this call is for the
// host.
void OnlineSession::SendState(int turn, const nlohmann::json& table, const nlohmann::json& state) {
    Message m = Make(MessageType::State);
    m.turn = turn;
    m.table = table;
    m.state = state;
    Publish(StateTopic(), m, /*retain=*/true);
}

void OnlineSession::SendTimeout(int turn) {
    Message m = Make(MessageType::Timeout);
    m.turn = turn;
    Publish(MyStream(), m);
}

size_t OnlineSession::Dropped(DropReason reason) const {
    return m_dropped[static_cast<int>(reason)];
}

size_t OnlineSession::DroppedTotal() const {
    size_t n = 0;
    for (size_t d : m_dropped) n += d;
    return n;
}

// Repeats are expected after a reconnect, when kept messages are sent again, so they are logged at
// debug level and not as warnings.
void OnlineSession::Drop(DropReason reason, const std::string& what) {
    ++m_dropped[static_cast<int>(reason)];
    if (reason == DropReason::Repeat)
        spdlog::debug("online: dropped {} ({})", what, DropName(reason));
    else
        spdlog::warn("online: dropped {} ({})", what, DropName(reason));
}

// Without a handler the event is lost; unlike game messages, events are not buffered.
void OnlineSession::Event(SessionEvent e, const std::string& detail) {
    if (m_onEvent) m_onEvent(e, detail);
}

void OnlineSession::OnState(engine::MqttState state, bool sessionPresent, const std::string& why) {
    if (m_stopped) return;
    switch (state) {
        case engine::MqttState::Connected:
            spdlog::info("online: connected to the broker{}", sessionPresent ? " (session kept)" : "");
            PublishPresence();
            // Goes straight to the client: the session's own Publish could change m_recent during
            // this loop. The list is not emptied, so the same messages may go out on several
            // reconnects, and the receiver's m_delivered sorts them out.
            for (const auto& [topic, payload] : m_recent) m_client.Publish(topic, payload, false);
            Event(SessionEvent::Connected);
            break;
        case engine::MqttState::Disconnected:
            spdlog::warn("online: {}", why);
            Event(SessionEvent::ConnectionLost, why);
            break;
        case engine::MqttState::Failed:
            spdlog::warn("online: the broker refused the connection: {}", why);
            Event(SessionEvent::BrokerRefused, why);
            break;
        default:
            break;
    }
}

void OnlineSession::OnMessage(const engine::MqttMessage& raw) {
    if (m_stopped || m_refused) return;
    if (raw.payload.empty()) return;  // a retained topic being cleared
    ParseResult r = Parse(raw.payload);
    if (r.error == ParseError::WrongVersion) return OnOtherVersion(r, raw.topic);
    if (!r.message) {
        Drop(DropReason::Unreadable, std::string("a message on ") + raw.topic + ": " + ErrorName(r.error) +
                                         (r.detail.empty() ? "" : " (" + r.detail + ")"));
        return;
    }
    const Message& m = *r.message;
    if (m.from == m_config.peerId) return;  // our own retained presence, seen again
    if (raw.topic == OtherPresence()) return OnPresence(m);
    if (raw.topic == StateTopic()) {
        // A state may come before the welcome: once a hello has named the host, m_otherId is set
        // while m_met is not, and a state from that id passes. Its turn is not compared with
        // m_turn, so that is left to the handler.
        if (m.type != MessageType::State || (m_met && m.from != m_otherId) || (!m_met && m_otherId.empty()))
            return Drop(m_otherId.empty() ? DropReason::Early : DropReason::ThirdClient, "a state");
        if (m.from != m_otherId) return Drop(DropReason::ThirdClient, "a state");
        if (m_onGame)
            m_onGame(m);
        else if (m_early.size() < kMaxEarly)
            m_early.push_back(m);
        return;
    }
    if (raw.topic == OtherStream()) return OnStream(m);
    Drop(DropReason::NotForUs, "a message on " + raw.topic);
}

// Acts only on the change from present to gone, so hearing it twice raises one event. m_met stays
// set, which lets the player come back as PeerBack.
void OnlineSession::PeerGoneNow() {
    // After its goodbye the other player's connection ends as it should: the
    // broker may still pass on its will, which says nothing new.
    if (!m_peerPresent || m_peerSaidBye) return;
    m_peerPresent = false;
    Event(SessionEvent::PeerGone);
}

void OnlineSession::PeerSaidBye(const std::string& reason) {
    const bool first = !m_peerSaidBye;
    m_peerSaidBye = true;
    // Said on its stream and again on its presence: the game hears it once.
    if (first) Event(SessionEvent::PeerLeft, reason);
}

// Safe to repeat is the flag part only; the log line, the new hello and Admitted belong to the
// first meeting. The fields are set before PublishPresence, which reads m_met and m_otherId to
// name the guest.
void OnlineSession::Meet(const std::string& otherId) {
    const bool first = !m_met;
    m_met = true;
    m_otherId = otherId;
    m_peerPresent = true;
    if (first) {
        spdlog::info("online: playing {} in match {}", otherId, m_config.code.Display());
        if (m_config.role == Role::Host) PublishPresence();  // the hello now names its guest
        Event(SessionEvent::Admitted);
    }
}

void OnlineSession::OnPresence(const Message& m) {
    if (m_config.role == Role::Guest) {
        if (m.type == MessageType::Hello) {
            if (!m_otherId.empty() && m.from != m_otherId) return Drop(DropReason::ThirdClient, "a hello");
            if (m.match != m_config.code.Canonical())
                return Drop(DropReason::NotForUs, "a hello of another match");
            // The host's rules, skins and seed replace whatever the guest was configured with, so
            // both tables are set up alike.
            m_heardHost = true;
            m_otherId = m.from;
            m_config.rules = m.rules;
            m_config.skins = m.skins;
            m_config.seed = m.seed;
            // An empty guest means the host still waits, and this side goes on waiting for its
            // welcome. Another player's id means the place is taken.
            if (!m.guest.empty() && m.guest != m_config.peerId) {
                m_refused = true;
                Event(SessionEvent::MatchFull);
                return;
            }
            // Must come before Meet, which sets m_peerPresent and would swallow the PeerBack
            // event. At a first meeting m_met is still false, so the game hears Admitted instead.
            if (!m_peerPresent && m_met) {
                m_peerPresent = true;
                Event(SessionEvent::PeerBack);
            }
            if (m.guest == m_config.peerId) Meet(m.from);
            return;
        }
        if (m.type == MessageType::Bye && m.from == m_otherId) {
            if (m.reason == kByeGone) {
                PeerGoneNow();
            } else if (!m_heardHost || m_met) {
                m_heardHost = true;
                PeerSaidBye(m.reason);
            }
            return;
        }
        return Drop(DropReason::NotForUs, std::string("a ") + TypeName(m.type) + " as the host's presence");
    }
    // The host hears the guest's presence.
    if (m.type == MessageType::Join) {
        // The first join wins the place. The welcome is not kept for reconnects, because a guest
        // sends its join again on each connection and gets a new welcome below.
        if (!m_met) {
            Meet(m.from);
            Message w = Make(MessageType::Welcome);
            w.to = m.from;
            Publish(MyStream(), w, false, false);
            return;
        }
        if (m.from != m_otherId) {
            Message full = Make(MessageType::Full);
            full.to = m.from;
            Publish(MyStream(), full, false, false);
            return Drop(DropReason::ThirdClient, "a join while the match plays someone else");
        }
        Message w = Make(MessageType::Welcome);
        w.to = m.from;
        Publish(MyStream(), w, false, false);
        if (!m_peerPresent) {
            m_peerPresent = true;
            Event(SessionEvent::PeerBack);
        }
        return;
    }
    if (m.type == MessageType::Bye && m_met && m.from == m_otherId) {
        if (m.reason == kByeGone) {
            PeerGoneNow();
        } else {
            PeerSaidBye(m.reason);
        }
        return;
    }
    Drop(m_met && m.from != m_otherId ? DropReason::ThirdClient : DropReason::NotForUs,
         std::string("a ") + TypeName(m.type) + " as the guest's presence");
}

// Before the players have met, only a welcome, full, refuse or the host's game message counts.
// Afterwards the sender must be m_otherId, and shots are checked for repeats, turn and side before
// the game sees them.
void OnlineSession::OnStream(const Message& m) {
    const bool gameMessage = m.type == MessageType::Intent || m.type == MessageType::Resolved ||
                             m.type == MessageType::Timeout || m.type == MessageType::State;
    if (!m_met) {
        if (m_config.role == Role::Guest && m.from == m_otherId) {
            if (m.type == MessageType::Welcome && m.to == m_config.peerId) return Meet(m.from);
            if (m.type == MessageType::Full && m.to == m_config.peerId) {
                m_refused = true;
                return Event(SessionEvent::MatchFull);
            }
        }
        // The host plays only with the guest it admitted: its game message says we met,
        // though its welcome has not come yet.
        if (m_config.role == Role::Guest && gameMessage && m.from == m_otherId && m_heardHost) Meet(m.from);
    }
    if (!m_met) {
        if (m.type == MessageType::Refuse && m.to == m_config.peerId) {
            m_refused = true;
            return Event(SessionEvent::VersionRefused, std::to_string(m.peerVersion));
        }
        return Drop(DropReason::Early, std::string("a ") + TypeName(m.type));
    }
    if (m.from != m_otherId) return Drop(DropReason::ThirdClient, std::string("a ") + TypeName(m.type));
    // Word from the other player on its stream shows it is back, even if its new presence has not
    // arrived.
    if (!m_peerPresent) {
        m_peerPresent = true;
        Event(SessionEvent::PeerBack);
    }
    const std::string what = std::string("a ") + TypeName(m.type) + " for turn " + std::to_string(m.turn);
    switch (m.type) {
        case MessageType::Intent:
        case MessageType::Timeout: {
            const auto key = std::make_pair(static_cast<int>(m.type), m.turn);
            // Checked before the turn, so an old shot sent again after a reconnect counts as a
            // repeat and not as a wrong turn.
            if (m_delivered.count(key)) return Drop(DropReason::Repeat, what);
            // The other side may be turns ahead (its run of pocketing shots plays on at
            // once on its own table): its shots wait for their turns here. Behind, or
            // further ahead than any run, it is not a turn of this match.
            if (m.turn < m_turn || m.turn > m_turn + kMaxTurnsAhead) return Drop(DropReason::WrongTurn, what);
            // For the current turn the side to play is known and must be the other player's. For
            // later turns only the side inside an intent can be checked: at turn 7 with our side
            // to play, its intent for 7 is dropped, while one for 8 may pass.
            if ((m.turn == m_turn && m_side != PeerSide()) ||
                (m.type == MessageType::Intent && m.intent.side != PeerSide()))
                return Drop(DropReason::WrongSide, what);
            // Recorded only once the checks have passed, so a message refused for its turn or side
            // can still be accepted when it is sent again.
            m_delivered.insert(key);
            break;
        }
        case MessageType::Resolved: {
            const auto key = std::make_pair(static_cast<int>(m.type), m.turn);
            if (m_delivered.count(key)) return Drop(DropReason::Repeat, what);
            // There is no lower limit, unlike for shots: with m_turn at 8, a first resolution of
            // turn 7 still reaches the game.
            if (m.turn > m_turn + kMaxTurnsAhead) return Drop(DropReason::WrongTurn, what);
            m_delivered.insert(key);
            break;
        }
        case MessageType::Bye:
            if (m.reason == kByeGone) {
                PeerGoneNow();
            } else {
                PeerSaidBye(m.reason);
            }
            return;
        // The host answers a returning guest's join with another welcome, so one arriving after
        // the meeting is normal.
        case MessageType::Welcome:
        case MessageType::Full:
        case MessageType::Hello:
        case MessageType::Join:
            return Drop(DropReason::Repeat, what);
        case MessageType::Refuse:
            if (m.to != m_config.peerId) return Drop(DropReason::NotForUs, what);
            m_refused = true;
            return Event(SessionEvent::VersionRefused, std::to_string(m.peerVersion));
        case MessageType::State:
            break;
    }
    if (m_onGame)
        m_onGame(m);
    else if (m_early.size() < kMaxEarly)
        m_early.push_back(m);
}

void OnlineSession::OnOtherVersion(const ParseResult& r, const std::string& topic) {
    // Only the meeting messages are answered: anything else of another version is noise.
    const bool meeting = (topic == OtherPresence()) && ((m_config.role == Role::Guest && r.type == "hello") ||
                                                        (m_config.role == Role::Host && r.type == "join"));
    // Once the match is on, a message of another version cannot end it. The sender's id is checked
    // because the refusal is addressed to it.
    if (!meeting || !IsPeerId(r.from) || m_met) {
        Drop(DropReason::Unreadable, "a message of protocol version " + std::to_string(r.version));
        return;
    }
    Message refuse = Make(MessageType::Refuse);
    refuse.to = r.from;
    refuse.reason = "version";
    refuse.peerVersion = kProtocolVersion;
    Publish(MyStream(), refuse, false, false);
    spdlog::warn("online: the other player's game speaks protocol version {}, this one {}", r.version,
                 kProtocolVersion);
    // Only the guest gives up; the host stays open for another guest. The event carries the other
    // game's version, as it does where OnStream reads a refuse.
    if (m_config.role == Role::Guest) m_refused = true;
    Event(SessionEvent::VersionRefused, std::to_string(r.version));
}

}  // namespace online

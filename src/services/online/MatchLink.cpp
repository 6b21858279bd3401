/*
 * Carries shots, timeouts and checksums between the session and the match's hooks. A turn's two
 * checksums may arrive in either order: Resolved stores this side's, OnGame the other's, and both
 * call Compare, which acts once it has the pair. On the guest a mismatch leads to adopting the
 * host's state, either at once or when that state arrives. Times come from m_now, which the caller
 * keeps fresh through Tick and the calls that take a time.
 */
#include "services/online/MatchLink.h"

#include <spdlog/spdlog.h>

namespace online {

MatchLink::MatchLink(std::shared_ptr<OnlineSession> session, Hooks hooks)
    : m_session(std::move(session)), m_hooks(std::move(hooks)) {
    // The callbacks hold a bare `this`, so the destructor has to take them back: the session is
    // shared and may outlive the link.
    m_session->OnGame([this](const Message& m) { OnGame(m); });
    m_session->OnEvent([this](SessionEvent e, const std::string& detail) { OnEvent(e, detail); });
    m_awaySince.reset();
}

MatchLink::~MatchLink() {
    m_session->OnGame(nullptr);
    m_session->OnEvent(nullptr);
}

void MatchLink::BeginTurn(int turn, int side, double now) {
    m_now = now;
    m_session->ExpectTurn(turn, side);
}

WireIntent MatchLink::SendShot(int turn, const WireIntent& intent, double now) {
    m_now = now;
    Message m;
    m.type = MessageType::Intent;
    m.from = m_session->PeerId();
    m.turn = turn;
    m.intent = intent;
    // What the other table will play is what the message says.
    ParseResult again = Parse(Encode(m));
    // The caller should play the returned intent, not the one it passed in. If Parse refuses the
    // message, the intent is used as given.
    const WireIntent played = again.message ? again.message->intent : intent;
    m_session->SendIntent(turn, played);
    m_sentAt[turn] = now;
    m_releases.push_back({turn, now});
    ++m_shots;
    return played;
}

void MatchLink::SendTimeout(int turn) {
    m_session->SendTimeout(turn);
}

void MatchLink::Resolved(int turn, uint64_t checksum, const nlohmann::json& table,
                         const nlohmann::json& state, double now) {
    m_now = now;
    m_mine[turn] = checksum;
    m_session->SendResolved(turn, checksum);
    // A state is numbered by the shots played before it, so the one after shot 4 carries turn 5.
    // Compare looks for that same number.
    if (IsHost()) m_session->SendState(turn + 1, table, state);
    Compare(turn);
}

void MatchLink::Compare(int turn) {
    auto mine = m_mine.find(turn);
    auto theirs = m_theirs.find(turn);
    // The first checksum of a pair stops here; the second one's call does the comparing.
    if (mine == m_mine.end() || theirs == m_theirs.end()) return;
    // Only this side's own shots have an entry. Erasing it makes each shot count for one round
    // trip.
    if (auto sent = m_sentAt.find(turn); sent != m_sentAt.end()) {
        m_roundTrips.push_back(m_now - sent->second);
        m_sentAt.erase(sent);
    }
    if (mine->second == theirs->second) {
        // Agreement on turn 4 makes five turns; max keeps a late, older turn from lowering the
        // count.
        m_agreed = std::max(m_agreed, turn + 1);
    } else {
        ++m_mismatches;
        spdlog::warn("online: the tables disagree after shot {} (here {}, there {}){}", turn,
                     ChecksumText(mine->second), ChecksumText(theirs->second),
                     IsHost() ? "; the guest takes this table" : "; taking the host's table");
        if (!IsHost()) {
            m_adoptPending = true;
            m_adoptTurn = turn + 1;
            // The host's state may have come before the mismatch was found. If not, the pending
            // flag stays set and OnGame adopts the state on arrival.
            if (m_hostState && m_hostState->turn == m_adoptTurn && m_hooks.adopt) {
                m_adoptPending = false;
                ++m_adoptions;
                m_hooks.adopt(m_hostState->turn, m_hostState->table, m_hostState->state);
            }
        }
    }
    // Keeps the last eight turns: after turn 10, those up to 2 are gone.
    m_mine.erase(m_mine.begin(), m_mine.upper_bound(turn - 8));
    m_theirs.erase(m_theirs.begin(), m_theirs.upper_bound(turn - 8));
}

void MatchLink::OnGame(const Message& m) {
    switch (m.type) {
        case MessageType::Intent:
            if (m_hooks.playRemote) m_hooks.playRemote(m.turn, m.intent);
            break;
        case MessageType::Timeout:
            if (m_hooks.remoteTimeout) m_hooks.remoteTimeout(m.turn);
            break;
        case MessageType::Resolved:
            m_theirs[m.turn] = m.checksum;
            m_heard.insert(m.turn);
            m_heard.erase(m_heard.begin(), m_heard.lower_bound(m.turn - 8));
            Compare(m.turn);
            break;
        case MessageType::State:
            m_hostState = m;
            if (m_adoptPending && m.turn == m_adoptTurn && m_hooks.adopt) {
                m_adoptPending = false;
                ++m_adoptions;
                m_hooks.adopt(m.turn, m.table, m.state);
            }
            break;
        default:
            break;
    }
}

void MatchLink::OnEvent(SessionEvent e, const std::string& detail) {
    switch (e) {
        case SessionEvent::PeerGone:
            // A repeated report keeps the first time, so the wait for a claim does not start over.
            if (!m_awaySince) m_awaySince = m_now;
            spdlog::warn("online: the other player's connection is gone");
            if (m_hooks.peerPresence) m_hooks.peerPresence(false);
            break;
        case SessionEvent::PeerBack:
            m_awaySince.reset();
            spdlog::info("online: the other player is back");
            if (m_hooks.peerPresence) m_hooks.peerPresence(true);
            break;
        case SessionEvent::PeerLeft:
            if (m_hooks.peerLeft) m_hooks.peerLeft(detail);
            break;
        default:
            break;
    }
}

// MayClaim is not asked here; the caller does that first.
void MatchLink::Claim() {
    m_session->Stop("claim", /*matchOver=*/true);
}
void MatchLink::Leave() {
    m_session->Stop("leave", /*matchOver=*/true);
}

}  // namespace online

#include "carrom/OnlineMatch.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app_state/GS.h"
#include "app_state/SceneNames.h"
#include "backends/os/Preferences.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tokan.h"
#include "engine/Fnv.h"
#include "engine/Tween.h"
#include "services/online/SavedMatch.h"

namespace {

uint64_t Fold(uint64_t h, uint64_t v) {
    return engine::Fnv1a(h, v);
}

uint64_t Bits(engine::Vector2 v) {
    uint32_t x, y;
    std::memcpy(&x, &v.x, sizeof x);
    std::memcpy(&y, &v.y, sizeof y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

}  // namespace

double OnlineMatch::Now() const {
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void OnlineMatch::Awake() {
    engine::Current<OnlineMatch>::Set(*this);
}

void OnlineMatch::OnDestroy() {
    engine::Current<OnlineMatch>::Clear(*this);
    if (board) {
        board->remotePlays = nullptr;
        board->onShot = nullptr;
        board->onTurnBegun = nullptr;
        board->onTimeUp = nullptr;
    }
    m_link.reset();
    if (m_session) {
        // A match played to its end needs no goodbye; one left half way says so.
        // The game closing is not leaving: the other player hears this one is
        // gone (as its will would say) and the match stays saved, to resume.
        const bool closing = !m_ended && GetObject().GetEngine().QuitRequested();
        if (closing) KeepSaved();
        m_session->Stop(m_ended ? "" : closing ? "gone" : "leave", m_ended);
        if (!closing) EndSaved();
        m_session.reset();
    }
}

void OnlineMatch::KeepSaved() {
    if (!m_session || !keepSaved) return;
    online::SavedMatch::Save(engine::Preferences::Instance(), online::SavedMatch::Of(*m_session),
                             online::SavedMatch::Now());
    m_savedAt = Now();
}

void OnlineMatch::EndSaved() {
    if (keepSaved) online::SavedMatch::Clear(engine::Preferences::Instance());
}

void OnlineMatch::Start() {
    if (!m_session && GS::Inst() && GS::Inst()->online) Bind(GS::Inst()->online);
    if (Banner) Banner->SetActive(false);
}

void OnlineMatch::Bind(std::shared_ptr<online::OnlineSession> session) {
    if (!board || !session) return;
    m_session = std::move(session);
    if (GS::Inst() && GS::Inst()->online == m_session) GS::Inst()->online.reset();  // the match owns it now
    online::MatchLink::Hooks hooks;
    engine::Ref<OnlineMatch> self(this);
    hooks.playRemote = [self](int turn, const online::WireIntent& i) {
        if (self) self->PlayRemote(turn, i);
    };
    hooks.remoteTimeout = [self](int turn) {
        if (!self) return;
        if (turn == self->m_turn && self->m_turnOpen) {
            self->m_turnOpen = false;
            self->board->PassTurnWithoutShot();
        } else if (turn > self->m_turn || !self->m_turnOpen) {
            self->m_pendingTimeouts.insert(turn);
        }
    };
    hooks.adopt = [self](int turn, const nlohmann::json& table, const nlohmann::json& state) {
        if (self) self->Adopt(turn, table, state);
    };
    hooks.peerPresence = [self](bool present) {
        if (!self) return;
        if (present)
            self->ShowBanner(kWaitingTitle, "", false);
        else
            self->ShowBanner(kWaitingTitle, kPeerGone, false);
    };
    hooks.peerLeft = [self](const std::string& reason) {
        if (self) self->ShowBanner(kOverTitle, reason == "claim" ? kPeerClaimed : kPeerLeft, true);
    };
    m_link = std::make_unique<online::MatchLink>(m_session, std::move(hooks));
    const int mySide = m_link->MySide();
    board->remotePlays = [mySide](int side) { return side != mySide; };
    board->onShot = [self](int side, const carrom::ShotIntent& i) {
        if (self) self->OnShot(side, i);
    };
    board->onTurnBegun = [self](int side) {
        if (self) self->OnTurnBegun(side);
    };
    board->onTimeUp = [self](int side) { return self ? self->OnTimeUp(side) : true; };
    KeepSaved();
}

bool OnlineMatch::WaitingForPeer() const {
    // Its shot, or its word on the table this turn starts from.
    return m_link && ((m_turnOpen && m_side != m_link->MySide()) || (m_settling && m_resolvedSent));
}

uint64_t OnlineMatch::Checksum() const {
    // The pieces as the shot left them, and the match state. Not the striker: each
    // table puts it back on the baseline for the next turn, and its sweep clear of a
    // piece goes the way this table's player last slid it, which the other never saw.
    uint64_t h = engine::kFnvOffset;
    for (const carrom::PieceState& p : board->table().Pieces()) {
        h = Fold(h, static_cast<uint64_t>(p.kind) | (p.onTable ? 4u : 0u) | (p.heavy ? 8u : 0u));
        // Off the table a piece's place is a tray's picture, not the match.
        if (!p.onTable) continue;
        h = Fold(h, Bits(p.position));
        // A piece at rest stands still to the bit; a remnant of speed would carry into the next shot.
        h = Fold(h, Bits(p.velocity));
    }
    for (int v : {board->First_Turn, board->King_Winner_Index, board->isCoverMove ? 1 : 0,
                  static_cast<int>(board->bottomTokanInPocket().size()),
                  static_cast<int>(board->topTokanInPoket().size())})
        h = Fold(h, static_cast<uint64_t>(static_cast<int64_t>(v)));
    return h;
}

nlohmann::json OnlineMatch::StateJson() const {
    auto indices = [this](const std::vector<engine::Object*>& list) {
        nlohmann::json a = nlohmann::json::array();
        for (engine::Object* o : list) a.push_back(o ? board->table().PieceIndex(*o) : -1);
        return a;
    };
    return {{"First_Turn", board->First_Turn},
            {"King_Winner_Index", board->King_Winner_Index},
            {"isCoverMove", board->isCoverMove},
            {"bottomTokanInPocket", indices(board->bottomTokanInPocket())},
            {"topTokanInPoket", indices(board->topTokanInPoket())},
            {"shotsResolved", board->shotsResolved}};
}

void OnlineMatch::Adopt(int turn, const nlohmann::json& table, const nlohmann::json& state) {
    std::string error;
    if (!TakeHostTable(table, state, &error)) {
        spdlog::warn("online: the host's table after shot {} could not be taken over ({}); playing on", turn,
                     error);
        return;
    }
    ++m_adopted;
    spdlog::warn("online: this table now holds the host's after shot {}", turn);
    // The host's side plays next: a turn set up here for the other one is set up again.
    if (m_settling && board->First_Turn != m_side) {
        m_settling = false;
        board->SetUpTurnAgain();
    }
}

bool OnlineMatch::TakeHostTable(const nlohmann::json& table, const nlohmann::json& state,
                                std::string* error) {
    std::unique_ptr<carrom::Table> host = carrom::Table::FromJson(table, error);
    if (!host) return false;
    BoardScript::TakenState s;
    try {
        auto credits = [](const nlohmann::json& list, std::vector<int>& out) {
            if (!list.is_array() || list.size() > static_cast<size_t>(carrom::Table::kMaxTextPieces))
                return false;
            for (const auto& i : list) {
                if (!i.is_number_integer()) return false;
                out.push_back(i.get<int>());
            }
            return true;
        };
        if (!state.is_object() || !state.at("First_Turn").is_number_integer() ||
            !state.at("King_Winner_Index").is_number_integer() || !state.at("isCoverMove").is_boolean() ||
            !credits(state.at("bottomTokanInPocket"), s.bottomCredits) ||
            !credits(state.at("topTokanInPoket"), s.topCredits)) {
            if (error) *error = "the match state is malformed";
            return false;
        }
        s.firstTurn = state.at("First_Turn").get<int>();
        s.queenWinner = state.at("King_Winner_Index").get<int>();
        s.coverPending = state.at("isCoverMove").get<bool>();
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = std::string("the match state is malformed: ") + e.what();
        return false;
    }
    return board->TakeTable(*host, s, error);
}

void OnlineMatch::OnTurnBegun(int side) {
    if (!m_link) return;
    m_turn = board->turnsStarted - 1;
    m_side = side;
    // A turn opens on both tables only once everything is in its place: a penalty's
    // piece on its way back must not be met half way by one table's shot and not the other's.
    m_settling = true;
    m_resolvedSent = false;
    board->StopTurnClock();
    m_turnOpen = false;
    board->_isTurnStarted = false;
    board->_isPlayerTurn = false;
    TryOpenTurn();
}

void OnlineMatch::TryOpenTurn() {
    if (!m_settling || !Settled()) return;
    const int last = m_turn - 1;
    if (last >= 0 && !m_resolvedSent) {
        // The turn before this one has come to rest: both sides say what their table holds.
        m_resolvedSent = true;
        m_link->Resolved(last, Checksum(), board->table().ToJson(), StateJson(), Now());
    }
    // A turn opens once the other side has said what it holds too: neither table
    // runs more than a turn ahead of the other, and a guest whose table was wrong
    // has taken the host's before anyone shoots from it.
    if (last >= 0 && (!m_link->Heard(last) || m_link->AdoptPending())) return;
    OpenTurn();
}

bool OnlineMatch::Settled() const {
    static const std::string kReset = "ResetTokan";
    if (board->RunningSequences() > 0 || board->AnythingMoving()) return false;
    for (Tokan* t : board->AllTokans) {
        engine::Object& o = t->GetObject();
        if (o.ActiveInHierarchy() &&
            (engine::Tweens().IsTweening(&o) || t->IsInvoking(kReset) || t->RunningSequences() > 0))
            return false;
    }
    return true;
}

void OnlineMatch::OpenTurn() {
    m_settling = false;
    const int turn = m_turn, side = m_side;
    m_turnOpen = true;
    board->StartTurnClock();
    m_link->BeginTurn(turn, side, Now());
    spdlog::debug("online: turn {} for side {} ({}), table {}", turn, side,
                  side == m_link->MySide() ? "here" : "there", online::ChecksumText(Checksum()));
    if (side == m_link->MySide()) {
        board->_isTurnStarted = true;
        board->_isPlayerTurn = true;
    }
    // What the other side sent for turns already past here is of no use any more.
    m_pendingShots.erase(m_pendingShots.begin(), m_pendingShots.lower_bound(turn));
    m_pendingTimeouts.erase(m_pendingTimeouts.begin(), m_pendingTimeouts.lower_bound(turn));
    if (side == m_link->MySide()) {
        // Sent for what turned out to be this side's turn: not the other side's to play.
        m_pendingShots.erase(turn);
        m_pendingTimeouts.erase(turn);
    } else if (auto shot = m_pendingShots.find(turn); shot != m_pendingShots.end()) {
        const online::WireIntent intent = shot->second;
        m_pendingShots.erase(shot);
        PlayRemote(turn, intent);
    } else if (m_pendingTimeouts.erase(turn) > 0) {
        m_turnOpen = false;
        board->PassTurnWithoutShot();
    }
}

void OnlineMatch::OnShot(int side, const carrom::ShotIntent& i) {
    m_turnOpen = false;
    // Both tables step the shot in the same frames from here on: what runs by the
    // frame (a drop's animation) then meets the same physics step on both.
    GetObject().GetEngine().ResetFixedStepPhase();
    if (!m_link || side != m_link->MySide()) return;
    m_link->SendShot(
        m_turn,
        {.side = side, .slider = i.slider, .dx = i.direction.x, .dy = i.direction.y, .strength = i.strength},
        Now());
}

bool OnlineMatch::OnTimeUp(int side) {
    if (!m_link) return true;
    if (side != m_link->MySide()) return false;  // the other side decides its own time-out
    m_turnOpen = false;
    m_link->SendTimeout(m_turn);
    return true;
}

void OnlineMatch::PlayRemote(int turn, const online::WireIntent& w) {
    // A shot kept by the session while this table was loading arrives as the link is made.
    if (!m_link) {
        m_pendingShots[turn] = w;
        return;
    }
    if (turn != m_turn || !m_turnOpen || m_side == m_link->MySide()) {
        if (turn > m_turn || !m_turnOpen) m_pendingShots[turn] = w;
        return;
    }
    carrom::ShotIntent intent;
    intent.slider = w.slider;
    intent.direction = {w.dx, w.dy};
    intent.strength = w.strength;
    if (!intent.Valid()) {
        spdlog::warn("online: the other side's shot for turn {} is not a shot; it is not played", turn);
        return;
    }
    m_turnOpen = false;
    spdlog::debug("online: the other side's shot for turn {}", turn);
    m_link->RemoteShotStarted(turn, Now());
    board->Shoot(intent, /*voiced=*/true);
}

void OnlineMatch::Update() {
    if (!m_link) return;
    const double now = Now();
    m_link->Tick(now);
    TryOpenTurn();
    // Over for good: a penalty paid after the last drop can take a win back.
    if (!m_ended && !m_settling && board->IsMatchOver() && Settled()) {
        m_ended = true;
        m_link->Resolved(m_turn, Checksum(), board->table().ToJson(), StateJson(), now);
        EndSaved();
    }
    if (!m_ended && now - m_savedAt >= kSaveEverySeconds) KeepSaved();
    if (m_link->MayClaim(now) && ClaimButtons && !ClaimButtons->ActiveSelf())
        ShowBanner(kWaitingTitle, kMayClaim, true);
}

void OnlineMatch::ShowBanner(const char* title, const std::string& text, bool claim) {
    if (!Banner) return;
    Banner->SetActive(!text.empty());
    if (BannerTitle) BannerTitle->text = title;
    if (BannerText) BannerText->text = text;
    if (ClaimButtons) ClaimButtons->SetActive(claim);
}

void OnlineMatch::onOnlineBtnClick(const std::string& str) {
    GS* gs = GS::Inst();
    if (gs) gs->PlaySFX(SoundId::ButtonTap);
    if (!m_link) return;
    if (str == "claim") {
        m_link->Claim();
    } else if (str == "leave") {
        m_link->Leave();
    } else {
        return;
    }
    m_ended = true;
    EndSaved();
    if (gs) gs->LoadNextScene(scenenames::kDashboard);
}

#include "scenes/carrom/QueenHint.h"

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "engine/Engine.h"

namespace scenes {

namespace {
constexpr float kPopSeconds = 0.25f;
}  // namespace

std::string QueenHint::Words(rules::QueenNews news, GameMode mode, bool computerShot) {
    switch (news) {
        case rules::QueenNews::WaitsForCover:
            if (computerShot) return "The computer must cover the queen on its next shot";
            // In FreeStyle a piece of either colour covers her.
            return mode == GameMode::FreeStyle ? "Cover the queen: pocket any piece on your next shot"
                                               : "Cover the queen: pocket one of yours on your next shot";
        case rules::QueenNews::Covered:
            return mode == GameMode::FreeStyle ? "Queen covered: 50 points won" : "Queen covered: she is won";
        case rules::QueenNews::BackToCentre:
            return "Not covered: the queen goes back to the centre";
        case rules::QueenNews::None:
            break;
    }
    return "";
}

void QueenHint::Start() {
    if (card) card->SetActive(false);
    if (const BoardScript* b = board.Get()) m_resolutionsSeen = b->shotsResolved;
}

void QueenHint::Update() {
    const BoardScript* b = board.Get();
    if (!b) return;
    if (b->shotsResolved != m_resolutionsSeen) {
        m_resolutionsSeen = b->shotsResolved;
        const rules::QueenNews news = b->lastOutcome.queen;
        // A queen waiting for cover keeps the turn: the side to play is the one that shot.
        const std::string words = Words(news, GS::Inst() ? GS::Inst()->Mode : GameMode::Disc,
                                        b->ComputerPlays(b->lastOutcome.nextSide));
        if (!words.empty()) {
            Open(words);
            m_asksForCover = news == rules::QueenNews::WaitsForCover;
            m_newsLeft = m_asksForCover ? 0 : newsSeconds;
        } else if (m_asksForCover) {
            Close();  // the shot it asked for has been played
        }
        return;
    }
    // The request stays over the table until the covering shot is on its way;
    // a turn given away without one (the clock ran out) sends her back.
    if (m_asksForCover && !b->isCoverMove) {
        Open(Words(rules::QueenNews::BackToCentre, GameMode::Carrom, false));
        m_asksForCover = false;
        m_newsLeft = newsSeconds;
    } else if (m_asksForCover && b->isAddedForce) {
        Close();
    }
    if (m_newsLeft > 0 && (m_newsLeft -= engine::GameTime().unscaledDeltaTime) <= 0) Close();
}

void QueenHint::Open(const std::string& words) {
    if (text) text->text = words;
    if (!card) return;
    engine::Tweens().CancelAll(card);
    card->SetActive(true);
    card->SetLocalScale(engine::Vector3::Zero());
    engine::Tweens().Scale(card, engine::Vector3::One(), kPopSeconds).SetEase(engine::Ease::OutBack);
}

void QueenHint::Close() {
    m_asksForCover = false;
    m_newsLeft = 0;
    if (!card || !card->ActiveSelf()) return;
    engine::Tweens().CancelAll(card);
    engine::Ref<engine::Object> ref(card);
    engine::Tweens()
        .Scale(card, engine::Vector3::Zero(), kPopSeconds)
        .SetEase(engine::Ease::InBack)
        .OnComplete([ref] {
            if (ref) ref->SetActive(false);
        });
}

}  // namespace scenes

/*
 * Copies the last outcome's foul reason into the banner's text on each Update, touching the strip
 * and text only when they differ.
 */
#include "scenes/carrom/FoulBannerReason.h"

#include <utility>

#include "carrom/BoardScript.h"

namespace scenes {

std::string FoulBannerReason::Words(rules::FoulReason reason) {
    switch (reason) {
        case rules::FoulReason::StrikerPocketed:
            return "STRIKER POCKETED";
        case rules::FoulReason::OwnLastPiece:
            return "OWN LAST PIECE BEFORE THE QUEEN IS COVERED";
        case rules::FoulReason::OpponentsLastPiece:
            return "OPPONENT'S LAST PIECE BEFORE THE QUEEN IS COVERED";
        case rules::FoulReason::None:
            break;
    }
    // Empty words make Update hide the strip.
    return "";
}

void FoulBannerReason::Update() {
    const BoardScript* b = board.Get();
    if (!b || !text) return;
    std::string words = Words(b->lastOutcome.foulReason);
    // Equal means wrong here: active without words, or inactive with them. This must come before
    // the move below, which gives words away.
    if (strip && strip->ActiveSelf() == words.empty()) strip->SetActive(!words.empty());
    if (text->text != words) text->text = std::move(words);
}

}  // namespace scenes

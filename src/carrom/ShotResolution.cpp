/*
 * Judges one finished shot from its facts alone. One pass over the drops, in dropping order, gives
 * each drop a fate and queues the penalties a fixed gap apart; the state of the queen's cover is
 * carried along, so an earlier drop can change how a later one counts. What stands after the pass
 * settles the cover, the foul, its reason and who plays next.
 */
#include "carrom/ShotResolution.h"

#include "carrom/RuleNumbers.h"

namespace rules {

namespace {
constexpr float kPenaltyGap = 0.1f;  // seconds between the penalties of one resolution
}  // namespace

ShotOutcome ResolveShot(const ShotFacts& f) {
    ShotOutcome out;
    const int s = f.side;
    const int o = 1 - s;
    const Piece own = s == 0 ? Piece::Bottom : Piece::Top;
    const bool freeStyle = f.mode == GameMode::FreeStyle;
    const bool queenOpen = f.queenWinner == -1;
    const int lastButOne = kPiecesPerSide - 1;

    // Whether the shot scored for the shooter. Beyond the count, it decides the cover and the next
    // turn, and the opponent's last piece can still clear it below.
    bool exists = false;
    for (Piece p : f.drops)
        if (freeStyle ? p != Piece::Queen : p == own) {
            exists = true;
            ++out.scored;
        }
    bool foul = f.strikerDropped;
    bool ownLast = false, opponentsLast = false;
    bool queenBack = false;  // a dropped queen sent straight back by a foul
    bool cover = f.coverPending;
    bool queenHeld = f.coverPending;  // the queen is off the table, waiting
    int winner = f.queenWinner;

    if (f.drops.empty()) {
        cover = false;
    } else {
        // Running delay of the penalties. With the striker and two own pieces down they start at 0
        // and 0.1 s, and the shot's own foul follows at 0.2 s.
        float d = 0;
        bool queenNow = false;
        for (size_t i = 0; i < f.drops.size(); ++i) {
            const Piece p = f.drops[i];
            const int index = static_cast<int>(i);
            const bool isQueen = p == Piece::Queen;
            // The side's last piece before the queen is won.
            const bool lastPiece =
                f.mode != GameMode::Disc && queenOpen && f.ownCount == lastButOne && p == own && !cover;
            // The test reads the current cover: a queen dropped earlier in this shot has already
            // set it, so a last piece that follows her covers her and is no foul.
            if (lastPiece) {
                foul = true;
                ownLast = true;
            }
            const bool ownOrQueen = p == own || isQueen;
            if (lastPiece || (f.strikerDropped && ownOrQueen)) {
                if (isQueen) {
                    out.fates.push_back(Fate::ToCentre);
                    queenBack = true;
                } else {
                    out.fates.push_back(Fate::TakenBack);
                    out.penalties.push_back({s, d, index});
                }
                d += kPenaltyGap;
            } else if (!ownOrQueen && f.mode != GameMode::Disc && f.opponentCount == lastButOne &&
                       queenOpen) {
                // The opponent's last piece before the queen is won: it goes back, and the side pays one.
                out.fates.push_back(Fate::BothPay);
                out.penalties.push_back({s, d, index});
                out.penalties.push_back({o, d + kPenaltyGap, index});
                exists = false;
                opponentsLast = true;
                d += 2 * kPenaltyGap;
            } else {
                out.fates.push_back(Fate::ToTray);
            }
            if (isQueen && !f.strikerDropped) {
                queenHeld = true;
                cover = true;
                queenNow = true;
            }
        }
        if (f.strikerDropped) {
            // A pocketed striker ends the cover while queenHeld stays set, which sends a waiting
            // queen back to the centre.
            cover = false;
        } else if (!queenNow && cover && !exists) {
            cover = false;  // the cover failed
        } else if (exists && cover) {
            winner = s;
            queenHeld = false;
            cover = false;
            out.queenWon = true;
        }
        if (foul) out.penalties.push_back({s, d, -1});
    }
    if (f.drops.empty() && foul) out.penalties.push_back({s, 0, -1});

    out.foul = foul;
    out.queenToCentre = queenHeld && !cover;
    out.queenWinner = winner;
    out.coverPending = cover;
    // A queen dropped alone leaves exists false and cover true, so the shooter plays again to
    // cover her.
    const bool keeps = (exists && !foul) || (!exists && !foul && cover);
    out.nextSide = keeps ? s : o;

    out.foulReason = f.strikerDropped ? FoulReason::StrikerPocketed
                     : ownLast        ? FoulReason::OwnLastPiece
                     : opponentsLast  ? FoulReason::OpponentsLastPiece
                                      : FoulReason::None;
    out.queen = out.queenWon                     ? QueenNews::Covered
                : out.queenToCentre || queenBack ? QueenNews::BackToCentre
                : cover && !f.coverPending       ? QueenNews::WaitsForCover
                                                 : QueenNews::None;
    return out;
}

}  // namespace rules

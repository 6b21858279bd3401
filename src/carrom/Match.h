#pragma once
// The one owner of a match's state: whose turn it is, each side's credits in
// the order they were won, this shot's drops, the queen and her cover, the
// counts the trays show, fouls, pieces pocketed, shots resolved and the turn
// clocks. Its fields change only through its operations, each one step of a
// match (a turn begins, a piece drops, a shot is resolved, a penalty is paid,
// the clock runs out); the board calls them and carries out on the table what
// they return, and everyone else reads. What a shot means is decided by
// rules::ResolveShot alone; Match gathers its facts and applies its outcome.
// Pieces are the table's indices (Table::AddPiece order), so a state needs no
// scene and can be written out (MatchState) and restored.
#include <string>
#include <vector>

#include "carrom/MatchState.h"
#include "carrom/ShotResolution.h"
#include "ids/GameMode.h"

namespace carrom {

class Match {
public:
    // A fresh match on a table whose pieces are, index by index, `pieces`
    // (a colour or the queen): the bottom side plays first, nothing is credited.
    void Begin(GameMode mode, std::vector<rules::Piece> pieces);
    // Takes a saved or received state as the match's own, checked against the
    // table's pieces; on a refusal (a reason in `error`) nothing changes.
    bool Restore(const MatchState& s, std::string* error);

    // --- Reading ---------------------------------------------------------------
    const MatchState& State() const { return m_state; }
    GameMode Mode() const { return m_state.mode; }
    int Turn() const { return m_state.First_Turn; }
    const std::vector<int>& Credits(int side) const { return m_state.credits[Side(side)]; }
    bool IsCredited(int piece) const;
    // This shot's drops in dropping order, the queen and the other side's pieces included.
    const std::vector<int>& Drops() const { return m_drops; }
    // The pieces in the side's tray as last tallied: credits made during a
    // shot count once their flight lands. FreeStyle counts points instead and
    // leaves these at 0. The reference stays valid for the match's life.
    const int& TrayCount(int side) const { return m_trayCount[Side(side)]; }
    // The queen pocketed and waiting for her cover, or -1.
    int QueenHeld() const { return m_queenHeld; }
    // FreeStyle points: 20 a light piece, 10 a dark one, 50 the queen won.
    int Points(int side) const;
    // A side has every piece of its colour (Disc, Carrom) or the points target (FreeStyle).
    bool IsOver() const;
    // The side whose tallied score reaches the target, the bottom side first, or -1.
    int Winner() const;
    // What is left of the side's turn, 1 when it starts; 0 while it has no clock.
    float Clock(int side) const { return m_clock[Side(side)]; }
    // The decisions of the last resolution (its foul's reason, the queen's news).
    const rules::ShotOutcome& LastOutcome() const { return m_lastOutcome; }
    int PieceCount() const { return static_cast<int>(m_pieces.size()); }
    rules::Piece PieceAt(int piece) const { return m_pieces[static_cast<size_t>(piece)]; }

    // --- Operations --------------------------------------------------------------
    // A turn is being set up for the side to play: the last shot's drops are forgotten.
    void BeginTurn();
    // A piece went into a pocket: it is credited by the rule set (FreeStyle: to
    // the side to play; otherwise by its colour; the queen to nobody) and
    // recorded among this shot's drops. False for an index not on the table or
    // a piece already credited.
    bool Credit(int piece);
    // The trays' counts catch up with the credits (a flight landed, a penalty was paid).
    void Tally();
    // A penalty of `side`: its newest credited piece is taken back. That
    // piece's index, or -1 when the side has none.
    int PayPenalty(int side);

    // What a resolution leaves for the table to carry out, in the rules' order.
    struct Resolution {
        rules::ShotFacts facts;
        rules::ShotOutcome outcome;
        std::vector<int> drops;  // the shot's drops, one per outcome.fates entry
        int queenBack = -1;      // the held queen goes back to the centre
    };
    // The shot is over: its facts are gathered, ruled on by rules::ResolveShot
    // and applied (the points, the queen and her cover, the foul, the count of
    // resolutions and the side to play next).
    Resolution ResolveShot(bool strikerDropped);
    // The turn passes to the other side without a shot (its time ran out, or
    // a computer had nothing to aim at). A queen waiting for this side's cover
    // was not covered: she goes back, and her piece is returned (-1: none).
    int PassTurn();

    // The clock of the side to play starts full; the other side's shows empty.
    void StartClock();
    // One tick of the clock of the side to play; true once it has run out.
    bool TickClock(float step);
    // Both clocks empty (the match is over).
    void StopClock();

private:
    static size_t Side(int side) { return side == 1 ? 1 : 0; }
    bool OnTable(int piece) const { return piece >= 0 && piece < PieceCount(); }
    int QueenIndex() const;

    MatchState m_state;
    std::vector<rules::Piece> m_pieces;
    std::vector<int> m_drops;
    int m_trayCount[2] = {0, 0};
    int m_queenHeld = -1;
    float m_clock[2] = {0, 0};
    rules::ShotOutcome m_lastOutcome;
};

}  // namespace carrom

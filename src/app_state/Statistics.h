#pragma once
// The player's record of carrom matches, kept with the preferences: matches
// played and won by rule set and opponent, the longest run of wins, the
// pieces that went into the player's tray and the fastest win. "Won" is the
// bottom side's win ("YOU"), in a game between two players on one device too.
// Stored values come from outside: each is checked as it is read, and one that
// cannot be right falls back (with a warning) without touching the others.
#include <array>
#include <cstdint>
#include <string>

#include "ids/GameMode.h"

namespace engine {
class Preferences;
}

class Statistics {
public:
    static constexpr int kRuleSets = 3;   // GameMode values 0..2
    static constexpr int kOpponents = 2;  // 0 the computer, 1 a second player
    struct Tally {
        int32_t played = 0;
        int32_t won = 0;
    };

    // All matches, as the record has always counted them.
    int32_t GamePlay = 0;
    int32_t GameWon = 0;
    std::array<std::array<Tally, kOpponents>, kRuleSets> byRuleSet{};
    int32_t currentStreak = 0;  // wins in a row up to the last match
    int32_t longestStreak = 0;
    int32_t piecesPocketed = 0;  // into the player's tray, over all matches
    double fastestWin = 0;       // seconds of the shortest match won; 0: none yet

    const Tally& Of(GameMode mode, bool vsComputer) const;
    // One match over: `seconds` from its start to the winner (0 when unknown:
    // then it cannot be the fastest).
    void Record(GameMode mode, bool vsComputer, bool won, int pieces, double seconds);

    void Load(const engine::Preferences& prefs);
    void Save(engine::Preferences& prefs) const;
    // The preference key of a tally: "stats.Disc.computer.played".
    static std::string Key(GameMode mode, bool vsComputer, const char* what);

private:
    Tally& At(GameMode mode, bool vsComputer);
};

// A player's profile record, kept for the online features to come.
struct PlayerInfo {
    int32_t userId = 0;
    std::string username = "guest";
    std::string email;
    std::string profileUrl;
    int64_t chip = 50000;
    int64_t highestChip = 50000;
    bool isFBLogin = false;
};

// The carrom match's end reports here, once per match, where its winner is
// decided: the record in GS is updated and written to disk at once (the
// preference store writes atomically), so a match won is never lost to a
// crash before the next pause. A match to watch, or one the harness plays, is
// not the player's and is not recorded.
void RecordMatchResult(GameMode mode, bool vsComputer, bool bottomWon, int bottomPieces);

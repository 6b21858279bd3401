/*
 * Keeps the player's match counts in memory and moves them to and from the preferences.
 * RecordMatchResult is the way in from a finished match: it updates the record in GS, saves it
 * into the preference store and has the store written out. The totals GamePlay and GameWon are not
 * stored themselves; Load sums them from the tallies by rule set and opponent. Each number read
 * passes through ReadCount, and Load then settles numbers that contradict each other.
 */
#include "app_state/Statistics.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app_state/GS.h"
#include "app_state/MatchClock.h"
#include "backends/os/Preferences.h"

namespace {

// Load and Save both walk this list, so a mode left out of it would be neither stored nor read
// back.
constexpr GameMode kAllRuleSets[] = {GameMode::Disc, GameMode::Carrom, GameMode::FreeStyle};
const char* const kStreakKey = "stats.streak";
const char* const kLongestStreakKey = "stats.longestStreak";
const char* const kPocketedKey = "stats.pocketed";
const char* const kFastestWinKey = "stats.fastestWinMs";  // whole milliseconds
constexpr double kMsPerSecond = 1000;
// A week: no match lasts longer; a stored time beyond it cannot be right.
constexpr int32_t kLongestMatchMs = 7 * 24 * 3600 * 1000;

// The sum is made in 64 bits, so a count at the top of int32_t stays there instead of wrapping
// negative. Only the upper end is capped; callers add values from 0 up.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// A stored count: a whole number from 0 up to `most`; absent is `fallback`
// quietly, anything else `fallback` with a warning.
int32_t ReadCount(const engine::Preferences& prefs, const std::string& key, int32_t most,
                  int32_t fallback = 0, bool* bad = nullptr) {
    // An absent key returns before `bad` is written, so the caller must set its flag beforehand.
    if (!prefs.HasKey(key)) return fallback;
    // A text under the key reads as the default, whichever it is.
    const int a = prefs.GetInt(key, -1), b = prefs.GetInt(key, -2);
    // Text yields -1 and then -2, so the two reads differ. A stored -1 yields -1 twice and is
    // caught by the range check instead.
    const bool wrong = a != b || a < 0 || a > most;
    if (bad) *bad = wrong;
    if (!wrong) return a;
    if (a != b)
        spdlog::warn("statistics: the stored \"{}\" is not a whole number; counted as {}", key, fallback);
    else
        spdlog::warn("statistics: the stored \"{}\" ({}) is out of range; counted as {}", key, a, fallback);
    return fallback;
}

}  // namespace

// Changing any part of this spelling makes counts stored under the old keys read as absent.
std::string Statistics::Key(GameMode mode, bool vsComputer, const char* what) {
    return std::string("stats.") + GameModeName(mode) + (vsComputer ? ".computer." : ".local.") + what;
}

Statistics::Tally& Statistics::At(GameMode mode, bool vsComputer) {
    // A mode outside the table lands on its nearest end instead of indexing past it.
    const int m = std::clamp(static_cast<int>(mode), 0, kRuleSets - 1);
    return byRuleSet[static_cast<size_t>(m)][vsComputer ? 0 : 1];
}

const Statistics::Tally& Statistics::Of(GameMode mode, bool vsComputer) const {
    // Casting const away holds only because At looks up an element and changes nothing.
    return const_cast<Statistics*>(this)->At(mode, vsComputer);
}

void Statistics::Record(GameMode mode, bool vsComputer, bool won, int pieces, double seconds) {
    Tally& t = At(mode, vsComputer);
    t.played = SaturatingAdd(t.played, 1);
    GamePlay = SaturatingAdd(GamePlay, 1);
    if (won) {
        t.won = SaturatingAdd(t.won, 1);
        GameWon = SaturatingAdd(GameWon, 1);
        currentStreak = SaturatingAdd(currentStreak, 1);
        longestStreak = std::max(longestStreak, currentStreak);
        // A fastestWin of 0 means none yet, so the first timed win is taken whatever its length.
        if (seconds > 0 && (fastestWin <= 0 || seconds < fastestWin)) fastestWin = seconds;
    } else {
        currentStreak = 0;
    }
    piecesPocketed = SaturatingAdd(piecesPocketed, std::max(pieces, 0));
}

void Statistics::Load(const engine::Preferences& prefs) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    GamePlay = GameWon = 0;
    for (GameMode mode : kAllRuleSets)
        for (bool computer : {true, false}) {
            Tally& t = At(mode, computer);
            t.won = ReadCount(prefs, Key(mode, computer, "won"), kMost);
            // A count played that cannot be read is at least the count won.
            bool badPlayed = false;
            t.played = ReadCount(prefs, Key(mode, computer, "played"), kMost, t.won, &badPlayed);
            // With 5 won and 3 played, won drops to 3. With played unreadable it has already
            // become 5, so nothing is left to settle.
            if (!badPlayed && t.won > t.played) {
                spdlog::warn("statistics: more {} matches {} won ({}) than played ({}); counted as played",
                             GameModeName(mode), computer ? "against the computer" : "between two players",
                             t.won, t.played);
                t.won = t.played;
            }
            GamePlay = SaturatingAdd(GamePlay, t.played);
            GameWon = SaturatingAdd(GameWon, t.won);
        }
    currentStreak = ReadCount(prefs, kStreakKey, kMost);
    longestStreak = ReadCount(prefs, kLongestStreakKey, kMost);
    if (currentStreak > longestStreak) {
        spdlog::warn(
            "statistics: the current run of wins ({}) is longer than the longest ({}); taken as the longest",
            currentStreak, longestStreak);
        longestStreak = currentStreak;
    }
    piecesPocketed = ReadCount(prefs, kPocketedKey, kMost);
    fastestWin = ReadCount(prefs, kFastestWinKey, kLongestMatchMs) / kMsPerSecond;
    // Needs the sum from the loop above: a fastest time makes no sense without a match won.
    if (GameWon == 0) fastestWin = 0;
}

void Statistics::Save(engine::Preferences& prefs) const {
    for (GameMode mode : kAllRuleSets)
        for (bool computer : {true, false}) {
            const Tally& t = Of(mode, computer);
            prefs.SetInt(Key(mode, computer, "played"), t.played);
            prefs.SetInt(Key(mode, computer, "won"), t.won);
        }
    prefs.SetInt(kStreakKey, currentStreak);
    prefs.SetInt(kLongestStreakKey, longestStreak);
    prefs.SetInt(kPocketedKey, piecesPocketed);
    // Capped before rounding, so the value fits an int and Load accepts it again. 12.3456 s is
    // stored as 12346.
    prefs.SetInt(kFastestWinKey,
                 static_cast<int>(std::lround(std::min<double>(fastestWin * kMsPerSecond, kLongestMatchMs))));
}

void RecordMatchResult(GameMode mode, bool vsComputer, bool bottomWon, int bottomPieces) {
    GS* gs = GS::Inst();
    // TakeResult stands last so that it is called only for a match that would be recorded.
    if (!gs || gs->isDemo || !MatchClock::recording || !MatchClock::TakeResult()) return;
    gs->statistics.Record(mode, vsComputer, bottomWon, bottomPieces, MatchClock::Elapsed());
    engine::Preferences& prefs = engine::Preferences::Instance();
    gs->statistics.Save(prefs);
    prefs.Save();
}

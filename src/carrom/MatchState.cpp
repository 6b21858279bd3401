/*
 * Turns a match state into JSON and back, and hashes that JSON so two states can be compared by
 * one number. Reading checks the type and range of each field before storing it, and gives up at
 * the first one that fails. It knows nothing of the actual table: whether a credited piece exists
 * or has the right colour is checked by Match::Restore.
 */
#include "carrom/MatchState.h"

#include <nlohmann/json.hpp>

#include "engine/Fnv.h"

namespace carrom {

namespace {
// Bounds both the length of a credit list and the indices in it, so valid indices run from 0 to
// 63.
constexpr int kMaxPieces = 64;  // more than a table holds
constexpr int kMaxCount = 1 << 20;
}  // namespace

// The nested braces become arrays, not objects, because their elements are numbers or lists of
// numbers rather than pairs led by a string key.
nlohmann::json MatchState::ToJson() const {
    return {{"mode", static_cast<int>(mode)},
            {"turn", First_Turn},
            {"credits", {credits[0], credits[1]}},
            {"queen", King_Winner_Index},
            {"cover", isCoverMove},
            {"fouls", {foulsBySide[0], foulsBySide[1]}},
            {"pocketed", {pocketedBySide[0], pocketedBySide[1]}},
            {"resolved", shotsResolved}};
}

std::optional<MatchState> MatchState::FromJson(const nlohmann::json& j, std::string* error) {
    auto fail = [error](const char* why) -> std::optional<MatchState> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Compared as long long before any narrowing: 4294967297 would turn into 1 as a 32-bit int and
    // pass for a valid turn. A value written as 1.0 is refused, being a float.
    auto whole = [](const nlohmann::json& v, int lo, int hi) {
        return v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
    };
    auto pair = [&](const char* key, int lo, int hi) {
        const auto it = j.find(key);
        return it != j.end() && it->is_array() && it->size() == 2 && whole((*it)[0], lo, hi) &&
               whole((*it)[1], lo, hi);
    };
    if (!j.is_object()) return fail("a match state is an object");
    MatchState s;
    // The contains test must come first, since indexing a const JSON object with an absent key is
    // undefined.
    if (!j.contains("mode") || !whole(j["mode"], 0, 2)) return fail("'mode' is 0, 1 or 2");
    s.mode = static_cast<GameMode>(j["mode"].get<int>());
    if (!j.contains("turn") || !whole(j["turn"], 0, 1)) return fail("'turn' is 0 or 1");
    s.First_Turn = j["turn"].get<int>();
    if (!j.contains("queen") || !whole(j["queen"], -1, 1)) return fail("'queen' is -1, 0 or 1");
    s.King_Winner_Index = j["queen"].get<int>();
    if (!j.contains("cover") || !j["cover"].is_boolean()) return fail("'cover' is a flag");
    s.isCoverMove = j["cover"].get<bool>();
    if (!pair("fouls", 0, kMaxCount) || !pair("pocketed", 0, kMaxCount))
        return fail("counts are two whole numbers");
    for (int side : {0, 1}) {
        s.foulsBySide[side] = j["fouls"][side].get<int>();
        s.pocketedBySide[side] = j["pocketed"][side].get<int>();
    }
    if (!j.contains("resolved") || !whole(j["resolved"], 0, kMaxCount)) return fail("'resolved' is a count");
    s.shotsResolved = j["resolved"].get<int>();
    const auto credits = j.find("credits");
    if (credits == j.end() || !credits->is_array() || credits->size() != 2)
        return fail("'credits' is two lists");
    // Shared by both lists, so piece 5 in each tray is refused; the range check below keeps the
    // index inside it.
    std::vector<bool> seen(kMaxPieces, false);
    for (int side : {0, 1}) {
        const auto& list = (*credits)[static_cast<size_t>(side)];
        if (!list.is_array() || list.size() > static_cast<size_t>(kMaxPieces))
            return fail("a tray is a short list");
        for (const auto& v : list) {
            if (!whole(v, 0, kMaxPieces - 1)) return fail("a credit is a piece's index");
            const int piece = v.get<int>();
            if (seen[static_cast<size_t>(piece)]) return fail("a piece is credited twice");
            seen[static_cast<size_t>(piece)] = true;
            s.credits[side].push_back(piece);
        }
    }
    return s;
}

// The JSON object keeps its keys sorted, so equal states give the same text and hash. Credit order
// counts: [3,5] and [5,3] are different texts.
uint64_t MatchState::Checksum() const {
    return engine::Fnv1a(ToJson().dump());
}

}  // namespace carrom

#pragma once
// The state of a match between shots, as plain values: whose turn it is, the
// credits of each side in the order they were won, the queen and her cover,
// the fouls and pieces each side has made. The board keeps it in its fields;
// State() takes it as it stands, for the harness, a saved match or a peer to
// compare (Checksum) or carry (ToJson / FromJson).
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ids/GameMode.h"

namespace carrom {

struct MatchState {
    GameMode mode = GameMode::Disc;
    int First_Turn = 0;              // the side to play
    std::vector<int> credits[2];     // piece indices in each side's tray, oldest first
    int King_Winner_Index = -1;      // the side that won the queen, or -1
    bool isCoverMove = false;        // the queen waits for her cover
    int foulsBySide[2] = {0, 0};     // resolutions that cost the side a penalty
    int pocketedBySide[2] = {0, 0};  // pieces the side's shots pocketed for it
    int shotsResolved = 0;

    bool operator==(const MatchState&) const = default;

    nlohmann::json ToJson() const;
    // Null with a reason for anything malformed or out of range.
    static std::optional<MatchState> FromJson(const nlohmann::json& j, std::string* error);
    // FNV-1a over the text form.
    uint64_t Checksum() const;
};

}  // namespace carrom

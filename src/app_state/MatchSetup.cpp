/*
 * Writes a coming match's mode, seat names, avatars and computer flag into GS. Local names pass
 * through CleanSeatName both when stored and when read back, so text changed in the preferences in
 * between is checked again. PrepareMatch reads isDemo for the names, so that flag must be set
 * before it; NameOnlineSeats must come after it, or its names are overwritten.
 */
#include "app_state/MatchSetup.h"

#include <spdlog/spdlog.h>

#include <cassert>
#include <cstdint>

#include "backends/os/Preferences.h"
#include "engine/Engine.h"

void SelectTableAvatars(GS& gs) {
    gs.TableAvatar = {nullptr, nullptr};
    // The subtraction is done in int, so an empty list gives -1 instead of wrapping; with fewer
    // than two pictures both seats stay null.
    const int drawable = static_cast<int>(gs.Avatars.size()) - 1;
    if (drawable < 1) return;
    gs.TableAvatar[0] = gs.Avatars[static_cast<size_t>(engine::Rng().Range(0, drawable))];
    // With fewer than two distinct drawable avatars this could never end: give up after a while.
    for (int tries = 0; tries < 256; ++tries) {
        gs.TableAvatar[1] = gs.Avatars[static_cast<size_t>(engine::Rng().Range(0, drawable))];
        if (gs.TableAvatar[1] != gs.TableAvatar[0]) break;
    }
}

void NameSeats(GS& gs, bool vsComputer) {
    // A match to watch takes precedence: vsComputer has no effect on the names then.
    if (gs.isDemo) {
        gs.player1Name = kWatchBottomName;
        gs.player2Name = kWatchTopName;
    } else if (vsComputer) {
        gs.player1Name = kPlayer1Name;
        gs.player2Name = kComputerName;
    } else {
        gs.player1Name = LocalSeatName(0);
        gs.player2Name = LocalSeatName(1);
    }
}

void NameOnlineSeats(GS& gs) {
    gs.player1Name = kPlayer1Name;
    gs.player2Name = kOpponentName;
}

// Returns an empty string on refusal and sets why; on success why is left untouched. Only spaces
// are trimmed, so a leading tab is refused as a control character.
std::string CleanSeatName(const std::string& name, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return std::string();
    };
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return refuse("empty");
    const std::string trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // Walks the UTF-8 sequences: each is whole, none is a control character.
    size_t characters = 0;
    for (size_t i = 0; i < trimmed.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(trimmed[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xe  ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        if (length == 0 || i + length > trimmed.size()) return refuse("not UTF-8");
        // Keeps the lead byte's payload bits, to which each following byte adds six: for C3 A9, C3
        // & 1F is 3, and (3 << 6) | 29 gives E9, one character from two bytes.
        uint32_t code = length == 1 ? lead : lead & (0x3fu >> (length - 1));
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(trimmed[i + k]);
            if ((c >> 6) != 0x2) return refuse("not UTF-8");
            code = (code << 6) | (c & 0x3fu);
        }
        if (code < 0x20 || (code >= 0x7f && code < 0xa0)) return refuse("a control character");
        i += length;
    }
    // Counts code points, not bytes: twelve two-byte letters pass with 24 bytes.
    if (characters > kMaxSeatNameLength) return refuse("too long");
    return trimmed;
}

std::string LocalSeatName(int seat) {
    assert(seat == 0 || seat == 1);
    const auto& prefs = engine::Preferences::Instance();
    const char* key = kLocalNameKeys[seat];
    if (!prefs.HasKey(key)) return kLocalPlayerNames[seat];
    const std::string stored = prefs.GetString(key);
    std::string why;
    std::string name = CleanSeatName(stored, &why);
    if (name.empty()) {
        // Left empty in the pop-up is the default by choice; anything else is a bad file.
        if (stored.find_first_not_of(' ') != std::string::npos)
            spdlog::warn("the stored name \"{}\" is {}: the seat shows {}", key, why,
                         kLocalPlayerNames[seat]);
        return kLocalPlayerNames[seat];
    }
    return name;
}

void StoreLocalSeatNames(const std::string& first, const std::string& second) {
    auto& prefs = engine::Preferences::Instance();
    // A refused name becomes an empty string without a warning, and LocalSeatName then shows the
    // seat's default.
    const std::string names[2] = {CleanSeatName(first), CleanSeatName(second)};
    for (int seat : {0, 1}) prefs.SetString(kLocalNameKeys[seat], names[seat]);
    prefs.Save();
}

void PrepareMatch(GS& gs, GameMode mode, bool vsComputer) {
    gs.Mode = mode;
    NameSeats(gs, vsComputer);
    SelectTableAvatars(gs);
    gs.isComputer = vsComputer;
}

#pragma once
// The online match this player is in, kept with the preferences (written
// whole, atomically, like every preference) from the moment it starts until
// it ends, so a game closed or killed half way through can offer to resume it
// when it is opened again. It holds what the session needs to come back as
// the same player: the code, the side, this player's id (its broker client id
// and so its persistent session) and the other player's, and the host's rule
// set, skins and seed; and when it was last known to be going on.
//
// A match is offered again only while the other player may still be waiting
// for this one (kResumeWithinSeconds: after that they may claim the win). A
// saved match that cannot be read, or is older than that, is dropped with a
// warning: the preference is cleared and the game goes on from the dashboard.
#include <cstdint>
#include <optional>
#include <string>

#include "backends/os/Preferences.h"
#include "services/online/MatchLink.h"
#include "services/online/OnlineSession.h"

namespace online {

struct SavedMatch {
    static constexpr const char* kPrefKey = "OnlineMatch";
    static constexpr double kResumeWithinSeconds = kClaimAfterSeconds;
    static constexpr size_t kMaxSavedBytes = 1024;

    MatchCode code = MatchCode::FromBits(0);
    Role role = Role::Host;
    std::string peerId;   // this player's
    std::string otherId;  // the other player's
    int rules = 0;
    Skins skins;
    int seed = 0;
    int64_t savedAt = 0;  // seconds since the epoch (the wall clock: it outlives the process)

    // The session's configuration to come back as this player, on `broker`.
    SessionConfig Config(const engine::MqttOptions& broker) const;
    static SavedMatch Of(const OnlineSession& session);

    std::string ToText() const;
    // The text written by ToText; nothing, with the reason in `why`, for anything else.
    static std::optional<SavedMatch> FromText(const std::string& text, std::string* why);

    // The saved match, when there is one recent enough to resume at `now`
    // (seconds since the epoch); one that cannot be read or is too old is
    // cleared from `prefs` with a warning.
    static std::optional<SavedMatch> Recent(engine::Preferences& prefs, int64_t now);
    // Writes it (stamped `now`) or clears it, and saves the preferences.
    static void Save(engine::Preferences& prefs, SavedMatch match, int64_t now);
    static void Clear(engine::Preferences& prefs);
    static int64_t Now();
};

}  // namespace online

/*
 * Turns a running online match into a short JSON text under one preference key, and back into the
 * configuration of a session that can rejoin it. Of copies what identifies the match and its
 * players from the session, and Save stamps the time and writes it. On a later run Recent reads
 * the text through FromText and judges its age, and Config fills a SessionConfig from the result.
 * Text read back is checked field by field, so a caller gets a complete match or nothing. Whatever
 * Recent turns down it also clears, so the same entry is not met again.
 */
#include "services/online/SavedMatch.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace online {

namespace {

// A clock set back a little between two runs still finds its match; further, it is not this match's time.
constexpr int64_t kClockSlackSeconds = 5;
// ToText writes these words and FromText compares with them, so changing one makes matches already
// saved unreadable.
constexpr const char* kHost = "host";
constexpr const char* kGuest = "guest";

// The range is checked on the 64-bit value before narrowing, so a number too big for an int is
// refused instead of wrapping into range. `out` is written only on success.
bool SmallInt(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int64_t SavedMatch::Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The broker's options come from the caller because the saved text holds none of them. The join
// wait keeps its default.
SessionConfig SavedMatch::Config(const engine::MqttOptions& broker) const {
    SessionConfig c;
    c.role = role;
    c.code = code;
    c.peerId = peerId;
    c.otherId = otherId;
    c.broker = broker;
    c.rules = rules;
    c.skins = skins;
    c.seed = seed;
    return c;
}

// Take this once the session knows its seed: a seed still at -1 would be written, but FromText
// refuses any below 0. savedAt stays 0 until Save stamps it.
SavedMatch SavedMatch::Of(const OnlineSession& session) {
    SavedMatch m;
    m.code = session.Code();
    m.role = session.GetRole();
    m.peerId = session.PeerId();
    m.otherId = session.OtherId();
    m.rules = session.Rules();
    m.skins = session.HostSkins();
    m.seed = session.MatchSeed();
    return m;
}

// The skins go out by position, striker, tokan, board; FromText reads them back in that same
// order.
std::string SavedMatch::ToText() const {
    return nlohmann::json{{"code", code.Canonical()},
                          {"role", role == Role::Host ? kHost : kGuest},
                          {"peer", peerId},
                          {"other", otherId},
                          {"rules", rules},
                          {"skins", {skins.striker, skins.tokan, skins.board}},
                          {"seed", seed},
                          {"at", savedAt}}
        .dump();
}

std::optional<SavedMatch> SavedMatch::FromText(const std::string& text, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<SavedMatch> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (text.size() > kMaxSavedBytes) return fail("too long");
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return fail("not a JSON object");
    SavedMatch m;
    // A missing key and a value of another type both come back as an empty string, left for the
    // checks below to judge.
    auto str = [&j](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto code = MatchCode::Parse(str("code"));
    if (!code) return fail("no match code");
    m.code = *code;
    const std::string role = str("role");
    if (role != kHost && role != kGuest) return fail("no side");
    m.role = role == kHost ? Role::Host : Role::Guest;
    m.peerId = str("peer");
    m.otherId = str("other");
    if (!IsPeerId(m.peerId) || !IsPeerId(m.otherId)) return fail("no player ids");
    if (!SmallInt(j, "rules", 0, kRuleSets - 1, m.rules) || !SmallInt(j, "seed", 0, INT32_MAX, m.seed))
        return fail("no rule set or seed");
    auto skins = j.find("skins");
    if (skins == j.end() || !skins->is_array() || skins->size() != 3) return fail("no skins");
    int* fields[] = {&m.skins.striker, &m.skins.tokan, &m.skins.board};
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& s = (*skins)[i];
        if (!s.is_number_integer() || s.get<int64_t>() < 0 || s.get<int64_t>() > kMaxSkinIndex)
            return fail("no skins");
        *fields[i] = static_cast<int>(s.get<int64_t>());
    }
    auto at = j.find("at");
    if (at == j.end() || !at->is_number_integer()) return fail("no time");
    m.savedAt = at->get<int64_t>();
    return m;
}

std::optional<SavedMatch> SavedMatch::Recent(engine::Preferences& prefs, int64_t now) {
    if (!prefs.HasKey(kPrefKey)) return std::nullopt;
    std::string why;
    std::optional<SavedMatch> m = FromText(prefs.GetString(kPrefKey), &why);
    if (!m) {
        spdlog::warn("online: the saved online match cannot be read ({}); it is dropped", why);
        Clear(prefs);
        return std::nullopt;
    }
    // Negative when the clock now reads earlier than at saving: saved at 1003 and read at 1000
    // gives -3, within the slack of 5, while saved at 1006 gives -6 and is dropped.
    const int64_t age = now - m->savedAt;
    if (age > static_cast<int64_t>(kResumeWithinSeconds) || age < -kClockSlackSeconds) {
        spdlog::warn("online: the saved match {} is {} s old; it is dropped", m->code.Display(), age);
        Clear(prefs);
        return std::nullopt;
    }
    return m;
}

// `match` is a copy, so the stamp does not reach the caller's own.
void SavedMatch::Save(engine::Preferences& prefs, SavedMatch match, int64_t now) {
    match.savedAt = now;
    prefs.SetString(kPrefKey, match.ToText());
    prefs.Save();
}

void SavedMatch::Clear(engine::Preferences& prefs) {
    if (!prefs.HasKey(kPrefKey)) return;
    prefs.DeleteKey(kPrefKey);
    prefs.Save();
}

}  // namespace online

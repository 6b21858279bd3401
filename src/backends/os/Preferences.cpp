#include "backends/os/Preferences.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "backends/os/AppServices.h"
#include "backends/os/AtomicFile.h"

namespace engine {

bool ParsePreferences(const std::string& text, PreferenceValues& out, std::string& why) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "it is not a JSON object";
        return false;
    }
    PreferenceValues loaded;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_unsigned()) {
            if (value.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) {
                why = "\"" + key + "\" is out of range";
                return false;
            }
            loaded[key] = static_cast<int>(value.get<unsigned long long>());
        } else if (value.is_number_integer()) {
            // Read as 64-bit first, so -2^40 is refused rather than wrapped.
            long long n = value.get<long long>();
            if (n < INT_MIN || n > INT_MAX) {
                why = "\"" + key + "\" is out of range";
                return false;
            }
            loaded[key] = static_cast<int>(n);
        } else if (value.is_string()) {
            loaded[key] = value.get<std::string>();
        } else {
            why = "\"" + key + "\" is neither a whole number nor text";
            return false;
        }
    }
    out = std::move(loaded);
    return true;
}

std::string SerializePreferences(const PreferenceValues& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : values) {
        const std::string& key = entry.first;
        std::visit([&doc, &key](const auto& v) { doc[key] = v; }, entry.second);
    }
    // Invalid UTF-8 in a text value is written replaced, not refused.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Preferences& Preferences::Instance() {
    static Preferences store([] {
        std::string folder = AppServices::ConfigFolder();
        return folder.empty() ? std::string() : folder + "/prefs.json";
    }());
    return store;
}

Preferences::Preferences(std::string path) : m_path(std::move(path)) {
    // A save killed half way leaves its temporary behind; a later start clears it.
    if (!m_path.empty())
        if (int n = RemoveStaleTemporaries(m_path); n > 0)
            spdlog::info("preferences: removed {} temporary file(s) left by an interrupted save", n);
    Reload();
}

void Preferences::Use(const std::string& key) const {
    m_used.insert(key);
}

PreferenceValues Preferences::ValuesToSave() const {
    PreferenceValues kept;
    size_t unused = 0;
    for (const auto& entry : m_values)
        if (m_used.count(entry.first) || unused++ < kMaxUnusedKeys) kept.insert(entry);
    if (unused > kMaxUnusedKeys)
        spdlog::warn("preferences: {} keys this game does not use are dropped; {} are kept",
                     unused - kMaxUnusedKeys, kMaxUnusedKeys);
    return kept;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    Use(key);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    Use(key);
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void Preferences::SetInt(const std::string& key, int value) {
    Use(key);
    m_values[key] = value;
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Use(key);
    m_values[key] = value;
}
bool Preferences::HasKey(const std::string& key) const {
    Use(key);
    return m_values.count(key) != 0;
}
void Preferences::DeleteKey(const std::string& key) {
    m_values.erase(key);
}
void Preferences::DeleteAll() {
    m_values.clear();
}

bool Preferences::Save() {
    if (m_path.empty()) {
        WarnOnce(m_warnedNoFolder, "preferences: no config folder, nothing is saved this run");
        return false;
    }
    // A read-only folder (a locked-down account, a read-only mount) still had
    // its file read; only saving is off, and said once.
    const std::string folder = std::filesystem::path(m_path).parent_path().string();
    if (std::filesystem::is_directory(folder) && ::access(folder.c_str(), W_OK | X_OK) != 0) {
        WarnOnce(m_warnedReadOnly, "preferences: the folder " + folder +
                                       " is read-only; its preferences are used but not saved this run");
        return false;
    }
    if (m_keepOut) {
        spdlog::warn("preferences: {} could not be moved aside, so it is not overwritten", m_path);
        return false;
    }
    const std::string text = SerializePreferences(ValuesToSave());
    // The game saves on every pause (a window losing focus) and at quit, mostly
    // with nothing changed: a file that already holds exactly this text is left
    // as it is, without the write, the two syncs and the rename.
    if (std::string onDisk; ReadOwnFile(m_path, onDisk, kMaxFileBytes) == ReadOutcome::Read && onDisk == text)
        return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    std::string error;
    if (!WriteFileAtomically(m_path, text, &error)) {
        spdlog::warn("preferences not saved: {}", error);
        return false;
    }
    return true;
}

void Preferences::Reload() {
    m_values.clear();
    m_keepOut = false;
    if (m_path.empty()) return;
    // Through the one opener: a pipe, a device or a link there never blocks
    // the start; what is not a regular file of ours is left alone, a regular
    // one too large or unreadable is kept aside like a broken one.
    std::string text, refusal;
    switch (ReadOwnFile(m_path, text, kMaxFileBytes, &refusal)) {
        case ReadOutcome::Absent:
            return;  // a first run: nothing saved yet
        case ReadOutcome::Refused: {
            struct stat info {};
            if (::lstat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                return SetAside("it " + refusal);
            spdlog::warn("preferences: {} {}; running on defaults", m_path, refusal);
            return;
        }
        case ReadOutcome::Read:
            break;
    }
    std::string why;
    if (!ParsePreferences(text, m_values, why)) return SetAside(why);
}

void Preferences::WarnOnce(bool& warned, const std::string& message) {
    if (warned) return;
    warned = true;
    spdlog::warn("{}", message);
}

namespace {

// Moves `from` to `to` unless `to` exists; errno EEXIST when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

void Preferences::SetAside(const std::string& why) {
    m_values.clear();
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Never over an earlier copy: a second bad file in the same second gets a
    // number, however many come, and the name is claimed by the rename itself.
    const std::string base = m_path + ".corrupt-" + stamp;
    std::string aside = base;
    bool moved = false;
    for (unsigned long n = 1; !moved; ++n) {
        moved = RenameNoReplace(m_path, aside);
        if (moved || errno != EEXIST) break;
        aside = base + "-" + std::to_string(n);
    }
    if (moved) {
        spdlog::warn("preferences: {} cannot be used ({}); kept as {}, running on defaults", m_path, why,
                     aside);
        return;
    }
    m_keepOut = true;  // a save would overwrite the only copy
    spdlog::warn("preferences: {} cannot be used ({}) nor moved aside ({}); running on defaults", m_path, why,
                 std::strerror(errno));
}

}  // namespace engine

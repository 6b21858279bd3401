#pragma once
// The key-value preference store: integer and text values under keys, a
// has-key test and an explicit save. Stored as JSON in the user's config
// folder, written to a temporary file and renamed, so a crash never leaves half
// a file. A file that cannot be read is kept aside (renamed, never deleted), a
// warning is logged and the defaults apply.
//
// What is read is bounded: a file past kMaxFileBytes is kept aside unread, and
// a save writes back every key this run used (read, set or asked about) but at
// most kMaxUnusedKeys of the others (keys of another version, say), so a file
// stuffed with keys does not grow the game's memory nor its own size.
#include <map>
#include <set>
#include <string>
#include <variant>

namespace engine {

using PreferenceValues = std::map<std::string, std::variant<int, std::string>>;

// The file's text to values: true when it is a JSON object whose members are
// all whole numbers within int or texts; else false with the reason in `why`
// (`out` is then left as it was).
bool ParsePreferences(const std::string& text, PreferenceValues& out, std::string& why);
// The values as the file's text (invalid UTF-8 in a text is written replaced).
std::string SerializePreferences(const PreferenceValues& values);

class Preferences {
public:
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr size_t kMaxUnusedKeys = 64;

    // The store of this process (file in the config folder).
    static Preferences& Instance();
    // A store backed by the given file (tests).
    explicit Preferences(std::string path);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file; false (and a warning) when it cannot be written. The
    // values stay in memory either way, so the game runs on.
    bool Save();
    // Drops unsaved changes and reads the file again.
    void Reload();
    const std::string& Path() const { return m_path; }

private:
    void SetAside(const std::string& why);
    void Use(const std::string& key) const;
    PreferenceValues ValuesToSave() const;
    static void WarnOnce(bool& warned, const std::string& message);

    std::string m_path;
    PreferenceValues m_values;
    mutable std::set<std::string> m_used;  // keys this run read, set or asked about
    bool m_keepOut = false;                // an unusable file is still in place: Save must not replace it
    bool m_warnedNoFolder = false;
    bool m_warnedReadOnly = false;
};

}  // namespace engine

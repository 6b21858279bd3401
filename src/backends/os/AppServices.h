#pragma once
// What the game asks of the device it runs on. On the desktop: XDG folders,
// xdg-open for links, SDL for the screen saver, the machine id for a stable
// anonymous device id.
#include <functional>
#include <string>

namespace engine {

enum class PlatformKind { LinuxDesktop, Android, IPhone };
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

class AppServices {
public:
    static std::string Version();      // "1.0"
    static std::string ProductName();  // "Carrom"
    static std::string Identifier();   // package identifier
    static PlatformKind Platform();
    // Each folder is made on demand (with its parents). When the XDG place
    // cannot be used, a warning is logged once and a private folder is used
    // instead: $XDG_RUNTIME_DIR/<id>/<kind>, else <temp>/<id>-<uid>/<kind>,
    // each made with mode 0700 and taken only when it is ours and not a
    // symlink. Empty when none can be had: the game then runs on in memory.
    // A config folder that exists but is read-only is still given, so the
    // player's saved preferences are read (saving is skipped there).
    static std::string CacheFolder();   // $XDG_CACHE_HOME/<id>, else ~/.cache/<id>
    static std::string ConfigFolder();  // $XDG_CONFIG_HOME/<id>, else ~/.config/<id>
    static std::string StateFolder();   // $XDG_STATE_HOME/<id>, else ~/.local/state/<id> (logs, analytics)
    static Reachability InternetReachability();  // a non-loopback interface that is up
    // --offline: the device reports no network, whatever its interfaces say.
    static void SetForcedOffline(bool offline);
    static bool ForcedOffline();
    // http, https and mailto only, started with an argument vector (never a
    // shell); a market: link becomes the store's https page. False when refused.
    static bool OpenURL(const std::string& url);
    static bool IsOpenableURL(const std::string& url);
    // Where "market://details?id=X" goes on the desktop: the prefix + X. The
    // game sets it from its own settings; while it is empty, market links are
    // refused.
    static void SetStoreWebPrefix(std::string prefix);
    static std::string StoreWebPrefix();
    static void Quit();
    static void KeepScreenOn(bool on);
    static bool KeepsScreenOn();
    static void SetMultiTouch(bool on);
    static bool MultiTouch();
    // A hash of the machine id and the package identifier; never the raw id.
    static std::string DeviceUniqueIdentifier();
    static void Vibrate();
    static int VibrateCount();  // calls so far, device or not
    // Set by tests: where links would go instead of a real browser.
    // nullptr puts the real opener back.
    static void SetOpenerForTests(bool (*opener)(const std::string& program, const std::string& arg));
};

namespace detail {
// The device id from the first readable machine-id file of the list, or else
// from a random id kept in the folder that `folder` gives (asked only then;
// the id is made once, then read back). Empty when neither works.
std::string DeviceIdFrom(const char* const* machineIdFiles, int count,
                         const std::function<std::string()>& folder);
// "market://details?id=X" -> prefix + X; empty when it is not such a link.
std::string RewriteMarketLink(const std::string& url, const std::string& prefix);
}  // namespace detail

}  // namespace engine

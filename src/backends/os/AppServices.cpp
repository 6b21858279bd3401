#include "backends/os/AppServices.h"

#include <SDL.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "backends/os/AtomicFile.h"
#include "backends/os/Sha256.h"
#include "engine/Engine.h"

#ifndef CARROM_VERSION
#error "CARROM_VERSION comes from the build (project version)"
#endif

extern char** environ;

namespace engine {

namespace {

// Off until the game configures it, so no store host is baked into the engine.
const char* const kDefaultStoreWebPrefix = "";

namespace fs = std::filesystem;

struct ServiceState {
    std::mutex mutex;
    std::string storeWebPrefix = kDefaultStoreWebPrefix;
    bool (*opener)(const std::string&, const std::string&) = nullptr;
    bool keepScreenOn = false;
    bool multiTouch = false;
    int vibrations = 0;
    SDL_Haptic* haptic = nullptr;
    std::set<std::string> warnedFolders;  // a broken folder is reported once, not on every use
};

ServiceState& State() {
    static ServiceState state;
    return state;
}

void WarnFolderOnce(const std::string& path, const std::string& message) {
    ServiceState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.warnedFolders.insert(path).second) spdlog::warn("{}", message);
}

// The folder exists (made now if needed) and this process may write in it.
bool EnsureFolder(const std::string& path, std::string& reason) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) {
        reason = ec ? ec.message() : "not a folder";
        return false;
    }
    if (::access(path.c_str(), W_OK | X_OK) != 0) {
        reason = "not writable";
        return false;
    }
    return true;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

// A folder only this user can reach: made with mode 0700 when missing, and
// accepted only when it is a real folder (not a symlink), owned by us and
// closed to everyone else. Someone who made it first cannot slip files in.
bool EnsurePrivateFolder(const std::string& path, std::string& reason) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = errno == ELOOP || errno == ENOTDIR ? "not a folder of its own (a symlink or a file)"
                                                    : std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && info.st_uid != ::geteuid()) {
        reason = "owned by another user";
        ok = false;
    } else if (ok && (info.st_mode & 0077) != 0 && ::fchmod(fd, 0700) != 0) {
        reason = "open to other users and cannot be closed";
        ok = false;
    }
    ::close(fd);
    return ok;
}

// Where a kind of file goes when its XDG folder cannot be used: the user's
// runtime folder, else a folder of ours in the temp directory; each made and
// checked as private. Empty when neither can be had.
std::string PrivateFallback(const char* kind, std::string& tried) {
    std::vector<std::string> bases;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        bases.push_back(std::string(runtime) + "/" + AppServices::Identifier());
    std::error_code ec;
    fs::path tempBase = fs::temp_directory_path(ec);
    if (ec) tempBase = "/tmp";
    bases.push_back((tempBase / (AppServices::Identifier() + "-" + std::to_string(::geteuid()))).string());
    for (const std::string& base : bases) {
        std::string reason, path = base + "/" + kind;
        if (EnsurePrivateFolder(base, reason) && EnsurePrivateFolder(path, reason)) return path;
        tried += (tried.empty() ? "" : ", ") + base + " (" + reason + ")";
    }
    return {};
}

// XDG says a relative value of the variable is to be ignored. With
// `readOnlyOk`, a folder that exists but cannot be written is still given
// (its files are read; the caller does not save there).
std::string XdgFolder(const char* variable, const char* underHome, const char* kind, bool readOnlyOk) {
    std::string base;
    if (const char* v = std::getenv(variable); v && v[0] == '/') {
        base = v;
    } else if (std::string home = HomeFolder(); !home.empty()) {
        base = home + "/" + underHome;
    }
    std::string primary, reason = "no home folder";
    if (!base.empty()) {
        primary = base + "/" + AppServices::Identifier();
        if (EnsureFolder(primary, reason)) return primary;
        std::error_code ec;
        if (readOnlyOk && fs::is_directory(primary, ec) && ::access(primary.c_str(), R_OK | X_OK) == 0)
            return primary;
    }
    std::string tried;
    std::string fallback = PrivateFallback(kind, tried);
    const std::string what = primary.empty() ? std::string("there is no ") + kind + " folder"
                                             : "the " + std::string(kind) + " folder " + primary +
                                                   " cannot be used (" + reason + ")";
    if (!fallback.empty()) {
        WarnFolderOnce(primary + "|" + fallback, what + "; using " + fallback + " instead");
        return fallback;
    }
    WarnFolderOnce(primary + "|",
                   what + ", nor a private one: " + tried + "; files of that kind are not kept");
    return {};
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// Printable ASCII with no spaces: anything else is either an encoding
// mistake or an attempt to smuggle a second argument or line.
bool CleanCharacters(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

// The scheme in lower case, or empty when the text does not start with one.
std::string SchemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return Lower(url.substr(0, colon));
}

// The program that opens a direct link, or null when it must not be opened.
const char* DirectOpener(const std::string& url) {
    if (url.empty() || url.size() > 8192 || !CleanCharacters(url)) return nullptr;
    std::string scheme = SchemeOf(url);
    std::string rest = url.substr(scheme.size() + 1);
    if (scheme == "http" || scheme == "https") {
        // "//" and a host before any path, query or fragment.
        if (rest.size() < 3 || rest.compare(0, 2, "//") != 0) return nullptr;
        size_t hostEnd = rest.find_first_of("/?#", 2);
        if (hostEnd == 2) return nullptr;
        return "xdg-open";
    }
    if (scheme == "mailto") return rest.empty() ? nullptr : "xdg-email";
    return nullptr;
}

// What OpenURL would start: the program and its one argument.
bool Resolve(const std::string& url, std::string& program, std::string& target) {
    target = url;
    if (SchemeOf(url) == "market" && CleanCharacters(url)) {
        target = detail::RewriteMarketLink(url, AppServices::StoreWebPrefix());
        std::string scheme = SchemeOf(target);
        if (scheme != "http" && scheme != "https") return false;  // no prefix, or one that loops back
    }
    const char* opener = DirectOpener(target);
    if (!opener) return false;
    program = opener;
    return true;
}

bool SpawnOpener(const std::string& program, const std::string& arg) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Nothing of the game's but the standard three reaches the opener: the
    // libraries' descriptors (fonts, sockets) are not all close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::string p = program, a = arg;
    char* argv[] = {p.data(), a.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, p.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        spdlog::warn("cannot start {} to open a link: {}", program, std::strerror(rc));
        return false;
    }
    // Reaped in the background so no zombie is left; the opener hands the
    // link to the browser and exits at once.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string RandomHexId() {
    std::random_device device;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 8; ++i) {
        uint32_t word = device();
        for (int j = 0; j < 8; ++j) id += kDigits[(word >> (4 * j)) & 15];
    }
    return id;
}

std::string HashedId(const std::string& raw) {
    return Sha256Hex(raw + ":" + AppServices::Identifier());
}

}  // namespace

std::string AppServices::Version() {
    return CARROM_VERSION;
}
std::string AppServices::ProductName() {
    return "Carrom";
}
std::string AppServices::Identifier() {
    return "com.woodlines.carrom";
}
PlatformKind AppServices::Platform() {
    return PlatformKind::LinuxDesktop;
}

std::string AppServices::CacheFolder() {
    return XdgFolder("XDG_CACHE_HOME", ".cache", "cache", false);
}
std::string AppServices::ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config", "config", true);
}
std::string AppServices::StateFolder() {
    return XdgFolder("XDG_STATE_HOME", ".local/state", "state", false);
}

namespace {
std::atomic<bool> g_forcedOffline{false};  // read by the advert network's checks on any thread
}

void AppServices::SetForcedOffline(bool offline) {
    g_forcedOffline = offline;
}

bool AppServices::ForcedOffline() {
    return g_forcedOffline;
}

namespace {
// The interface list, asked of the kernel at most once in kReachabilityReuse of
// wall-clock time: the probes that ask (connectivity, adverts, analytics) run
// on game time, which a headless simulation runs a few thousand times faster
// than the clock, and each listing is a netlink round trip.
constexpr auto kReachabilityReuse = std::chrono::milliseconds(250);
std::atomic<int64_t> g_reachabilityAskedAt{std::numeric_limits<int64_t>::min()};
std::atomic<int> g_reachability{static_cast<int>(Reachability::NotReachable)};

Reachability ListedReachability() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return Reachability::NotReachable;
    Reachability result = Reachability::NotReachable;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = i->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        result = Reachability::ViaLocalArea;
        break;
    }
    ::freeifaddrs(list);
    return result;
}
}  // namespace

Reachability AppServices::InternetReachability() {
    if (g_forcedOffline) return Reachability::NotReachable;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t askedAt = g_reachabilityAskedAt.load(std::memory_order_acquire);
    if (askedAt != std::numeric_limits<int64_t>::min() &&
        now - askedAt < std::chrono::duration_cast<std::chrono::nanoseconds>(kReachabilityReuse).count())
        return static_cast<Reachability>(g_reachability.load(std::memory_order_relaxed));
    const Reachability result = ListedReachability();
    g_reachability.store(static_cast<int>(result), std::memory_order_relaxed);
    g_reachabilityAskedAt.store(now, std::memory_order_release);
    return result;
}

bool AppServices::IsOpenableURL(const std::string& url) {
    std::string program, target;
    return Resolve(url, program, target);
}

bool AppServices::OpenURL(const std::string& url) {
    std::string program, target;
    if (!Resolve(url, program, target)) {
        // Quoted with its length only: the text may hold control characters.
        spdlog::warn("refused to open a link of {} characters starting \"{}\"", url.size(),
                     CleanCharacters(url.substr(0, 40)) ? url.substr(0, 40) : std::string("(unprintable)"));
        return false;
    }
    auto opener = State().opener;
    return opener ? opener(program, target) : SpawnOpener(program, target);
}

void AppServices::SetStoreWebPrefix(std::string prefix) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().storeWebPrefix = std::move(prefix);
}

std::string AppServices::StoreWebPrefix() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().storeWebPrefix;
}

void AppServices::Quit() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

void AppServices::KeepScreenOn(bool on) {
    State().keepScreenOn = on;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

bool AppServices::KeepsScreenOn() {
    return State().keepScreenOn;
}

// The mouse is one pointer anyway; the flag is kept for a touch back end.
void AppServices::SetMultiTouch(bool on) {
    State().multiTouch = on;
}
bool AppServices::MultiTouch() {
    return State().multiTouch;
}

std::string AppServices::DeviceUniqueIdentifier() {
    static const std::string id = [] {
        static const char* const kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
        std::string hashed = detail::DeviceIdFrom(kMachineIdFiles, 2, &ConfigFolder);
        if (hashed.empty()) {
            spdlog::warn("no machine id and nowhere to keep one: the device id lasts for this run only");
            hashed = HashedId(RandomHexId());
        }
        return hashed;
    }();
    return id;
}

void AppServices::Vibrate() {
    ServiceState& s = State();
    ++s.vibrations;
    if (!SDL_WasInit(SDL_INIT_HAPTIC) || SDL_NumHaptics() <= 0) return;
    if (!s.haptic) {
        s.haptic = SDL_HapticOpen(0);
        if (!s.haptic || SDL_HapticRumbleInit(s.haptic) != 0) {
            spdlog::debug("no rumble: {}", SDL_GetError());
            if (s.haptic) SDL_HapticClose(s.haptic);
            s.haptic = nullptr;
            return;
        }
    }
    SDL_HapticRumblePlay(s.haptic, 0.6f, 150);
}

int AppServices::VibrateCount() {
    return State().vibrations;
}

void AppServices::SetOpenerForTests(bool (*opener)(const std::string& program, const std::string& arg)) {
    State().opener = opener;
}

namespace detail {

std::string DeviceIdFrom(const char* const* machineIdFiles, int count,
                         const std::function<std::string()>& folderOf) {
    for (int i = 0; i < count; ++i) {
        std::string raw;
        if (ReadSystemFile(machineIdFiles[i], raw) && !Trim(raw).empty()) return HashedId(Trim(raw));
    }
    const std::string folder = folderOf ? folderOf() : std::string();
    if (folder.empty()) return {};
    // No machine id (containers, some minimal systems): one random id of our
    // own, made once and kept beside the preferences.
    std::string file = folder + "/device-id";
    std::string kept;
    if (ReadWholeFile(file, kept) && !Trim(kept).empty()) return HashedId(Trim(kept));
    std::string fresh = RandomHexId();
    std::string error;
    if (!WriteFileAtomically(file, fresh + "\n", &error)) {
        spdlog::warn("cannot keep the device id: {}", error);
        return {};
    }
    return HashedId(fresh);
}

std::string RewriteMarketLink(const std::string& url, const std::string& prefix) {
    static const std::string kDetails = "market://details?id=";
    if (prefix.empty() || !StartsWithNoCase(url, kDetails)) return {};
    std::string id = url.substr(kDetails.size());
    id = id.substr(0, id.find('&'));  // a referrer and the like are not passed on
    if (id.empty()) return {};
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return {};
    return prefix + id;
}

}  // namespace detail

}  // namespace engine

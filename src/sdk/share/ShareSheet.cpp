#include "sdk/share/ShareSheet.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

extern char** environ;

namespace engine {

namespace {

constexpr const char* kComposer = "xdg-email";
// The composer needs a recipient or a mailto link; an empty one lets the user
// choose whom to send the invite to.
constexpr const char* kNoRecipient = "mailto:";

struct ShareState {
    std::mutex mutex;
    ShareSheet::Launcher launcher;
    ShareSheet::Clipboard clipboard;
};

ShareState& State() {
    static ShareState s;
    return s;
}

bool Spawn(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Nothing of the game's but the standard three reaches the opener: the
    // libraries' descriptors (fonts, sockets) are not all close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        spdlog::info("no e-mail composer to share with ({}: {})", args[0], std::strerror(rc));
        return false;
    }
    // Reaped in the background: the composer may stay open as long as the user likes.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool SdlClipboard(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace

std::vector<std::string> ShareSheet::ComposerArguments(const std::string& file, const std::string& subject,
                                                       const std::string& text) {
    std::vector<std::string> argv{kComposer, "--subject", subject, "--body", text};
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
        argv.push_back("--attach");
        argv.push_back(file);
    }
    argv.push_back(kNoRecipient);
    return argv;
}

ShareOutcome ShareSheet::Share(const std::string& file, const std::string& subject, const std::string& text) {
    Launcher launcher;
    Clipboard clipboard;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        launcher = State().launcher;
        clipboard = State().clipboard;
    }
    std::vector<std::string> argv = ComposerArguments(file, subject, text);
    if (launcher ? launcher(argv) : Spawn(argv)) return ShareOutcome::Composer;
    // The subject goes first so a pasted invite still says what it is.
    const std::string message = subject + "\n" + text;
    if (clipboard ? clipboard(message) : SdlClipboard(message)) return ShareOutcome::Clipboard;
    spdlog::warn("could not share: no e-mail composer and no clipboard");
    return ShareOutcome::Nothing;
}

bool ShareSheet::CopyToClipboard(const std::string& text) {
    Clipboard clipboard;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        clipboard = State().clipboard;
    }
    return clipboard ? clipboard(text) : SdlClipboard(text);
}

void ShareSheet::SetLauncherForTests(Launcher launcher) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().launcher = std::move(launcher);
}

void ShareSheet::SetClipboardForTests(Clipboard clipboard) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().clipboard = std::move(clipboard);
}

}  // namespace engine

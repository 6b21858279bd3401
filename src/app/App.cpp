/*
 * Turns a command line into one run of the game and gives back the process's exit code. Run parses
 * the options, sets the process-wide switches (logging, sound, network limits, broker, offline)
 * and then offers the options to a list of run modes; if none takes them, it makes a screenshot, a
 * headless or a window run. These three share PrepareEngine, which seeds the engine, installs
 * adverts and input, builds the global state and loads the first scene, in that order, because
 * each step relies on what came before. Choices reach the scenes through shared state such as GS
 * and GameControl, so they must be written before the scene loads.
 */
#include "app/App.h"

#include <SDL.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

#include "app/OptionChecks.h"
#include "app/harness/Autoplay.h"
#include "app/harness/DieTapper.h"
#include "app/harness/OnlineSimulation.h"
#include "app/harness/Simulation.h"
#include "app/harness/SnakeLadderSimulation.h"
#include "app/harness/Tour.h"
#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "app_state/SceneNames.h"
#include "backends/audio/Audio.h"
#include "backends/os/AppServices.h"
#include "backends/os/AtomicFile.h"
#include "backends/os/Log.h"
#include "backends/os/MqttClient.h"
#include "backends/os/Preferences.h"
#include "backends/os/WebClient.h"
#include "backends/physics/Physics2D.h"
#include "backends/render/RenderDevice.h"
#include "backends/render/SdlRenderer.h"
#include "backends/render/WindowEvents.h"
#include "backends/render/WindowLoop.h"
#include "backends/render/WindowState.h"
#include "engine/AppLifecycle.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "ids/ComputerLevel.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "scenes/carrom/PlayingScene.h"
#include "scenes/shell/MoreGamesRow.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/NetworkCheck.h"
#include "services/online/BrokerSettings.h"
#include "shell/SplashUI.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/GameControl.h"

namespace app {

namespace {

// The scene a plain `carrom` opens: the splash, which leads to the dashboard.
const std::string kDefaultScene = scenenames::kSplash;

// A fixed step instead of the real clock: headless and screenshot runs advance the same way
// however fast the machine is, and 60 frames make one game second.
constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr int kMaxScreenshotScale = 4;
// Sums of 1/60 can land a hair under the wanted time. With --after 1 and the clock at 0.9999999,
// adding this margin gives more than 1, so the screenshot loop stops there instead of running one
// frame too many.
constexpr double kTimeEpsilon = 1e-6;
// An unknown --scene is echoed to this many characters.
constexpr size_t kSceneNameEchoed = 64;

// A closed terminal (SIGHUP) ends the game as SIGTERM does: SDL turns that
// into a quit, which saves. Only kill(2) is called in the handler, which is
// safe there; a hang-up that was ignored (nohup) stays ignored.
void ResendAsTerminate(int) {
    ::kill(::getpid(), SIGTERM);
}
void EndOnHangupAsOnTerminate() {
    struct sigaction old {};
    // A null new action makes sigaction only report the current one, so an ignored hang-up is
    // found without being changed first.
    if (::sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction hangup {};
    hangup.sa_handler = &ResendAsTerminate;
    // With an empty mask SIGTERM is not held back while the handler runs, so the signal it sends
    // can be delivered straight away.
    sigemptyset(&hangup.sa_mask);
    ::sigaction(SIGHUP, &hangup, nullptr);
}

// The temporaries of whole-file writes killed half way, in every folder the
// game writes to: removed at start by one rule (AtomicFile.h), whatever wrote them.
void RemoveLeftoverTemporaries() {
    const std::string cache = engine::AppServices::CacheFolder();
    // With no cache folder the pictures entry must be empty too: joining the parts anyway would
    // give "/pictures", a folder at the root of the file system.
    const std::string folders[] = {engine::AppServices::ConfigFolder(), cache,
                                   cache.empty() ? std::string() : cache + "/pictures",
                                   engine::AppServices::StateFolder()};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        // Takes the count of removed files and logs only when there were some. Run sets up logging
        // before calling this, so the line follows --log-level.
        if (int n = engine::RemoveStaleTemporariesIn(folder); n > 0)
            spdlog::info("removed {} temporary file(s) of interrupted writes from {}", n, folder);
    }
}

// --online-guest CODE: the guest's side of one harness match (started by --simulate --online).
std::optional<int> OnlineGuestMode(AppOptions& options) {
    // As in each mode here, nullopt means "not my run" and lets Run ask the next mode, while a
    // number ends the process with that exit code.
    if (options.onlineGuest.empty()) return std::nullopt;
    SimulationOptions sim;
    ParseGameMode(options.mode, sim.mode);
    // Both sides of a match fall back to seed 1 when none is given, so a host and a guest started
    // by hand without --seed still agree.
    sim.seed = options.seed.value_or(1);
    sim.onlineNudge = options.onlineNudge;
    return RunOnlineGuest(sim, options.onlineGuest, options.fromMatch, std::cout);
}

// --simulate N: whole matches played by the harness, one line each.
std::optional<int> SimulateMode(AppOptions& options) {
    if (options.simulate <= 0 || options.game != "carrom") return std::nullopt;
    if (options.online) {
        OnlineSimulationOptions online;
        online.match.matches = options.simulate;
        ParseGameMode(options.mode, online.match.mode);
        online.match.seed = options.seed.value_or(1);
        online.match.keepGoing = options.keepGoing;
        online.match.firstMatch = options.fromMatch;
        // The option accepts only both, host and guest, so the last branch stands for "both",
        // which is also the default.
        online.sides = options.onlineSide == "host"    ? OnlineSides::Host
                       : options.onlineSide == "guest" ? OnlineSides::Guest
                                                       : OnlineSides::Both;
        online.match.onlineNudge = options.onlineNudge;
        // Run has already stored the --broker override when the modes are asked, so this yields
        // that address if one was given. The host and port are then joined again as text:
        // localhost and 1883 become "localhost:1883".
        const online::BrokerSettings broker =
            online::BrokerSettings::ForThisRun(engine::Preferences::Instance());
        online.broker = broker.host + ":" + std::to_string(broker.port);
        char self[4096];
        // readlink writes no terminating zero and returns the length it wrote, so the path is
        // copied by that length below and never read as a C string.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            std::cerr << "--online: cannot find this program to start the guest\n";
            return 1;
        }
        online.self.assign(self, static_cast<size_t>(n));
        return RunOnlineSimulation(online, std::cout);
    }
    SimulationOptions sim;
    sim.matches = options.simulate;
    ParseGameMode(options.mode, sim.mode);
    // A demo overrides both --opponent and --bottom: the two sides go to the computer whatever
    // they say.
    sim.vsComputer = options.opponent == "computer" || options.demo;
    sim.demo = options.demo;
    sim.bottomComputer = options.bottom == "computer" || options.demo;
    // Index 0 is the bottom side and index 1 the top. With --bottom-level easy --level hard,
    // levels[0] is easy and levels[1] is hard; without --level the top keeps the default that
    // SimulationOptions starts with.
    ParseComputerLevel(options.bottomLevel, sim.levels[0]);
    if (options.level) ParseComputerLevel(*options.level, sim.levels[1]);
    sim.seed = options.seed.value_or(1);
    sim.keepGoing = options.keepGoing;
    sim.firstMatch = options.fromMatch;
    return RunSimulation(sim, std::cout);
}

// --simulate N --game snakeladder: whole Snake & Ladder games, one line each.
std::optional<int> SimulateSnakeLadderMode(AppOptions& options) {
    // This test and the one in SimulateMode differ in the game they ask for, so a --simulate run
    // is taken by one of them at most.
    if (options.simulate <= 0 || options.game != "snakeladder") return std::nullopt;
    SnakeLadderOptions sim;
    sim.games = options.simulate;
    sim.players = options.players.value_or(snakeladder::kFallbackPlayers);
    sim.seed = options.seed.value_or(1);
    sim.keepGoing = options.keepGoing;
    sim.firstGame = options.fromMatch;
    return RunSnakeLadderSimulation(sim, std::cout);
}

// --tour: the shell's harness walks every screen.
std::optional<int> TourMode(AppOptions& options) {
    if (!options.tour && !options.tourQuick) return std::nullopt;
    TourOptions tour;
    tour.seed = options.seed.value_or(1);
    tour.offline = options.offline;
    tour.quick = options.tourQuick;
    return RunTour(tour, std::cout);
}

// The harnesses' modes first; AddRunMode appends.
std::vector<RunMode>& RunModes() {
    // A static inside the function is built on the first call, so AddRunMode also works from
    // another file's static initialiser, whatever order those run in. The list's order is the
    // order of asking, and the first mode that answers wins.
    static std::vector<RunMode> modes = {OnlineGuestMode, SimulateMode, SimulateSnakeLadderMode, TourMode};
    return modes;
}

// Frees SDL's subsystems the window run started, however it ends.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() {
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
};

}  // namespace

// Added modes are asked after the built-in ones, and must be added before Run walks the list. A
// mode must not add another while it is being called: growing the vector would invalidate the
// loop's iterators.
void AddRunMode(RunMode mode) {
    RunModes().push_back(std::move(mode));
}

// The parser keeps references to o, both as bound fields and inside the lambdas, so o must stay
// alive and in place until parsing is over.
void RegisterOptions(CLI::App& cli, AppOptions& o) {
    // Set before the option is added, because capture_default_str copies the value held at that
    // moment into the help text. The name itself is checked in Run, once the scenes are
    // registered.
    o.scene = kDefaultScene;
    cli.add_option("--scene", o.scene, "the scene to open")->capture_default_str();
    auto* headless = cli.add_flag("--headless", o.headless, "run with no window and no audio, 1/60 s frames");
    AddDecimalOption(cli, "--seconds", o.seconds, kSecondsRange,
                     "stop after this many seconds (default: run until quit)");
    auto* shot = cli.add_option_function<std::string>(
                        "--screenshot",
                        [&o](const std::string& path) {
                            // A thrown ValidationError reaches Run as a parse error, so a bad path
                            // ends the program with code 2 before any window or file is opened.
                            if (std::string error = CheckScreenshotPath(path); !error.empty())
                                throw CLI::ValidationError("--screenshot", error);
                            o.screenshot = path;
                        },
                        "render off screen and write this PNG (a new name or a regular file), then exit")
                     ->excludes(headless);
    AddDecimalOption(cli, "--after", o.after, kAfterRange,
                     "game seconds to run before the screenshot (default 1)")
        ->needs(shot);
    cli.add_option_function<std::string>(
        "--size",
        [&o](const std::string& s) {
            if (std::string error = CheckSize(s, o.width, o.height); !error.empty())
                throw CLI::ValidationError("--size", error);
            // Width and height hold defaults even when no size is typed, so they cannot tell the
            // two cases apart. With this flag, --size 540x960 overrides a remembered window
            // although it equals the default.
            o.sizeGiven = true;
        },
        "window size in points, WxH (default: as the window was left, first 540x960; each side 64..8192)");
    AddWholeOption(
        cli, "--scale", 1, kMaxScreenshotScale, [&o](uint64_t n) { o.scale = static_cast<int>(n); },
        "pixels per point of the screenshot, 1..4 (default 1): 2 draws it as a HiDPI screen would")
        ->needs(shot);
    // The seed is optional, so 0 is a seed like the others: --seed 0 plays seed 0, while a harness
    // run with no seed plays seed 1.
    AddWholeOption(
        cli, "--seed", 0, UINT64_MAX, [&o](uint64_t s) { o.seed = s; }, "seed of the random source");
    cli.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}))
        ->capture_default_str();
    cli.add_flag("--physics-debug", o.physicsDebug, "show the physics debug overlay (F3 toggles it)");
    cli.add_option("--mode", o.mode, "rule set of the match: Disc, Carrom or FreeStyle")
        ->check(CLI::IsMember({"Disc", "Carrom", "FreeStyle"}))
        ->capture_default_str();
    // The option has a default, so its text cannot show whether the user typed it. The callback
    // runs for a parsed value only, and BootGame uses the flag to leave the Snake & Ladder board a
    // local game unless told.
    cli.add_option("--opponent", o.opponent,
                   "who plays the top side: computer or local; on the Snake & Ladder board, computer "
                   "gives every seat but the first to the computer")
        ->check(CLI::IsMember({"computer", "local"}))
        ->capture_default_str()
        ->each([&o](const std::string&) { o.opponentGiven = true; });
    const std::vector<std::string> levels = {ComputerLevelName(ComputerLevel::Easy),
                                             ComputerLevelName(ComputerLevel::Normal),
                                             ComputerLevelName(ComputerLevel::Hard)};
    cli.add_option("--level", o.level,
                   "the computer's level, easy, normal or hard, as the mode pop-up sets it (and stores it); "
                   "with --simulate, the top computer's (default normal)")
        ->check(CLI::IsMember(levels));
    cli.add_option("--bottom-level", o.bottomLevel,
                   "with --simulate or --demo: the bottom computer's level, easy, normal or hard")
        ->check(CLI::IsMember(levels))
        ->capture_default_str();
    CLI::Option* simulate = AddWholeOption(
        cli, "--simulate", 1, kMaxMatches, [&o](uint64_t n) { o.simulate = static_cast<int>(n); },
        "play N whole matches headless and print one JSON line each");
    cli.add_option("--bottom", o.bottom,
                   "with --simulate: who plays the bottom side, random (the harness's player) or computer")
        ->check(CLI::IsMember({"random", "computer"}))
        ->capture_default_str()
        ->needs(simulate);
    cli.add_flag("--keep-going", o.keepGoing,
                 "with --simulate: play every match even after a broken invariant, and count them all");
    AddWholeOption(
        cli, "--from-match", 1, kMaxMatches, [&o](uint64_t k) { o.fromMatch = static_cast<int>(k); },
        "with --simulate: start at match (or game) K of the seed, as its line numbers it, so one "
        "match of a long run replays alone (default 1)")
        ->needs(simulate);
    cli.add_flag("--autoplay", o.autoplay, "let the autoplay player take the top side");
    cli.add_flag("--demo", o.demo,
                 "let the computer play both sides: a match to watch (with --simulate: whole matches of it; "
                 "on the Snake & Ladder board the die is tapped for everybody)");
    cli.add_flag("--offline", o.offline,
                 "the device reports no network: advert loads fail with a network error");
    AddDecimalOption(cli, "--ad-fill", o.adFill, {0, 1}, "chance 0..1 that an advert load finds an advert");
    AddDecimalOption(cli, "--ad-latency", o.adLatency, {0, 60}, "seconds an advert load takes (default 0.4)");
    AddDecimalOption(cli, "--ad-video", o.adVideo, {0, 600}, "seconds a rewarded video plays (default 15)");
    AddDecimalOption(cli, "--ad-close-delay", o.adCloseDelay, {0, 60},
                     "seconds before an interstitial can be closed (default 3)");
    cli.add_option("--ad-load-failure", o.adLoadFailure, "every advert load fails with this message");
    cli.add_option("--ad-show-failure", o.adShowFailure, "every advert show fails with this message");
    cli.add_flag("--startup-probe", o.startupProbe,
                 "window run that prints a line at the first frame and at the dashboard's first, then exits "
                 "(bench_startup)");
    cli.add_flag("--tour", o.tour, "walk every screen through real clicks (headless) and check each is left");
    cli.add_flag("--tour-quick", o.tourQuick, "the tour with three matches instead of six");
    // The check does the work: SetTuning applies each value while the command line is parsed, so
    // the table is tuned before any scene exists. An empty string tells CLI11 the value is
    // accepted; other text is shown as the error.
    cli.add_option("--tune", o.tune, "set a table tuning value, e.g. strikerMass=12 (repeatable)")
        ->check([](const std::string& v) {
            std::string error;
            return scenes::SetTuning(v, &error) ? std::string{} : error;
        });
    cli.add_option(
           "--web-base", o.webBase,
           "base address (http or https, ending in /) of the connectivity probe and the more-games icons")
        ->check([](const std::string& v) { return CheckWebBase(v); });
    cli.add_option("--game", o.game, "what --simulate plays: carrom or snakeladder")
        ->check(CLI::IsMember({"carrom", "snakeladder"}))
        ->capture_default_str();
    cli.add_option("--players", o.players,
                   "Snake & Ladder players, 1..4, as the home scene's buttons set them (for --scene "
                   "SnakeLadderPlayUI and --simulate; default 2)")
        ->check(CLI::Range(snakeladder::kMinPlayers, snakeladder::kMaxPlayers));
    // The check only tests the form. Run parses the text again to set the override, and can rely
    // on it being readable by then.
    cli.add_option("--broker", o.broker,
                   "the MQTT broker of online matches for this run, HOST:PORT (the setting is kept as it is)")
        ->check([](const std::string& v) {
            return online::ParseBrokerAddress(v) ? std::string{}
                                                 : "not a HOST:PORT with a port 1..65535: " + v;
        });
    cli.add_flag("--online", o.online,
                 "with --simulate: two engines play each match through the broker (--broker)")
        ->needs(simulate);
    // Naming --online as text makes CLI11 look it up at once, so that option has to be added
    // before this one.
    cli.add_option("--online-side", o.onlineSide,
                   "with --online: play only this side of each match, host or guest, and start no guest "
                   "process (the other side is run elsewhere with the same --seed, --mode and --from-match)")
        ->check(CLI::IsMember({"both", "host", "guest"}))
        ->capture_default_str()
        ->needs("--online");
    // An empty group name keeps the option out of the help, though it still parses.
    cli.add_option("--online-guest", o.onlineGuest,
                   "the guest's side of one --simulate --online match (the harness starts it)")
        ->group("");
    cli.add_option("--online-nudge", o.onlineNudge,
                   "with --simulate --online: the guest moves a piece after shot K, so the tables "
                   "disagree once and the guest must take the host's table")
        ->check(CLI::Range(0, 100000))
        ->needs(simulate);
}

namespace {

// The global state, made before the first scene as the splash would hold it.
// A match opened straight from the command line gets the rule set, names,
// avatars and opponent the dashboard would have written.
void BootGame(engine::Engine& eng, const AppOptions& o) {
    // A global state that already exists is kept and only adjusted. From here on GS::Inst() is
    // used without a null check.
    if (!GS::Inst()) scenes::BuildGlobalState(eng);
    // Every match of a demo, the one opened here and those the dashboard opens, is the computer's on both
    // sides.
    GS::Inst()->isDemo = o.demo;
    // The command line picks the level as the mode pop-up would.
    if (o.level) ParseComputerLevel(*o.level, GS::Inst()->computerLevel);
    // The bottom level has a default and is written on each boot, while the level above changes
    // only when --level is given, so that a stored choice survives.
    ParseComputerLevel(o.bottomLevel, GS::Inst()->bottomComputerLevel);
    if (o.scene == scenenames::kPlaying) {
        // PrepareMatch has to run before the scene is loaded, since the playing scene opened
        // directly has no dashboard before it to choose the match.
        GameMode mode = GameMode::Disc;
        ParseGameMode(o.mode, mode);
        PrepareMatch(*GS::Inst(), mode, o.opponent == "computer" || o.demo);
    }
    // What the Snake & Ladder home scene's player-count buttons would have written.
    if (o.players) GameControl::nofPlayers() = *o.players;
    // And its "COMPUTER" button, when asked for: the board alone is a local game unless told.
    if (o.opponentGiven && o.scene == scenenames::kSnakeLadderBoard) {
        GameControl::vsComputer() = o.opponent == "computer";
        // The computer needs a seat besides the first, so a single player becomes two: --players 1
        // --opponent computer gives 2, while 3 stays 3. This relies on the player count having
        // been written just above.
        if (GameControl::vsComputer() && GameControl::nofPlayers() == 1) GameControl::nofPlayers() = 2;
    }
    // Preferences are written when the app is paused and when it quits.
    auto save = [] {
        // The lifecycle object outlives this function and the callback captures nothing, so it
        // looks the global state up afresh and does nothing if that is gone.
        if (GS::Inst()) GS::Inst()->SaveData();
    };
    engine::AppLifecycle::Instance().onPause = save;
    engine::AppLifecycle::Instance().onQuit = save;
    if (o.autoplay) {
        engine::Object* player = eng.CreateObject("Autoplay");
        // The object is made before the first scene is loaded and has to outlast that load and
        // later scene changes. Side 1 is the top side, as in the simulation's levels.
        player->DontDestroyOnLoad();
        player->AddComponent<AutoplayPlayer>()->side = 1;
    }
    if (o.demo) {
        // On the Snake & Ladder board a tapper throws the die for everybody.
        engine::Object* tapper = eng.CreateObject("DemoDieTapper");
        tapper->DontDestroyOnLoad();
        tapper->AddComponent<DieTapper>();
    }
}

}  // namespace

void InstallAdverts(engine::Engine& eng, const AppOptions& o, bool headless) {
    engine::AppServices::SetForcedOffline(o.offline);
    // The preset comes first and the options are laid over it, so the fields set below follow the
    // command line in both kinds of run; the preset decides only what is left. Without --seed its
    // own seed stays.
    engine::ads::HouseAdSettings s =
        headless ? engine::ads::HouseAdSettings::Headless() : engine::ads::HouseAdSettings{};
    s.fillRate = static_cast<float>(o.adFill);
    s.loadLatency = o.adLatency;
    s.videoLength = o.adVideo;
    s.closeDelay = o.adCloseDelay;
    s.loadFailure = o.adLoadFailure;
    s.showFailure = o.adShowFailure;
    if (o.seed) s.seed = *o.seed;
    engine::ads::HouseAdNetwork::Install(eng, s);
}

// Call this once the renderer, if there is one, has been handed to the engine, because the first
// scene is loaded here. The returned event system belongs to the engine, so the reference must not
// outlive it.
engine::EventSystem& PrepareEngine(engine::Engine& eng, const AppOptions& o) {
    // Seeding comes first so that random draws made while the state and the scene are built
    // already follow the seed.
    if (o.seed) eng.GetRandom().Seed(*o.seed);
    // Before the global state: its advert adapters start the networks on their first frame.
    if (!engine::ads::HouseAdNetwork::Current()) InstallAdverts(eng, o, o.headless);
    auto events = std::make_unique<engine::EventSystem>(eng);
    // Taken before the pointer is moved into the engine; the object itself stays where it is, so
    // the reference remains good.
    engine::EventSystem& es = *events;
    // Esc with no screen or pop-up on the back stack leaves the app.
    es.onBack = [&eng] { eng.RequestQuit(); };
    eng.SetInput(std::move(events));
    if (o.physicsDebug) engine::Physics2D::SetDebugDraw(true);
    // Run has registered the scenes already to check --scene, so registering twice must do no
    // harm.
    scenes::RegisterAll();
    BootGame(eng, o);
    eng.LoadSceneNow(o.scene);
    return es;
}

int RunHeadless(const AppOptions& o) {
    engine::Engine eng;
    engine::EventSystem& es = PrepareEngine(eng, o);
    es.SetScreenSize(o.width, o.height);
    // Zero counts as a given time; only a negative value, which stands for no limit, leads to the
    // loop that waits for a quit request.
    if (o.seconds >= 0)
        eng.RunSeconds(o.seconds, kHeadlessFrame);
    else
        while (!eng.QuitRequested()) eng.Frame(kHeadlessFrame);
    return 0;
}

int RunScreenshot(const AppOptions& o) {
    SdlSession session;
    auto device = [&] {
        std::string error;
        // The canvas is measured in pixels and the layout in points. 540x960 at scale 2 opens
        // 1080x1920 here, while the screen size set below stays 540x960, so the same layout is
        // drawn with finer detail.
        auto d = engine::RenderDevice::OpenOffscreen(o.width * o.scale, o.height * o.scale, &error);
        if (!d) std::cerr << error << "\n";
        return d;
    }();
    if (!device) return 1;
    engine::Engine eng;
    auto renderer = std::make_unique<engine::SdlRenderer>(device);
    // The engine takes ownership on the next line, so a plain pointer is kept for SaveScreenshot;
    // it is good while the engine holds the renderer.
    engine::SdlRenderer* r = renderer.get();
    eng.SetRenderer(std::move(renderer));
    engine::EventSystem& es = PrepareEngine(eng, o);
    es.SetScreenSize(o.width, o.height);
    while (eng.GetTime().time + kTimeEpsilon < o.after && !eng.QuitRequested()) eng.Frame(kHeadlessFrame);
    // If the game asks to quit before --after is reached, the picture is still written and shows
    // the last frame that ran.
    if (!r->SaveScreenshot(o.screenshot)) {
        std::cerr << "could not write the screenshot '" << o.screenshot << "'\n";
        return 1;
    }
    spdlog::info("screenshot written to {} after {:.2f} s", o.screenshot, eng.GetTime().time);
    return 0;
}

// --startup-probe: one line when the first frame is presented and one when the
// dashboard's first frame is, with the splash's designed wait, then the end.
// Frames run back to back, with no pacing, so the measure is the work itself.
void RunStartupProbe(engine::Engine& eng, engine::WindowLoop& loop) {
    bool firstFrame = true;
    float splashWait = 0;
    for (;;) {
        // Read before the frame runs: a frame that begins on the splash and ends with the
        // dashboard active does not count, only the next one, which is the dashboard's from its
        // start.
        const bool onDashboard = eng.ActiveScene() == scenenames::kDashboard;
        if (!loop.RunOnce()) return;
        // The splash is gone by the time the dashboard line is printed, so its wait is noted while
        // it exists. It stays 0 if no splash was seen.
        if (SplashUI::Inst()) splashWait = SplashUI::Inst()->waitSeconds;
        // endl flushes, so a program timing this through a pipe gets the line when the frame is
        // done and not when a buffer fills.
        if (firstFrame) std::cout << "first-frame" << std::endl;
        firstFrame = false;
        if (onDashboard) {
            std::cout << "dashboard-frame " << splashWait << std::endl;
            return;
        }
    }
}

int RunWindow(const AppOptions& o) {
    if (!engine::DisplayAvailable()) {
        std::cerr
            << "no display to open a window on (DISPLAY is not set); use --headless or --screenshot FILE\n";
        return 1;
    }
    SdlSession session;
    EndOnHangupAsOnTerminate();
    std::string error;
    // The window opens as it was left, unless the command line names a size.
    engine::Preferences& prefs = engine::Preferences::Instance();
    engine::WindowState fallback;
    fallback.width = o.width;
    fallback.height = o.height;
    engine::WindowState state = engine::WindowState::Load(prefs, fallback);
    // Only the size is replaced. A window remembered as full screen opens full screen even with
    // --size 800x600.
    if (o.sizeGiven) {
        state.width = o.width;
        state.height = o.height;
    }
    engine::WindowSettings settings;
    settings.width = state.width;
    settings.height = state.height;
    settings.fullscreen = state.fullscreen;
    settings.iconAsset = "ui/app_icon.svg";
    settings.appId = engine::AppServices::Identifier();
    auto device = engine::RenderDevice::OpenWindow(settings, &error);
    if (!device) {
        std::cerr << error << "\n";
        return 1;
    }
    engine::Engine eng;
    auto renderer = std::make_unique<engine::SdlRenderer>(device);
    eng.SetRenderer(std::move(renderer));
    engine::EventSystem& es = PrepareEngine(eng, o);
    // The loop works on the engine, device and event system made above. Being declared last, it is
    // destroyed before them.
    engine::WindowLoop loop(eng, *device, es, state);
    // Written with the other preferences when the game is paused or quits.
    loop.onStateChanged = [&prefs](const engine::WindowState& s) { s.Save(prefs); };
    if (o.startupProbe)
        RunStartupProbe(eng, loop);
    else
        loop.Run(o.seconds);
    spdlog::debug("window run: {} frames", loop.FramesRun());
    // The order matters: this puts the final window state into the preferences, and Quit then runs
    // the save that BootGame installed. Swapped, the last move or resize would miss that save.
    loop.State().Save(prefs);
    engine::AppLifecycle::Instance().Quit();
    return 0;
}

// Exit codes: 0 for a finished run, help or version, 1 when a run cannot start or write its
// result, 2 for a bad command line. A run mode may return its own.
int Run(int argc, char** argv) {
    CLI::App cli{
        "Carrom: a carrom table seen from above, against the computer or a friend, and a Snake & Ladder "
        "game"};
    AppOptions options;
    RegisterOptions(cli, options);
    cli.set_version_flag("--version",
                         engine::AppServices::ProductName() + " " + engine::AppServices::Version());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests are exceptions derived from ParseError, so they must be caught
        // before it; otherwise asking for help would end with code 2.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. CLI11's own code is dropped so that the different
        // parse errors share code 2.
        cli.exit(e);
        return 2;
    }
    // Checked after parsing because it joins --size and --scale, which may come in either order;
    // neither option's own check can see the product.
    if (!options.screenshot.empty())
        if (std::string error = CheckScreenshotSize(options.width, options.height, options.scale);
            !error.empty()) {
            std::cerr << "--screenshot: " << error << "\n";
            return 2;
        }
    engine::InitLogging(options.logLevel);
    RemoveLeftoverTemporaries();
    // Headless and off-screen runs make no sound.
    if (options.headless || options.simulate > 0 || options.tour || options.tourQuick ||
        !options.screenshot.empty())
        engine::AudioDevice::SetEnabled(false);
    // Headless runs are the harness's: they reach no further than the machine.
    if (options.headless || options.simulate > 0) {
        engine::WebClient::SetLoopbackOnly(true);
        engine::MqttClient::SetLoopbackOnly(true);
    }
    // Has to precede the run modes, since the online simulation reads the broker settings as soon
    // as it is asked.
    if (!options.broker.empty())
        online::BrokerSettings::SetRunOverride(online::ParseBrokerAddress(options.broker));
    if (!options.webBase.empty()) {
        NetworkCheck::DefaultBaseURL = options.webBase;
        scenes::moreGamesIconBase = options.webBase;
    }

    scenes::RegisterAll();
    // Checked before the modes and the window, so a mistyped scene fails at once with the list of
    // valid names.
    if (!engine::Engine::HasScene(options.scene)) {
        // The name is echoed only in part: it is the user's text, of any length.
        std::string shown = options.scene.substr(0, kSceneNameEchoed);
        // The dots mark a cut name only: 70 characters print as 64 and "...", while a name of
        // exactly 64 is shown as it is.
        if (shown.size() < options.scene.size()) shown += "...";
        std::cerr << "unknown scene '" << shown << "'; the scenes are:";
        for (auto& n : engine::Engine::SceneNames()) std::cerr << " " << n;
        std::cerr << "\n";
        return 2;
    }
    // Every run, the harness's included, sees the device's reachability as told.
    engine::AppServices::SetForcedOffline(options.offline);
    // An answer of 0 ends the run too, because the optional is tested and not its number. Modes
    // come before the three ordinary runs, so --tour wins over --screenshot. Empty functions in
    // the list are passed over.
    for (auto& mode : RunModes())
        if (mode)
            if (auto code = mode(options)) return *code;
    if (!options.screenshot.empty()) return RunScreenshot(options);
    if (options.headless) return RunHeadless(options);
    return RunWindow(options);
}

}  // namespace app

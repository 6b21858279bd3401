#pragma once
// The program: command line, then a windowed run, an off-screen screenshot or
// a headless run of the chosen scene.
//
// Adding an option: give AppOptions a field and RegisterOptions a line; both
// are here so every run mode sees every option. A number option declares its
// range (OptionChecks.h) and is read strictly. Adding a run mode (a headless
// simulation, an autoplay harness): AddRunMode before app::Run. Each mode is
// asked in turn once the command line is parsed and the scene checked; the
// first that returns an exit code ends the program, nullopt lets the next one
// (and finally the built-in window/headless/screenshot runs) go on. The
// harness's --simulate is the first mode of the list.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/render/WindowState.h"

namespace CLI {
class App;
}
namespace engine {
class Engine;
class EventSystem;
}  // namespace engine

namespace app {

struct AppOptions {
    std::string scene;       // --scene; the default scene when not given
    bool headless = false;   // --headless: no window, no audio, 1/60 s frames
    double seconds = -1;     // --seconds: how long to run; below zero: until quit
    std::string screenshot;  // --screenshot FILE: render off screen, write, exit
    double after = 1.0;      // --after: game seconds before the screenshot
    // --size WxH: the window in points (pixels on a plain screen)
    int width = engine::WindowState::kDefaultWidth;
    int height = engine::WindowState::kDefaultHeight;
    bool sizeGiven = false;  // --size was given: it wins over the size the window was left at
    int scale = 1;           // --scale: pixels per point of an off-screen screenshot (2: a HiDPI screen)
    std::optional<uint64_t> seed;   // --seed: the engine's random source
    std::string logLevel = "info";  // --log-level
    bool physicsDebug = false;      // --physics-debug: the overlay on from the start
    // The match that --scene Playing opens, set as the dashboard would set it.
    std::string mode = "Disc";           // --mode Disc|Carrom|FreeStyle
    std::string opponent = "computer";   // --opponent computer|local
    std::optional<std::string> level;    // --level easy|normal|hard: the computer's (the top seat's)
    std::string bottom = "random";       // --bottom random|computer: who --simulate seats at the bottom
    std::string bottomLevel = "normal";  // --bottom-level: a bottom computer's (--simulate, --demo)
    bool opponentGiven = false;     // --opponent was given (the Snake & Ladder board is local unless told)
    int simulate = 0;               // --simulate N: N whole matches, headless, as fast as possible
    bool keepGoing = false;         // --keep-going: every match played, every broken invariant counted
    int fromMatch = 1;              // --from-match K: --simulate starts at match (game) K of the seed
    bool autoplay = false;          // --autoplay: the autoplay player takes the top side
    bool demo = false;              // --demo: the computer plays both sides
    std::vector<std::string> tune;  // --tune name=value: table tuning for the harness
    // Snake & Ladder.
    std::string game = "carrom";  // --game carrom|snakeladder: what --simulate plays
    std::optional<int> players;   // --players 1..4: the Snake & Ladder player count

    // The local advert network.
    bool offline = false;       // --offline: the device reports no network; advert loads fail
    double adFill = 1.0;        // --ad-fill: chance 0..1 that a load finds an advert
    double adLatency = 0.4;     // --ad-latency: seconds a load takes
    double adVideo = 15;        // --ad-video: seconds a rewarded video plays
    double adCloseDelay = 3;    // --ad-close-delay: seconds before an interstitial can be closed
    std::string adLoadFailure;  // --ad-load-failure MSG: every load fails with MSG
    std::string adShowFailure;  // --ad-show-failure MSG: every show fails with MSG
    std::string webBase;        // --web-base URL: the connectivity probe and more-games icons
    bool tour = false;          // --tour: walk the whole scene graph through real clicks, headless
    bool startupProbe = false;  // --startup-probe: report the first frames of a window run (bench)
    bool tourQuick = false;     // --tour-quick: the same with three matches instead of six
    // Online matches.
    std::string broker;       // --broker HOST:PORT: the broker of this run, over the stored setting
    bool online = false;      // --online: with --simulate, two engines play through the broker
    std::string onlineGuest;  // --online-guest CODE: the guest process of one such match
    std::string onlineSide =
        "both";            // --online-side: with --online, play only the host's or the guest's side
    int onlineNudge = -1;  // --online-nudge K: the guest's table is put wrong after shot K
};

// Installs the local advert network on `engine` with the options' settings;
// headless runs get adverts that close themselves.
void InstallAdverts(engine::Engine& engine, const AppOptions& options, bool headless);

// Registers every option above on the parser, bound to `options`.
void RegisterOptions(CLI::App& cli, AppOptions& options);

using RunMode = std::function<std::optional<int>(AppOptions&)>;
void AddRunMode(RunMode mode);

// Seeds the engine, installs an event system (Esc quits unless the game sets
// onBack; F3 toggles the physics overlay), switches the overlay on for
// --physics-debug and loads the scene.
engine::EventSystem& PrepareEngine(engine::Engine& engine, const AppOptions& options);

// The run modes; exit codes: 0 done, 1 the device failed (no display...).
int RunHeadless(const AppOptions& options);
int RunScreenshot(const AppOptions& options);
int RunWindow(const AppOptions& options);

// Parses, checks and runs. Exit 2 for a bad command line or unknown scene.
int Run(int argc, char** argv);

}  // namespace app

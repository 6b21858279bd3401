#include "app/App.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "platform/Engine.h"
#include "scenes/Scenes.h"

namespace app {

int Run(int argc, char** argv) {
    CLI::App cli{"Carrom: a carrom table seen from above, and a Snake & Ladder mini game"};
    std::string scene = "Sandbox";
    bool headless = false;
    double seconds = 2.0;
    cli.add_option("--scene", scene, "scene to open");
    cli.add_flag("--headless", headless, "run with no window and no audio");
    cli.add_option("--seconds", seconds, "headless: how long to run");
    CLI11_PARSE(cli, argc, argv);

    scenes::RegisterAll();
    if (!engine::Engine::HasScene(scene)) {
        std::cerr << "unknown scene '" << scene << "'; the scenes are:";
        for (auto& n : engine::Engine::SceneNames()) std::cerr << " " << n;
        std::cerr << "\n";
        return 2;
    }
    engine::Engine eng;
    eng.LoadSceneNow(scene);
    eng.RunSeconds(seconds);
    return 0;
}

}  // namespace app

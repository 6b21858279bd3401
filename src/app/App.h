#pragma once
// The program: command line, then a windowed run, an off-screen screenshot or
// a headless run of the chosen scene.
namespace app {
int Run(int argc, char** argv);
}

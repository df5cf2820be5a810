#pragma once
// Sets up one run of the game from the command line and runs it.
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::string scenario;
    std::string scene;
    std::string data_dir;
    int frames = -1;
    double dt = 1.0 / 60.0;
    std::string screenshot;
};

int run_game(const Options& options);

}  // namespace app

// animal-transport: the game. A window with sound on a desktop, or --headless with no window
// and no sound device, driven by scenario files for tests and automation.
#include "app/Game.h"
#include "app/Scenario.h"

#include "engine/core/Log.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    app::Options o;
    CLI::App cli{"Animal Transport: drive animals to their farms, zoos and hospitals."};
    cli.set_version_flag("--version", std::string("animal-transport ") + AT_VERSION);
    cli.add_flag("--headless", o.headless, "no window and no sound device; fixed frame time");
    cli.add_option("--scenario", o.scenario, "run a scenario file and exit (1 when an expectation fails)");
    cli.add_option("--scene", o.scene, "start on this scene of the scene list");
    cli.add_option("--data-dir", o.data_dir, "where the save store and analytics file live");
    CLI::Option* frames = cli.add_option("--frames", o.frames, "stop after this many frames (0 to 216000)");
    cli.add_option("--dt", o.dt, "frame time in seconds for headless runs (0.000001 to 1)");
    cli.add_flag("--verbose", o.verbose, "show the diagnostic lines on stderr too (always in game.log in the data directory)");
    cli.add_option("--screenshot", o.screenshot, "write a PNG after the scenario or after --frames (window only)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with 0; a usage error is one line and exit code 2.
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::fprintf(stderr, "animal-transport: %s (see --help)\n", app::one_line(e.what()).c_str());
        return 2;
    }
    std::string wrong = app::check_options(o);
    if (wrong.empty() && frames->count() > 0 && o.frames < 0)
        wrong = fmt::format("--frames must be a whole number from 0 to {}", app::kMaxRunFrames);
    if (!wrong.empty()) {
        std::fprintf(stderr, "animal-transport: %s (see --help)\n", wrong.c_str());
        return 2;
    }
    // A windowed run ends the process without the GL driver's and SDL's clean-up (tens of
    // milliseconds of tearing down what the system frees anyway); the game has saved by now.
    o.leave_window_to_exit = !o.headless;
    const int code = app::run_game(o);
    if (o.leave_window_to_exit) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

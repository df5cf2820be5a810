#pragma once
// Sets up one run of the game from the command line and runs it.
#include <functional>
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
    // Diagnostic lines on stderr too (they always go to the log file in the data directory).
    bool verbose = false;
    // Leave the window and GL context to the end of the process instead of tearing them down
    // (the caller then ends the process without running the driver's own clean-up).
    bool leave_window_to_exit = false;
    // Embedding hooks (the browser build): run after every frame, and, when set, handed the
    // frame function once the scenario (if any) is done instead of looping here. It is given
    // the run's exit code so far and need not return.
    std::function<void()> after_frame;
    std::function<void(int code, std::function<void()> frame)> main_loop;
};

// What is wrong with the options given (empty when they can run): a frame time that is not a
// number or below a microsecond, a frame count below 0 or past an hour at 60 frames a second.
std::string check_options(const Options& options);
// Text made one line for a message (line breaks become spaces), cut to a readable length.
std::string one_line(std::string text);

// Frames --frames may ask for: an hour at 60 frames a second.
constexpr int kMaxRunFrames = 216000;
// The largest scenario file read.
constexpr long kMaxScenarioBytes = 1L << 20;

int run_game(const Options& options);

}  // namespace app

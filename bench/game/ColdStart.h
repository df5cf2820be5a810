#pragma once
// Timing whole program starts: one start per benchmark iteration, from posix_spawn to the
// program's exit, its stdout and stderr thrown away. Shared by the game's cold-start benches
// and the floor they are compared with (a bare SDL + GL window presenting one cleared frame).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Whether a display is there to open windows on; skips the benchmark with a reason when not.
bool have_display(benchmark::State& state);

// Starts argv[0] with argv (and this process's environment, with `env`'s "NAME=value" entries
// added or put in place) and waits for its exit: seconds from start to exit, or a negative
// value when it could not start or did not exit with 0.
double time_one_start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// One start per iteration, its time as the iteration's (manual) time; `before` runs ahead of
// each start, outside the timing.
void time_starts(benchmark::State& state, const std::vector<std::string>& argv,
                 const std::function<void()>& before = {}, const std::vector<std::string>& env = {});

// The minimum and the median of some times, in milliseconds.
struct StartFigures {
    double min_ms = 0;
    double median_ms = 0;
};
StartFigures figures_of(std::vector<double> seconds);

// The game these benches start: this build's, or AT_BENCH_GAME's (another build's, to compare).
std::string game_exe();

// What a start of the game finds on the disk.
enum class Folders {
    kept,                // the data folder of an earlier start: save store, linked programs, font atlas
    new_data_folder,     // an empty data folder every time: the first start after installing
    empty_shader_cache,  // that, and Mesa's own shader cache empty too: a machine's very first start
};

// What the start ends on: the first presented frame of the main menu (a returning player's
// screen once the splash is gone, `--scene MainMenu`), or of the splash (the consent screen on
// a new data folder) that a start shows first.
enum class FirstScreen { menu, splash };

// The game's command line and environment for a start to its first presented frame, with the
// folders it uses; prepare() (untimed) empties what `folders` asks to be empty, and the first
// prepare() of a kept folder runs one start to fill it. The folders go with the object.
class GameStart {
public:
    GameStart(FirstScreen screen, Folders folders);
    ~GameStart();
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;
    bool prepare();  // false when the filling start failed
    const std::vector<std::string>& argv() const { return argv_; }
    const std::vector<std::string>& env() const { return env_; }

private:
    Folders folders_;
    std::string data_, shader_cache_;
    std::vector<std::string> argv_, env_;
    bool filled_ = false;
};

}  // namespace bench

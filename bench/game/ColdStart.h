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

// Starts argv[0] with argv and waits for its exit: seconds from start to exit, or a negative
// value when it could not start or did not exit with 0.
double time_one_start(const std::vector<std::string>& argv);

// One start per iteration, its time as the iteration's (manual) time; `before` runs ahead of
// each start, outside the timing.
void time_starts(benchmark::State& state, const std::vector<std::string>& argv,
                 const std::function<void()>& before = {});

// The minimum and the median of some times, in milliseconds.
struct StartFigures {
    double min_ms = 0;
    double median_ms = 0;
};
StartFigures figures_of(std::vector<double> seconds);

}  // namespace bench

// The floor under the game's cold start: cold-floor (SDL video, a 1280x720 GL window, one
// cleared frame presented, exit) started the way the game's cold-start benches start the
// game. What the game takes above it is the game's own; the floor itself is the system's
// (X server, GL driver, LLVM) and moves with the machine's load, so the two are also timed
// side by side, a floor start and a game start in turn (BM_ColdStartGameVsFloor).
#include "bench/game/ColdStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void BM_ColdStartFloor(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    bench::time_starts(state, {AT_COLD_FLOOR_EXE});
}
BENCHMARK(BM_ColdStartFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A floor start and a game start (to its first presented menu frame, data folder kept) per
// iteration, the game's time as the iteration's; the counters give both sides' minimum and
// median and the median of the game's time over the floor's next to it.
void BM_ColdStartGameVsFloor(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    const auto data = std::filesystem::temp_directory_path() / ("at-vs-floor-" + std::to_string(getpid()));
    const std::vector<std::string> game = {AT_GAME_EXE, "--frames", "1", "--data-dir", data.string()};
    const std::vector<std::string> floor = {AT_COLD_FLOOR_EXE};
    if (bench::time_one_start(game) < 0) {  // the data folder and the kept shader programs made
        state.SkipWithError("the game failed");
        return;
    }
    std::vector<double> games, floors, over;
    for (auto _ : state) {
        const double f = bench::time_one_start(floor);
        const double g = bench::time_one_start(game);
        if (f < 0 || g < 0) {
            state.SkipWithError(f < 0 ? "cold-floor failed" : "the game failed");
            break;
        }
        state.SetIterationTime(g);
        floors.push_back(f);
        games.push_back(g);
        over.push_back(g - f);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    const bench::StartFigures gf = bench::figures_of(games), ff = bench::figures_of(floors);
    state.counters["game_min_ms"] = gf.min_ms;
    state.counters["game_median_ms"] = gf.median_ms;
    state.counters["floor_min_ms"] = ff.min_ms;
    state.counters["floor_median_ms"] = ff.median_ms;
    state.counters["over_floor_median_ms"] = bench::figures_of(over).median_ms;
}
BENCHMARK(BM_ColdStartGameVsFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

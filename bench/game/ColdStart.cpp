/*
 * Spawns a program, times it on a monotonic clock and reduces the times to figures. time_starts
 * passes each result of time_one_start to SetIterationTime, so a benchmark using it has to be
 * registered with UseManualTime. A negative time is how a failed start travels up to the callers,
 * which skip the benchmark on it.
 */
#include "bench/game/ColdStart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace bench {

bool have_display(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

double time_one_start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    // Takes args[0] as a path, without a PATH search, so argv must hold at least the program.
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // WEXITSTATUS means something only after a normal exit; a child killed by a signal stops at
    // the first test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return took;
}

void time_starts(benchmark::State& state, const std::vector<std::string>& argv, const std::function<void()>& before) {
    for (auto _ : state) {
        if (before) before();
        const double took = time_one_start(argv);
        if (took < 0) {
            state.SkipWithError(("cannot start " + argv[0] + ", or it failed").c_str());
            return;
        }
        state.SetIterationTime(took);
    }
}

StartFigures figures_of(std::vector<double> seconds) {
    if (seconds.empty()) return {};
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // For 1, 2, 4 and 10 s, n / 2 is 2, so the median is (2 + 4) / 2 = 3 s, returned as 3000 ms.
    const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return {seconds.front() * 1000.0, median * 1000.0};
}

}  // namespace bench

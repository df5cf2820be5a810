/*
 * Runs a program as a child process and turns its wall-clock lifetime into benchmark results.
 * GameStart builds the command line, the extra environment entries and per-object folder names
 * under the temp directory; time_starts then calls time_one_start once per iteration, which spawns
 * the child and blocks until it ends. A negative time is the failure signal passed between these
 * functions, and GameStart::prepare uses the same timed start to fill a kept folder.
 */
#include "bench/game/ColdStart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace bench {

bool have_display(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

namespace {

// This process's environment with `extra`'s entries added, each replacing one of the same name.
std::vector<char*> environment_with(const std::vector<std::string>& extra) {
    std::vector<char*> out;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
            const auto eq = x.find('=');
            // Whole names are compared, up to the first '=': an extra "AB=1" drops an inherited
            // "AB=2" but leaves "ABC=2" alone.
            return entry.substr(0, entry.find('=')) == std::string_view(x).substr(0, eq);
        });
        if (!replaced) out.push_back(*e);
    }
    // The result borrows the strings' own storage, so `extra` must stay alive and unchanged until
    // the spawn is done.
    for (const auto& x : extra) out.push_back(const_cast<char*>(x.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

double time_one_start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> envp = environment_with(env);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    // posix_spawn does not search PATH, so argv[0] has to be a usable path, and argv must not be
    // empty.
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return took;
}

void time_starts(benchmark::State& state, const std::vector<std::string>& argv, const std::function<void()>& before,
                 const std::vector<std::string>& env) {
    for (auto _ : state) {
        if (before) before();
        const double took = time_one_start(argv, env);
        if (took < 0) {
            state.SkipWithError(("cannot start " + argv[0] + ", or it failed").c_str());
            return;
        }
        // The library uses this value only for benchmarks registered with UseManualTime.
        state.SetIterationTime(took);
    }
}

StartFigures figures_of(std::vector<double> seconds) {
    if (seconds.empty()) return {};
    std::sort(seconds.begin(), seconds.end());
    const std::size_t n = seconds.size();
    // Relies on the sort above: three values give index 1, four give the mean of indexes 1 and 2.
    const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    return {seconds.front() * 1000.0, median * 1000.0};
}

std::string game_exe() {
    const char* other = std::getenv("AT_BENCH_GAME");
    return other && *other ? other : AT_GAME_EXE;
}

GameStart::GameStart(FirstScreen screen, Folders folders) : folders_(folders) {
    static int made = 0;
    const auto tmp = std::filesystem::temp_directory_path();
    // The process id keeps concurrent runs apart, and the counter keeps objects within one process
    // apart.
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++made);
    data_ = (tmp / ("at-start-" + tag)).string();
    const char* frames_env = std::getenv("AT_COLD_FRAMES");
    argv_ = {game_exe(), "--frames", frames_env && *frames_env ? frames_env : "1", "--data-dir", data_};
    if (screen == FirstScreen::menu) {
        argv_.push_back("--scene");
        argv_.push_back("MainMenu");
    }
    if (folders == Folders::empty_shader_cache) {
        shader_cache_ = (tmp / ("at-mesa-cache-" + tag)).string();
        env_.push_back("MESA_SHADER_CACHE_DIR=" + shader_cache_);
    }
}

GameStart::~GameStart() {
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
    if (!shader_cache_.empty()) std::filesystem::remove_all(shader_cache_, ec);
}

bool GameStart::prepare() {
    std::error_code ec;
    if (folders_ == Folders::kept) {
        // Once filled, later calls return without another start, so prepare can run before each
        // iteration; after a failure filled_ stays false and the next call tries again.
        if (!filled_) filled_ = time_one_start(argv_, env_) >= 0;
        return filled_;
    }
    std::filesystem::remove_all(data_, ec);
    if (!shader_cache_.empty()) std::filesystem::remove_all(shader_cache_, ec);
    return true;
}

}  // namespace bench

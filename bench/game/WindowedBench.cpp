// The game as a player sees it: sheep level 1 in a 1280x720 window on whatever GL the machine
// has (Mesa's software renderer under Xvfb here), frames per second including the present,
// with the memory of the process once the level runs (loaded in a fresh engine, or after the
// main menu as a player reaches it), at the quality the game would choose
// (AT_RENDER_QUALITY=low|medium|high sets it). Needs a display (DISPLAY set); run it under
// `taskset -c 0,1` for the two-core figure.
//
// The cold start: process start of the game to its exit after its first presented frame, in
// milliseconds: of the main menu with the data folder of an earlier start, with an empty one,
// and with Mesa's shader cache empty too; of the splash, the screen a start shows first.
#include "bench/game/ColdStart.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/HeapTrimmer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualityPolicy.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A value in kB from a /proc/self file ("VmHWM:", "Anonymous:"), in MiB.
double proc_mib(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string word;
    while (in >> word)
        if (word == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
    return 0;
}

// from_menu: the main menu first, as a player comes to the level (its scene, programs and
// leftovers before the level's), else the level in a fresh engine.
void windowed_sheep_level1(benchmark::State& state, bool from_menu) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    engine::Log::set_echo(false);
    engine::ClassState::reset_all();
    std::unique_ptr<engine::Window> window;
    engine::WindowOptions o;
    o.vsync = false;
    o.depth_buffer = engine::Renderer::draws_into_window(engine::default_render_quality());  // as the game does
    // Linked shader programs kept between runs, as the game keeps them in its data folder: every
    // run after the first measures a start after the first.
    engine::GlProgram::set_binary_cache(std::filesystem::temp_directory_path() / "at-bench-shaders");
    try {
        window = std::make_unique<engine::Window>(o);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    {
        engine::Engine e;
        const auto data = std::filesystem::temp_directory_path() / ("at-bench-" + std::to_string(getpid()));
        e.system<engine::StoreSystem>().open(data / "save.db");
        engine::SceneLoader(AT_CONTENT_DIR).install(e);
        engine::Renderer& renderer = engine::Renderer::create(e, *window);
        engine::HeapTrimmer::create(e, renderer);  // as the game gives free heap back
        renderer.set_quality(engine::default_render_quality());  // as the game starts
        state.SetLabel(std::string("quality ") + engine::Renderer::quality_name(renderer.quality()));
        e.system<engine::Input>().set_window_size(window->width(), window->height());
        engine::save_store().set_int("MSheep", 1);
        engine::save_store().set_int("SLevel", 1);
        auto& input = e.system<engine::Input>();
        auto frame = [&] {
            window->poll([&](const SDL_Event& ev) { input.handle_event(ev); });
            e.frame(1.0 / 60);
        };
        if (from_menu) {
            e.load_scene("MainMenu");
            for (int i = 0; i < 60; ++i) frame();
        }
        e.load_scene("Gameplay");
        for (int i = 0; i < 30; ++i) frame();  // the level loaded, shaders and atlas warm
        glFinish();
#if defined(__GLIBC__)
        malloc_trim(0);  // as the game does 30 frames into every scene (app/Game.cpp)
#endif
        // AT_BENCH_SCREENSHOT=file.png: the frame 120 fixed steps into the level, the same
        // moment in every build (to compare their pictures), before the timed frames.
        if (const char* shot = std::getenv("AT_BENCH_SCREENSHOT"); shot && *shot) {
            for (int i = 0; i < 120; ++i) frame();
            e.system<engine::Renderer>().screenshot(shot);
        }
        int shadow_kept = 0;
        for (auto _ : state) {
            frame();
            shadow_kept += renderer.stats().shadow_map_kept ? 1 : 0;
        }
        glFinish();
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["peak_rss_MiB"] = proc_mib("/proc/self/status", "VmHWM:");
        state.counters["anon_MiB"] = proc_mib("/proc/self/smaps_rollup", "Anonymous:");
        state.counters["rss_MiB"] = proc_mib("/proc/self/status", "VmRSS:");
#if defined(__GLIBC__)
        // The heap's share: what is allocated, and what is free but still held (fragments).
        const struct mallinfo2 heap = mallinfo2();
        state.counters["heap_used_MiB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
        state.counters["heap_free_MiB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
#endif
        // What the last frame drew, to see where the driver's time goes.
        const engine::Renderer::Stats& drawn = renderer.stats();
        state.counters["draw_calls"] = drawn.draw_calls;
        state.counters["meshes"] = drawn.instances;
        state.counters["shadow_meshes"] = drawn.shadow_instances;
        state.counters["triangles"] = drawn.triangles;
        state.counters["ui_quads"] = drawn.ui_quads;
        // The share of frames that kept the shadow map of an earlier frame (nothing in it moved).
        state.counters["shadow_kept"] =
            state.iterations() ? static_cast<double>(shadow_kept) / static_cast<double>(state.iterations()) : 0.0;
        // AT_BENCH_SMAPS=path keeps the process's memory map, to see where the memory goes.
        if (const char* smaps = std::getenv("AT_BENCH_SMAPS"); smaps && *smaps) {
            std::ifstream in("/proc/self/smaps");
            std::ofstream(smaps) << in.rdbuf();
        }

        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    engine::Log::set_echo(true);
}
// The CPU column is the work of every thread of the process (the renderer shades on many).
void BM_WindowedSheepLevel1(benchmark::State& state) { windowed_sheep_level1(state, false); }
BENCHMARK(BM_WindowedSheepLevel1)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();
void BM_WindowedSheepLevel1AfterMenu(benchmark::State& state) { windowed_sheep_level1(state, true); }
BENCHMARK(BM_WindowedSheepLevel1AfterMenu)->Unit(benchmark::kMillisecond)->MinTime(5.0)->MeasureProcessCPUTime()->UseRealTime();

// The game's own process in sheep level 1, reached through the main menu as a player does
// (a scenario: the menu for two seconds, then the level), with a sound device open (SDL's disk
// driver writing to /dev/null), at the quality the game chooses (AT_RENDER_QUALITY overrides,
// taskset limits the cores it sees): its memory 10 s into the level, read from /proc/PID.
// The scenario takes a screenshot the frame after the level loads; its file appearing marks
// the level's start. The process is ended once read. One start per iteration.
//
// A value in kB from a /proc/PID file, in MiB.
double proc_pid_mib(pid_t pid, const char* file, const std::string& key) {
    return proc_mib(("/proc/" + std::to_string(pid) + "/" + file).c_str(), key);
}

// The anonymous memory of one mapping of a process's smaps ("[heap]"), in MiB.
double mapping_anon_mib(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    bool inside = false;
    double kb = 0;
    while (std::getline(in, line)) {
        const std::string first = line.substr(0, line.find(' '));
        const bool header = first.find('-') != std::string::npos &&
                            first.find_first_not_of("0123456789abcdef-") == std::string::npos;
        if (header) {
            inside = line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
            continue;
        }
        if (inside && line.rfind("Anonymous:", 0) == 0) kb += std::stod(line.substr(10));
    }
    return kb / 1024.0;
}

// Starts the game on `scenario` and `data`, its output thrown away; its pid, or -1.
pid_t spawn_game(const std::filesystem::path& data, const std::filesystem::path& scenario) {
    std::vector<std::string> args = {bench::game_exe(), "--data-dir", data.string(), "--scenario", scenario.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

void game_process_memory(benchmark::State& state, bench::Folders folders) {
    if (!bench::have_display(state)) return;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("at-game-memory-" + std::to_string(getpid()));
    const fs::path marker = dir / "level-started.png";
    const fs::path scenario = dir / "sheep-level1.scenario";
    const fs::path data = dir / "data";
    double anon = 0, heap = 0, rss = 0, peak = 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const std::string to_level = "set-int MSheep 1\nset-int SLevel 1\nload MainMenu\nseconds 2\nload Gameplay\n";
    if (folders == bench::Folders::kept) {  // an earlier start's data folder: programs and atlas kept
        std::ofstream(scenario) << to_level << "frames 40\n";
        int status = 0;
        const pid_t pid = spawn_game(data, scenario);
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed");
            return;
        }
    }
    std::ofstream(scenario) << to_level << "frames 1\nscreenshot " << marker.string() << "\nseconds 60\n";
    for (auto _ : state) {
        fs::remove(marker, ec);
        if (folders != bench::Folders::kept) fs::remove_all(data, ec);
        const pid_t pid = spawn_game(data, scenario);
        if (pid < 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        const auto started = std::chrono::steady_clock::now();
        bool seen = false;
        int status = 0;
        while (!seen && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // ended before the level
            seen = fs::exists(marker, ec);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (seen) {
            std::this_thread::sleep_for(std::chrono::seconds(10));
            anon = proc_pid_mib(pid, "smaps_rollup", "Anonymous:");
            heap = mapping_anon_mib(pid, "[heap]");
            rss = proc_pid_mib(pid, "status", "VmRSS:");
            peak = proc_pid_mib(pid, "status", "VmHWM:");
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (!seen || anon <= 0) {
            state.SkipWithError("the game did not reach the level, or its memory could not be read");
            break;
        }
    }
    state.counters["anon_MiB"] = anon;
    state.counters["heap_anon_MiB"] = heap;
    state.counters["rss_MiB"] = rss;
    state.counters["peak_rss_MiB"] = peak;
    fs::remove_all(dir, ec);
}
// The data folder of an earlier start (a player's usual start).
void BM_GameProcessMemorySheepLevel1(benchmark::State& state) { game_process_memory(state, bench::Folders::kept); }
BENCHMARK(BM_GameProcessMemorySheepLevel1)->Unit(benchmark::kSecond)->Iterations(1);
// A new data folder: the first start after installing (shader programs compiled, atlas baked).
void BM_GameProcessMemorySheepLevel1NewDataFolder(benchmark::State& state) {
    game_process_memory(state, bench::Folders::new_data_folder);
}
BENCHMARK(BM_GameProcessMemorySheepLevel1NewDataFolder)->Unit(benchmark::kSecond)->Iterations(1);

// One start of the game per iteration, from its process start to its exit after its first
// presented frame (`--frames 1`; AT_COLD_FRAMES=2 for a game that shows an empty boot frame
// first), on the folders `folders` says (bench/game/ColdStart.h).
void cold_starts(benchmark::State& state, bench::FirstScreen screen, bench::Folders folders) {
    if (!bench::have_display(state)) return;
    bench::GameStart start(screen, folders);
    if (!start.prepare()) {
        state.SkipWithError("the game failed");
        return;
    }
    bench::time_starts(state, start.argv(), [&] { start.prepare(); }, start.env());
}

// To the first frame of the main menu, the data folder of an earlier start kept: a returning
// player's start.
void BM_ColdStartToFirstMenuFrame(benchmark::State& state) {
    cold_starts(state, bench::FirstScreen::menu, bench::Folders::kept);
}
BENCHMARK(BM_ColdStartToFirstMenuFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// To the first frame of the main menu on an empty data folder every time: the first start
// after installing (shader programs compiled and the font atlas baked, Mesa's cache warm).
void BM_ColdStartFirstEverRun(benchmark::State& state) {
    cold_starts(state, bench::FirstScreen::menu, bench::Folders::new_data_folder);
}
BENCHMARK(BM_ColdStartFirstEverRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// To the first frame of the main menu on an empty data folder and an empty Mesa shader cache
// (MESA_SHADER_CACHE_DIR on a new folder): a machine's very first start of the game.
void BM_ColdStartEmptyShaderCache(benchmark::State& state) {
    cold_starts(state, bench::FirstScreen::menu, bench::Folders::empty_shader_cache);
}
BENCHMARK(BM_ColdStartEmptyShaderCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// To the first frame of the splash, the first screen a start shows (data folder kept).
void BM_ColdStartToSplash(benchmark::State& state) {
    cold_starts(state, bench::FirstScreen::splash, bench::Folders::kept);
}
BENCHMARK(BM_ColdStartToSplash)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

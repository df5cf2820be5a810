#include "app/Game.h"

#include "app/Scenario.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/HeapTrimmer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualityPolicy.h"
#include "engine/platform/SaveNotice.h"
#include "engine/platform/SessionBus.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "game/state/AppRun.h"
#include "game/autopilot/Autopilot.h"
#include "game/frontend/SettingsPanel.h"
#include "game/state/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

namespace fs = std::filesystem;

fs::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "animal-transport";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "animal-transport";
    return fs::current_path() / "animal-transport-data";
}

// The content folder: AT_CONTENT_DIR when set; ./content when run from the source tree; the
// installed one beside the program (PREFIX/bin/../share/animal-transport/content); else the
// source tree's, which the build knows (a build folder's program).
fs::path find_content_dir() {
    if (const char* env = std::getenv("AT_CONTENT_DIR"); env && *env) return env;
    if (fs::exists("content/scene_list.json")) return "content";
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = program.parent_path().parent_path() / "share" / "animal-transport" / "content";
        if (fs::exists(installed / "scene_list.json", ec)) return installed;
    }
    return AT_CONTENT_DIR;
}

const fs::path& content_dir() {
    static const fs::path dir = find_content_dir();
    return dir;
}

// Web addresses and ad switches come from content/config.json; a missing or broken file
// leaves them unset (logged), never stops the game.
void configure_platform(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        engine::Log::warningf("{}: no configuration; web pages and ads are off", file.string());
        return;
    }
    std::string problem;
    const std::optional<nlohmann::json> config = engine::content::read_json_file(file, problem);
    if (!config) {
        engine::Log::error(problem);
        return;
    }
    try {
        engine::Platform::configure(*config);
        engine::Ads::configure(*config);
    } catch (const std::exception& e) {
        engine::Log::errorf("{}: {}", file.string(), e.what());
    }
}

// One run of the game: the engine, its window (none when headless) and the scenario to play.
struct Session {
    explicit Session(const Options& options) : o(options) {}
    const Options& o;
    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
    engine::Renderer* renderer = nullptr;
    std::vector<ScenarioLine> lines;
    std::uint64_t last_frame = 0;  // performance counter at the last windowed frame
    const engine::Scene* settled_scene = nullptr;  // the scene whose start-up heap was handed back
    const engine::Scene* new_scene = nullptr;
    int frames_in_scene = 0;
};

// Reads a scenario file: a regular file of at most kMaxScenarioBytes. Opened without waiting
// (a pipe with no writer would block) and checked before a byte is read. Empty with `why`
// set when it cannot be read.
std::optional<std::string> read_scenario_file(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (st.st_size > kMaxScenarioBytes) {
        why = fmt::format("{} bytes, larger than the {} a scenario may have", st.st_size, kMaxScenarioBytes);
    } else {
        std::string bytes;
        char buf[65536];
        ssize_t got = 0;
        while ((got = ::read(fd, buf, sizeof buf)) > 0 && bytes.size() <= static_cast<std::size_t>(kMaxScenarioBytes))
            bytes.append(buf, static_cast<std::size_t>(got));
        if (got < 0)
            why = std::strerror(errno);
        else if (bytes.size() > static_cast<std::size_t>(kMaxScenarioBytes))
            why = fmt::format("larger than the {} bytes a scenario may have", kMaxScenarioBytes);
        else
            text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

// Reads the scenario file into lines; 0, or the exit code after logging why not.
int read_scenario(Session& s) {
    if (s.o.scenario.empty()) return 0;
    std::string why;
    const auto text = read_scenario_file(s.o.scenario, why);
    if (!text) {
        engine::Log::errorf("cannot read scenario {}: {}", s.o.scenario, why);
        return 2;
    }
    std::vector<std::string> problems;
    s.lines = parse_scenario(*text, s.o.scenario, problems);
    if (problems.empty()) check_scenario_time(s.lines, s.o.scenario, s.o.dt, problems);
    if (problems.empty()) return 0;
    for (const auto& p : problems) engine::Log::error(p);
    return 2;
}

// The window and its renderer, at the quality this machine can draw smoothly.
int open_window(Session& s) {
    // The quality the game starts at (saved, or this machine's default) decides whether the
    // window needs a depth buffer of its own.
    const int quality = game::load_settings(static_cast<int>(engine::default_render_quality())).graphics_quality;
    engine::WindowOptions options;
    // With a pixel budget the world is drawn into a buffer of its own (smaller on a dense
    // screen) and the window needs no depth buffer to clear every frame.
    options.depth_buffer =
        engine::Renderer::draws_into_window(static_cast<engine::RenderQuality>(quality)) && s.o.pixel_budget == 0;
    try {
        // SDL's video start looks for the session bus: no fork for an autolaunch that cannot work.
        const engine::NoBusAutolaunch no_failing_autolaunch;
        s.window = std::make_unique<engine::Window>(options);
    } catch (const std::exception& e) {
        engine::Log::errorf("no window: {} (use --headless to run without one)", e.what());
        return 2;
    }
    // With no display SDL may fall back to a driver that shows nothing: the game would run
    // unseen. That driver is only used when asked for by name (tests, automation).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        s.window.reset();
        engine::Log::error("no display to open a window on (use --headless to run without one)");
        return 2;
    }
    s.renderer = &engine::Renderer::create(s.engine, *s.window);
    engine::HeapTrimmer::create(s.engine, *s.renderer);
    s.renderer->set_quality(engine::default_render_quality());
    s.renderer->set_pixel_budget(s.o.pixel_budget);
    engine::Log::infof("render quality {}", engine::Renderer::quality_name(s.renderer->quality()));
    s.engine.system<engine::Input>().set_window_size(s.window->width(), s.window->height());
    engine::Platform::keep_screen_awake(true);
    s.last_frame = SDL_GetPerformanceCounter();
    return 0;
}

// Everything before the first frame: the store, content, scenario, window and first scene
// (loaded now, with the boot scene's hand-over to the menu, so the first frame shown is
// already the menu). 0, or the exit code.
int set_up(Session& s) {
    const fs::path data = s.o.data_dir.empty() ? default_data_dir() : fs::path(s.o.data_dir);
    engine::Log::set_verbose(s.o.verbose);
    engine::Log::open_file(data / "game.log");
    s.engine.system<engine::StoreSystem>().open(data / "save.db");
    // The note on screen while progress cannot be saved.
    s.engine.system<engine::SaveNoticeSystem>();
    engine::Analytics::set_data_dir(data);
    // Linked shader programs kept between runs: a start after the first skips the GLSL compiler.
    if (!s.o.headless) engine::GlProgram::set_binary_cache(data / "shaders");
    // The font atlas baked at the first start, read back by the later ones.
    if (!s.o.headless) engine::Font::set_cache_file(data / "font-atlas.bin");

    engine::Log::infof("content from {}", content_dir().string());
    // An installed game brings its fonts, beside its content.
    engine::Font::set_font_dir(content_dir().parent_path() / "fonts");
    engine::AudioClips::set_content_dir(content_dir());
    configure_platform(content_dir() / "config.json");
    const engine::SceneLoader loader(content_dir());
    loader.install(s.engine);
    if (s.engine.scene_list().empty()) {
        engine::Log::error("no scenes: the scene list is empty or missing");
        return 2;
    }
    if (const int code = read_scenario(s)) return code;

    engine::Platform::set_headless(s.o.headless);
    if (!s.o.headless)
        if (const int code = open_window(s)) return code;
    // A windowed start opens its sound device after the first frame: the sounds the first scene
    // starts are read then (the menu's music file among them), not on the way to that frame.
    if (s.window && s.lines.empty() && !s.o.main_loop)
        s.engine.system<engine::AudioSystem>().hold_clips_until_device_opens();
    // The player's settings (volumes, graphics quality, controls) from the store.
    game::load_and_apply_settings(s.engine, static_cast<int>(engine::default_render_quality()));

    // A scenario starts on no scene until its first load; otherwise start on --scene or index 0.
    if (!s.o.scene.empty()) {
        if (!s.engine.load_scene(s.o.scene)) return 2;
    } else if (s.o.scenario.empty()) {
        s.engine.load_scene(0);
    }
    s.engine.load_scenes_before_first_frame();
    return 0;
}

// Some frames into a scene its start-up is over: the loader's documents, the shader compiler's
// work (on a first start, before the linked programs are kept) and the first frames' scratch
// are freed, but scattered through the heap. Handing the free pages back once then keeps the
// level's memory where it is on any later start (4 MiB less on a first start, windowed).
constexpr int kSettleFrames = 30;

void hand_back_start_up_heap(Session& s) {
    const engine::Scene* scene = s.engine.scene();
    if (scene != s.new_scene) {
        s.new_scene = scene;
        s.frames_in_scene = 0;
    }
    if (!scene || scene == s.settled_scene || ++s.frames_in_scene < kSettleFrames) return;
    s.settled_scene = scene;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One frame: in a window, events first and the real frame time (capped by the engine).
void run_frame(Session& s, double dt) {
    if (s.window) {
        auto& input = s.engine.system<engine::Input>();
        if (!s.window->poll([&](const SDL_Event& e) { input.handle_event(e); })) engine::Platform::quit();
        input.set_window_size(s.window->width(), s.window->height());
        const std::uint64_t now = SDL_GetPerformanceCounter();
        dt = static_cast<double>(now - s.last_frame) / static_cast<double>(SDL_GetPerformanceFrequency());
        s.last_frame = now;
    }
    s.engine.frame(dt);
    hand_back_start_up_heap(s);
    if (s.o.after_frame) s.o.after_frame();
}

// What scenario commands reach: frames, UI actions, texts, input, the autopilot, screenshots.
ScenarioHooks frame_hooks(Session& s) {
    ScenarioHooks hooks = engine_hooks(s.engine);
    hooks.frame = [&s](double dt) { run_frame(s, dt); };
    if (s.renderer)
        hooks.screenshot = [renderer = s.renderer](const std::string& file, std::string& why) {
            if (renderer->screenshot(file)) return true;
            why = "could not write " + file;
            return false;
        };
    hooks.analytics_on = [] { game::app_run().analytics_on = true; };
    hooks.autopilot = [&s](double seconds, std::string& why) {
        const game::AutopilotResult r = game::run_autopilot(s.engine, seconds, [&] { run_frame(s, s.o.dt); });
        engine::Log::infof("autopilot: {} after {:.1f} s of play", r.completed ? "level complete" : "stopped",
                           r.game_seconds);
        why = r.why;
        return r.completed;
    };
    return hooks;
}

// The sound device opens once the first frame is on screen: finding it can take a while and
// nothing plays before then.
void open_sound_after_first_frame(Session& s) {
    if (s.window && !s.engine.system<engine::AudioSystem>().device_open())
        s.engine.system<engine::AudioSystem>().open_device();
}

// The scenario, a number of frames, or frames until the player quits. Returns the exit code.
int run_loop(Session& s, const ScenarioHooks& hooks) {
    if (!s.lines.empty()) {
        const ScenarioResult r = run_scenario(s.engine, s.lines, s.o.scenario, s.o.dt, hooks);
        if (r.ok) return 0;
        engine::Log::error(r.message);
        return 1;
    }
    // Headless without a scenario runs a second of frames unless told otherwise; an embedder's
    // own main loop takes over the endless windowed loop.
    const int frames = s.o.frames >= 0 ? s.o.frames : (s.window ? (s.o.main_loop ? 0 : -1) : 60);
    for (int i = 0; (frames < 0 || i < frames) && !engine::Platform::quit_requested(); ++i) {
        if (i == 1) open_sound_after_first_frame(s);
        run_frame(s, s.o.dt);
    }
    return 0;
}

int write_screenshot(const Session& s, int code) {
    if (s.o.screenshot.empty()) return code;
    if (!s.renderer) {
        engine::Log::error("--screenshot needs a window (run without --headless)");
        return code ? code : 2;
    }
    if (!s.renderer->screenshot(s.o.screenshot)) {
        engine::Log::errorf("could not write the screenshot {}", s.o.screenshot);
        return code ? code : 2;
    }
    return code;
}

}  // namespace

std::string one_line(std::string text) {
    constexpr std::size_t kMax = 300;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

std::string check_options(const Options& o) {
    if (!std::isfinite(o.dt) || o.dt < 1e-6 || o.dt > 1.0)
        return "--dt must be a number of seconds from 0.000001 to 1";
    if (o.frames < -1 || o.frames > kMaxRunFrames)
        return fmt::format("--frames must be a whole number from 0 to {}", kMaxRunFrames);
    return {};
}

int run_game(const Options& o) {
    engine::ClassState::reset_all();
    // On the heap: an embedder's main loop (the browser's) may leave this function without
    // unwinding it, and the session must live on for the frames that loop runs.
    auto session = std::make_unique<Session>(o);
    Session& s = *session;
    if (const int code = set_up(s)) return code;
    if (!s.lines.empty()) open_sound_after_first_frame(s);
    const int code = write_screenshot(s, run_loop(s, frame_hooks(s)));
    // The window and its GL context go with the process: tearing the driver down takes
    // longer than the rest of the exit. The engine still ends its scene and saves.
    if (o.main_loop && s.window) {
        open_sound_after_first_frame(s);
        // The loop owns the session from here: it runs until the page goes.
        Session* owned = session.release();
        o.main_loop(code, [owned] { run_frame(*owned, owned->o.dt); });
        return code;
    }
    if (s.window && o.leave_window_to_exit) static_cast<void>(s.window.release());
    // Repeats of a line still being counted are written before the process ends.
    engine::Log::flush_repeats();
    return code;
}

}  // namespace app

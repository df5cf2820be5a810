/*
 * Opens web addresses in an outside program and keeps the quit, screen and headless switches in
 * one shared state. Each address passes is_web_address() before it is stored or opened. open_url()
 * records an accepted address as a request, then starts the opener and leaves a detached thread to
 * wait for it. Refusals, failed starts and bad exits go to a separate list under a mutex, because
 * those threads write to it. The game empties both lists through the take functions.
 */
#include "engine/platform/Platform.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace engine {
namespace {

struct State {
    bool headless = false;
    bool quit = false;
    bool awake = false;
    // The transparent comparator lets url() search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> urls;
    std::string opener = "xdg-open";
    std::vector<std::string> requests;  // accepted addresses, frame loop only
};
// Filled by the threads that wait for the opener, read by the game's frame loop.
std::mutex g_failures_mutex;
std::vector<std::string> g_failures;
// Called on the frame loop for refusals and failed starts, and on the waiting threads for bad
// exits, hence the lock.
void open_failed(const std::string& url) {
    const std::lock_guard lock(g_failures_mutex);
    g_failures.push_back(url);
}
State& state() {
    static State s;
    return s;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// A fresh launch has not asked to quit. Headless mode and the configured addresses belong to
// the launch itself (the app sets them), so they stay.
AT_CLASS_STATE_RESET(Platform) {
    state().quit = false;
    state().requests.clear();
    const std::lock_guard lock(g_failures_mutex);
    g_failures.clear();
}

void Platform::set_headless(bool headless) { state().headless = headless; }
bool Platform::headless() { return state().headless; }

bool Platform::is_web_address(std::string_view url) {
    std::size_t rest = 0;
    if (starts_with_nocase(url, "https://"))
        rest = 8;
    else if (starts_with_nocase(url, "http://"))
        rest = 7;
    else
        return false;
    // A host must follow; nothing the browser or xdg-open could read as something else.
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    // Bytes go through unsigned char so that those above 0x7f, as in UTF-8 text, do not turn
    // negative and count as control characters.
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::vector<std::string> Platform::open_url_command(const std::string& url) {
    if (!is_web_address(url)) return {};
    return {state().opener, url};
}

bool Platform::open_url(const std::string& url) {
    const std::vector<std::string> command = open_url_command(url);
    if (command.empty()) {
        Log::errorf("open url refused (only http and https addresses): \"{}\"", url);
        open_failed(url);
        return false;
    }
    Log::infof("open url: {}", url);
    // Recorded before the start is tried, so headless runs report it too, and an address whose
    // opener cannot start appears in both lists.
    state().requests.push_back(url);
    if (state().headless) return true;
#if defined(__EMSCRIPTEN__)
    // In a browser page the address opens in a new tab.
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::errorf("open url: {}", SDL_GetError());
        return false;
    }
    return true;
#else
    std::vector<char*> argv;
    // The pointers borrow from command, which must stay alive and unchanged until the spawn call
    // returns.
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so err is used here and not errno.
    if (err != 0) {
        Log::errorf("open url: cannot start {}: {}", command[0], std::strerror(err));
        open_failed(url);
        return false;
    }
    // Reap the helper when it ends so it does not linger as a zombie; a failure (no browser)
    // is passed on to the game.
    std::thread([pid, url] {
        int status = 0;
        // Exit status 0 is the only success; a non-zero exit or death by a signal counts as a
        // failure. The lambda holds its own copy of url because open_url() has returned by then.
        if (waitpid(pid, &status, 0) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) open_failed(url);
    }).detach();
    return true;
#endif
}

std::vector<std::string> Platform::take_open_failures() {
    const std::lock_guard lock(g_failures_mutex);
    std::vector<std::string> out;
    // Swapping with an empty list hands over each failure once and keeps the lock short.
    out.swap(g_failures);
    return out;
}

std::vector<std::string> Platform::take_open_requests() {
    std::vector<std::string> out;
    out.swap(state().requests);
    return out;
}

void Platform::set_url_opener(const std::string& program) { state().opener = program; }

void Platform::quit() {
    Log::info("quit requested");
    state().quit = true;
}
bool Platform::quit_requested() { return state().quit; }

void Platform::keep_screen_awake(bool on) {
    state().awake = on;
    // The wish is stored even without SDL video, but it is not applied when video starts later;
    // call again after that.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
bool Platform::screen_kept_awake() { return state().awake; }

void Platform::configure(const nlohmann::json& config) {
    // Cleared first, so a configuration without "urls" leaves no addresses from an earlier one.
    state().urls.clear();
    const auto it = config.find("urls");
    if (it == config.end()) return;
    if (!it->is_object()) {
        Log::error("config: \"urls\" must be an object of names and addresses");
        return;
    }
    for (const auto& [name, value] : it->items()) {
        if (!value.is_string() || !is_web_address(value.get<std::string>())) {
            Log::errorf("config: url \"{}\" is not an http or https address: {}", name, value.dump());
            // One bad entry is skipped and the rest still load.
            continue;
        }
        state().urls[name] = value.get<std::string>();
    }
}

std::string Platform::url(std::string_view name) {
    const auto it = state().urls.find(name);
    return it == state().urls.end() ? std::string() : it->second;
}

bool Platform::open_configured_url(std::string_view name) {
    const std::string address = url(name);
    if (address.empty()) {
        Log::errorf("open url: no address named \"{}\" in the configuration", name);
        // There is no address to show the player here, so nothing joins the failure list.
        return false;
    }
    return open_url(address);
}

}  // namespace engine

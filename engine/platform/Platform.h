#pragma once
// Platform services a phone build replaces: opening a web address, quitting, keeping the
// screen awake, and the web addresses named in content/config.json ("urls").
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Platform {
public:
    // Headless runs (set by the app) only log what they would open.
    static void set_headless(bool headless);
    static bool headless();

    // Opens an http:// or https:// address in the user's browser with xdg-open, started
    // directly (posix_spawnp with an argument vector, never a shell). Logs "open url: <url>".
    // Anything else is refused and logged; returns whether the address was accepted.
    static bool open_url(const std::string& url);
    // Whether open_url accepts the address: http or https, a host, no spaces or control characters.
    static bool is_web_address(std::string_view url);
    // The argument vector open_url starts ({"xdg-open", url}); empty when the address is refused.
    static std::vector<std::string> open_url_command(const std::string& url);
    // The addresses that could not be opened since the last call, oldest first: refused, the
    // opener could not be started, or it ended with a failure (no browser installed). The
    // game shows them to the player, who can type them in elsewhere.
    static std::vector<std::string> take_open_failures();
    // The addresses handed to the browser since the last call, oldest first, so the game can
    // say at once that a page is on its way (a failure, if any, comes later).
    static std::vector<std::string> take_open_requests();
    // The program that opens addresses ("xdg-open"); tests put a stand-in here.
    static void set_url_opener(const std::string& program);

    // The app's main loop ends when this is set.
    static void quit();
    static bool quit_requested();

    // Keeps the display from dimming or locking while on (SDL's screen saver switch).
    static void keep_screen_awake(bool on);
    static bool screen_kept_awake();

    // Reads "urls": {"name": "https://..."} from the configuration.
    static void configure(const nlohmann::json& config);
    // A configured address by name; "" when there is none.
    static std::string url(std::string_view name);
    // Opens a configured address by name; false (and an error line) when there is none.
    static bool open_configured_url(std::string_view name);
};

}  // namespace engine

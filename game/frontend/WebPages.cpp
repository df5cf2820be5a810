/*
 * Answers a page name with its address from the platform, and on a miss loads config.json into the
 * platform and asks a second time. A class-wide flag limits that loading to one attempt until the
 * class state is reset.
 */
#include "game/frontend/WebPages.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace game {
namespace {

bool g_config_read = false;
AT_CLASS_STATE_RESET(WebPages) { g_config_read = false; }

// The content folder as the app finds it: $AT_CONTENT_DIR, ./content, else the build's own.
std::filesystem::path config_file() {
    // An empty variable counts as unset. A set one wins without a check that the file exists, so a
    // wrong folder shows up as the read error below.
    if (const char* env = std::getenv("AT_CONTENT_DIR"); env && *env) return std::filesystem::path(env) / "config.json";
    if (std::filesystem::exists("content/config.json")) return "content/config.json";
    return std::filesystem::path(AT_CONTENT_DIR) / "config.json";
}

void read_config_once() {
    if (g_config_read) return;
    // Set before the file is opened, so a missing or malformed file is logged once and not retried
    // on each lookup.
    g_config_read = true;
    const auto file = config_file();
    std::ifstream in(file);
    if (!in) {
        engine::Log::errorf("cannot read {}", file.string());
        return;
    }
    // The false argument turns off exceptions; a syntax error then gives a discarded value, tested
    // next.
    const nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (config.is_discarded()) {
        engine::Log::errorf("{} is not valid JSON", file.string());
        return;
    }
    engine::Platform::configure(config);
}

}  // namespace

std::string web_page(std::string_view name) {
    std::string url = engine::Platform::url(name);
    if (!url.empty()) return url;
    read_config_once();
    return engine::Platform::url(name);
}

}  // namespace game

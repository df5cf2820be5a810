/*
 * Looks a page's address up in the platform's configuration and, when that comes back empty, loads
 * config.json into the platform and asks again. A flag shared by the whole file limits this to one
 * load, so a page without an address does not cost a file read at each request.
 */
#include "game/frontend/WebPages.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/ContentFile.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace game {
namespace {

bool g_config_read = false;
AT_CLASS_STATE_RESET(WebPages) { g_config_read = false; }

// The content folder as the app finds it: $AT_CONTENT_DIR, ./content, else the build's own.
std::filesystem::path config_file() {
    if (const char* env = std::getenv("AT_CONTENT_DIR"); env && *env) return std::filesystem::path(env) / "config.json";
    if (std::filesystem::exists("content/config.json")) return "content/config.json";
    return std::filesystem::path(AT_CONTENT_DIR) / "config.json";
}

void read_config_once() {
    if (g_config_read) return;
    // Set before the read, so a file that cannot be read is logged once and not tried again until
    // the class-state reset.
    g_config_read = true;
    const auto file = config_file();
    std::string problem;
    const std::optional<nlohmann::json> config = engine::content::read_json_file(file, problem);
    if (!config) {
        engine::Log::error(problem);
        return;
    }
    engine::Platform::configure(*config);
}

}  // namespace

std::string web_page(std::string_view name) {
    std::string url = engine::Platform::url(name);
    if (!url.empty()) return url;
    read_config_once();
    return engine::Platform::url(name);
}

}  // namespace game

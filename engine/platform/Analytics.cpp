#include "engine/platform/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace engine {
namespace {
std::filesystem::path g_dir;
bool g_collection = false;
}  // namespace

void Analytics::set_data_dir(const std::filesystem::path& dir) { g_dir = dir; }

void Analytics::log_event(const std::string& name) {
    Log::infof("analytics: {}", name);
    if (g_dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(g_dir, ec);
    std::ofstream out(g_dir / "analytics.jsonl", std::ios::app);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    out << nlohmann::json{{"event", name}, {"time", now}}.dump() << '\n';
    if (!out) Log::errorf("analytics: cannot append to {}", (g_dir / "analytics.jsonl").string());
}

void Analytics::check_dependencies(StatusCallback callback) {
    Engine::current().system<Analytics>().asked_.push_back(std::move(callback));
}

void Analytics::set_collection_enabled(bool enabled) { g_collection = enabled; }
bool Analytics::collection_enabled() { return g_collection; }

void Analytics::begin_frame() {
    // Input comes first in a frame, so everything asked so far was asked in an earlier frame.
    auto answering = std::move(asked_);
    asked_.clear();
    for (auto& cb : answering) cb("available");
}

}  // namespace engine

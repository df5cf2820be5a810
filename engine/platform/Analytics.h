#pragma once
// Analytics: the local backend behind the game's analytics hooks. Each event (a name only)
// becomes one JSON line {"event": name, "time": unix seconds} appended to analytics.jsonl in
// the data directory the app sets, and one log line "analytics: <name>".
//
// check_dependencies answers like the phone service does: later, on the frame loop (in the
// next frame's begin_frame), and here always with "available".
#include "engine/core/System.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Analytics {
public:
    using StatusCallback = std::function<void(const std::string& status)>;

    // Where analytics.jsonl goes (created when missing); with none set, events are only logged.
    static void set_data_dir(const std::filesystem::path& dir);
    static std::filesystem::path events_file();

    static void log_event(const std::string& name);
    // Collection is on from launch; while off, events are dropped.
    static void set_collection_enabled(bool on);
    static bool collection_enabled();

    // Calls back with "available" in a later frame of the running engine.
    static void check_dependencies(StatusCallback callback);
};

// Answers dependency checks on the frame loop.
class AnalyticsSystem : public System {
public:
    void begin_frame() override;
    void ask(Analytics::StatusCallback callback, std::uint64_t frame);
    std::size_t pending() const { return pending_.size(); }

private:
    struct Question {
        Analytics::StatusCallback callback;
        std::uint64_t frame;
    };
    std::vector<Question> pending_;
};

}  // namespace engine

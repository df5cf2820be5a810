#pragma once
// The local analytics backend: events (name only) are appended as JSON lines to
// analytics.jsonl in the data directory and written to the log as "analytics: <name>".
// The dependency check answers "available" on the frame after it was asked.
#include "engine/core/System.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Analytics : public System {
public:
    using StatusCallback = std::function<void(const std::string& status)>;

    static void set_data_dir(const std::filesystem::path& dir);
    static void log_event(const std::string& name);
    // Asks the service to check its dependencies; the answer comes on a later frame.
    static void check_dependencies(StatusCallback callback);
    static void set_collection_enabled(bool enabled);
    static bool collection_enabled();

    void begin_frame() override;

private:
    std::vector<StatusCallback> asked_;
};

}  // namespace engine

/*
 * Appends named events to a file and answers dependency questions a frame later. log_event opens
 * and closes the file on each call, so no handle is held between events. Questions go from
 * check_dependencies to the AnalyticsSystem of the running engine, stamped with the current frame
 * number, and wait in its queue until begin_frame sees a later number.
 */
#include "engine/platform/Analytics.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>

namespace engine {
namespace {

struct State {
    std::filesystem::path dir;
    bool collecting = true;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

// The data directory belongs to the launch (the app sets it); collection starts on.
AT_CLASS_STATE_RESET(Analytics) { state().collecting = true; }

void Analytics::set_data_dir(const std::filesystem::path& dir) { state().dir = dir; }

std::filesystem::path Analytics::events_file() {
    return state().dir.empty() ? std::filesystem::path() : state().dir / "analytics.jsonl";
}

void Analytics::log_event(const std::string& name) {
    if (!state().collecting) {
        Log::infof("analytics is off; dropped event {}", name);
        return;
    }
    Log::infof("analytics: {}", name);
    const std::filesystem::path file = events_file();
    if (file.empty()) return;
    std::error_code ec;
    // A folder that cannot be created is reported through ec instead of an exception; the write
    // test below then catches the outcome.
    std::filesystem::create_directories(state().dir, ec);
    std::ofstream out(file, std::ios::app);
    const nlohmann::json line = {{"event", name}, {"time", static_cast<std::int64_t>(std::time(nullptr))}};
    out << line.dump() << '\n';
    // Pushes the buffered line out before the test, so a full disk is noticed here; the
    // destructor's own flush would fail silently.
    out.flush();
    if (!out) Log::errorf("analytics: cannot write {}", file.string());
}

void Analytics::set_collection_enabled(bool on) { state().collecting = on; }
bool Analytics::collection_enabled() { return state().collecting; }

void Analytics::check_dependencies(StatusCallback callback) {
    Engine* engine = Engine::current_or_null();
    if (!engine) {
        Log::error("analytics: dependency check with no engine running");
        return;
    }
    engine->system<AnalyticsSystem>().ask(std::move(callback), engine->frame_count());
}

void AnalyticsSystem::ask(Analytics::StatusCallback callback, std::uint64_t frame) {
    pending_.push_back({std::move(callback), frame});
}

void AnalyticsSystem::begin_frame() {
    if (pending_.empty()) return;
    Engine* engine = Engine::current_or_null();
    // With no engine the largest number stands in for the frame, so the waiting questions count as
    // due.
    const std::uint64_t now = engine ? engine->frame_count() : ~std::uint64_t{0};
    // Answer the questions of earlier frames; a callback may ask again (answered next frame).
    std::vector<Question> due;
    // Due questions leave the queue before a callback runs, because one that asks again pushes
    // onto pending_ and could invalidate this iterator. A question asked in frame 10 stays while
    // now is 10 and is answered at 11.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->frame < now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Question& q : due) {
        if (!q.callback) continue;
        // Caught per question, so one callback throwing a std::exception does not cost the others
        // their answer.
        try {
            q.callback("available");
        } catch (const std::exception& e) {
            Log::errorf("analytics: dependency callback failed: {}", e.what());
        }
    }
}

}  // namespace engine

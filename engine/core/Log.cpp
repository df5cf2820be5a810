#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
struct LogState {
    std::vector<std::string> lines;
    int errors = 0;
    bool echo = true;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr std::size_t kKeptLines = 10000;
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    if (level == LogLevel::Error) ++s.errors;
    if (s.lines.size() >= kKeptLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeptLines / 2);
    s.lines.emplace_back(line);
    if (s.echo) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
}

const std::vector<std::string>& Log::lines() { return state().lines; }
int Log::error_count() { return state().errors; }

bool Log::contains(std::string_view text) {
    for (const auto& l : state().lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    state().lines.clear();
    state().errors = 0;
}

void Log::set_echo(bool echo) { state().echo = echo; }

}  // namespace engine

#pragma once
// The engine's log: one line per message, to stderr and kept in memory so that the
// scenario runner and tests can look for lines ("expect-log").
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void write(LogLevel level, std::string_view line);
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }

    template <typename... Args>
    static void infof(fmt::format_string<Args...> f, Args&&... args) {
        info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void warningf(fmt::format_string<Args...> f, Args&&... args) {
        warning(fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void errorf(fmt::format_string<Args...> f, Args&&... args) {
        error(fmt::format(f, std::forward<Args>(args)...));
    }

    // Lines written since the last clear(), oldest first (the most recent 10,000 are kept).
    static const std::vector<std::string>& lines();
    static int error_count();
    static bool contains(std::string_view text);
    static void clear();
    // Whether lines also go to stderr (on by default; quiet for benchmarks).
    static void set_echo(bool echo);
};

}  // namespace engine

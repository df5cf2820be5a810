#pragma once
// The engine's log: one line per message, kept in memory so that the scenario runner and
// tests can look for lines ("expect-log"), and written to the log file once one is open.
// Warnings and errors also go to stderr; diagnostic (info) lines only when verbose.
// A warning or error that comes again and again (an update failing every frame) is written
// once; its repeats are counted and written as one line ("… repeated 3,600 times: …") when
// they stop for a moment, and once a minute while they go on. The file has a size cap.
#include <fmt/format.h>

#include <filesystem>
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
    // Whether warnings and errors go to stderr (on by default; quiet for benchmarks).
    static void set_echo(bool echo);
    // Whether diagnostic (info) lines go to stderr as well (off by default: --verbose).
    static void set_verbose(bool verbose);
    static bool verbose();
    // Every line from now on is appended to this file, starting with the lines kept so far.
    // A file from an earlier run is kept beside it as "<name>.old". False (and a warning on
    // stderr) when the file cannot be written; the log goes on without it.
    static bool open_file(const std::filesystem::path& file);
    // Writes the counts of repeated lines not yet written (also done by close_file).
    static void flush_repeats();
    // For tests: the seconds clock that tells a burst of repeats from lines far apart
    // (nullptr: the steady clock).
    static void set_clock(double (*clock)());
    static void close_file();
    static const std::filesystem::path& file();
};

}  // namespace engine

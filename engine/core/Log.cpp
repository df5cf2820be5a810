/*
 * Keeps one process-wide log state that every function here reads or changes. A message goes first
 * into the in-memory list, then to the open file, then to stderr, each with its own level filter.
 * Opening a file replays the lines still in memory, so messages logged before that point reach it
 * too.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <system_error>

namespace engine {
namespace {
struct LogState {
    std::vector<std::string> lines;
    int errors = 0;
    bool echo = true;
    bool verbose = false;
    std::FILE* file = nullptr;
    std::filesystem::path file_path;
    std::size_t file_bytes = 0;
};
// Built on the first call, so logging also works from the constructors of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
constexpr std::size_t kKeptLines = 10000;
// A long session with chatty content must not fill the disk: past this size only warnings
// and errors are still written to the file.
constexpr std::size_t kFileInfoLimit = 16u << 20;

const char* prefix_of(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    if (level == LogLevel::Error) ++s.errors;
    // On reaching 10000 lines the oldest 5000 go in one erase, so the cost of shifting the vector
    // is paid once per 5000 messages, not on each one.
    if (s.lines.size() >= kKeptLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeptLines / 2);
    s.lines.emplace_back(line);
    const char* prefix = prefix_of(level);
    if (s.file && (level != LogLevel::Info || s.file_bytes < kFileInfoLimit)) {
        s.file_bytes += line.size() + 1;
        // The info line that crosses the limit is still written, after this notice; the next one
        // fails the check above.
        if (level == LogLevel::Info && s.file_bytes >= kFileInfoLimit)
            std::fprintf(s.file, "(the log file is full: further diagnostic lines are left out)\n");
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
        // Warnings and errors reach the disk at once, so a crash right after still shows them.
        if (level != LogLevel::Info) std::fflush(s.file);
    }
    if (s.echo && (level != LogLevel::Info || s.verbose))
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

// The reference is to the live list: a later write or clear can invalidate its elements.
const std::vector<std::string>& Log::lines() { return state().lines; }
int Log::error_count() { return state().errors; }

// Searches only the lines still kept, while the error count also includes errors already dropped.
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
void Log::set_verbose(bool verbose) { state().verbose = verbose; }
bool Log::verbose() { return state().verbose; }

bool Log::open_file(const std::filesystem::path& file) {
    close_file();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (std::filesystem::exists(file, ec)) {
        // Appends to the whole name, so run.log becomes run.log.old. Errors in ec are not checked;
        // only a failed fopen stops the opening.
        std::filesystem::path old = file;
        old += ".old";
        std::filesystem::rename(file, old, ec);
    }
    auto& s = state();
    s.file = std::fopen(file.c_str(), "w");
    if (!s.file) {
        std::fprintf(stderr, "warning: cannot write the log file %s\n", file.c_str());
        return false;
    }
    s.file_path = file;
    s.file_bytes = 0;
    // The lines written before the file was open: the start of this run.
    for (const auto& l : s.lines) std::fprintf(s.file, "%s\n", l.c_str());
    std::fflush(s.file);
    return true;
}

void Log::close_file() {
    auto& s = state();
    if (s.file) std::fclose(s.file);
    // The null pointer makes write skip the file and a second close do nothing.
    s.file = nullptr;
    s.file_path.clear();
}

const std::filesystem::path& Log::file() { return state().file_path; }

}  // namespace engine

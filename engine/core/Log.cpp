#include "engine/core/Log.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// A warning or error that came again: the first one is written, the repeats are counted and
// written as one line when they stop (or once a minute while they go on).
struct Burst {
    LogLevel level;
    std::string line;
    long long repeats = 0;  // not yet written
    double last = 0;        // when it last came
    double told = 0;        // when its repeats were last written
};

struct LogState {
    std::vector<std::string> lines;
    int errors = 0;
    bool echo = true;
    bool verbose = false;
    std::FILE* file = nullptr;
    std::filesystem::path file_path;
    std::size_t file_bytes = 0;
    bool file_full = false;
    std::vector<Burst> bursts;
    double (*clock)() = nullptr;
};
LogState& state() {
    static LogState s;
    return s;
}
constexpr std::size_t kKeptLines = 10000;
// A long session with chatty content must not fill the disk: past this size only warnings
// and errors are still written to the file, and past the second nothing more.
constexpr std::size_t kFileInfoLimit = 16u << 20;
constexpr std::size_t kFileLimit = 32u << 20;
// Repeats of a line stop being a burst after this many quiet seconds; while a burst goes on,
// its count is written at this interval.
constexpr double kBurstQuietSeconds = 2.0;
constexpr double kBurstReportSeconds = 60.0;
// Distinct lines followed at once (an update that fails every frame, a few at a time).
constexpr std::size_t kBursts = 8;

double seconds_now() {
    const auto& s = state();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* prefix_of(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}

// 3600 -> "3,600".
std::string grouped(long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Writes one line to the file (within its limits) and to stderr when it should be seen there.
void emit(LogLevel level, std::string_view line) {
    auto& s = state();
    const char* prefix = prefix_of(level);
    if (s.file && !s.file_full && (level != LogLevel::Info || s.file_bytes < kFileInfoLimit)) {
        s.file_bytes += std::char_traits<char>::length(prefix) + line.size() + 1;
        if (s.file_bytes >= kFileLimit) {
            std::fprintf(s.file, "(the log file is full: further lines are left out)\n");
            s.file_full = true;
        } else {
            if (level == LogLevel::Info && s.file_bytes >= kFileInfoLimit)
                std::fprintf(s.file, "(the log file is full: further diagnostic lines are left out)\n");
            std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
        }
        // Warnings and errors reach the disk at once, so a crash right after still shows them.
        if (level != LogLevel::Info) std::fflush(s.file);
    }
    if (s.echo && (level != LogLevel::Info || s.verbose))
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

// The repeats of a burst not yet written, as one line naming the line repeated.
void tell_repeats(Burst& b, double now) {
    if (b.repeats > 0) {
        constexpr std::size_t kQuoted = 120;
        const std::string quoted = b.line.size() > kQuoted ? b.line.substr(0, kQuoted) + "..." : b.line;
        emit(b.level, fmt::format("\u2026 repeated {} times: {}", grouped(b.repeats), quoted));
    }
    b.repeats = 0;
    b.told = now;
}

// Ends the bursts that have gone quiet.
void settle(double now) {
    auto& bursts = state().bursts;
    for (std::size_t i = 0; i < bursts.size();) {
        if (now - bursts[i].last >= kBurstQuietSeconds) {
            tell_repeats(bursts[i], now);
            bursts.erase(bursts.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Folds a repeated warning or error: true when this line is only counted.
bool fold(LogLevel level, std::string_view line, double now) {
    auto& bursts = state().bursts;
    for (Burst& b : bursts) {
        if (b.level != level || b.line != line) continue;
        ++b.repeats;
        b.last = now;
        if (now - b.told >= kBurstReportSeconds) tell_repeats(b, now);
        return true;
    }
    if (bursts.size() >= kBursts) {
        tell_repeats(bursts.front(), now);
        bursts.erase(bursts.begin());
    }
    bursts.push_back(Burst{level, std::string(line), 0, now, now});
    return false;
}

}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    if (level == LogLevel::Error) ++s.errors;
    if (s.lines.size() >= kKeptLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeptLines / 2);
    s.lines.emplace_back(line);
    const double now = seconds_now();
    settle(now);
    if (level != LogLevel::Info && fold(level, line, now)) return;
    emit(level, line);
}

void Log::flush_repeats() {
    auto& s = state();
    const double now = seconds_now();
    for (Burst& b : s.bursts) tell_repeats(b, now);
    s.bursts.clear();
}

void Log::set_clock(double (*clock)()) { state().clock = clock; }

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
    state().bursts.clear();
}

void Log::set_echo(bool echo) { state().echo = echo; }
void Log::set_verbose(bool verbose) { state().verbose = verbose; }
bool Log::verbose() { return state().verbose; }

bool Log::open_file(const std::filesystem::path& file) {
    close_file();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The last run's file goes beside it; a link in its place is moved (or removed), never
    // followed, and the new file is made afresh where the link was.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        std::filesystem::path old = file;
        old += ".old";
        std::filesystem::rename(file, old, ec);
        if (ec && S_ISLNK(st.st_mode)) ::unlink(file.c_str());
    }
    auto& s = state();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    s.file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!s.file) {
        if (fd >= 0) ::close(fd);
        std::fprintf(stderr, "warning: cannot write the log file %s\n", file.c_str());
        return false;
    }
    s.file_path = file;
    s.file_bytes = 0;
    s.file_full = false;
    // The lines written before the file was open: the start of this run.
    for (const auto& l : s.lines) {
        if (s.file_bytes + l.size() + 1 >= kFileInfoLimit) break;
        s.file_bytes += l.size() + 1;
        std::fprintf(s.file, "%s\n", l.c_str());
    }
    std::fflush(s.file);
    return true;
}

void Log::close_file() {
    flush_repeats();
    auto& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.file_path.clear();
}

const std::filesystem::path& Log::file() { return state().file_path; }

}  // namespace engine

/*
 * Checks what Log does with a line in its three outlets: the list in memory, stderr and the log
 * file. The file tests open game.log in a temporary folder, write, close the log and then read the
 * result back, since pending repeat counts are only sure to be there after closing. Log's settings
 * are shared by all tests, so the fixture resets the list, echo and verbosity, while a test that
 * installs a clock takes it out again itself. With the fake clock, hours of logging pass without
 * waiting.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using engine::Log;

// A file that can't be opened gives an empty string, so a missing log shows up as a failed
// comparison and not as an exception.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id in the folder name keeps test runs going on at the same time apart. SetUp only
// removes the folder, so a test that needs it before open_file() must create it.
struct LogRouting : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("at-log-test-" + std::to_string(getpid()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        Log::clear();
        Log::set_echo(true);
        Log::set_verbose(false);
    }
    void TearDown() override {
        // Closed before the folder goes, so that no test leaves the log writing into a removed
        // file.
        Log::close_file();
        Log::set_verbose(false);
        std::filesystem::remove_all(dir);
    }
};

TEST_F(LogRouting, DiagnosticLinesStayOffStderrUnlessVerbose) {
    ::testing::internal::CaptureStderr();
    Log::info("Counter = 0");
    Log::warning("a scene reference is missing");
    Log::error("cannot read the scene");
    const std::string quiet = ::testing::internal::GetCapturedStderr();
    // The info line is missing here, and the other two carry their level as a prefix.
    EXPECT_EQ(quiet, "warning: a scene reference is missing\nerror: cannot read the scene\n");
    // Every line is still there for expect-log.
    EXPECT_TRUE(Log::contains("Counter = 0"));
    EXPECT_EQ(Log::lines().size(), 3u);

    Log::set_verbose(true);
    ::testing::internal::CaptureStderr();
    Log::info("Counter = 1");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Counter = 1\n");
}

TEST_F(LogRouting, TheLogFileHoldsEveryLineFromTheStartOfTheRun) {
    Log::info("before the file");
    // The folder doesn't exist yet, so opening has to create it. The line logged earlier must be
    // written to the file as well.
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    EXPECT_EQ(Log::file(), dir / "game.log");
    Log::info("level No3");
    Log::warning("no sound");
    Log::close_file();
    EXPECT_EQ(read(dir / "game.log"), "before the file\nlevel No3\nwarning: no sound\n");

    // The next run keeps the last run's file beside its own.
    Log::clear();
    // Without the clear() above, the first run's lines would still be in memory and would be
    // written into this file too.
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    Log::info("second run");
    Log::close_file();
    EXPECT_EQ(read(dir / "game.log"), "second run\n");
    EXPECT_EQ(read(dir / "game.log.old"), "before the file\nlevel No3\nwarning: no sound\n");
}

TEST_F(LogRouting, AFileThatCannotBeWrittenLeavesTheLogWorking) {
    std::filesystem::create_directories(dir);
    // A plain file in the place of a folder makes opening fail for every user, whereas missing
    // write permission wouldn't stop a superuser.
    std::ofstream(dir / "blocker") << "a file where the data folder should be";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Log::open_file(dir / "blocker" / "game.log"));
    Log::error("still logged");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Searched for and not compared whole, so that a message about the failed opening may stand
    // beside it.
    EXPECT_NE(err.find("error: still logged"), std::string::npos);
    EXPECT_TRUE(Log::contains("still logged"));
}

// ---- repeated lines, the size cap, links ----

double fake_now = 0;
// Time stands still until a test changes fake_now.
double fake_clock() { return fake_now; }

// Stands for a run of equal lines: write number i, counted from zero, happens at at + i * every.
// With the defaults it is a single line.
struct Timed {
    double at;
    engine::LogLevel level;
    std::string text;
    int times = 1;            // written this often ...
    double every = 1.0 / 60;  // ... this far apart
};

struct BurstCase {
    const char* name;
    std::vector<Timed> lines;
    std::string file;  // what game.log holds once closed
};

TEST_F(LogRouting, RepeatedWarningsAndErrorsAreFoldedIntoACount) {
    using engine::LogLevel;
    // The first line of a burst is written and only the rest are counted: 3,601 lines over 60 s
    // give one line and a count of 3,600. With two faults taking turns, a is written 3 + 2 = 5
    // times, which leaves 4 repeats, and b 3 times, which leaves 2. Each text keeps its own count,
    // and a line between them doesn't end the burst.
    const std::vector<BurstCase> cases = {
        {"a fault in every frame for a minute",
         {{0, LogLevel::Warning, "Mover.update: no target", 3601}},
         "warning: Mover.update: no target\nwarning: \u2026 repeated 3,600 times: Mover.update: no target\n"},
        {"two faults taking turns",
         {{0, LogLevel::Error, "a", 3}, {0.01, LogLevel::Error, "b", 3}, {0.02, LogLevel::Error, "a", 2}},
         "error: a\nerror: b\nerror: \u2026 repeated 4 times: a\nerror: \u2026 repeated 2 times: b\n"},
        {"the same line far apart is written each time",
         {{0, LogLevel::Warning, "slow frame"}, {10, LogLevel::Warning, "slow frame"}},
         "warning: slow frame\nwarning: slow frame\n"},
        {"a quiet spell ends the burst and the next line tells its count",
         {{0, LogLevel::Warning, "x", 3}, {5, LogLevel::Info, "level 2"}},
         "warning: x\nwarning: \u2026 repeated 2 times: x\nlevel 2\n"},
        {"a warning and an error of the same text are different lines",
         {{0, LogLevel::Warning, "same"}, {0, LogLevel::Error, "same"}},
         "warning: same\nerror: same\n"},
        {"info lines are never folded",
         {{0, LogLevel::Info, "Counter = 0", 3}},
         "Counter = 0\nCounter = 0\nCounter = 0\n"},
    };
    Log::set_clock(fake_clock);
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        fake_now = 0;
        ASSERT_TRUE(Log::open_file(dir / "game.log"));
        ::testing::internal::CaptureStderr();
        for (const Timed& t : c.lines)
            for (int i = 0; i < t.times; ++i) {
                fake_now = t.at + i * t.every;
                Log::write(t.level, t.text);
            }
        // Has to come before the capture ends: closing writes the counts still pending, and stderr
        // must show them too.
        Log::close_file();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read(dir / "game.log"), c.file);
        // stderr shows the same folded lines (without the info lines).
        std::string shown;
        std::istringstream in(c.file);
        for (std::string l; std::getline(in, l);)
            if (l.rfind("warning: ", 0) == 0 || l.rfind("error: ", 0) == 0) shown += l + "\n";
        EXPECT_EQ(err, shown);
        // expect-log still sees every line.
        int written = 0;
        for (const Timed& t : c.lines) written += t.times;
        // Folding applies to the outlets only. The list in memory keeps each repeat, 3,601 entries
        // in the first case, and no count lines.
        EXPECT_EQ(Log::lines().size(), static_cast<std::size_t>(written));
    }
    Log::set_clock(nullptr);
}

// Three hours of a fault in every frame: the count is written once a minute, so the file stays
// small and still shows the fault going on.
TEST_F(LogRouting, ALongBurstIsCountedOnceAMinute) {
    Log::set_clock(fake_clock);
    // Keeps the count lines of this long run out of the test's own output.
    Log::set_echo(false);
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    // 3 * 3,600 * 60 makes 648,000 lines, about 25 MB if each were written.
    for (long frame = 0; frame < 3L * 3600 * 60; ++frame) {
        fake_now = static_cast<double>(frame) / 60;
        Log::warning("Spinner.update: missing wheel");
    }
    Log::close_file();
    Log::set_clock(nullptr);
    Log::set_echo(true);
    const std::string text = read(dir / "game.log");
    std::size_t counts = 0;
    // The shortened pattern matches any count from 3,600 to 3,699, so a minute that closes a few
    // frames late still counts. Three hours hold 180 minutes, and the bounds allow one more or
    // less.
    for (auto at = text.find("repeated 3,6"); at != std::string::npos; at = text.find("repeated 3,6", at + 1)) ++counts;
    EXPECT_GE(counts, 179u);
    EXPECT_LE(counts, 181u);
    // 180 count lines of 65 bytes come to about 12 KB, well below this limit.
    EXPECT_LT(text.size(), 64u * 1024u);
}

TEST_F(LogRouting, TheWholeFileHasACap) {
    Log::set_echo(false);
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    // Different errors every time: nothing folds.
    const std::string filler(1000, 'e');
    // 40,000 lines of more than 1,000 bytes are over 40 MB, enough to pass the 32 MiB cap.
    for (int i = 0; i < 40000; ++i) {
        Log::error(std::to_string(i) + filler);
    }
    Log::close_file();
    Log::set_echo(true);
    const auto size = std::filesystem::file_size(dir / "game.log");
    // The 4,096 bytes on top leave room for the closing notice. The lower bound below catches a
    // log that stops far too early.
    EXPECT_LE(size, (32u << 20) + 4096u);
    EXPECT_GT(size, 16u << 20);
    const std::string text = read(dir / "game.log");
    EXPECT_NE(text.find("(the log file is full: further lines are left out)"), std::string::npos);
}

TEST_F(LogRouting, ALinkInPlaceOfTheLogIsNeverFollowed) {
    struct LinkCase {
        const char* name;
        const char* target;      // where the link points, inside the test folder
        bool target_exists;
    };
    const std::vector<LinkCase> cases = {
        {"dangling link", "made-by-the-link", false},
        {"link to another file", "victim.txt", true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's log and target, so the link can be made under the same
        // name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto target = dir / c.target;
        if (c.target_exists) std::ofstream(target) << "not the log's";
        std::filesystem::create_symlink(target, dir / "game.log");
        Log::clear();
        ASSERT_TRUE(Log::open_file(dir / "game.log"));
        Log::warning("written to the log");
        Log::close_file();
        // symlink_status() looks at the entry itself. A check that follows links would also pass
        // for a link to a regular file, and so would miss a link left in place.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "game.log")));
        EXPECT_EQ(read(dir / "game.log"), "warning: written to the log\n");
        // An existing target must keep its text, and a missing one must not have been created by
        // writing through the link.
        if (c.target_exists)
            EXPECT_EQ(read(target), "not the log's");
        else
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    }
}

}  // namespace

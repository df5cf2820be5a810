/*
 * Checks where log lines end up: on stderr, in the list kept in memory and in a file on disk. Log
 * is reached through static calls and keeps its state between tests, so the fixture resets it
 * before each one, then closes the file and removes the folder afterwards.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using engine::Log;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct LogRouting : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("at-log-test-" + std::to_string(getpid()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        Log::clear();
        Log::set_echo(true);
        Log::set_verbose(false);
    }
    void TearDown() override {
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
    // SetUp removed the folder, so open_file has to create it as well as the file.
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    EXPECT_EQ(Log::file(), dir / "game.log");
    Log::info("level No3");
    Log::warning("no sound");
    Log::close_file();
    EXPECT_EQ(read(dir / "game.log"), "before the file\nlevel No3\nwarning: no sound\n");

    // The next run keeps the last run's file beside its own.
    Log::clear();
    ASSERT_TRUE(Log::open_file(dir / "game.log"));
    Log::info("second run");
    Log::close_file();
    // Lines still in memory are written when a file is opened, so without clear() the first run's
    // lines would come before this one.
    EXPECT_EQ(read(dir / "game.log"), "second run\n");
    EXPECT_EQ(read(dir / "game.log.old"), "before the file\nlevel No3\nwarning: no sound\n");
}

TEST_F(LogRouting, AFileThatCannotBeWrittenLeavesTheLogWorking) {
    std::filesystem::create_directories(dir);
    // A regular file used as a folder makes the path impossible to open, whatever rights the test
    // runs with.
    std::ofstream(dir / "blocker") << "a file where the data folder should be";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Log::open_file(dir / "blocker" / "game.log"));
    Log::error("still logged");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("error: still logged"), std::string::npos);
    EXPECT_TRUE(Log::contains("still logged"));
}

}  // namespace

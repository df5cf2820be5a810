/*
 * Checks the three steps a scenario goes through: the text is parsed into lines and problems, the
 * parsed lines are measured against a frame budget, and an engine then runs them. The reader and
 * budget tests work on strings alone, with tables of cases that pin both the accepted edges and
 * the wording of the refusals. The runner test writes a small content directory with a scene list
 * and scene files, and gives each case an engine of its own.
 */
#include "app/Scenario.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Lines the scenario reader must refuse before anything runs, each reported as file:line with
// what is wrong, and lines at the edges of what it accepts.
TEST(ScenarioReader, RefusesNumbersThatAreNotFiniteOrOutOfBounds) {
    struct Case {
        std::string line;
        std::string expected;  // part of the one problem line; empty when the line is accepted
    };
    // A value that reads as a number but lies outside its range gets the range message, as 1e308
    // does; nan, inf, hex, a leading plus and trailing letters are refused as no number at all.
    // Whole numbers are stricter: 1e3 is good for seconds but not for set-int, while 007 passes.
    // The bounds themselves are accepted, such as 0 and 3600 seconds or both ends of the 32-bit
    // range.
    const std::vector<Case> cases = {
        {"seconds 1e308", "the time in seconds must be between 0 and 3600, found 1e308"},
        {"seconds nan", "the time in seconds must be a number, found \"nan\""},
        {"seconds inf", "the time in seconds must be a number"},
        {"seconds -1", "must be between 0 and 3600"},
        {"seconds 2x", "must be a number"},
        {"expect-timescale nan", "the time scale must be a number, found \"nan\""},
        {"expect-timescale -0.5", "the time scale must be between 0 and 100"},
        {"autopilot 1e9", "the time limit in seconds must be between 0 and 3600"},
        {"autopilot nan", "the time limit in seconds must be a number"},
        {"axis Horizontal nan", "the axis value must be a number"},
        {"axis Horizontal 2", "the axis value must be between -1 and 1"},
        {"frames -1", "the frame count must be a whole number from 0 to 216000"},
        {"frames 1.5", "the frame count must be a whole number"},
        {"frames 99999999999", "the frame count must be a whole number"},
        {"set-int Level 2147483648", "the value must be a whole number from -2147483648 to 2147483647"},
        {"expect-int Level -2147483649", "the value must be a whole number"},
        {"set-int Level 1e3", "the value must be a whole number"},
        {"expect-active /Canvas maybe", "expected true or false"},
        {"analytics off", "only \"analytics on\" is known"},
        {"seconds 0x10", "the time in seconds must be a number, found \"0x10\""},
        {"seconds 0X1p4", "must be a number"},
        {"seconds +5", "must be a number"},
        {"seconds infinity", "must be a number"},
        {"seconds 1e", "must be a number"},
        {"seconds .", "must be a number"},
        {"frames 0x10", "the frame count must be a whole number"},
        {"frames +5", "the frame count must be a whole number"},
        {"set-int Level 0x7fffffff", "the value must be a whole number"},
        {"expect-int Level 010x", "the value must be a whole number"},
        {"axis Vertical 0x1", "the axis value must be a number"},
        {"seconds 3600", ""},
        {"seconds 2.5", ""},
        {"seconds .5", ""},
        {"seconds 1e3", ""},
        {"seconds 1.5E+1", ""},
        {"axis Vertical -0.25", ""},
        {"set-int Level 007", ""},
        {"seconds 0", ""},
        {"frames 216000", ""},
        {"axis Vertical -1", ""},
        {"expect-timescale 0", ""},
        {"set-int Level -2147483648", ""},
        {"expect-int Level 2147483647", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const auto lines = app::parse_scenario("# a comment\n\n" + c.line + "\n", "bad.scenario", problems);
        if (c.expected.empty()) {
            EXPECT_TRUE(problems.empty()) << c.line << ": " << (problems.empty() ? "" : problems.front());
            EXPECT_EQ(lines.size(), 1u) << c.line;
            continue;
        }
        EXPECT_TRUE(lines.empty()) << c.line;
        // This stops the test on a wrong count, because the checks below index the first problem.
        ASSERT_EQ(problems.size(), 1u) << c.line;
        EXPECT_NE(problems[0].find("bad.scenario:3: `" + c.line + "`: "), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    }
}

TEST(ScenarioReader, ReportsUnknownCommandsAndArgumentCountsWithTheirLines) {
    std::vector<std::string> problems;
    const auto lines = app::parse_scenario("load MainMenu\nfly away\nclick\nexpect-text /Canvas/Title Hello world\n",
                                           "s.scenario", problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "s.scenario:2: unknown command \"fly\"");
    EXPECT_EQ(problems[1], "s.scenario:3: \"click\" takes 1 argument(s), found 0");
    ASSERT_EQ(lines.size(), 2u);
    // The last argument of expect-text takes the rest of the line, so the space in "Hello world"
    // does not split it.
    EXPECT_EQ(lines[1].args, (std::vector<std::string>{"/Canvas/Title", "Hello world"}));
}

TEST(ScenarioReader, ProblemLinesQuoteLongLinesOnlyInPart) {
    std::vector<std::string> problems;
    // One line has a known command with a huge number, the other an unknown command a million
    // letters long, so both kinds of message must shorten what they quote.
    app::parse_scenario("seconds " + std::string(1'000'000, '9') + "\n" + std::string(1'000'000, 'x') + "\n",
                        "long.scenario", problems);
    ASSERT_EQ(problems.size(), 2u);
    // A reverse search limited to position 0 is a test for a prefix; the message is cut to 80
    // characters in case the check fails.
    EXPECT_EQ(problems[0].rfind("long.scenario:1: `seconds 999", 0), 0u) << problems[0].substr(0, 80);
    EXPECT_EQ(problems[1].rfind("long.scenario:2: unknown command \"xxx", 0), 0u) << problems[1].substr(0, 80);
    for (const auto& p : problems) EXPECT_LT(p.size(), 500u);
}

std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// A whole scenario runs a bounded number of frames at the frame time it is given: the frames,
// seconds and autopilot limits are added up before anything runs.
TEST(ScenarioReader, RefusesScenariosThatWouldRunPastTheFrameBudget) {
    struct Case {
        std::string text;
        double dt;
        int refused_line;  // 0 when the scenario fits
    };
    const std::vector<Case> cases = {
        {"seconds 1\n", 1e-6, 1},
        {"seconds 3600\nautopilot 3600\nseconds 3600\nautopilot 3600\n", 1.0 / 60, 0},
        {"seconds 3600\nautopilot 3600\nseconds 3600\nautopilot 3600\nframes 1\n", 1.0 / 60, 5},
        {"frames 216000\nframes 216000\nframes 216000\nframes 216000\nload Gameplay\n", 1.0 / 60, 5},
        {"autopilot 300\n", 0.001, 0},
        {"autopilot 300\n", 0.0001, 1},
        // The engine never steps more than a third of a second: a long frame time does not make
        // game time run faster.
        // at most 10,802 frames per hour of game time: the 80th hour is past the budget.
        {repeated("seconds 3600\n", 90), 1.0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        std::vector<std::string> problems;
        const auto lines = app::parse_scenario(c.text, "long.scenario", problems);
        // Every text here must parse cleanly, so that a problem found below can only come from the
        // time check, which adds to the same list.
        ASSERT_TRUE(problems.empty());
        const bool fits = app::check_scenario_time(lines, "long.scenario", c.dt, problems);
        EXPECT_EQ(fits, c.refused_line == 0);
        if (c.refused_line == 0) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("long.scenario:" + std::to_string(c.refused_line) + ": `", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find("would run more than 864000 frames"), std::string::npos) << problems[0];
    }
}

// `load` with a name of the scene list: a listed scene or an alias, which loads the scene it
// stands for under that scene's name.
TEST(ScenarioRunner, LoadReportsAListedSceneAndAnAliasAsLoaded) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("at-scenario-alias-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // Each stream is a temporary that closes at the end of its statement, so the files are written
    // out before the loader reads them.
    std::ofstream(dir / "scene_list.json") << R"({"scenes": ["Boot", "Farm"], "aliases": {"Barn": "Farm"}})";
    std::ofstream(dir / "scenes" / "Farm.json") << R"({"nodes": [{"name": "Field"}]})";
    std::ofstream(dir / "scenes" / "Boot.json") << R"({"nodes": []})";
    struct Case {
        std::string text;
        std::string failure;  // part of the result's message; empty when the scenario passes
    };
    const std::vector<Case> cases = {
        {"load Barn\nexpect-scene Farm\n", ""},
        {"load Farm\nexpect-scene Farm\n", ""},
        {"load Boot\nload Barn\nexpect-scene Farm\n", ""},
        {"load Moon\n", "scene \"Moon\" is not in the scene list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Class state and the log outlive a single engine, so both are cleared before each case
        // builds its own.
        engine::ClassState::reset_all();
        engine::Log::clear();
        engine::Engine engine;
        engine::SceneLoader(dir).install(engine);
        std::vector<std::string> problems;
        const auto lines = app::parse_scenario(c.text, "alias.scenario", problems);
        // Even "load Moon" has to parse: the reader is not given the scene list, so an unknown
        // scene shows up only when the scenario runs.
        ASSERT_TRUE(problems.empty());
        const app::ScenarioResult r = app::run_scenario(engine, lines, "alias.scenario", 1.0 / 60, {});
        EXPECT_EQ(r.ok, c.failure.empty()) << r.message;
        if (!c.failure.empty()) {
            EXPECT_NE(r.message.find(c.failure), std::string::npos) << r.message;
        }
    }
    fs::remove_all(dir);
}

}  // namespace

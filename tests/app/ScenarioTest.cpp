/*
 * Feeds scenario text straight to app::parse_scenario and checks both things it hands back: the
 * accepted lines as the return value, and the complaints in the vector passed by reference.
 * Nothing is run, so no engine or content is needed. A refused line adds one problem and is left
 * out of the result, while the lines around it are still parsed. The tests go from number limits,
 * through unknown commands and argument counts, to the length of the messages themselves.
 */
#include "app/Scenario.h"

#include <gtest/gtest.h>

namespace {

// Lines the scenario reader must refuse before anything runs, each reported as file:line with
// what is wrong, and lines at the edges of what it accepts.
TEST(ScenarioReader, RefusesNumbersThatAreNotFiniteOrOutOfBounds) {
    struct Case {
        std::string line;
        std::string expected;  // part of the one problem line; empty when the line is accepted
    };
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
        {"seconds 3600", ""},
        {"seconds 0", ""},
        {"frames 216000", ""},
        {"axis Vertical -1", ""},
        {"expect-timescale 0", ""},
        {"set-int Level -2147483648", ""},
        {"expect-int Level 2147483647", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // The comment and the blank line in front put the tested line third. The 3 in the expected
        // prefix below depends on this, and so shows that skipped lines still count.
        const auto lines = app::parse_scenario("# a comment\n\n" + c.line + "\n", "bad.scenario", problems);
        if (c.expected.empty()) {
            EXPECT_TRUE(problems.empty()) << c.line << ": " << (problems.empty() ? "" : problems.front());
            EXPECT_EQ(lines.size(), 1u) << c.line;
            continue;
        }
        EXPECT_TRUE(lines.empty()) << c.line;
        // This has to stop the test when it fails, because the next checks index the first
        // problem.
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
    // The text after the path stays one argument with its space, so expect-text takes the rest of
    // the line and does not split it into a third argument.
    EXPECT_EQ(lines[1].args, (std::vector<std::string>{"/Canvas/Title", "Hello world"}));
}

TEST(ScenarioReader, ProblemLinesQuoteLongLinesOnlyInPart) {
    std::vector<std::string> problems;
    // The first line fails on its value and the second on its command name, so both kinds of
    // message have to shorten what they quote.
    app::parse_scenario("seconds " + std::string(1'000'000, '9') + "\n" + std::string(1'000'000, 'x') + "\n",
                        "long.scenario", problems);
    ASSERT_EQ(problems.size(), 2u);
    // A search that may begin only at position 0 is a prefix test. The failure text is cut to 80
    // characters so that a broken limit does not print a million.
    EXPECT_EQ(problems[0].rfind("long.scenario:1: `seconds 999", 0), 0u) << problems[0].substr(0, 80);
    EXPECT_EQ(problems[1].rfind("long.scenario:2: unknown command \"xxx", 0), 0u) << problems[1].substr(0, 80);
    for (const auto& p : problems) EXPECT_LT(p.size(), 500u);
}

}  // namespace

/*
 * Checks the static platform services: opening web pages, quit and screen flags, the analytics
 * event file and the ads state. These services keep their state in the class, not in an object, so
 * each test starts from a common reset and puts back any setting that the reset leaves alone.
 * Results are read from return values and from the log, which serves as the record of what would
 * have happened while headless. Analytics tests also write to a temporary folder, and dependency
 * answers arrive only when an engine frame runs.
 */
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <thread>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh launch, running headless so nothing is ever really opened.
class PlatformTest : public ::testing::Test {
protected:
    // State left by an earlier test in the same process would leak into the next one. Headless
    // mode survives reset_all(), so it is set here explicitly, and the log is emptied so that
    // error counts start at zero.
    void SetUp() override {
        ClassState::reset_all();
        Platform::set_headless(true);
        Log::clear();
    }
};

}  // namespace

TEST_F(PlatformTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.com/game?id=7", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"ftp://example.com", false},
        {"mailto:a@b.c", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"https:example.com", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"-https://example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Building the command is checked apart from opening, so the exact argument list can be
        // compared without starting a program.
        const std::vector<std::string> command = Platform::open_url_command(c.url);
        if (c.accepted) {
            // The address is one argument of its own after the program: no shell ever sees it.
            EXPECT_EQ(command, (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(command.empty());
        }
        // Drops whatever was logged so far, so the count below belongs to this one open_url()
        // call.
        Log::clear();
        EXPECT_EQ(Platform::open_url(c.url), c.accepted);
        EXPECT_EQ(Log::contains(std::string("open url: ") + c.url), c.accepted);
        // A refused address must report exactly one error, and an accepted one none.
        EXPECT_EQ(Log::error_count(), c.accepted ? 0 : 1);
    }
}

TEST_F(PlatformTest, ConfiguredAddressesByName) {
    Platform::configure(nlohmann::json::parse(R"j({"urls": {"rate": "https://example.com/rate",
                                                             "evil": "javascript:alert(1)", "count": 3}})j"));
    EXPECT_EQ(Platform::url("rate"), "https://example.com/rate");
    EXPECT_EQ(Platform::url("evil"), "");
    EXPECT_EQ(Platform::url("count"), "");
    // One error for each of the two unusable entries, the script address and the number; the good
    // entry adds none.
    EXPECT_EQ(Log::error_count(), 2);
    Log::clear();
    EXPECT_TRUE(Platform::open_configured_url("rate"));
    EXPECT_TRUE(Log::contains("open url: https://example.com/rate"));
    // This name was not configured. The call fails and the log must name the missing entry.
    EXPECT_FALSE(Platform::open_configured_url("more_games"));
    EXPECT_TRUE(Log::contains("more_games"));
    // A new configuration replaces the old one as a whole, so an empty object also removes "rate".
    Platform::configure(nlohmann::json::object());
    EXPECT_EQ(Platform::url("rate"), "");
}

TEST_F(PlatformTest, QuitAndScreenAwakeAreFlags) {
    EXPECT_FALSE(Platform::quit_requested());
    Platform::quit();
    EXPECT_TRUE(Platform::quit_requested());
    ClassState::reset_all();
    EXPECT_FALSE(Platform::quit_requested());
    EXPECT_TRUE(Platform::headless()) << "headless belongs to the launch, not to class state";

    Platform::keep_screen_awake(true);  // no SDL video here: only the flag changes
    EXPECT_TRUE(Platform::screen_kept_awake());
    Platform::keep_screen_awake(false);
    EXPECT_FALSE(Platform::screen_kept_awake());
}

namespace {

class AnalyticsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("at_analytics_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The "nested" folder does not exist yet, so the events can only be found later if the
        // analytics code creates missing folders itself.
        Analytics::set_data_dir(dir_ / "nested");
    }
    void TearDown() override {
        // The directory is unset before the folder is deleted, so later tests do not log into it.
        Analytics::set_data_dir({});
        fs::remove_all(dir_);
    }
    // Reads the file back with one JSON value per line. parse() throws on a broken line, so a
    // badly escaped event fails the test; a file that cannot be opened gives an empty list.
    std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(Analytics::events_file());
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(AnalyticsTest, EventsAreAppendedAsJsonLinesAndLogged) {
    // Whole seconds, like the stored time. The event time must lie between this value and the
    // clock read after the events, both ends included.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    Analytics::log_event("level_start");
    // The quote and the line break have to be escaped in the file. A raw line break would split
    // this event over two lines and spoil both the count and the parsing.
    Analytics::log_event("say \"hi\"\n");
    EXPECT_TRUE(Log::contains("analytics: level_start"));
    auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["event"], "level_start");
    EXPECT_EQ(got[1]["event"], "say \"hi\"\n");
    for (const auto& j : got) {
        ASSERT_TRUE(j["time"].is_number_integer());
        EXPECT_GE(j["time"].get<std::int64_t>(), before);
        EXPECT_LE(j["time"].get<std::int64_t>(), static_cast<std::int64_t>(std::time(nullptr)));
    }

    // Appends: a later run adds to the same file.
    Analytics::log_event("next4");
    EXPECT_EQ(lines().size(), 3u);

    // Collection off drops events; a fresh launch has it on again.
    Analytics::set_collection_enabled(false);
    Analytics::log_event("dropped");
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_FALSE(Log::contains("analytics: dropped")) << "a scenario expecting the event must not see it";
    ClassState::reset_all();
    EXPECT_TRUE(Analytics::collection_enabled());
}

TEST_F(AnalyticsTest, WithoutADataDirectoryEventsAreOnlyLogged) {
    Analytics::set_data_dir({});
    EXPECT_TRUE(Analytics::events_file().empty());
    Analytics::log_event("menu");
    EXPECT_TRUE(Log::contains("analytics: menu"));
    // Having no directory is a valid setup, so it must not be reported as an error.
    EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(AnalyticsTest, DependencyCheckAnswersInALaterFrame) {
    Engine engine;
    engine.run_scene(std::make_unique<Scene>("Boot"));
    std::vector<std::string> answers;
    // The callback only fills the list when a frame runs it, and the list outlives all the frames
    // stepped here.
    Analytics::check_dependencies([&](const std::string& status) {
        answers.push_back(status);
        if (answers.size() == 1)  // asking again from the answer is answered a frame later
            Analytics::check_dependencies([&](const std::string& again) { answers.push_back("again " + again); });
    });
    EXPECT_TRUE(answers.empty()) << "never at once";
    engine.frame(1.0 / 60);
    EXPECT_EQ(answers, std::vector<std::string>{"available"});
    engine.frame(1.0 / 60);
    EXPECT_EQ(answers, (std::vector<std::string>{"available", "again available"}));
    // Three more frames bring no further answers, so each request is answered once and then
    // forgotten.
    engine.frames(3, 1.0 / 60);
    EXPECT_EQ(answers.size(), 2u);

    // A callback that throws is logged and the frame goes on.
    Analytics::check_dependencies([](const std::string&) { throw std::runtime_error("boom"); });
    // The exception must not leave frame(), or the test would end here.
    engine.frame(1.0 / 60);
    EXPECT_TRUE(Log::contains("boom"));
}

TEST_F(PlatformTest, AdsFollowTheConfiguredSwitches) {
    struct Case {
        const char* config;
        bool banner_shows;
        bool ready;
    } cases[] = {
        {R"({})", true, true},
        {R"({"ads": {"banner": true, "interstitial": true, "interstitial_ready": true}})", true, true},
        {R"({"ads": {"banner": false}})", false, true},
        {R"({"ads": {"interstitial": false}})", true, false},
        {R"({"ads": {"interstitial_ready": false}})", true, false},
        {R"({"ads": {"banner": "yes"}})", true, true},  // a bad value is reported and ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Ads::configure(nlohmann::json::parse(c.config));
        // Reset after configuring: visible banners and shown ads go back to the launch state while
        // the configured switches stay, as the checks below depend on them.
        ClassState::reset_all();
        EXPECT_FALSE(Ads::banner_visible());
        Ads::show_banner();
        EXPECT_EQ(Ads::banner_visible(), c.banner_shows);
        Ads::hide_banner();
        EXPECT_FALSE(Ads::banner_visible());
        EXPECT_EQ(Ads::interstitial_ready(), c.ready);
        // Showing succeeds exactly when an ad is ready, and a failed attempt must not leave the
        // showing state on.
        EXPECT_EQ(Ads::show_interstitial(), c.ready);
        EXPECT_EQ(Ads::interstitial_showing(), c.ready);
        Ads::close_interstitial();
        EXPECT_FALSE(Ads::interstitial_showing());
    }
    // The log is not cleared inside the loop, so the message from the last case can still be found
    // here.
    EXPECT_TRUE(Log::contains("ads.banner must be true or false"));
    // The switches outlive reset_all(), so the defaults are put back for the tests that follow.
    Ads::configure(nlohmann::json::object());
}

TEST_F(PlatformTest, InterstitialShowsOnceAndReloadsAfterClosing) {
    Ads::configure(nlohmann::json::object());
    int closed = 0;
    Ads::set_on_interstitial_closed([&] { ++closed; });
    // An assertion that stops the test, since everything after it needs an ad on screen.
    ASSERT_TRUE(Ads::show_interstitial());
    EXPECT_FALSE(Ads::interstitial_ready()) << "the shown ad is used up";
    // Ready and showing are separate states: asking again during the display returns true although
    // no further ad is ready.
    EXPECT_TRUE(Ads::show_interstitial()) << "already showing";
    Ads::close_interstitial();
    Ads::close_interstitial();  // a second press does nothing
    // Two close calls but one callback, because only the first call found an ad showing.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Ads::interstitial_ready()) << "the next one loads";

    Ads::set_interstitial_ready(false);
    EXPECT_FALSE(Ads::show_interstitial());
    EXPECT_FALSE(Ads::interstitial_showing());
    // After readiness was switched off by hand, a request alone must make an ad available again.
    Ads::request_interstitial();
    EXPECT_TRUE(Ads::interstitial_ready());
    EXPECT_TRUE(Log::contains("ads: interstitial closed"));
}

namespace {

// Pages that could not be opened are handed to the game: refused addresses at once, and an
// opener that fails (no browser installed) once it has ended.
TEST_F(PlatformTest, PagesThatCannotBeOpenedAreReported) {
    EXPECT_FALSE(Platform::open_url(""));
    EXPECT_FALSE(Platform::open_url("file:///etc/passwd"));
    // Failures come back in the order of the calls. Taking them also empties the list, which the
    // next line checks.
    EXPECT_EQ(Platform::take_open_failures(), (std::vector<std::string>{"", "file:///etc/passwd"}));
    EXPECT_TRUE(Platform::take_open_failures().empty());

    // A process has to be started for real to see it fail, so headless mode is off from here until
    // the end of the test.
    Platform::set_headless(false);
    Platform::set_url_opener("false");  // an opener that always fails
    // True only means that the opener was started; its failure becomes known after it has ended.
    EXPECT_TRUE(Platform::open_url("https://example.com/privacy"));
    std::vector<std::string> failed;
    // Polls up to 500 times with 10 ms pauses, about 5 seconds, and stops at the first report. A
    // single fixed wait would be slow or unreliable.
    for (int i = 0; i < 500 && failed.empty(); ++i) {
        failed = Platform::take_open_failures();
        if (failed.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(failed, std::vector<std::string>{"https://example.com/privacy"});

    Platform::set_url_opener("true");  // one that works: nothing to report
    EXPECT_TRUE(Platform::open_url("https://example.com/privacy"));
    // Success gives no signal to wait for, so the opener simply gets time to end before the list
    // is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Platform::take_open_failures().empty());

    Platform::set_url_opener("no-such-opener-anywhere");
    // A program that cannot be started at all is known at once: the call returns false and the
    // failure is there without polling.
    EXPECT_FALSE(Platform::open_url("https://example.com/privacy"));
    EXPECT_EQ(Platform::take_open_failures().size(), 1u);
    // Both settings are shared by the whole process, and the command test expects "xdg-open" as
    // its program.
    Platform::set_url_opener("xdg-open");
    Platform::set_headless(true);
}

}  // namespace

/*
 * Runs three clock components in a small test scene and checks the text they write, the panels
 * they open and their effect on engine time. Each test wires a component to its label and panel,
 * calls run(), and then moves simulated time on with seconds() and frames(). The mission countdown
 * holds its time until start_time() and the play-time countdown until vantelganja(), while the
 * elapsed clock needs no such call. A label may be one frame behind the count, so several tests
 * run an extra frame before reading it.
 */
#include "../GameFixture.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "game/hud/Timers.h"
#include "game/state/AppRun.h"

#include <gtest/gtest.h>

namespace {

struct Countdown : test::GameFixture {
    engine::Text* text = nullptr;
    engine::Node* panel = nullptr;
    engine::Node* sounds = nullptr;
    game::MissionCountdown* timer = nullptr;
    Countdown(float minutes, float seconds, bool with_sounds = true) {
        text = &label("Timer");
        panel = &node("TimeUp", false);
        if (with_sounds) sounds = &node("All Audio Sources");
        timer = &node("Clock").add<game::MissionCountdown>();
        timer->TimerText = text;
        timer->timeup = panel;
        timer->Minutes = minutes;
        timer->Seconds = seconds;
        // The starting time has to be in place before run(); the one frame after it lets the label
        // show that time before a test reads it.
        run();
        frames(1);
    }
};

TEST(TimeCounter, CountsDownFromTwoThirtyToTimeUp) {
    Countdown c(2, 30);
    EXPECT_EQ(c.text->text, "2:30");
    c.timer->start_time();
    c.frames(1);  // labels refresh in the frame after a step
    c.seconds(1);
    EXPECT_EQ(c.text->text, "2:29");
    c.seconds(29);
    EXPECT_EQ(c.text->text, "2:00");
    c.seconds(1);
    EXPECT_EQ(c.text->text, "1:59");
    // 1 + 29 + 1 + 118 = 149 of the 150 seconds are gone, so one is left and the panel must still
    // be closed.
    c.seconds(118);
    EXPECT_EQ(c.text->text, "0:01");
    EXPECT_FALSE(c.panel->active_self());
    c.seconds(1);  // 150 s in all
    EXPECT_EQ(c.text->text, "0:00");
    EXPECT_TRUE(c.panel->active_self());
    EXPECT_FALSE(c.sounds->active_self());
    EXPECT_EQ(c.timer->tempnode.try_get(), c.sounds);
    EXPECT_TRUE(c.timer->stop);
    EXPECT_EQ(c.engine.time_scale(), 0.0);
}

TEST(TimeCounter, StepsAtTheEdges) {
    struct Case {
        float minutes, seconds;
        const char* before;
        const char* after;  // one step later
        bool time_up;
    };
    // The cases take the last second, the borrow of a minute (1:00 to 0:59) and the zero in front
    // of a one-digit second (0:10 to 0:09); only the first may open the panel.
    for (const Case& k : {Case{0, 1, "0:01", "0:00", true}, Case{1, 0, "1:00", "0:59", false},
                          Case{2, 5, "2:05", "2:04", false}, Case{0, 10, "0:10", "0:09", false}}) {
        Countdown c(k.minutes, k.seconds);
        EXPECT_EQ(c.text->text, k.before);
        c.timer->start_time();
        c.seconds(1);
        c.frames(1);  // labels refresh in the frame after a step
        EXPECT_EQ(c.text->text, k.after) << k.before;
        EXPECT_EQ(c.panel->active_self(), k.time_up) << k.before;
    }
}

TEST(TimeCounter, PauseHoldsTheCountdownAndNeverStartedShowsItsTime) {
    Countdown c(1, 30);
    c.seconds(5);
    EXPECT_EQ(c.text->text, "1:30");  // never started
    c.timer->start_time();
    c.frames(1);  // labels refresh in the frame after a step
    c.seconds(2);
    EXPECT_EQ(c.text->text, "1:28");
    c.engine.set_time_scale(0);
    // Ten seconds pass at time scale 0 and none is counted, so the count goes on from 1:28.
    c.seconds(10);
    EXPECT_EQ(c.text->text, "1:28");
    c.engine.set_time_scale(1);
    c.seconds(1);
    EXPECT_EQ(c.text->text, "1:27");
}

TEST(TimeCounter, StopTimerWhileRunningEndsAtMinusOneSixtyWithoutTimeUp) {
    Countdown c(1, 10);
    c.timer->start_time();
    // Stopping between two steps shows 0:00 at the next frame. One more step then borrows a minute
    // from zero, which gives -1:60, and the five seconds after it change nothing.
    c.seconds(0.5);
    c.timer->stop_timer();
    c.frames(1);
    EXPECT_EQ(c.text->text, "0:00");
    c.seconds(1);
    EXPECT_EQ(c.text->text, "-1:60");
    c.seconds(5);
    EXPECT_EQ(c.text->text, "-1:60");
    EXPECT_FALSE(c.panel->active_self());
    EXPECT_EQ(c.engine.time_scale(), 1.0);
}

TEST(TimeCounter, TimeUpWithoutTruckSoundsStillStopsTheGame) {
    Countdown c(0, 2, false);
    c.timer->start_time();
    c.seconds(2);
    EXPECT_TRUE(c.panel->active_self());
    EXPECT_FALSE(c.timer->tempnode);
    EXPECT_EQ(c.engine.time_scale(), 0.0);
}

TEST(TIMERsad, ShowsItsTimeUntilStartedThenFailsAtZero) {
    test::GameFixture f;
    auto& text = f.label("Clock");
    auto& panel = f.node("Fail", false);
    auto& t = f.node("Timer").add<game::PlayTimeCountdown>();
    t.play_time = {3};
    t.timetext = &text;
    t.FAILPANANL = &panel;
    f.run();
    f.seconds(5);
    EXPECT_EQ(text.text, "0:03");
    t.vantelganja();
    f.seconds(3);
    f.frames(1);
    EXPECT_EQ(text.text, "0:00");
    EXPECT_TRUE(panel.active_self());
    EXPECT_FALSE(game::app_run().play_time_counting);
    panel.set_active(false);
    t.vantelganja();  // the countdown routine was stopped: no second fail
    f.seconds(3);
    EXPECT_EQ(t.PT, 0);
}

TEST(TIMERsad, KeepsTheScreenAwakeFromStartUp) {
    test::GameFixture f;
    // The awake setting is not part of the fixture: it is cleared first so that the check proves
    // start-up sets it, and cleared again at the end for the tests that follow.
    engine::Platform::keep_screen_awake(false);
    auto& t = f.node("Timer").add<game::PlayTimeCountdown>();
    t.play_time = {30};
    t.timetext = &f.label("Clock");
    t.FAILPANANL = &f.node("Fail", false);
    f.run();
    f.frames(1);
    EXPECT_TRUE(engine::Platform::screen_kept_awake());
    engine::Platform::keep_screen_awake(false);
}

TEST(TIMERsad, FormatsMinutesAndTwoDigitSeconds) {
    test::GameFixture f;
    auto& text = f.label("Clock");
    auto& t = f.node("Timer").add<game::PlayTimeCountdown>();
    // Nothing is stored under Clevels here, so the first entry is used: 125 s is 2 minutes and 5
    // seconds.
    t.play_time = {125, 90};
    t.timetext = &text;
    t.FAILPANANL = &f.node("Fail", false);
    f.run();
    f.frames(1);
    EXPECT_EQ(text.text, "2:05");
}

TEST(TIMERsad, LevelOutsideTheTableStopsStartUpAndFailsOnStart) {
    test::GameFixture f;
    auto& text = f.label("Clock");
    auto& panel = f.node("Fail", false);
    auto& t = f.node("Timer").add<game::PlayTimeCountdown>();
    t.play_time = {90};
    t.timetext = &text;
    t.FAILPANANL = &panel;
    // The stored level is used as the index as it stands, and 3 is out of range in a table of one
    // entry. With no time loaded, the first frame after the start opens the fail panel.
    engine::save_store().set_int("Clevels", 3);
    f.run();
    f.frames(2);
    EXPECT_EQ(text.text, "0:00");
    EXPECT_TRUE(engine::Log::contains("index 3 is out of range of \"play_time\""));
    EXPECT_FALSE(panel.active_self());
    t.vantelganja();
    f.frames(1);
    EXPECT_TRUE(panel.active_self());
}

TEST(Timer, CountsUpAndShowsWholeSecondsWithAnF) {
    test::GameFixture f;
    auto& text = f.label("Clock");
    auto& t = f.node("Timer").add<game::ElapsedClock>();
    t.timeText = &text;
    t.levelFail = &f.node("Fail", false);
    t.startTime = 59;
    f.run();
    // 59 + 2.6 = 61.6 s is one minute and 1.6 s; the label shows 2, so the seconds are rounded and
    // not cut.
    f.seconds(2.6);
    EXPECT_EQ(text.text, "1:2f");
}

}  // namespace

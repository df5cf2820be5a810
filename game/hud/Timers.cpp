/*
 * Three independent clocks that write their time to a text every update. MissionCountdown has no
 * loop: each count_down starts the next one-second wait until time runs out. PlayTimeCountdown
 * runs one endless routine that lowers PT while the app-wide play_time_counting is set, and its
 * update turns PT into TL, shows it and handles zero. ElapsedClock adds frame time to its own
 * total. The last two keep flags in app_run(), so instances of the same class affect one another.
 */
#include "game/hud/Timers.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/NumberText.h"
#include "game/state/AppRun.h"
#include "game/state/Keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

using engine::number_text;

// --- MissionCountdown --------------------------------------------------------------------------------

void MissionCountdown::start() {
    check = true;
    stop = false;
}

void MissionCountdown::update() {
    if (Seconds < 10) TimerText->set_text(number_text(Minutes) + ":0" + number_text(Seconds));
    if (Seconds > 9) TimerText->set_text(number_text(Minutes) + ":" + number_text(Seconds));
}

// Each call begins a chain of its own; a second call while one runs would take two seconds off per
// second.
void MissionCountdown::start_time() { start_routine(wait_then_count()); }

void MissionCountdown::start_time_ending_on(engine::Node* time_up_panel) {
    // Kept until the next call here: a later plain start_time still ends on this panel, and
    // passing null goes back to timeup.
    time_up_panel_ = time_up_panel;
    start_time();
}

engine::Routine MissionCountdown::wait_then_count() {
    co_await engine::seconds(1);
    count_down();
}

void MissionCountdown::count_down() {
    if (!check) return;
    float m = Minutes;
    float s = Seconds;
    // Borrows a minute: 2:00 becomes 1:60 and then 1:59 within one call, so the text goes straight
    // from 2:00 to 1:59.
    if (s <= 0) {
        m = m - 1;
        Minutes = m;
        Seconds = 60;
        s = 60;
    }
    if (m >= 0) {
        s = s - 1;
        Seconds = s;
    }
    // From 0:01 the step above leaves both at zero, so no new wait starts and the ending below
    // runs.
    if (m > 0 || s > 0) {
        start_routine(wait_then_count());
        return;
    }
    (time_up_panel_ ? *time_up_panel_ : *timeup).set_active(true);
    tempnode = engine::Engine::current().find("All Audio Sources");
    if (tempnode) tempnode->set_active(false);
    Minutes = 0;
    Seconds = 0;
    engine::Time::set_time_scale(0);
    stop = true;
}

void MissionCountdown::stop_timer() {
    Minutes = 0;
    Seconds = 0;
}

// --- PlayTimeCountdown ------------------------------------------------------------------------------------

void PlayTimeCountdown::vantelganja() { app_run().play_time_counting = true; }

void PlayTimeCountdown::start() {
    // The countdown is watched, not played: the display must not dim while it runs.
    engine::Platform::keep_screen_awake(true);
    app_run().play_time_counting = false;
    // The saved value indexes play_time directly, so the table needs an entry for it.
    PT = play_time[engine::save_store().get_int(keys::Clevels)];
    lose_time_ = start_routine(lose_time());
    time = TL;
}

engine::Routine PlayTimeCountdown::lose_time() {
    for (;;) {
        co_await engine::seconds(1);
        // The routine keeps ticking while counting is off, so the first second after vantelganja
        // can come off early.
        if (app_run().play_time_counting) PT -= 1;
    }
}

void PlayTimeCountdown::update() {
    TL = static_cast<float>(PT);
    const int whole = static_cast<int>(TL);
    const int rest = static_cast<int>(std::fmod(TL, 60.0f));
    timetext->set_text(fmt::format("{}:{}{:02}", whole / 60, rest < 0 ? "-" : "", std::abs(rest)));
    // Leaves TL alone from 1 up and brings a negative value to zero: 90 * 1 = 90, -3 * 0 = 0.
    TL = TL * std::clamp(TL, 0.0f, 1.0f);
    if (app_run().play_time_counting && TL <= 0) {
        FAILPANANL->set_active(true);
        stop_routine(lose_time_);
        // Keeps the next update from entering here again, and also halts any other
        // PlayTimeCountdown.
        app_run().play_time_counting = false;
    }
}

// --- ElapsedClock ----------------------------------------------------------------------------------------

void ElapsedClock::start() { app_run().elapsed_fail_armed = true; }

void ElapsedClock::update() {
    // startTime is the running total, so a value set beforehand is where the clock begins.
    startTime += static_cast<float>(engine::Time::delta_time());
    const int whole = static_cast<int>(startTime);
    const double rest = std::fmod(static_cast<double>(startTime), 60.0);
    timeText->set_text(number_text(whole / 60) + ":" + fmt::format("{:.0f}f", rest));
    if (startTime <= 0 && app_run().elapsed_fail_armed) {
        app_run().elapsed_fail_armed = false;
        engine::Time::set_time_scale(1);
        levelFail->set_active(true);
    }
}

AT_REGISTER_AS(MissionCountdown, "TimeCounter", s) {
    s.field("TimerText", &MissionCountdown::TimerText);
    s.field("Minutes", &MissionCountdown::Minutes);
    s.field("Seconds", &MissionCountdown::Seconds);
    s.field("flag", &MissionCountdown::flag);
    s.field("timeup", &MissionCountdown::timeup);
    s.field("tempnode", &MissionCountdown::tempnode);
    s.field("check", &MissionCountdown::check);
    s.field("stop", &MissionCountdown::stop);
    s.op("StartTime", &MissionCountdown::start_time);
    s.op("CountDown", &MissionCountdown::count_down);
    s.op("MinusMinute", &MissionCountdown::minus_minute);
    s.op("MinusSeconds", &MissionCountdown::minus_second);
    s.op("StopTimer", &MissionCountdown::stop_timer);
}

AT_REGISTER_AS(PlayTimeCountdown, "TIMERsad", s) {
    s.field("time", &PlayTimeCountdown::time);
    s.field("play_time", &PlayTimeCountdown::play_time);
    s.field("PT", &PlayTimeCountdown::PT);
    s.field("TL", &PlayTimeCountdown::TL);
    s.field("timetext", &PlayTimeCountdown::timetext);
    s.field("FAILPANANL", &PlayTimeCountdown::FAILPANANL);
    s.op("vantelganja", &PlayTimeCountdown::vantelganja);
}

AT_REGISTER_AS(ElapsedClock, "Timer", s) {
    s.field("timeText", &ElapsedClock::timeText);
    s.field("levelFail", &ElapsedClock::levelFail);
    s.field("startTime", &ElapsedClock::startTime);
}

}  // namespace game

/*
 * Holds three independent clocks that write their time to a text. TimeCounter counts down through
 * a chain of one-second waits and freezes the game at zero. TIMERsad subtracts seconds in an
 * endless routine, while its update() formats the rest and raises the fail panel. Timer adds the
 * frame time to `startTime`. TIMERsad and Timer are each switched by a static flag shared by all
 * their instances.
 */
#include "game/missions/TimeCounter.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/NumberText.h"
#include "game/state/Keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

using engine::number_text;

// --- TimeCounter --------------------------------------------------------------------------------

void TimeCounter::start() {
    check = true;
    stop = false;
}

// Pads seconds below 10, so 2 minutes 5 seconds reads 2:05; for whole seconds exactly one of the
// two tests holds.
void TimeCounter::update() {
    if (Seconds < 10) TimerText->set_text(number_text(Minutes) + ":0" + number_text(Seconds));
    if (Seconds > 9) TimerText->set_text(number_text(Minutes) + ":" + number_text(Seconds));
}

// Each call starts a chain of its own, so a second call during a running countdown would take off
// two seconds per second.
void TimeCounter::StartTime() { start_routine(wait_then_count()); }

// One link of the chain: CountDown() starts this routine again while time is left. The wait is in
// scaled time, so a pause at scale 0 holds the countdown.
engine::Routine TimeCounter::wait_then_count() {
    co_await engine::seconds(1);
    CountDown();
}

void TimeCounter::CountDown() {
    // Clearing `check` ends the chain at its next tick, because nothing is scheduled after this
    // return.
    if (!check) return;
    float m = Minutes;
    float s = Seconds;
    // Borrows a minute: 2:00 becomes 1:60 here and 1:59 after the subtraction below.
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
    if (m > 0 || s > 0) {
        start_routine(wait_then_count());
        return;
    }
    timeup->set_active(true);
    // Looked up by name, and skipped if the scene has no such node.
    tempnode = engine::Engine::current().find("All Audio Sources");
    if (tempnode) tempnode->set_active(false);
    Minutes = 0;
    Seconds = 0;
    engine::Time::set_time_scale(0);
    stop = true;
}

void TimeCounter::StopTimer() {
    Minutes = 0;
    Seconds = 0;
}

// --- TIMERsad ------------------------------------------------------------------------------------

bool TIMERsad::ispause = true;
// The flag is static and outlives any single instance, so its starting value is restored here.
AT_CLASS_STATE_RESET(TIMERsad) { TIMERsad::ispause = true; }

// Despite its name, `ispause` set to true means the clock runs. It is false from here on, so no
// second is lost until other code sets it.
void TIMERsad::start() {
    ispause = false;
    PT = play_time[engine::save_store().get_int(keys::Clevels)];
    lose_time_ = start_routine(LoseTime());
    time = TL;
}

engine::Routine TIMERsad::LoseTime() {
    // Keeps ticking while the clock is held and just skips the subtraction; update() ends it
    // through `lose_time_`.
    for (;;) {
        co_await engine::seconds(1);
        if (ispause) PT -= 1;
    }
}

void TIMERsad::update() {
    TL = static_cast<float>(PT);
    const int whole = static_cast<int>(TL);
    const int rest = static_cast<int>(std::fmod(TL, 60.0f));
    // 65 gives 1:05. A negative remainder gets its sign before the padded digits, so -5 gives
    // 0:-05.
    timetext->set_text(fmt::format("{}:{}{:02}", whole / 60, rest < 0 ? "-" : "", std::abs(rest)));
    // Leaves values of 1 and above unchanged and turns negative ones into zero.
    TL = TL * std::clamp(TL, 0.0f, 1.0f);
    if (ispause && TL <= 0) {
        FAILPANANL->set_active(true);
        stop_routine(lose_time_);
        // Makes the failure happen once, since the branch needs the flag to be true.
        ispause = false;
    }
}

// --- Timer ----------------------------------------------------------------------------------------

bool Timer::stop = false;
AT_CLASS_STATE_RESET(Timer) { Timer::stop = false; }

void Timer::update() {
    startTime += static_cast<float>(engine::Time::delta_time());
    const int whole = static_cast<int>(startTime);
    const double rest = std::fmod(static_cast<double>(startTime), 60.0);
    timeText->set_text(number_text(whole / 60) + ":" + fmt::format("{:.0f}f", rest));
    if (startTime <= 0 && stop) {
        // Cleared at once, so the fail node is activated once for each time the flag is set.
        stop = false;
        engine::Time::set_time_scale(1);
        levelFail->set_active(true);
    }
}

AT_REGISTER(TimeCounter, s) {
    s.field("TimerText", &TimeCounter::TimerText);
    s.field("Minutes", &TimeCounter::Minutes);
    s.field("Seconds", &TimeCounter::Seconds);
    s.field("flag", &TimeCounter::flag);
    s.field("timeup", &TimeCounter::timeup);
    s.field("tempnode", &TimeCounter::tempnode);
    s.field("check", &TimeCounter::check);
    s.field("stop", &TimeCounter::stop);
    s.op("StartTime", &TimeCounter::StartTime);
    s.op("CountDown", &TimeCounter::CountDown);
    s.op("MinusMinute", &TimeCounter::MinusMinute);
    s.op("MinusSeconds", &TimeCounter::MinusSeconds);
    s.op("StopTimer", &TimeCounter::StopTimer);
}

// `ispause` has no entry here, so content cannot give it a starting value.
AT_REGISTER(TIMERsad, s) {
    s.field("time", &TIMERsad::time);
    s.field("play_time", &TIMERsad::play_time);
    s.field("PT", &TIMERsad::PT);
    s.field("TL", &TIMERsad::TL);
    s.field("timetext", &TIMERsad::timetext);
    s.field("FAILPANANL", &TIMERsad::FAILPANANL);
    s.op("vantelganja", &TIMERsad::vantelganja);
}

AT_REGISTER(Timer, s) {
    s.field("timeText", &Timer::timeText);
    s.field("levelFail", &Timer::levelFail);
    s.field("startTime", &Timer::startTime);
}

}  // namespace game

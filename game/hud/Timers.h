#pragma once
// The mission timer of the truck campaigns: shows minutes and seconds every frame and,
// once started, counts down one second per second of scaled time; at zero the level is
// lost (time-up panel, truck sounds off, game stopped).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

class MissionCountdown : public engine::Behaviour {
public:
    engine::Ref<engine::Text> TimerText;
    float Minutes = 0;
    float Seconds = 0;
    bool flag = true;
    engine::Ref<engine::Node> timeup;
    engine::Ref<engine::Node> tempnode;
    bool check = false;
    bool stop = false;

    void start() override;
    void update() override;
    void start_time();
    // Starts it as start_time does, ending on `time_up_panel` instead of `timeup` when given
    // (a mission with a time-up panel of its own).
    void start_time_ending_on(engine::Node* time_up_panel);
    void count_down();
    void minus_minute() { Minutes -= 1; }
    void minus_second() { Seconds -= 1; }
    void stop_timer();

private:
    engine::Routine wait_then_count();
    engine::Ref<engine::Node> time_up_panel_;
};

// A second countdown from a table of play times, with a fail panel at zero.
class PlayTimeCountdown : public engine::Behaviour {
public:
    float time = 0;
    engine::Array<int> play_time;
    int PT = 0;
    float TL = 0;
    engine::Ref<engine::Text> timetext;
    engine::Ref<engine::Node> FAILPANANL;

    void start() override;
    void update() override;
    // Shared by every such countdown for the run of the app (AppRun::play_time_counting).
    void vantelganja();

private:
    engine::Routine lose_time();
    engine::RoutineHandle lose_time_;
};

// A clock that counts up every frame.
class ElapsedClock : public engine::Behaviour {
public:
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Node> levelFail;
    float startTime = 0;

    // Arms the fail step, shared by every such clock for the run of the app.
    void start() override;
    void update() override;
};

}  // namespace game

#pragma once
// The scene controller of the herd-count mission ("GameManager"), the owner of the herd's
// count and turn. When created it sets the herd level of the Gameplay flow's mission up (level
// node, truck on its spawn point, herd size, countdown of 4 or 5 minutes ending on the herd's
// own time-up panel); 4 seconds later it starts handing the follow camera and the walking
// controller from animal to animal of the herd as the pens (which reach it by their "herd"
// reference) count them in. It also carries the mission panels' pause, resume, restart, home
// and next operations, and the way back to the herd level screen. The truck's pointing arrow,
// when given, points at the level's herd bay.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/FollowCamera.h"
#include "game/hud/Timers.h"
#include "game/missions/GameplayFlow.h"

namespace game {

class ArrowTarget;

// The herd-count mission has this many levels ("LeveNo" 1 to 10).
inline constexpr int kHerdLevels = 10;

class HerdMission : public engine::Behaviour {
public:
    engine::Ref<engine::Node> levels;  // child i is the node of level i + 1; its child 0 the spawn
    engine::Ref<engine::Node> truck;
    engine::Ref<engine::Node> pause_panel;
    engine::Ref<engine::Node> level_complete;
    engine::Ref<engine::Node> level_fail;
    engine::Ref<engine::Node> herd;  // carries the level's LevelHerd; found by name when unset
    engine::Ref<engine::FollowCamera> follow_camera;
    engine::Ref<engine::Node> environment;
    engine::Ref<MissionCountdown> countdown;
    bool handing_over = false;  // the hand-over runs only once this is true (4 s after set-up)
    engine::Ref<ArrowTarget> pointer;  // the truck's arrow; optional
    engine::Ref<GameplayFlow> flow;    // what the scene plays
    engine::Ref<engine::Node> time_up;  // the herd's own time-up panel; none: the countdown's own
    float seconds = -1;                 // the seconds on the clock at the start; below 0: the clock's own

    void awake() override;
    void update() override;

    // The herd level being played ("LeveNo" as the mission read it).
    int level() const { return mission_of(flow).herd_level; }
    // The herd's counters. They last for the run of the app (AppRun), and this script is
    // their only writer: the pens reach them through it.
    // Animals of the herd in this level: set for levels 1 to 10, kept from the herd level
    // played before otherwise.
    static int herd_size();
    // Animals counted into the pen so far in this level.
    static int counted();
    // Index in the herd of the animal the player walks now.
    static int walking();
    // A pen counted one more animal; whether the whole herd is in now.
    bool count_animal();
    // The next animal of the herd takes over.
    void next_animal();

    void pick_herd_size();
    void start_countdown();
    void pause();
    void resume();
    void restart();
    void home();
    void play_again();
    // The herd level screen of scene "LevelSelection", at normal speed.
    void level_screen();

private:
    engine::Routine start_hand_over_later();
};

}  // namespace game

#pragma once
// The scene controller of the herd-count mission ("GameManager"). When created it sets the
// level that "LeveNo" names up (level node, truck on its spawn point, herd size, countdown of 4 or 5
// minutes); 4 seconds later it starts handing the follow camera and the walking controller
// from animal to animal of the herd as the pen raises `walking`. It also carries the
// mission panels' pause, resume, restart, home and next operations, and the way back to the
// herd level screen. The truck's pointing arrow, when given, points at the level's herd bay.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/FollowCamera.h"
#include "game/hud/Timers.h"

namespace game {

class ArrowTarget;

// The herd-count mission has this many levels ("LeveNo" 1 to 10).
inline constexpr int kHerdLevels = 10;

class HerdMission : public engine::Behaviour {
public:
    engine::Ref<engine::Node> levels;  // child i is the node of level i + 1; its child 0 the spawn
    engine::Ref<engine::Node> truck;
    static int counted;    // animals counted in the pen so far in this level
    static int herd_size;  // animals of the herd in this level
    engine::Ref<engine::Node> pause_panel;
    engine::Ref<engine::Node> level_complete;
    engine::Ref<engine::Node> level_fail;
    engine::Ref<engine::Node> herd;  // carries the level's LevelHerd; found by name when unset
    static int walking;                 // index in the herd of the animal the player walks now
    engine::Ref<engine::FollowCamera> follow_camera;
    engine::Ref<engine::Node> environment;
    engine::Ref<MissionCountdown> countdown;
    bool handing_over = false;  // the hand-over runs only once this is true (4 s after set-up)
    engine::Ref<ArrowTarget> pointer;  // the truck's arrow; optional

    void awake() override;
    void update() override;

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

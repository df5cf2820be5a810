#pragma once
// The scene controller of the herd-count mission ("GameManager"). When created it sets the level that
// "LeveNo" names up (level node, truck on its spawn point, herd size, countdown of 4 or 5
// minutes); 4 seconds later it starts handing the follow camera and the walking controller
// from animal to animal of the herd as the pen raises `percount`. It also carries the
// mission panels' pause, resume, restart, home and next operations.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/FollowCamera.h"
#include "game/hud/Timers.h"

namespace game {

// The herd-count mission has this many levels ("LeveNo" 1 to 10).
inline constexpr int kHerdLevels = 10;

class HerdMission : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _levels;  // child i is the node of level i + 1; its child 0 the spawn
    engine::Ref<engine::Node> _player;
    static int count;       // animals counted in the pen so far in this level
    static int totalcount;  // animals of the herd in this level
    engine::Ref<engine::Node> _pausepannel;
    engine::Ref<engine::Node> levelcomplete;
    engine::Ref<engine::Node> levelfaild;
    engine::Ref<engine::Node> _levelanimal;  // carries the level's LevelHerd; found by name when unset
    static int percount;                     // index in the herd of the animal the player walks now
    engine::Ref<engine::FollowCamera> _maincam;
    engine::Ref<engine::Node> _env;
    engine::Ref<MissionCountdown> _time;
    bool check = false;  // the hand-over runs only once this is true (4 s after set-up)

    void awake() override;
    void update() override;

    void _animalpicklevel();
    void _levelsTime();
    void _pause();
    void _resume();
    void _restart();
    void _home();
    void _Next();

private:
    engine::Routine waitchheck();
};

}  // namespace game

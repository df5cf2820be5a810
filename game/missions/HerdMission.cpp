/*
 * Sets up a herd level and passes the player's view from animal to animal. The counters live in
 * AppRun, not in this object; awake() resets the count and turn, count_animal() and next_animal()
 * advance them, and update() reads them each frame to choose the animal to follow. Nothing is
 * handed over until the delayed routine started at the end of awake() has set handing_over.
 */
#include "game/missions/HerdMission.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/SceneNames.h"
#include "game/fx/ArrowTarget.h"
#include "game/missions/HandOver.h"
#include "game/missions/LevelHerd.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/Registration.h"
#include "game/state/AnimalMode.h"
#include "game/state/AppRun.h"

#include <fmt/format.h>

#include <string>

namespace game {

int HerdMission::herd_size() { return app_run().herd_size; }
int HerdMission::counted() { return app_run().herd_counted; }
int HerdMission::walking() { return app_run().herd_walking; }

// The test is for equality, so with a herd of 2 the calls return false, then true, then false
// again if a third animal is counted. Only the call that completes the herd reports it.
bool HerdMission::count_animal() {
    app_run().herd_counted += 1;
    return counted() == herd_size();
}

// No upper limit is applied here; update() reacts to values 1 to 4 and ignores the rest.
void HerdMission::next_animal() { app_run().herd_walking += 1; }

void HerdMission::awake() {
    handing_over = false;
    engine::Time::set_time_scale(1);
    // The copy becomes a scene root with no parent, so the original's world position, rotation and
    // scale must be written as its local values for it to appear in the same place. This has to
    // happen before the move, which gives env away.
    auto env = environment->clone();
    env->local_position = environment->position();
    env->local_rotation = environment->rotation();
    env->local_scale = environment->lossy_scale();
    engine::Engine::current().scene()->add_root(std::move(env));
    // AppRun outlasts the scene, so without this reset a replay would begin with the previous
    // count, and update() could take the herd as already complete.
    app_run().herd_counted = 0;
    app_run().herd_walking = 0;
    pick_herd_size();
    const int level = this->level();
    engine::Log::info(std::to_string(level));
    // A level with no node ends the set-up here: no countdown, and the hand-over never runs.
    if (level < 1 || level > static_cast<int>(levels->child_count())) {
        engine::Log::warning(fmt::format("herd mission: no level node for level {}", level));
        return;
    }
    // Level 3 uses child 2. The node's own child 0 marks where the truck starts.
    engine::Node& node = levels->child(level - 1);
    node.set_active(true);
    const engine::Node& spawn = node.child(0);
    truck->set_position(spawn.position());
    truck->set_rotation(spawn.rotation());
    // All the level node's children are checked without stopping at a match, so if several carry
    // the tag, the last one becomes the target.
    if (ArrowTarget* arrow = pointer.try_get()) {
        for (std::size_t i = 0; i < node.child_count(); ++i)
            if (node.child(i).compare_tag("park1")) arrow->_target = &node.child(i);
    }
    start_countdown();
    start_routine(start_hand_over_later());
}

// Until the flag is set update() leaves the camera and controllers alone; afterwards it picks up
// whatever turn walking() has reached by then.
engine::Routine HerdMission::start_hand_over_later() {
    co_await engine::seconds(4);
    handing_over = true;
}

// Re-applied every frame: the camera and the controller follow `walking` (animals 1 to 4;
// the truck hands animal 0 over itself). Once the pen has counted the whole herd and given
// control back to the truck, the last animal is left alone: re-enabling its controller
// would let it walk out of the pen with the truck's driving input.
void HerdMission::update() {
    // The lookup is repeated each frame until the node is found, so the herd may appear after this
    // script was created.
    if (!herd) herd = engine::Engine::current().find("Animals");
    if (!handing_over || !herd) return;
    if (counted() == herd_size()) return;
    for (int n = 1; n <= 4; ++n) {
        if (walking() != n) continue;
        // The herd's array must hold an entry for every turn reached: a walking() of 1 reads
        // _Animals[1], its second animal.
        engine::Node& animal = *herd->get<LevelHerd>()._Animals[n];
        follow_camera->set_target(&animal);
        animal.get<WalkingAnimal>().set_enabled(true);
    }
}

// Outside levels 1 to 10 the size is left as it was, not set to 0.
void HerdMission::pick_herd_size() {
    const int level = this->level();
    if (level >= 1 && level <= kHerdLevels) app_run().herd_size = 2;
}

// Seconds are set before the clock starts, minutes after, replacing whatever minutes the start
// left. Level 3 with seconds at 30 writes 30 and then 5; a level outside 1 to 10 keeps the clock's
// own minutes.
void HerdMission::start_countdown() {
    if (seconds >= 0) countdown->Seconds = seconds;
    countdown->start_time_ending_on(time_up.try_get());
    const int level = this->level();
    if (level == 1 || level == 2) countdown->Minutes = 4;
    else if (level >= 3 && level <= kHerdLevels) countdown->Minutes = 5;
}

void HerdMission::pause() { panels::pause(*pause_panel); }
void HerdMission::resume() { panels::resume(*pause_panel); }
void HerdMission::restart() { panels::restart(); }
void HerdMission::home() { panels::home(); }
// Plays the same herd level again: "LeveNo" is not changed.
void HerdMission::play_again() { panels::restart(); }

// The request is made before the load so that it is already in place when the level selection
// scene comes up.
void HerdMission::level_screen() {
    engine::Time::set_time_scale(1);
    request_herd_level_screen();
    engine::Engine::current().load_scene(scenes::LevelSelection);
}

// Content knows this class as "GameManager" and reaches its members by these older-style strings,
// for example "check" for handing_over and "_Next" for play_again.
AT_REGISTER_AS(HerdMission, "GameManager", s) {
    s.field("_levels", &HerdMission::levels);
    s.field("_player", &HerdMission::truck);
    s.field("_pausepannel", &HerdMission::pause_panel);
    s.field("levelcomplete", &HerdMission::level_complete);
    s.field("levelfaild", &HerdMission::level_fail);
    s.field("_levelanimal", &HerdMission::herd);
    s.field("_maincam", &HerdMission::follow_camera);
    s.field("_env", &HerdMission::environment);
    s.field("_time", &HerdMission::countdown);
    s.field("check", &HerdMission::handing_over);
    s.field("_arrow", &HerdMission::pointer);
    s.field("mission", &HerdMission::flow);
    s.field("timeup", &HerdMission::time_up);
    s.field("seconds", &HerdMission::seconds);
    s.op("_animalpicklevel", &HerdMission::pick_herd_size);
    s.op("_levelsTime", &HerdMission::start_countdown);
    s.op("_pause", &HerdMission::pause);
    s.op("_resume", &HerdMission::resume);
    s.op("_restart", &HerdMission::restart);
    s.op("_home", &HerdMission::home);
    s.op("_Next", &HerdMission::play_again);
    s.op("_herdlevels", &HerdMission::level_screen);
}

}  // namespace game

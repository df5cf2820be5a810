#include "game/missions/HerdMission.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/HandOver.h"
#include "game/missions/LevelHerd.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/Registration.h"
#include "game/state/Keys.h"

#include <fmt/format.h>

#include <string>

namespace game {

int HerdMission::count = 0;
int HerdMission::totalcount = 0;
int HerdMission::percount = 0;
AT_CLASS_STATE_RESET(HerdMission) {
    HerdMission::count = 0;
    HerdMission::totalcount = 0;
    HerdMission::percount = 0;
}

namespace {
int herd_level() { return engine::save_store().get_int(keys::LeveNo); }
}  // namespace

void HerdMission::awake() {
    check = false;
    engine::Time::set_time_scale(1);
    auto env = _env->clone();
    env->local_position = _env->position();
    env->local_rotation = _env->rotation();
    env->local_scale = _env->lossy_scale();
    engine::Engine::current().scene()->add_root(std::move(env));
    count = 0;
    percount = 0;
    _animalpicklevel();
    const int level = herd_level();
    engine::Log::info(std::to_string(level));
    // A level with no node ends the set-up here: no countdown, and the hand-over never runs.
    if (level < 1 || level > static_cast<int>(_levels->child_count())) {
        engine::Log::warning(fmt::format("herd mission: no level node for level {}", level));
        return;
    }
    engine::Node& node = _levels->child(level - 1);
    node.set_active(true);
    const engine::Node& spawn = node.child(0);
    _player->set_position(spawn.position());
    _player->set_rotation(spawn.rotation());
    _levelsTime();
    start_routine(waitchheck());
}

engine::Routine HerdMission::waitchheck() {
    co_await engine::seconds(4);
    check = true;
}

// Re-applied every frame: the camera and the controller follow `percount` (animals 1 to 4;
// the truck hands animal 0 over itself). Once the pen has counted the whole herd and given
// control back to the truck, the last animal is left alone: re-enabling its controller
// would let it walk out of the pen with the truck's driving input.
void HerdMission::update() {
    if (!_levelanimal) _levelanimal = engine::Engine::current().find("Animals");
    if (!check || !_levelanimal) return;
    if (count == totalcount) return;
    for (int n = 1; n <= 4; ++n) {
        if (percount != n) continue;
        engine::Node& animal = *_levelanimal->get<LevelHerd>()._Animals[n];
        _maincam->set_target(&animal);
        animal.get<WalkingAnimal>().set_enabled(true);
    }
}

void HerdMission::_animalpicklevel() {
    const int level = herd_level();
    if (level >= 1 && level <= kHerdLevels) totalcount = 2;
}

void HerdMission::_levelsTime() {
    _time->StartTime();
    const int level = herd_level();
    if (level == 1 || level == 2) _time->Minutes = 4;
    else if (level >= 3 && level <= kHerdLevels) _time->Minutes = 5;
}

void HerdMission::_pause() { panels::pause(*_pausepannel); }
void HerdMission::_resume() { panels::resume(*_pausepannel); }
void HerdMission::_restart() { panels::restart(); }
void HerdMission::_home() { panels::home(); }
// Plays the same herd level again: "LeveNo" is not changed.
void HerdMission::_Next() { panels::restart(); }

AT_REGISTER_AS(HerdMission, "GameManager", s) {
    s.field("_levels", &HerdMission::_levels);
    s.field("_player", &HerdMission::_player);
    s.field("_pausepannel", &HerdMission::_pausepannel);
    s.field("levelcomplete", &HerdMission::levelcomplete);
    s.field("levelfaild", &HerdMission::levelfaild);
    s.field("_levelanimal", &HerdMission::_levelanimal);
    s.field("_maincam", &HerdMission::_maincam);
    s.field("_env", &HerdMission::_env);
    s.field("_time", &HerdMission::_time);
    s.field("check", &HerdMission::check);
    s.op("_animalpicklevel", &HerdMission::_animalpicklevel);
    s.op("_levelsTime", &HerdMission::_levelsTime);
    s.op("_pause", &HerdMission::_pause);
    s.op("_resume", &HerdMission::_resume);
    s.op("_restart", &HerdMission::_restart);
    s.op("_home", &HerdMission::_home);
    s.op("_Next", &HerdMission::_Next);
}

}  // namespace game

#include "game/missions/GameManager.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/missions/LevelAnimals.h"
#include "game/state/Keys.h"

#include <string>

namespace game {

int GameManager::count = 0;
int GameManager::totalcount = 0;
int GameManager::percount = 0;
AT_CLASS_STATE_RESET(GameManager) {
    GameManager::count = 0;
    GameManager::totalcount = 0;
    GameManager::percount = 0;
}

namespace {
int herd_level() { return engine::save_store().get_int(keys::LeveNo); }
}  // namespace

void GameManager::awake() {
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
    engine::Node& node = _levels->child(level - 1);
    node.set_active(true);
    const engine::Node& spawn = node.child(0);
    _player->set_position(spawn.position());
    _player->set_rotation(spawn.rotation());
    _levelsTime();
    start_routine(waitchheck());
}

engine::Routine GameManager::waitchheck() {
    co_await engine::seconds(4);
    check = true;
}

// Re-applied every frame: the camera and the controller follow `percount` (animals 1 to 4;
// the truck hands animal 0 over itself). Once the pen has counted the whole herd and given
// control back to the truck, the last animal is left alone: re-enabling its controller
// would let it walk out of the pen with the truck's driving input.
void GameManager::update() {
    if (!_levelanimal) _levelanimal = engine::Engine::current().find("Animals");
    if (!check || !_levelanimal) return;
    if (count == totalcount) return;
    for (int n = 1; n <= 4; ++n) {
        if (percount != n) continue;
        engine::Node& animal = *_levelanimal->get<LevelAnimals>()._Animals[n];
        _maincam->set_target(&animal);
        animal.get<Human_Controller1>().set_enabled(true);
    }
}

void GameManager::_animalpicklevel() {
    const int level = herd_level();
    if (level >= 1 && level <= 10) totalcount = 2;
}

void GameManager::_levelsTime() {
    _time->StartTime();
    const int level = herd_level();
    if (level == 1 || level == 2) _time->Minutes = 4;
    else if (level >= 3 && level <= 10) _time->Minutes = 5;
}

void GameManager::_pause() {
    engine::Time::set_time_scale(0);
    _pausepannel->set_active(true);
}

void GameManager::_resume() {
    engine::Time::set_time_scale(1);
    _pausepannel->set_active(false);
}

void GameManager::_restart() {
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene("Gameplay");
}

void GameManager::_home() {
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene("MainMenu");
}

// Plays the same herd level again: "LeveNo" is not changed.
void GameManager::_Next() {
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene("Gameplay");
}

AT_REGISTER(GameManager, s) {
    s.field("_levels", &GameManager::_levels);
    s.field("_player", &GameManager::_player);
    s.field("_pausepannel", &GameManager::_pausepannel);
    s.field("levelcomplete", &GameManager::levelcomplete);
    s.field("levelfaild", &GameManager::levelfaild);
    s.field("_levelanimal", &GameManager::_levelanimal);
    s.field("_maincam", &GameManager::_maincam);
    s.field("_env", &GameManager::_env);
    s.field("_time", &GameManager::_time);
    s.field("check", &GameManager::check);
    s.op("_animalpicklevel", &GameManager::_animalpicklevel);
    s.op("_levelsTime", &GameManager::_levelsTime);
    s.op("_pause", &GameManager::_pause);
    s.op("_resume", &GameManager::_resume);
    s.op("_restart", &GameManager::_restart);
    s.op("_home", &GameManager::_home);
    s.op("_Next", &GameManager::_Next);
}

}  // namespace game

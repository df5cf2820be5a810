/*
 * Sets up one of five helicopter levels and answers its panel buttons. awake() switches the
 * level's node on, then start() writes the statement and shows the marker, both working from the
 * app run's level index. Pausing sets the time scale to 0, and each operation that leaves the
 * panel sets it back to 1, before any scene load. The scene index lookup here also serves the
 * level screen's back button.
 */
#include "game/heli/HeliMission.h"

#include "engine/core/ContentFault.h"
#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "game/ads/AnalyticsEvents.h"
#include "game/flow/SceneNames.h"
#include "game/state/AppRun.h"

#include <string>

namespace game {
namespace {

void event_with_level(const char* name) {
    // The switch is tested first, so no event name is built while analytics are off.
    if (app_run().analytics_on) log_analytics_event(with_level_number(name));
}

}  // namespace

// Indexed by the level's remainder, so the order must stay in step with the cases of marker_of().
const std::array<std::string_view, HeliMission::kLevels> HeliMission::kStatements = {
    "Okay driver in this mission your task is to transport tiger safely to the nearest Zoo",
    "Well done! for the last mission. Try to transport Elephant to Zoo in time",
    "You look good with your driving skills Let's see what you got this time for Hippo ",
    "Be careful with this one your task is to deliver Crocodile ",
    "Hello' You are hero and somewhere animal want help huury up!!!",
};

int current_build_index() {
    engine::Engine& engine = engine::Engine::current();
    engine::Scene* scene = engine.scene();
    if (!scene) return -1;
    // A scene without an index of its own is looked up by name in the scene list; without a
    // running scene the result is -1.
    return scene->index() >= 0 ? scene->index() : engine.scene_list_index(scene->name());
}

engine::Ref<engine::Node>& HeliMission::marker_of(int level) {
    // Go by the level number, not the field name: level 0 speaks of a tiger but uses
    // parking_elephant, and level 2 speaks of a hippo but uses parking_horse. The default takes
    // level 4 and any other value.
    switch (level) {
        case 0: return parking_elephant;
        case 1: return parking_cheta;
        case 2: return parking_horse;
        case 3: return parking_line;
        default: return parking_hippoo;
    }
}

void HeliMission::awake() {
    // Indices past 4 wrap round, so 7 brings up level 2. The level's entry in ActiveLevels must
    // exist and be set.
    remainder = app_run().heli_level_index % kLevels;
    ActiveLevels[remainder]->set_active(true);
}

void HeliMission::start() {
    // The remainder keeps the sign of a negative index: -1 gives -1, not 4. It must be caught
    // before the cast below, which would turn it into a huge array index.
    remainder = app_run().heli_level_index % kLevels;
    // A negative index names no level: the set-up stops here, as a content fault.
    if (remainder < 0) engine::content_fault("the helicopter level " + std::to_string(remainder) + " does not exist");
    textStatment->set_text(std::string(kStatements[static_cast<std::size_t>(remainder)]));
    marker_of(remainder)->set_active(true);
}

void HeliMission::heli_pause() {
    // The event is logged before the time scale and the panel change.
    event_with_level("pause");
    engine::Time::set_time_scale(0);
    _pausepannel->set_active(true);
}

void HeliMission::resume() {
    engine::Time::set_time_scale(1);
    _pausepannel->set_active(false);
}

void HeliMission::restart() {
    event_with_level("restart");
    // Time scale is engine-wide, not part of this scene's nodes, so it is put back before the
    // load.
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::GameplayHelicopter);
}

void HeliMission::home() {
    event_with_level("home");
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::MainMenu);
}

void HeliMission::next() {
    event_with_level("next");
    engine::Time::set_time_scale(1);
    // Moves on one level: 3 becomes 4, and 4 becomes 5 and so returns to 0. Only exactly 5 is
    // reset here; a higher index goes on counting and is wrapped by the remainder in awake().
    if (++app_run().heli_level_index == kLevels) app_run().heli_level_index = 0;
    // The reload of this scene is asked first and the mode selection after it in the same
    // frame: the later request wins, so the player lands on the mode selection.
    engine::Engine& engine = engine::Engine::current();
    engine.load_scene(current_build_index());
    engine.load_scene(scenes::ModeSelection);
}

// Some operations are registered under names that differ from their methods, such as _resume for
// resume() and _Next for next().
AT_REGISTER_AS(HeliMission, "playerscripttavvik", s) {
    s.field("ActiveLevels", &HeliMission::ActiveLevels);
    s.field("parking_elephant", &HeliMission::parking_elephant);
    s.field("parking_cheta", &HeliMission::parking_cheta);
    s.field("parking_horse", &HeliMission::parking_horse);
    s.field("parking_line", &HeliMission::parking_line);
    s.field("parking_hippoo", &HeliMission::parking_hippoo);
    s.field("_pausepannel", &HeliMission::_pausepannel);
    s.field("remainder", &HeliMission::remainder);
    s.field("textStatment", &HeliMission::textStatment);
    s.field("_parkingimg", &HeliMission::_parkingimg);
    s.field("_back", &HeliMission::_back);
    s.field("_elephant", &HeliMission::_elephant);
    s.field("cheta", &HeliMission::cheta);
    s.field("horse", &HeliMission::horse);
    s.field("line", &HeliMission::line);
    s.field("_nextdestipoint", &HeliMission::_nextdestipoint);
    s.field("LevelComplete", &HeliMission::LevelComplete);
    s.field("levelfail", &HeliMission::levelfail);
    s.field("_cube", &HeliMission::_cube);
    s.field("parkingimgg", &HeliMission::parkingimgg);
    s.field("backk", &HeliMission::backk);
    s.op("heli_pause", &HeliMission::heli_pause);
    s.op("_resume", &HeliMission::resume);
    s.op("_restart", &HeliMission::restart);
    s.op("_home", &HeliMission::home);
    s.op("_Next", &HeliMission::next);
}

}  // namespace game

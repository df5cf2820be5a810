/*
 * Sets up one of five helicopter levels and answers the buttons of its panels. awake and start
 * both reduce the shared level index modulo 5 and use the result to pick the level node, the
 * statement and the marker, so these three must keep the same order. Pausing or completing a
 * delivery leaves the time scale at 0, and each button that leaves the scene or resumes play sets
 * it back to 1. The function for the scene's list position also serves the level screen's back
 * button.
 */
#include "game/heli/HeliMission.h"

#include "engine/core/ContentFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/flow/SceneNames.h"
#include "game/heli/GlobalScripts.h"

#include <string>

namespace game {
namespace {

// The switch is read on each call, so turning analytics on or off takes effect at the next button
// press. While it is off, the event name is not built either.
void event_with_level(const char* name) {
    if (Vex_AdIDs::Check_Analytics) LogAnalyticsEvent(with_level_number(name));
}

}  // namespace

// The position in this array is the level number, so moving an entry also changes which marker and
// level node it appears with.
const std::array<std::string_view, playerscripttavvik::kLevels> playerscripttavvik::kStatements = {
    "Okay driver in this mission your task is to transport tiger safely to the nearest Zoo",
    "Well done! for the last mission. Try to transport Elephant to Zoo in time",
    "You look good with your driving skills Let's see what you got this time for Hippo ",
    "Be careful with this one your task is to deliver Crocodile ",
    "Hello' You are hero and somewhere animal want help huury up!!!",
};

// Gives -1 when no scene is running. A scene that carries a negative index is looked up by name in
// the scene list instead.
int current_build_index() {
    engine::Engine& engine = engine::Engine::current();
    engine::Scene* scene = engine.scene();
    if (!scene) return -1;
    return scene->index() >= 0 ? scene->index() : engine.scene_list_index(scene->name());
}

// Returns a reference to the member itself. The default branch takes 4 but also any number outside
// 0..3, so the range has to be settled before the call, as start does.
engine::Ref<engine::Node>& playerscripttavvik::marker_of(int level) {
    switch (level) {
        case 0: return parking_elephant;
        case 1: return parking_cheta;
        case 2: return parking_horse;
        case 3: return parking_line;
        default: return parking_hippoo;
    }
}

void playerscripttavvik::awake() {
    // Index 7 gives 7 % 5 = 2, so the level screen may hand over numbers above 4 and the five
    // levels repeat.
    remainder = GlobalScripts::CurrLevelIndex % kLevels;
    ActiveLevels[remainder]->set_active(true);
}

void playerscripttavvik::start() {
    remainder = GlobalScripts::CurrLevelIndex % kLevels;
    // A negative index names no level: the set-up stops here, as a content fault.
    if (remainder < 0) engine::content_fault("the helicopter level " + std::to_string(remainder) + " does not exist");
    // The sign has to be checked before this line: the C++ remainder keeps the sign of the index,
    // so -1 % 5 is -1, and the cast to an unsigned type would turn that into a huge position.
    textStatment->set_text(std::string(kStatements[static_cast<std::size_t>(remainder)]));
    marker_of(remainder)->set_active(true);
}

// A scale of 0 halts scaled time while the panel is up. _resume undoes both steps but logs no
// event.
void playerscripttavvik::heli_pause() {
    event_with_level("pause");
    engine::Time::set_time_scale(0);
    _pausepannel->set_active(true);
}

void playerscripttavvik::_resume() {
    engine::Time::set_time_scale(1);
    _pausepannel->set_active(false);
}

// The level index is left alone, so awake in the reloaded scene picks the same level again. The
// scale is reset because the press may come from the pause panel, where it is 0.
void playerscripttavvik::_restart() {
    event_with_level("restart");
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::GameplayHelicopter);
}

void playerscripttavvik::_home() {
    event_with_level("home");
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::MainMenu);
}

void playerscripttavvik::_Next() {
    event_with_level("next");
    engine::Time::set_time_scale(1);
    // The increment comes before the test: 2 becomes 3 and stays, while 4 becomes 5 and wraps to
    // 0. An index already past 4 is not wrapped here, but awake still reduces it.
    if (++GlobalScripts::CurrLevelIndex == kLevels) GlobalScripts::CurrLevelIndex = 0;
    // The reload of this scene is asked first and the mode selection after it in the same
    // frame: the later request wins, so the player lands on the mode selection.
    engine::Engine& engine = engine::Engine::current();
    engine.load_scene(current_build_index());
    engine.load_scene(scenes::ModeSelection);
}

// Scene content refers to the quoted names, so a C++ member can be renamed freely while its string
// has to stay as it is.
AT_REGISTER(playerscripttavvik, s) {
    s.field("ActiveLevels", &playerscripttavvik::ActiveLevels);
    s.field("parking_elephant", &playerscripttavvik::parking_elephant);
    s.field("parking_cheta", &playerscripttavvik::parking_cheta);
    s.field("parking_horse", &playerscripttavvik::parking_horse);
    s.field("parking_line", &playerscripttavvik::parking_line);
    s.field("parking_hippoo", &playerscripttavvik::parking_hippoo);
    s.field("_pausepannel", &playerscripttavvik::_pausepannel);
    s.field("remainder", &playerscripttavvik::remainder);
    s.field("textStatment", &playerscripttavvik::textStatment);
    s.field("_parkingimg", &playerscripttavvik::_parkingimg);
    s.field("_back", &playerscripttavvik::_back);
    s.field("_elephant", &playerscripttavvik::_elephant);
    s.field("cheta", &playerscripttavvik::cheta);
    s.field("horse", &playerscripttavvik::horse);
    s.field("line", &playerscripttavvik::line);
    s.field("_nextdestipoint", &playerscripttavvik::_nextdestipoint);
    s.field("LevelComplete", &playerscripttavvik::LevelComplete);
    s.field("levelfail", &playerscripttavvik::levelfail);
    s.field("_cube", &playerscripttavvik::_cube);
    s.field("parkingimgg", &playerscripttavvik::parkingimgg);
    s.field("backk", &playerscripttavvik::backk);
    s.op("heli_pause", &playerscripttavvik::heli_pause);
    s.op("_resume", &playerscripttavvik::_resume);
    s.op("_restart", &playerscripttavvik::_restart);
    s.op("_home", &playerscripttavvik::_home);
    s.op("_Next", &playerscripttavvik::_Next);
}

}  // namespace game

/*
 * Puts one chosen level in play: its node is switched on, the player is moved to its spawn point
 * and an opening text is written. The same index, remainder, picks all three. awake does the
 * placing; start writes the text and publishes this instance through the static reference.
 * show_statement and play_sound run on request and do not look at remainder.
 */
#include "game/heli/LevelStatement.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/Registration.h"

namespace game {

engine::Ref<LevelStatement> LevelStatement::Inatance;
AT_CLASS_STATE_RESET(LevelStatement) { LevelStatement::Inatance = nullptr; }

// ActiveLevels and Playerpos are read at the same index, so both need an entry at remainder, and
// fpsplayer needs at least one entry.
void LevelStatement::awake() {
    totalcheck = true;
    // The other level nodes are left as they stand; nothing here switches them off.
    ActiveLevels[remainder]->set_active(true);
    engine::Node& player = *fpsplayer[0];
    const engine::Node& spawn = *Playerpos[remainder];
    player.set_position(spawn.position());
    player.set_rotation(spawn.rotation());
}

void LevelStatement::start() {
    totalcheck = true;
    // The tag search replaces whatever the registered field held before.
    cutsceneobj = engine::Engine::current().find_with_tag("cutscene");
    Inatance = this;
    change = false;
    engine::Log::info("Level is " + std::to_string(remainder));
    if (remainder == 0) {
        textStatment->set_text("Use sniper mirror to zoom in and out and kill all enemies!!!");
    } else if (remainder == 1) {
        textStatment->set_text("Touch and slide the screen to aim and kill the enemy!!!");
    } else if (remainder == 2) {
        textStatment->set_text("You play as a dangerous agent on a task to kill the Enemies!!!");
    } else if (remainder >= 3 && remainder <= 10) {
        textStatment->set_text("Go & kill the terrorists in the enemies zone!!!");
    }
}

// Levels go in blocks of five, counted from 0: level 7 gets the flip ramp text. A number outside 0
// to 14 leaves the label unchanged.
void LevelStatement::show_statement(int currentLevel) {
    if (currentLevel >= 0 && currentLevel <= 4) {
        textStatment->set_text("Perform stunts and park your car in the truck trailer with open doors.");
    } else if (currentLevel >= 5 && currentLevel <= 9) {
        textStatment->set_text("Perform 360 degree flips from flip ramp and park car in the truck trailer.");
    } else if (currentLevel >= 10 && currentLevel <= 14) {
        textStatment->set_text(
            "Race Along the truck trailer and do change you lane by crossing under the truck trailer when it is in "
            "the air.Avoid Hitting with drums .  ");
    }
}

void LevelStatement::play_sound() { node().get<engine::AudioSource>().play_one_shot(clip); }

// Bindings go by these strings, which differ from the C++ names: "showStatment" runs
// show_statement.
AT_REGISTER_AS(LevelStatement, "leveltavvik", s) {
    s.field("ActiveLevels", &LevelStatement::ActiveLevels);
    s.field("textStatment", &LevelStatement::textStatment);
    s.field("clip", &LevelStatement::clip);
    s.field("cutsceneobj", &LevelStatement::cutsceneobj);
    s.field("Playerpos", &LevelStatement::Playerpos);
    s.field("fpsplayer", &LevelStatement::fpsplayer);
    s.field("remainder", &LevelStatement::remainder);
    s.field("change", &LevelStatement::change);
    s.field("totalcheck", &LevelStatement::totalcheck);
    s.field("game", &LevelStatement::game);
    s.field("textScore", &LevelStatement::textScore);
    s.field("texttarget", &LevelStatement::texttarget);
    s.field("camera", &LevelStatement::camera);
    s.field("mainCamera", &LevelStatement::mainCamera);
    s.field("controls", &LevelStatement::controls);
    s.field("totalenemies", &LevelStatement::totalenemies);
    s.op("showStatment", &LevelStatement::show_statement);
    s.op("playSound", &LevelStatement::play_sound);
    s.op("skipall", &LevelStatement::skipall);
    s.op("resetPosition", &LevelStatement::reset_position);
}

}  // namespace game

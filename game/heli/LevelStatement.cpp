/*
 * Prepares a level in two stages keyed by remainder: awake brings the level up and places the
 * player, then start publishes this object in the class-wide Inatance and writes the statement.
 * showStatment is a separate table of texts that takes its own level number and ignores remainder.
 * Both choices of text leave the displayed one as it was when the number falls outside their
 * ranges.
 */
#include "game/heli/LevelStatement.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace game {

engine::Ref<leveltavvik> leveltavvik::Inatance;
// The reference belongs to the class and not to an object, so destroying an instance does not
// clear it; this reset puts it back to null.
AT_CLASS_STATE_RESET(leveltavvik) { leveltavvik::Inatance = nullptr; }

void leveltavvik::awake() {
    totalcheck = true;
    // remainder is used as it stands, with no modulo, so it must be a valid index into both
    // ActiveLevels and Playerpos. fpsplayer needs at least one entry.
    ActiveLevels[remainder]->set_active(true);
    engine::Node& player = *fpsplayer[0];
    const engine::Node& spawn = *Playerpos[remainder];
    player.set_position(spawn.position());
    // The rotation is taken along with the position so that the player also faces the way the
    // spawn point does.
    player.set_rotation(spawn.rotation());
}

void leveltavvik::start() {
    totalcheck = true;
    // This lookup replaces whatever node the content assigned to cutsceneobj.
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
        // Levels 3 to 10 share this text; 11 or -1 matches no branch.
        textStatment->set_text("Go & kill the terrorists in the enemies zone!!!");
    }
}

// Levels go in bands of five: 4 still gets the stunt text, 5 the flip text and 10 the lane text. A
// negative number, or 15 and above, changes nothing.
void leveltavvik::showStatment(int currentLevel) {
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

void leveltavvik::playSound() { node().get<engine::AudioSource>().play_one_shot(clip); }

AT_REGISTER(leveltavvik, s) {
    s.field("ActiveLevels", &leveltavvik::ActiveLevels);
    s.field("textStatment", &leveltavvik::textStatment);
    s.field("clip", &leveltavvik::clip);
    s.field("cutsceneobj", &leveltavvik::cutsceneobj);
    s.field("Playerpos", &leveltavvik::Playerpos);
    s.field("fpsplayer", &leveltavvik::fpsplayer);
    s.field("remainder", &leveltavvik::remainder);
    s.field("change", &leveltavvik::change);
    s.field("totalcheck", &leveltavvik::totalcheck);
    s.field("game", &leveltavvik::game);
    s.field("textScore", &leveltavvik::textScore);
    s.field("texttarget", &leveltavvik::texttarget);
    s.field("camera", &leveltavvik::camera);
    s.field("mainCamera", &leveltavvik::mainCamera);
    s.field("controls", &leveltavvik::controls);
    s.field("totalenemies", &leveltavvik::totalenemies);
    s.op("showStatment", &leveltavvik::showStatment);
    s.op("playSound", &leveltavvik::playSound);
    // skipall and resetPosition have empty bodies; registering them keeps their names available to
    // content that calls them.
    s.op("skipall", &leveltavvik::skipall);
    s.op("resetPosition", &leveltavvik::resetPosition);
}

}  // namespace game

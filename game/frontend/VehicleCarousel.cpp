/*
 * Runs the vehicle selection on two levels: show() switches model, panel and arrows when the
 * player browses, while update() derives the select button, lock sign and marks afresh from saved
 * progress. The browse index and the selected flag live in app_run(), the progress and the chosen
 * entry in the save store. next_level() sets the flag, chooses the vehicle and loads the next
 * scene after a delay.
 */
#include "game/frontend/VehicleCarousel.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/store/StoreSystem.h"
#include "game/flow/SceneNames.h"
#include "game/state/AppRun.h"
#include "game/state/Keys.h"
#include "game/state/VehicleInUse.h"

#include <algorithm>

namespace game {

std::string VehicleCarousel::lock_message(int entry) {
    // The helicopter campaign has five levels: the last two entries name no level beyond them.
    if (entry == kHelicopterRescues) return "This Vehicle will unlock after the last helicopter rescue";
    if (entry > kHelicopterRescues) return "This Vehicle is sold in the truck shop";
    // Entries count from 0 and levels from 1, so entry 2 names level 3.
    return "This Vehicle will unlock at level " + std::to_string(entry + 1);
}

std::string VehicleCarousel::unlock_reason(int entry, int tank1) {
    if (entry > kHelicopterRescues) return "Sold in the truck shop: buy it with the money that levels pay";
    // With a tank1 of 3, entry 4 reads "2 of 4 done". The cap at entry keeps the count from
    // passing the goal.
    const int done = tank1 <= 0 ? 0 : std::min(tank1 - 1, entry);  // no tank1 - 1 below INT_MIN
    return "Rescue " + std::to_string(entry) + (entry == 1 ? " animal" : " animals") + " by helicopter to unlock (" +
           std::to_string(done) + " of " + std::to_string(entry) + " done)";
}

void VehicleCarousel::awake() { engine::Log::info("Obj_Index" + std::to_string(app_run().carousel_shown)); }

void VehicleCarousel::start() {
    auto& store = engine::save_store();
    store.set_int(keys::SelectedHorse, 0);
    const int open = store.get_int(keys::Tank1);
    // A stored value of 4 starts at index 3. Values outside 1..7 leave the index from the previous
    // visit.
    if (open >= 1 && open <= kEntries) app_run().carousel_index = open - 1;  // the newest open entry
    engine::Time::set_time_scale(1);
}

void VehicleCarousel::update() {
    auto& store = engine::save_store();
    const int counter = app_run().carousel_index;
    // While the flag is set, the stored choice follows the browse index on every update, which
    // also replaces the 0 written by start(). The range test keeps a stray index out of the store.
    if (app_run().carousel_selected && counter >= 0 && counter < kEntries) store.set_int(keys::SelectedHorse, counter);

    const int open = store.get_int(keys::Tank1);
    // Each update begins from the unlocked look, and the locked branch below overrides it.
    Selectbtn->set_active(true);
    lockbutton->set_active(false);
    engine::Log::info("Counter = " + std::to_string(counter));
    engine::Log::info(" Tank1 =" + std::to_string(open));

    if (counter == 0) prev->set_active(false);
    // One catalogue with the shop: a truck bought there is open here too.
    const bool locked = counter >= 1 && counter < kEntries && !vehicle_open(counter);
    // Entry 0 is never locked, so there is always one vehicle to choose.
    if (locked) {
        Selectbtn->set_active(false);
        lockbutton->set_active(true);
        locktext->set_text(lock_message(counter));
        if (counter <= 4) {
            prev->set_active(true);
            nextbtn->set_active(true);
        } else if (counter == 5) {
            nextbtn->set_active(true);
        } else {
            // Only entry 6, the last one, gets here.
            nextbtn->set_active(false);
            prev->set_active(true);
        }
    }

    // The references tested from here on are optional in the content.
    if (lockedLook) lockedLook->set_active(locked);
    if (lockReason && locked) lockReason->set_text(unlock_reason(counter, open));
    // A negative vehicle_in_use() counts as entry 0.
    if (inUseMark) inUseMark->set_active(counter == std::max(vehicle_in_use(), 0));
    // The end marks mirror the arrows, so they have to be set after the code above has settled
    // those.
    if (prevEnd) prevEnd->set_active(!prev->active_self());
    if (nextEnd) nextEnd->set_active(!nextbtn->active_self());

    if (engine::Input::get_key_down(engine::Key::Right) || engine::Input::get_key_down(engine::Key::Left))
        click_sound();
}

// The entry must be within 0..6 and have an element in both lists; the two browse methods check
// the range before calling. Switching everything off first leaves just the wanted model and panel
// on, whatever was shown before.
void VehicleCarousel::show(int entry) {
    app_run().carousel_index = entry;
    app_run().carousel_shown = entry;
    for (auto& s : Specifications) s->set_active(false);
    Specifications[entry]->set_active(true);
    for (auto& c : Cars) c->set_active(false);
    Cars[entry]->set_active(true);
    // Both arrows come back after a browse; the last entry has no next, the first no previous.
    prev->set_active(entry > 0);
    nextbtn->set_active(entry < kEntries - 1);
}

void VehicleCarousel::next_vehicle() {
    // At index 6 this returns, so show() is not asked for an entry 7.
    if (app_run().carousel_index >= kEntries - 1) return;
    show(app_run().carousel_index + 1);
}

void VehicleCarousel::previous_vehicle() {
    if (app_run().carousel_index <= 0) return;
    show(app_run().carousel_index - 1);
}

void VehicleCarousel::next_level() {
    app_run().carousel_selected = true;
    // The vehicle is chosen before the delay starts, so browsing during that half second does not
    // alter this call's argument.
    choose_vehicle(app_run().carousel_index);
    click_sound();
    // The text matches the operation registered below; keep the two alike when renaming.
    invoke("loadernext", 0.5);
}

void VehicleCarousel::loadernext() { engine::Engine::current().load_scene(scenes::ModeSelection); }

void VehicleCarousel::back() {
    engine::Engine::current().load_scene(scenes::MainMenu);
    click_sound();
}

void VehicleCarousel::click_sound() { node().get<engine::AudioSource>().play_one_shot(buttonSound); }

// The registered names are independent of the C++ ones and are case-sensitive strings: "Nextbtn"
// is the browse operation, "nextbtn" the arrow node.
AT_REGISTER_AS(VehicleCarousel, "HorseSelectionCH03", s) {
    s.field("buttonSound", &VehicleCarousel::buttonSound);
    s.field("Specifications", &VehicleCarousel::Specifications);
    s.field("Cars", &VehicleCarousel::Cars);
    s.field("inUseMark", &VehicleCarousel::inUseMark);
    s.field("nextbtn", &VehicleCarousel::nextbtn);
    s.field("prev", &VehicleCarousel::prev);
    s.field("Selectbtn", &VehicleCarousel::Selectbtn);
    s.field("lockbutton", &VehicleCarousel::lockbutton);
    s.field("locktext", &VehicleCarousel::locktext);
    s.field("lockReason", &VehicleCarousel::lockReason);
    s.field("lockedLook", &VehicleCarousel::lockedLook);
    s.field("prevEnd", &VehicleCarousel::prevEnd);
    s.field("nextEnd", &VehicleCarousel::nextEnd);
    s.field("GOList", &VehicleCarousel::GOList);
    s.field("_currentID", &VehicleCarousel::_currentID);
    s.field("levelOpen", &VehicleCarousel::levelOpen);
    s.field("manager", &VehicleCarousel::manager);
    s.field("textselect", &VehicleCarousel::textselect);
    s.field("GOLocationSpot", &VehicleCarousel::GOLocationSpot);
    s.field("isLocked", &VehicleCarousel::isLocked);
    s.op("Nextbtn", &VehicleCarousel::next_vehicle);
    s.op("Prevbtn", &VehicleCarousel::previous_vehicle);
    s.op("ButtonNexLevel", &VehicleCarousel::next_level);
    s.op("loadernext", &VehicleCarousel::loadernext);
    s.op("ButtonBack", &VehicleCarousel::back);
}

}  // namespace game

/*
 * Lets the player browse a row of entries, shows which are locked, and stores the one selected.
 * The arrow operations go through show(), which moves the static counter and swaps the visible
 * model and specification. update() then derives the select button, lock and message from counter
 * and the stored Tank1 count each frame. Selecting only raises btnCheck; update() does the actual
 * save during the short delay before the next scene loads.
 */
#include "game/frontend/HorseSelectionCH03.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/store/StoreSystem.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"

namespace game {

bool HorseSelectionCH03::btnCheck = false;
int HorseSelectionCH03::counter = 0;
int HorseSelectionCH03::activeObjectIdx = 0;
// These statics outlive a scene load, so a later visit starts from the values the last one left
// unless this reset runs.
AT_CLASS_STATE_RESET(HorseSelectionCH03) {
    HorseSelectionCH03::btnCheck = false;
    HorseSelectionCH03::counter = 0;
    HorseSelectionCH03::activeObjectIdx = 0;
}

// Entries count from 0 and levels from 1, so entry 3 reads "level 4". This matches the lock test
// in update(), where entry 3 opens once Tank1 reaches 4.
std::string HorseSelectionCH03::lock_message(int entry) {
    return "This Vehicle will unlock at level " + std::to_string(entry + 1);
}

void HorseSelectionCH03::awake() { engine::Log::info("Obj_Index" + std::to_string(activeObjectIdx)); }

void HorseSelectionCH03::start() {
    auto& store = engine::save_store();
    store.set_int(keys::SelectedHorse, 0);
    const int open = store.get_int(keys::Tank1);
    // Tank1 is a count and counter an index: a count of 3 opens entries 0 to 2 and starts on 2. A
    // count outside 1..kEntries leaves counter as it was.
    if (open >= 1 && open <= kEntries) counter = open - 1;  // the newest open entry
    // The time scale is global, so a slowed or paused scene before this one would otherwise carry
    // over.
    engine::Time::set_time_scale(1);
}

void HorseSelectionCH03::update() {
    auto& store = engine::save_store();
    // Once btnCheck is set this repeats each frame, so the stored value follows counter until the
    // scene changes. The range test keeps a bad index out of the save.
    if (btnCheck && counter >= 0 && counter < kEntries) store.set_int(keys::SelectedHorse, counter);

    const int open = store.get_int(keys::Tank1);
    // Each frame starts from the open state and the lock branch below overrides it, so moving from
    // a locked entry to an open one needs no undo step.
    Selectbtn->set_active(true);
    lockbutton->set_active(false);
    engine::Log::info("Counter = " + std::to_string(counter));
    engine::Log::info(" Tank1 =" + std::to_string(open));

    if (counter == 0) prev->set_active(false);
    // With Tank1 at 3, entry 2 is open (3 <= 2 fails) and entry 3 is locked (3 <= 3 holds). Entry
    // 0 is left out, so it is open even with a count of 0.
    if (counter >= 1 && counter < kEntries && open <= counter) {
        Selectbtn->set_active(false);
        lockbutton->set_active(true);
        locktext->set_text(lock_message(counter));
        if (counter <= 4) {
            prev->set_active(true);
            nextbtn->set_active(true);
        } else if (counter == 5) {
            // prev is not touched for this entry and keeps the state show() gave it.
            nextbtn->set_active(true);
        } else {
            nextbtn->set_active(false);
            prev->set_active(true);
        }
    }

    // The arrow keys only play the click here; the entry changes through Nextbtn() and Prevbtn().
    if (engine::Input::get_key_down(engine::Key::Right) || engine::Input::get_key_down(engine::Key::Left))
        click_sound();
}

// Does no range check: callers must pass 0..kEntries - 1, and Specifications and Cars each need an
// element for that index.
void HorseSelectionCH03::show(int entry) {
    counter = entry;
    activeObjectIdx = counter;
    // Hiding all before showing one means the previous entry need not be known.
    for (auto& s : Specifications) s->set_active(false);
    Specifications[activeObjectIdx]->set_active(true);
    for (auto& c : Cars) c->set_active(false);
    Cars[activeObjectIdx]->set_active(true);
    // Both arrows come back after a browse; the last entry has no next, the first no previous.
    prev->set_active(counter > 0);
    nextbtn->set_active(counter < kEntries - 1);
}

void HorseSelectionCH03::Nextbtn() {
    // Browsing stops at the last entry instead of wrapping round to the first.
    if (counter >= kEntries - 1) return;
    show(counter + 1);
}

void HorseSelectionCH03::Prevbtn() {
    if (counter <= 0) return;
    show(counter - 1);
}

void HorseSelectionCH03::ButtonNexLevel() {
    btnCheck = true;
    click_sound();
    // The half second gives update() frames in which to see btnCheck and save the choice before
    // loadernext() changes scene.
    invoke("loadernext", 0.5);
}

void HorseSelectionCH03::loadernext() { engine::Engine::current().load_scene(scenes::ModeSelection); }

void HorseSelectionCH03::ButtonBack() {
    engine::Engine::current().load_scene(scenes::MainMenu);
    click_sound();
}

// Needs an AudioSource on this same node.
void HorseSelectionCH03::click_sound() { node().get<engine::AudioSource>().play_one_shot(buttonSound); }

AT_REGISTER(HorseSelectionCH03, s) {
    s.field("buttonSound", &HorseSelectionCH03::buttonSound);
    s.field("Specifications", &HorseSelectionCH03::Specifications);
    s.field("Cars", &HorseSelectionCH03::Cars);
    s.field("nextbtn", &HorseSelectionCH03::nextbtn);
    s.field("prev", &HorseSelectionCH03::prev);
    s.field("Selectbtn", &HorseSelectionCH03::Selectbtn);
    s.field("lockbutton", &HorseSelectionCH03::lockbutton);
    s.field("locktext", &HorseSelectionCH03::locktext);
    s.field("GOList", &HorseSelectionCH03::GOList);
    s.field("_currentID", &HorseSelectionCH03::_currentID);
    s.field("levelOpen", &HorseSelectionCH03::levelOpen);
    s.field("manager", &HorseSelectionCH03::manager);
    s.field("textselect", &HorseSelectionCH03::textselect);
    s.field("GOLocationSpot", &HorseSelectionCH03::GOLocationSpot);
    s.field("isLocked", &HorseSelectionCH03::isLocked);
    s.op("Nextbtn", &HorseSelectionCH03::Nextbtn);
    s.op("Prevbtn", &HorseSelectionCH03::Prevbtn);
    s.op("ButtonNexLevel", &HorseSelectionCH03::ButtonNexLevel);
    s.op("loadernext", &HorseSelectionCH03::loadernext);
    s.op("ButtonBack", &HorseSelectionCH03::ButtonBack);
}

}  // namespace game

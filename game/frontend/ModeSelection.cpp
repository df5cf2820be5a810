/*
 * Handles the mode selection screen. A mode button records its choice in the save store, a back
 * button swaps a mode's panel for the mode list, and two handlers load another scene. The choice
 * is not kept in the object: it lives in the store as one flag per mode, next to a separate number
 * under keys::MODE, and writing the one does not update the other.
 */
#include "game/frontend/ModeSelection.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"

#include <string>

namespace game {

// Writes the whole kModes table, not just the chosen row, so the flag of the previous choice is
// cleared in the same pass: choosing Cow stores 1 for Cow and 0 for the rest.
void write_mode_flags(AnimalMode chosen) {
    auto& store = engine::save_store();
    for (const auto& m : kModes) store.set_int(m.flag, m.mode == chosen ? 1 : 0);
}

void ModeSelection::_horsemood() { write_mode_flags(AnimalMode::Horse); }
void ModeSelection::_lionemood() { write_mode_flags(AnimalMode::Lion); }
void ModeSelection::_sheepemood() { write_mode_flags(AnimalMode::Sheep); }
void ModeSelection::_cowmood() { write_mode_flags(AnimalMode::Cow); }
void ModeSelection::_Deermood() { write_mode_flags(AnimalMode::Deer); }

void ModeSelection::_Dogmood() {
    // Read before write_mode_flags runs, so the event carries the value from before this tap.
    if (Vex_AdIDs::Check_Analytics)
        LogAnalyticsEvent("modenumber" + std::to_string(engine::save_store().get_int(keys::MHorse)));
    write_mode_flags(AnimalMode::Dog);
}

// Stores the number as given, with no range check, and leaves the mode flags alone.
void ModeSelection::SetingMode(int i) { engine::save_store().set_int(keys::MODE, i); }

void ModeSelection::_back() { engine::Engine::current().load_scene(scenes::MainMenu); }

// The six back handlers share this and differ just in the panel they pass.
void ModeSelection::close(engine::Ref<engine::Node>& panel) {
    panel->set_active(false);
    ModeScrol->set_active(true);
}

void ModeSelection::horback() { close(hor); }
void ModeSelection::liback() { close(li); }
void ModeSelection::sheback() { close(she); }
void ModeSelection::cowback() { close(cow); }
void ModeSelection::deerback() { close(deer); }
void ModeSelection::dogback() { close(dog); }

void ModeSelection::sheephelimode() {
    // No mode flag is written on this path; the flags stay as the last choice left them.
    loadingpanel->set_active(true);
    engine::Engine::current().load_scene(scenes::HeliLevelSelection);
}

AT_REGISTER(ModeSelection, s) {
    s.field("hor", &ModeSelection::hor);
    s.field("li", &ModeSelection::li);
    s.field("she", &ModeSelection::she);
    s.field("cow", &ModeSelection::cow);
    s.field("deer", &ModeSelection::deer);
    s.field("dog", &ModeSelection::dog);
    s.field("ModeScrol", &ModeSelection::ModeScrol);
    s.field("loadingpanel", &ModeSelection::loadingpanel);
    s.op("_horsemood", &ModeSelection::_horsemood);
    s.op("_lionemood", &ModeSelection::_lionemood);
    s.op("_sheepemood", &ModeSelection::_sheepemood);
    s.op("_cowmood", &ModeSelection::_cowmood);
    s.op("_Deermood", &ModeSelection::_Deermood);
    s.op("_Dogmood", &ModeSelection::_Dogmood);
    s.op("SetingMode", &ModeSelection::SetingMode);
    s.op("_back", &ModeSelection::_back);
    s.op("horback", &ModeSelection::horback);
    s.op("liback", &ModeSelection::liback);
    s.op("sheback", &ModeSelection::sheback);
    s.op("cowback", &ModeSelection::cowback);
    s.op("deerback", &ModeSelection::deerback);
    s.op("dogback", &ModeSelection::dogback);
    s.op("sheephelimode", &ModeSelection::sheephelimode);
}

}  // namespace game

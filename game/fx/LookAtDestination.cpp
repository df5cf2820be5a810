/*
 * Picks the destination once at start-up and turns towards it on each update; a level stored later
 * has no effect until start() runs again.
 */
#include "game/fx/LookAtDestination.h"

#include "engine/store/StoreSystem.h"
#include "game/fx/Facing.h"
#include "game/state/Keys.h"
#include "game/state/Registration.h"

namespace game {

// The stored number is a zero-based index and must lie within `Destination`.
void LookAtDestination::start() { target = &*Destination[engine::save_store().get_int(keys::currentlevel)]; }

void LookAtDestination::update() {
    if (engine::Node* t = target.try_get()) face(node(), *t);
}

AT_REGISTER_AS(LookAtDestination, "LookAtDestination", s) {
    s.field("Destination", &LookAtDestination::Destination);
    s.field("target", &LookAtDestination::target);
}

}  // namespace game

/*
 * Polls the truck's bay reading every update and turns it into text; an empty text hides the box
 * and leaves the label's last words untouched.
 */
#include "game/missions/BayHint.h"

#include "engine/ui/Text.h"
#include "game/missions/MissionTruck.h"
#include "game/state/Registration.h"

#include <string>

namespace game {

void BayHint::update() {
    const std::string hint = bay_hint_text(truck->bay_reading());
    box->set_active(!hint.empty());
    if (!hint.empty()) label->set_text(hint);
}

AT_REGISTER(BayHint, s) {
    s.field("truck", &BayHint::truck);
    s.field("box", &BayHint::box);
    s.field("label", &BayHint::label);
}

}  // namespace game

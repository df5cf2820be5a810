/*
 * Leaves the first node of `_levels` active and switches the rest off; the group needs at least
 * one entry.
 */
#include "game/fx/FirstOfGroup.h"

#include "game/state/Registration.h"

namespace game {

void FirstOfGroup::show_first() {
    _levels[0]->set_active(true);
    for (int i = 1; i < _levels.length(); ++i) _levels[i]->set_active(false);
}

AT_REGISTER_AS(FirstOfGroup, "transparenteffect", s) {
    s.field("_levels", &FirstOfGroup::_levels);
    s.op("_transparenteffect", &FirstOfGroup::show_first);
}

}  // namespace game

/*
 * Plays the configured click once per call on the given source, after storing the same clip name
 * on that source; both come from scene data.
 */
#include "game/fx/soundmanager.h"

#include "engine/core/Registry.h"

namespace game {

void soundmanager::btnclicksound() {
    _audiosource->clip = _btnsound;
    _audiosource->play_one_shot(_btnsound);
}

AT_REGISTER(soundmanager, s) {
    s.field("_audiosource", &soundmanager::_audiosource);
    s.field("_btnsound", &soundmanager::_btnsound);
    s.op("btnclicksound", &soundmanager::btnclicksound);
}

}  // namespace game

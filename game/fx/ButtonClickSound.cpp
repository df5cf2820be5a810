/*
 * Plays the configured click through the given audio source when its operation is called. The clip
 * name is also left on the source, so that source's previous clip setting is replaced.
 */
#include "game/fx/ButtonClickSound.h"

#include "game/state/Registration.h"

namespace game {

void ButtonClickSound::btnclicksound() {
    _audiosource->clip = _btnsound;
    _audiosource->play_one_shot(_btnsound);
}

AT_REGISTER_AS(ButtonClickSound, "soundmanager", s) {
    s.field("_audiosource", &ButtonClickSound::_audiosource);
    s.field("_btnsound", &ButtonClickSound::_btnsound);
    s.op("btnclicksound", &ButtonClickSound::btnclicksound);
}

}  // namespace game

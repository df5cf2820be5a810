/*
 * Turns key presses and app-leave events into runs of the scene's listener lists. An update with a
 * trigger first checks the blockers, which hold back leaving as well as the keys. The panel's own
 * active flag then picks the list, so no separate paused state is kept.
 */
#include "game/hud/PauseKeys.h"

#include "engine/input/Input.h"
#include "engine/ui/UiListeners.h"
#include "game/state/Registration.h"

namespace game {

bool PauseKeys::pressed_this_frame() {
    using engine::Input;
    return Input::get_key_down(engine::Key::Escape) || Input::get_key_down(engine::Key::P) ||
           Input::get_pad_button_down(engine::PadButton::Back);
}

void PauseKeys::update() {
    // Leaving the game (background, focus lost, hidden tab) pauses it; it never resumes it.
    const bool left = engine::Input::get_app_left();
    if (!left && !pressed_this_frame()) return;
    for (const auto& b : blockers)
        if (const engine::Node* n = b.try_get(); n && n->active_in_hierarchy()) return;
    // Handled before the toggle, so leaving with the panel already open does nothing instead of
    // running on_resume.
    if (left) {
        if (!pause_panel->active_self()) engine::run_listeners(on_pause, *this, "on_pause");
        return;
    }
    if (pause_panel->active_self())
        engine::run_listeners(on_resume, *this, "on_resume");
    else
        engine::run_listeners(on_pause, *this, "on_pause");
}

AT_REGISTER_AS(PauseKeys, "PauseKeys", s) {
    s.field("pause_panel", &PauseKeys::pause_panel);
    s.field("on_pause", &PauseKeys::on_pause);
    s.field("on_resume", &PauseKeys::on_resume);
    s.field("blockers", &PauseKeys::blockers);
}

}  // namespace game

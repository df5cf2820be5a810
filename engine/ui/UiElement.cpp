/*
 * Counts the pointers holding a control, so that pressed_event runs on the first press and
 * released_event on the last release.
 */
#include "engine/ui/UiElement.h"

namespace engine {

glm::vec4 Selectable::tint() const {
    if (!interactable) return disabled_color;
    return pressed() ? pressed_color : normal_color;
}

void Selectable::press() {
    if (presses_++ == 0) pressed_event();
}

void Selectable::release(bool inside) {
    if (presses_ == 0) return;
    if (--presses_ == 0) {
        released_event(inside && can_interact());
        press_ended();
    }
}

void Selectable::slide_away() {
    sliding_away_ = true;
    release(false);
    sliding_away_ = false;
}

void Selectable::cancel_press() {
    if (presses_ == 0) return;
    // Zeroed before the hook runs, so pressed() is already false inside press_ended.
    presses_ = 0;
    press_ended();
}

void Selectable::on_disable() { cancel_press(); }

}  // namespace engine

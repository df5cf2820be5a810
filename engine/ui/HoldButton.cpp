/*
 * Passes the start and end of a press to the current Input, doing nothing when there is none. The
 * start gives component and button name; the end gives only the component.
 */
#include "engine/ui/HoldButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace engine {

void HoldButton::pressed_event() {
    if (Input* in = Input::current()) in->hold_button(this, button);
}

void HoldButton::press_ended() {
    if (Input* in = Input::current()) in->release_button(this);
}

AT_REGISTER(HoldButton, s) {
    s.field("button", &HoldButton::button);
    s.field("interactable", &HoldButton::interactable);
    s.field("normal_color", &HoldButton::normal_color);
    s.field("pressed_color", &HoldButton::pressed_color);
}

}  // namespace engine

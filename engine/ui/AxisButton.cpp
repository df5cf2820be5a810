/*
 * Turns presses of an on-screen control into holds on an input axis. The button's own address
 * identifies the hold, so letting go needs neither axis nor value; without a current Input both do
 * nothing.
 */
#include "engine/ui/AxisButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace engine {

void AxisButton::pressed_event() {
    if (Input* in = Input::current()) in->hold_axis(this, axis, value);
}

void AxisButton::press_ended() {
    if (Input* in = Input::current()) in->release_axis(this);
}

AT_REGISTER(AxisButton, s) {
    s.field("axis", &AxisButton::axis);
    s.field("value", &AxisButton::value);
    s.field("interactable", &AxisButton::interactable);
    s.field("normal_color", &AxisButton::normal_color);
    s.field("pressed_color", &AxisButton::pressed_color);
}

}  // namespace engine

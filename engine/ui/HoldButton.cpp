#include "engine/ui/HoldButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
// Found, not created: presses arrive while the engine runs its systems.
Input* input_of(const Component& c) {
    Engine* e = c.node().engine();
    return e ? e->find_system<Input>() : nullptr;
}
}  // namespace

void HoldButton::pressed_event() {
    if (Input* in = input_of(*this)) in->hold_button(this, button);
}

void HoldButton::press_ended() {
    if (Input* in = input_of(*this)) in->release_button(this);
}

AT_REGISTER(HoldButton, s) {
    s.field("button", &HoldButton::button);
    s.field("interactable", &HoldButton::interactable);
    s.field("normal_color", &HoldButton::normal_color);
    s.field("pressed_color", &HoldButton::pressed_color);
}

}  // namespace engine

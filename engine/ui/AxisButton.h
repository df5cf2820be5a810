#pragma once
// AxisButton: an on-screen control that holds an input axis at `value` while pressed, as
// on a phone (the left steering button holds "Horizontal" at -1, the gas pedal "Vertical"
// at 1). Several buttons on one axis add up. Letting go, deactivating or disabling it lets
// the axis go.
#include "engine/ui/UiElement.h"

#include <string>

namespace engine {

class AxisButton : public Selectable {
public:
    std::string axis = "Horizontal";
    float value = 1.0f;

protected:
    void pressed_event() override;
    void press_ended() override;
};

}  // namespace engine

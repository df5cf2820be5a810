#pragma once
// HoldButton: an on-screen button whose state scripts read while it is held:
// `held()` on the component, or Input::get_button(button) by name.
#include "engine/ui/UiElement.h"

#include <string>

namespace engine {

class HoldButton : public Selectable {
public:
    std::string button = "Fire";
    bool held() const { return pressed(); }

protected:
    void pressed_event() override;
    void press_ended() override;
};

}  // namespace engine

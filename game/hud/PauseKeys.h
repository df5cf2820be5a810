#pragma once
// Pause from the keyboard and the gamepad: Esc or P (and a gamepad's back button) pause the
// mission when its pause panel is closed and resume it when the panel is open. The operations
// called are the scene's own pause and resume buttons' operations, so the keys do exactly what
// the buttons do. While one of the `blockers` is up (the level-complete, fail or time-up panels)
// the keys do nothing: a finished level is not paused or resumed. Leaving the game (it goes to
// the background, loses the focus or its browser tab is hidden) pauses it the same way.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class PauseKeys : public engine::Behaviour {
public:
    engine::Ref<engine::Node> pause_panel;
    engine::Array<std::string> on_pause;   // listener entries, "path#Type.operation"
    engine::Array<std::string> on_resume;
    engine::Array<engine::Ref<engine::Node>> blockers;

    void update() override;

    // Whether the pause keys or the pad's back button went down this frame.
    static bool pressed_this_frame();
};

}  // namespace game

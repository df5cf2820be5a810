/*
 * Starts the shared progress-bar load for the vehicle demonstration scene, with a callback that
 * logs a text field.
 */
#include "game/flow/Async_Loading.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/SceneNames.h"

namespace game {

void Async_Loading::loadButton() {
    // At 0.2 per second an empty bar fills in 1 / 0.2 = 5 seconds. The callback reads m_Text anew
    // each frame through this, so m_Text must be set.
    start_routine(progress_bar_load(loadingSlider, loadingText, scenes::VehicleDemo, 0.2f,
                                    [this] { engine::Log::info("Pro :" + m_Text->text); }));
}

AT_REGISTER(Async_Loading, s) {
    s.field("m_Text", &Async_Loading::m_Text);
    s.field("m_Button", &Async_Loading::m_Button);
    s.field("loadingSlider", &Async_Loading::loadingSlider);
    s.field("loadCheck", &Async_Loading::loadCheck);
    s.field("loadingText", &Async_Loading::loadingText);
    s.op("loadButton", &Async_Loading::loadButton);
}

}  // namespace game

/*
 * Answers a button by starting a routine that loads the vehicle demo scene, handing it the slider
 * and text for progress.
 */
#include "game/flow/AsyncLoader.h"

#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/SceneNames.h"

namespace game {

void AsyncLoader::load_button() {
    // The callback reads m_Text when it runs, not at the press, so this object and its text must
    // still exist then.
    start_routine(progress_bar_load(loadingSlider, loadingText, scenes::VehicleDemo, 0.2f,
                                    [this] { engine::Log::info("Pro :" + m_Text->text); }));
}

AT_REGISTER_AS(AsyncLoader, "Async_Loading", s) {
    s.field("m_Text", &AsyncLoader::m_Text);
    s.field("m_Button", &AsyncLoader::m_Button);
    s.field("loadingSlider", &AsyncLoader::loadingSlider);
    s.field("loadCheck", &AsyncLoader::loadCheck);
    s.field("loadingText", &AsyncLoader::loadingText);
    s.op("loadButton", &AsyncLoader::load_button);
}

}  // namespace game

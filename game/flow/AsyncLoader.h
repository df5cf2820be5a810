#pragma once
// A stand-alone loader: the background load with a progress bar, filling in 5 seconds, for
// the vehicle package's demonstration scene. No screen of the game uses it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

class AsyncLoader : public engine::Behaviour {
public:
    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::Button> m_Button;
    engine::Ref<engine::Slider> loadingSlider;
    bool loadCheck = false;  // kept for the scene; the load does not read it
    engine::Ref<engine::Text> loadingText;

    // Starts the load; every frame it also logs "Pro :" with the text of m_Text.
    void load_button();
};

}  // namespace game

#pragma once
// The main menu of scene "MainMenu": the player profile (offered once, on the very first
// visit), the play button, the exit confirmation, quit, and three web pages.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace game {

class MainMenu : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _exitpannel;
    engine::Ref<engine::Node> UserPanel;
    engine::Ref<engine::Text> UserName;
    engine::Ref<engine::Text> UserAge;
    engine::Ref<engine::InputField> userfield;
    engine::Ref<engine::InputField> ageField;

    // First visit: marks the profile as offered and opens its panel. Shows the stored name
    // and age, and keeps the screen awake.
    void start() override;
    // Stores name and age as typed when both are filled, shows them, closes the panel.
    void SaveProfile();
    void _play();
    void _exit();
    void no();
    void yes();
    void _rateus();
    void _moregame();
    void _Privacy();
};

}  // namespace game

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
    // The profile panel's line that says what is wrong with the typed name or age.
    engine::Ref<engine::Text> profileMessage;

    static constexpr int kYoungestAge = 3;
    static constexpr int kOldestAge = 120;
    // What is wrong with a typed name and age ("" when both are fine): a name is needed, and
    // an age made of digits within kYoungestAge..kOldestAge.
    static std::string profile_problem(const std::string& name, const std::string& age);

    // First visit: marks the profile as offered and opens its panel. Shows the stored name
    // and age, and keeps the screen awake.
    void start() override;
    // Stores name and age as typed when both are filled, shows them, closes the panel.
    void save_profile();
    // The profile panel's save button: says what is wrong, or saves (save_profile).
    void save_checked_profile();
    // Bound to the age field's changes: keeps digits only.
    void age_typed();
    void play();
    void exit_game();
    void no();
    void yes();
    void rate_us();
    void more_games();
    void privacy();
};

}  // namespace game

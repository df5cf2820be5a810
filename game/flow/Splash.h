#pragma once
// The consent splash, the app's first scene. On the very first run it shows the consent
// panel and waits for agree; then the company picture and the game picture fade in and out
// for 16 seconds, and the scene at index 1 of the scene list (the main menu) loads. Agreeing
// stores the consent and starts the advertising service; later launches go straight into the
// pictures and start the service at start-up. Coming back to the splash within the same run
// goes on to index 1 at once.
//
// A picture ("sprite") is a UI node built of parts. The splash picture `startimage` carries
// an Animator with the triggers "fadeout" and "fadein" and a child "Image", the picture slot:
// putting `GameImg` on it shows `GameImg` there and hides what the slot showed before.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class SplashScreen : public engine::Behaviour {
public:
    engine::Ref<engine::Node> startimage;
    engine::Ref<engine::Node> AddLoder;  // optional
    engine::Ref<engine::Node> PrivacyObj;
    engine::Ref<engine::Node> NativeBan;
    std::string filePath;   // not read
    std::string imagePath;  // not read
    engine::Ref<engine::Node> tempaddsprite;  // not read
    engine::Ref<engine::Node> AccImg;         // not read
    engine::Ref<engine::Node> GameImg;
    std::string privacyPage = "privacy";  // the web page's name in content/config.json

    void awake() override;
    void start() override;
    void update() override;  // after the first run, a tap skips the pictures
    void on_agree();
    void on_privacy();
    void on_native_banner_run();
    // The steps of the sequence, each scheduled by name by the one before.
    void companyimagefadein();
    void load_gameimage();
    void gameimagefadein();

private:
    void sequence();
    void trigger(const char* name);
    bool leaving_ = false;
    bool skippable_ = false;  // the pictures of a launch whose consent was given before
};

}  // namespace game

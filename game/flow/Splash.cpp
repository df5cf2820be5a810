/*
 * Runs the consent splash as a chain of timed steps. awake() picks the path: a second visit in the
 * same run leaves at once, stored consent starts the pictures, and otherwise nothing moves until
 * on_agree(). sequence() schedules companyimagefadein(), which schedules load_gameimage(), which
 * schedules gameimagefadein(), and that last step loads the first game screen. The leaving_ flag
 * keeps start() and update() from acting once awake() or a tap has begun the departure.
 */
#include "game/flow/Splash.h"

#include "engine/anim/Animator.h"
#include "engine/core/ContentFault.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/AdFacade.h"
#include "game/state/AppRun.h"
#include "game/state/Keys.h"

namespace game {

namespace {
constexpr int kFirstScreen = 1;  // the game's own screens begin at this index of the scene list
}

void SplashScreen::awake() {
    if (app_run().splash_shown) {
        // Makes start() return early too, so a second visit does not initialise the ads again.
        leaving_ = true;
        engine::Engine::current().load_scene(kFirstScreen);
        return;
    }
    app_run().splash_shown = true;
    if (engine::save_store().get_int(keys::GDPRConsentAd) == 1) {
        // Set only here, so a player who has just pressed agree cannot tap past the pictures.
        skippable_ = true;
        sequence();
    }
}

void SplashScreen::update() {
    const engine::Input* input = engine::Input::current();
    if (!skippable_ || leaving_ || !input || !input->pointer_pressed_this_frame()) return;
    leaving_ = true;
    engine::Engine::current().load_scene(kFirstScreen);
}

// Covers launches with consent already stored; on a first run on_agree() makes this call instead.
void SplashScreen::start() {
    if (leaving_) return;
    if (engine::save_store().get_int(keys::GDPRConsentAd) != 1) return;
    if (AdFacade* ads = AdFacade::find()) ads->initialize_ads();
}

void SplashScreen::on_agree() {
    engine::save_store().set_int(keys::GDPRConsentAd, 1);
    if (AdFacade* ads = AdFacade::find()) ads->initialize_ads();
    sequence();
}

void SplashScreen::on_privacy() { engine::Platform::open_configured_url(privacyPage); }

void SplashScreen::on_native_banner_run() { NativeBan->set_active(true); }

void SplashScreen::sequence() {
    PrivacyObj->set_active(false);
    startimage->set_active(true);
    if (AddLoder.try_get()) AddLoder->set_active(true);
    trigger("fadeout");
    // The string must match an operation registered below. The delays add up to 3 + 6 + 7 = 16
    // seconds from here to the scene load.
    invoke("companyimagefadein", 3.0);
}

void SplashScreen::companyimagefadein() {
    trigger("fadein");
    invoke("load_gameimage", 6.0);
}

void SplashScreen::load_gameimage() {
    engine::Node* found = startimage->find_child("Image");
    // The dereference that follows relies on content_fault not returning.
    if (!found) engine::content_fault("startimage has no picture slot \"Image\"");
    engine::Node& slot = *found;
    engine::Node& picture = *GameImg;
    if (picture.parent() != &slot) picture.set_parent(&slot, false);
    // Must follow the reparenting: the loop visits only the slot's children, showing the picture
    // and hiding its siblings in one pass.
    for (const auto& child : slot.children()) child->set_active(child.get() == &picture);
    trigger("fadeout");
    invoke("gameimagefadein", 7.0);
}

void SplashScreen::gameimagefadein() {
    trigger("fadein");
    engine::Engine::current().load_scene(kFirstScreen);
}

void SplashScreen::trigger(const char* name) { startimage->get<engine::Animator>().set_trigger(name); }

AT_REGISTER_AS(SplashScreen, "StartImagecontroller", s) {
    s.field("startimage", &SplashScreen::startimage);
    s.field("AddLoder", &SplashScreen::AddLoder);
    s.field("PrivacyObj", &SplashScreen::PrivacyObj);
    s.field("NativeBan", &SplashScreen::NativeBan);
    s.field("filePath", &SplashScreen::filePath);
    s.field("imagePath", &SplashScreen::imagePath);
    s.field("tempaddsprite", &SplashScreen::tempaddsprite);
    s.field("AccImg", &SplashScreen::AccImg);
    s.field("GameImg", &SplashScreen::GameImg);
    s.field("privacyPage", &SplashScreen::privacyPage);
    s.op("On_AgreeButton", &SplashScreen::on_agree);
    s.op("On_PrivacyButton", &SplashScreen::on_privacy);
    s.op("On_NativeBanRun", &SplashScreen::on_native_banner_run);
    s.op("companyimagefadein", &SplashScreen::companyimagefadein);
    s.op("load_gameimage", &SplashScreen::load_gameimage);
    s.op("gameimagefadein", &SplashScreen::gameimagefadein);
}

}  // namespace game

/*
 * Runs the consent gate and the timed picture sequence that lead into the first game screen.
 * awake() picks the path: a repeat visit leaves at once, stored consent starts the sequence, and
 * otherwise everything waits for On_AgreeButton(). The sequence is a chain of delayed calls by
 * name, each step firing an animator trigger and scheduling the next. The static firstcount
 * carries the memory of an earlier visit across scene loads.
 */
#include "game/flow/StartImagecontroller.h"

#include "engine/anim/Animator.h"
#include "engine/core/ClassState.h"
#include "engine/core/ContentFault.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_Ads.h"
#include "game/state/Keys.h"

namespace game {

int StartImagecontroller::firstcount = 0;
// Back at 0, the next awake() counts as the first visit of a run again.
AT_CLASS_STATE_RESET(StartImagecontroller) { StartImagecontroller::firstcount = 0; }

namespace {
constexpr int kFirstScreen = 1;  // the game's own screens begin at this index of the scene list
}

void StartImagecontroller::awake() {
    if (firstcount != 0) {
        // start() checks this flag, so a splash that is already on its way out does not start the
        // advertising service.
        leaving_ = true;
        engine::Engine::current().load_scene(kFirstScreen);
        return;
    }
    firstcount = 1;
    if (engine::save_store().get_int(keys::GDPRConsentAd) == 1) sequence();
}

void StartImagecontroller::start() {
    if (leaving_) return;
    if (engine::save_store().get_int(keys::GDPRConsentAd) != 1) return;
    // find() may give null; the splash then carries on without advertising.
    if (Vex_Ads* ads = Vex_Ads::find()) ads->initializeAds();
}

void StartImagecontroller::On_AgreeButton() {
    // Recorded before the sequence begins, so a later launch finds 1 in awake() and skips the wait
    // for the button.
    engine::save_store().set_int(keys::GDPRConsentAd, 1);
    if (Vex_Ads* ads = Vex_Ads::find()) ads->initializeAds();
    sequence();
}

void StartImagecontroller::On_PrivacyButton() { engine::Platform::open_configured_url(privacyPage); }

void StartImagecontroller::On_NativeBanRun() { NativeBan->set_active(true); }

// Reached from awake() when consent is stored, or from On_AgreeButton(). The delays of the chain
// add up to 3 + 6 + 7 = 16 seconds.
void StartImagecontroller::sequence() {
    PrivacyObj->set_active(false);
    startimage->set_active(true);
    if (AddLoder.try_get()) AddLoder->set_active(true);
    trigger("fadeout");
    invoke("companyimagefadein", 3.0);
}

void StartImagecontroller::companyimagefadein() {
    trigger("fadein");
    invoke("load_gameimage", 6.0);
}

void StartImagecontroller::load_gameimage() {
    // A missing slot is reported as a content fault before the pointer is dereferenced below.
    engine::Node* found = startimage->find_child("Image");
    if (!found) engine::content_fault("startimage has no picture slot \"Image\"");
    engine::Node& slot = *found;
    engine::Node& picture = *GameImg;
    if (picture.parent() != &slot) picture.set_parent(&slot, false);
    // Runs after the reparenting, so GameImg is among the children and is the one left switched
    // on.
    for (const auto& child : slot.children()) child->set_active(child.get() == &picture);
    trigger("fadeout");
    invoke("gameimagefadein", 7.0);
}

void StartImagecontroller::gameimagefadein() {
    trigger("fadein");
    engine::Engine::current().load_scene(kFirstScreen);
}

void StartImagecontroller::trigger(const char* name) { startimage->get<engine::Animator>().set_trigger(name); }

AT_REGISTER(StartImagecontroller, s) {
    s.field("startimage", &StartImagecontroller::startimage);
    s.field("AddLoder", &StartImagecontroller::AddLoder);
    s.field("PrivacyObj", &StartImagecontroller::PrivacyObj);
    s.field("NativeBan", &StartImagecontroller::NativeBan);
    s.field("filePath", &StartImagecontroller::filePath);
    s.field("imagePath", &StartImagecontroller::imagePath);
    s.field("tempaddsprite", &StartImagecontroller::tempaddsprite);
    s.field("AccImg", &StartImagecontroller::AccImg);
    s.field("GameImg", &StartImagecontroller::GameImg);
    s.field("privacyPage", &StartImagecontroller::privacyPage);
    s.op("On_AgreeButton", &StartImagecontroller::On_AgreeButton);
    s.op("On_PrivacyButton", &StartImagecontroller::On_PrivacyButton);
    s.op("On_NativeBanRun", &StartImagecontroller::On_NativeBanRun);
    // invoke() finds the three steps by these names, so they must match the strings passed to it
    // above.
    s.op("companyimagefadein", &StartImagecontroller::companyimagefadein);
    s.op("load_gameimage", &StartImagecontroller::load_gameimage);
    s.op("gameimagefadein", &StartImagecontroller::gameimagefadein);
}

}  // namespace game

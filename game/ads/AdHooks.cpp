/*
 * Ties ad calls to the life of scene nodes: when a node is enabled, disabled or destroyed, its
 * hook asks the Vex_Ads facade to show or hide something, and the button hooks open store pages on
 * a click. Ad hooks look the facade up afresh at each event and skip the call when the helper
 * returns nullptr. Two further hooks never call the facade and just switch other nodes off and on.
 */
#include "game/ads/AdHooks.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/platform/AdService.h"
#include "game/ads/Vex_Ads.h"

namespace game {
namespace {

// Placement of the interstitial that a loading screen fires.
constexpr char kLoadingInterstitial[] = "MainMenu";

// Shared by all the hooks, so the one warning names only the first hook that found no facade.
bool g_said_no_facade = false;

// The facade, or nullptr after one line in the log (once per run).
Vex_Ads* facade(const engine::Component& hook, const char* hook_name) {
    if (Vex_Ads* ads = Vex_Ads::find()) return ads;
    bool& said = g_said_no_facade;
    if (!said) {
        engine::Log::warningf("{} on {}: no Vex_Ads in the game, so no ads (the splash puts one up)", hook_name,
                              hook.node().path());
        said = true;
    }
    return nullptr;
}

}  // namespace

AT_CLASS_STATE_RESET(AdHooks) { g_said_no_facade = false; }

// Static, so the mark outlives any single hook and its scene; the class state reset is what clears
// it.
bool BackToMainMenuAd::isBack = false;
AT_CLASS_STATE_RESET(BackToMainMenuAd) { BackToMainMenuAd::isBack = false; }

BannerHook::BannerHook() : bannerView(engine::AdService::create_banner_view()) {}

void Vex_LoadingAd::on_enable() {
    if (Vex_Ads* ads = facade(*this, "Vex_LoadingAd")) {
        ads->ShowInterstitial(kLoadingInterstitial);
        ads->ShowSmartBanner(bannerView, BigBan_place);
    }
}
void Vex_LoadingAd::on_disable() {
    if (Vex_Ads* ads = facade(*this, "Vex_LoadingAd")) ads->ShowSmartBanner(bannerView, SmartBan_place);
}
// The small banner that on_disable puts up does not depend on the node staying enabled, so
// destruction takes it down.
void Vex_LoadingAd::on_destroy() {
    if (Vex_Ads* ads = facade(*this, "Vex_LoadingAd")) ads->HideBanner(bannerView);
}

void Vex_PanelAds::on_enable() {
    if (Vex_Ads* ads = facade(*this, "Vex_PanelAds")) ads->ShowSmartBanner(bannerView, BigBan_place);
}
// Uses the same view number as on_enable: the facade hides the view before showing it, so the big
// banner gives way to the small one.
void Vex_PanelAds::on_disable() {
    if (Vex_Ads* ads = facade(*this, "Vex_PanelAds")) ads->ShowSmartBanner(bannerView, SmartBan_place);
}

void ShowSmartBanner::on_enable() {
    if (Vex_Ads* ads = facade(*this, "ShowSmartBanner")) ads->ShowSmartBanner(bannerView, SmartBan_place);
}
void ShowSmartBanner::on_disable() {
    if (Vex_Ads* ads = facade(*this, "ShowSmartBanner")) ads->HideBanner(bannerView);
}
void ShowSmartBanner::on_destroy() {
    if (Vex_Ads* ads = facade(*this, "ShowSmartBanner")) ads->HideBanner(bannerView);
}

void SelectionSceneAds::on_enable() {
    if (Vex_Ads* ads = facade(*this, "SelectionSceneAds")) ads->ShowInterstitial(placeholderName);
}

void BackToMainMenuAd::on_enable() {
    // Only the interstitial hangs on this test; the mark below is set either way, even with no
    // facade. First enable: isBack is false, nothing is requested, it becomes true. Second enable:
    // an interstitial is requested.
    if (isBack)
        if (Vex_Ads* ads = facade(*this, "BackToMainMenuAd")) ads->ShowInterstitial(placeholderName);
    isBack = true;
}

void Adson_Off::on_enable() {
    for (auto& n : adsonoff) n->set_active(false);
}
void Adson_Off::on_disable() {
    for (auto& n : adsonoff) n->set_active(true);
}

void Adsonoff::on_enable() { ads->set_active(false); }
void Adsonoff::on_disable() { ads->set_active(true); }

// The store pages open even when no facade is up: they need no started service.
void RateUS::start() {
    RateUSButton = &node().get<engine::Button>();
    // The handler captures nothing and looks the facade up at the click, so one that came up after
    // start is still used.
    RateUSButton->add_on_click([] {
        if (Vex_Ads* ads = Vex_Ads::find())
            ads->RateUs();
        else
            Vex_Ads::open_store_page();
    });
}

void MoreGames::start() {
    MoreAppsButton = &node().get<engine::Button>();
    MoreAppsButton->add_on_click([] {
        if (Vex_Ads* ads = Vex_Ads::find())
            ads->MoreApps();
        else
            Vex_Ads::open_developer_page();
    });
}

// bannerView is not registered, since the BannerHook constructor sets it.
AT_REGISTER(Vex_LoadingAd, s) {
    s.field("BigBan_place", &Vex_LoadingAd::BigBan_place);
    s.field("SmartBan_place", &Vex_LoadingAd::SmartBan_place);
}
AT_REGISTER(Vex_PanelAds, s) {
    s.field("BigBan_place", &Vex_PanelAds::BigBan_place);
    s.field("SmartBan_place", &Vex_PanelAds::SmartBan_place);
}
AT_REGISTER(ShowSmartBanner, s) { s.field("SmartBan_place", &ShowSmartBanner::SmartBan_place); }
AT_REGISTER(SelectionSceneAds, s) { s.field("placeholderName", &SelectionSceneAds::placeholderName); }
AT_REGISTER(BackToMainMenuAd, s) {
    s.field("sceneIndex", &BackToMainMenuAd::sceneIndex);
    s.field("placeholderName", &BackToMainMenuAd::placeholderName);
}
AT_REGISTER(Adson_Off, s) { s.field("adsonoff", &Adson_Off::adsonoff); }
AT_REGISTER(Adsonoff, s) { s.field("ads", &Adsonoff::ads); }
AT_REGISTER(RateUS, s) { s.field("RateUSButton", &RateUS::RateUSButton); }
AT_REGISTER(MoreGames, s) { s.field("MoreAppsButton", &MoreGames::MoreAppsButton); }

}  // namespace game

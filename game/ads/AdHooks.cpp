/*
 * Turns node callbacks and button clicks into ad facade calls. The ad hooks look the facade up
 * afresh in each callback, so none of them keeps a pointer to it, and they pass on their placement
 * text and, for banners, their view id. The node hiders only switch other nodes and need no
 * facade. The button hooks attach a click listener at start and can fall back on the static store
 * page calls.
 */
#include "game/ads/AdHooks.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/platform/AdService.h"
#include "game/ads/AdFacade.h"
#include "game/state/AppRun.h"

namespace game {
namespace {

// Placement of the interstitial that a loading screen fires.
constexpr char kLoadingInterstitial[] = "MainMenu";

// The facade, or nullptr after one line in the log (once per run).
AdFacade* facade(const engine::Component& hook, const char* hook_name) {
    if (AdFacade* ads = AdFacade::find()) return ads;
    // The flag belongs to the app run and not to a hook, so all hooks share it and the warning
    // names only the first one that found no facade.
    bool& said = app_run().no_ad_facade_reported;
    if (!said) {
        engine::Log::warningf("{} on {}: no Vex_Ads in the game, so no ads (the splash puts one up)", hook_name,
                              hook.node().path());
        said = true;
    }
    return nullptr;
}

}  // namespace



// The view id is fetched at construction, so it is set before any callback passes it on. Using the
// same id throughout lets a hook change or hide its own banner.
BannerHook::BannerHook() : bannerView(engine::AdService::create_banner_view()) {}

void LoadingScreenAds::on_enable() {
    if (AdFacade* ads = facade(*this, "Vex_LoadingAd")) {
        ads->show_interstitial(kLoadingInterstitial);
        ads->show_smart_banner(bannerView, BigBan_place);
    }
}
// Disabling moves the same view to the small placement and does not hide it. The banner goes away
// in on_destroy.
void LoadingScreenAds::on_disable() {
    if (AdFacade* ads = facade(*this, "Vex_LoadingAd")) ads->show_smart_banner(bannerView, SmartBan_place);
}
void LoadingScreenAds::on_destroy() {
    if (AdFacade* ads = facade(*this, "Vex_LoadingAd")) ads->hide_banner(bannerView);
}

// show_smart_banner hides the view before showing it, so opening and closing the panel switches
// one view between two placements.
void PanelAds::on_enable() {
    if (AdFacade* ads = facade(*this, "Vex_PanelAds")) ads->show_smart_banner(bannerView, BigBan_place);
}
void PanelAds::on_disable() {
    if (AdFacade* ads = facade(*this, "Vex_PanelAds")) ads->show_smart_banner(bannerView, SmartBan_place);
}
void PanelAds::on_destroy() {
    if (AdFacade* ads = facade(*this, "Vex_PanelAds")) ads->hide_banner(bannerView);
}

void BannerWhileShown::on_enable() {
    if (AdFacade* ads = facade(*this, "ShowSmartBanner")) ads->show_smart_banner(bannerView, SmartBan_place);
}
// Here disabling hides the banner outright, as there is no second placement to return to.
void BannerWhileShown::on_disable() {
    if (AdFacade* ads = facade(*this, "ShowSmartBanner")) ads->hide_banner(bannerView);
}
void BannerWhileShown::on_destroy() {
    if (AdFacade* ads = facade(*this, "ShowSmartBanner")) ads->hide_banner(bannerView);
}

void SelectionSceneAds::on_enable() {
    if (AdFacade* ads = facade(*this, "SelectionSceneAds")) ads->show_interstitial(placeholderName);
}

void BackToMainMenuAd::on_enable() {
    // The flag is read before it is set. On the first enable it is false, so no ad is requested;
    // on the second it is true and the interstitial is requested.
    if (app_run().back_to_menu_seen)
        if (AdFacade* ads = facade(*this, "BackToMainMenuAd")) ads->show_interstitial(placeholderName);
    // Set even when no facade was found, so such an enable still counts as the first one.
    app_run().back_to_menu_seen = true;
}

void AdNodesHider::on_enable() {
    for (auto& n : adsonoff) n->set_active(false);
}
void AdNodesHider::on_disable() {
    // Earlier states are not remembered: a listed node that was inactive before on_enable also
    // becomes active here.
    for (auto& n : adsonoff) n->set_active(true);
}

void AdNodeHider::on_enable() { ads->set_active(false); }
void AdNodeHider::on_disable() { ads->set_active(true); }

// The store pages open even when no facade is up: they need no started service.
void RateUsButton::start() {
    // Replaces whatever the scene stored in the registered field with the button on this hook's
    // own node.
    RateUSButton = &node().get<engine::Button>();
    // The listener captures nothing and looks the facade up at click time, so it copes with one
    // that appears or goes away after start. It calls find directly, which keeps a missing facade
    // out of the log.
    RateUSButton->add_on_click([] {
        if (AdFacade* ads = AdFacade::find())
            ads->rate_us();
        else
            AdFacade::open_store_page();
    });
}

// Works as RateUsButton does, with the developer page as its target.
void MoreGamesButton::start() {
    MoreAppsButton = &node().get<engine::Button>();
    MoreAppsButton->add_on_click([] {
        if (AdFacade* ads = AdFacade::find())
            ads->more_apps();
        else
            AdFacade::open_developer_page();
    });
}

// The registered name differs from the class name. The hook passes the same string to facade, so
// the log shows the name used here.
AT_REGISTER_AS(LoadingScreenAds, "Vex_LoadingAd", s) {
    s.field("BigBan_place", &LoadingScreenAds::BigBan_place);
    s.field("SmartBan_place", &LoadingScreenAds::SmartBan_place);
}
AT_REGISTER_AS(PanelAds, "Vex_PanelAds", s) {
    s.field("BigBan_place", &PanelAds::BigBan_place);
    s.field("SmartBan_place", &PanelAds::SmartBan_place);
}
AT_REGISTER_AS(BannerWhileShown, "ShowSmartBanner", s) { s.field("SmartBan_place", &BannerWhileShown::SmartBan_place); }
AT_REGISTER_AS(SelectionSceneAds, "SelectionSceneAds", s) {
    s.field("placeholderName", &SelectionSceneAds::placeholderName);
}
AT_REGISTER_AS(BackToMainMenuAd, "BackToMainMenuAd", s) {
    s.field("sceneIndex", &BackToMainMenuAd::sceneIndex);
    s.field("placeholderName", &BackToMainMenuAd::placeholderName);
}
AT_REGISTER_AS(AdNodesHider, "Adson_Off", s) { s.field("adsonoff", &AdNodesHider::adsonoff); }
AT_REGISTER_AS(AdNodeHider, "Adsonoff", s) { s.field("ads", &AdNodeHider::ads); }
AT_REGISTER_AS(RateUsButton, "RateUS", s) { s.field("RateUSButton", &RateUsButton::RateUSButton); }
AT_REGISTER_AS(MoreGamesButton, "MoreGames", s) { s.field("MoreAppsButton", &MoreGamesButton::MoreAppsButton); }

}  // namespace game

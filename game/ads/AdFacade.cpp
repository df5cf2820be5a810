/*
 * Guards each call to the advertising service behind state that the component and the app run
 * hold. awake claims the shared reference and applies the kit's configuration, then initialize_ads
 * starts the service, whose report sets IsInit. Until then banner and interstitial calls return
 * without effect, while the store pages skip that test. Service calls for ads and store pages run
 * inside guarded, so a std::exception from them ends in the log.
 */
#include "game/ads/AdFacade.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/state/Registration.h"
#include "engine/platform/AdService.h"
#include "game/state/AppRun.h"

namespace game {
namespace {

// The function-local static is built on first use, so callers do not depend on the initialisation
// order of other statics.
engine::Ref<AdFacade>& shared() {
    static engine::Ref<AdFacade> instance;
    return instance;
}

// Runs one service call; a failure becomes an error line and the caller carries on.
template <typename F>
void guarded(const char* operation, F&& call) {
    // The call finishes before guarded returns, so callers may capture their locals by reference.
    try {
        call();
    } catch (const std::exception& e) {
        engine::Log::errorf("Vex_Ads.{}: {}", operation, e.what());
    }
}

}  // namespace

AT_CLASS_STATE_RESET(AdFacade) { shared() = nullptr; }

AdFacade* AdFacade::instance() { return shared().try_get(); }

AdFacade* AdFacade::find() {
    // The scene search serves callers that run before awake has registered an instance. Its result
    // is returned but not registered.
    if (AdFacade* ads = instance()) return ads;
    engine::Engine* engine = engine::Engine::current_or_null();
    return engine ? engine->find_component<AdFacade>() : nullptr;
}

void AdFacade::awake() {
    // A duplicate leaves before it can replace the registered instance or touch the switches.
    if (AdFacade* first = instance(); first && first != this) {
        node().destroy();
        return;
    }
    shared() = this;
    // The kit's configuration may clear the banner and interstitial switches.
    if (!engine::AdService::config_check_banner()) app_run().banners_on = false;
    // A true answer changes nothing, so a switch that is already off stays off.
    if (!engine::AdService::config_check_fullscreen()) app_run().interstitials_on = false;
}

void AdFacade::on_destroy() {
    // A duplicate being destroyed must not unregister the first instance, hence the comparison.
    if (instance() == this) shared() = nullptr;
}

void AdFacade::initialize_ads() {
    guarded("initializeAds", [&] {
        // The report can arrive after this component is gone, so the callback holds a Ref and
        // checks it instead of using this.
        engine::Ref<AdFacade> self(this);
        engine::AdService::start([self](bool success) {
            AdFacade* ads = self.try_get();
            if (!ads || !success) return;
            ads->IsInit = true;
            // The callback needs its own guard because the outer one no longer covers it once
            // initialize_ads has returned. IsInit is already true here, so a failed load does not
            // undo the start.
            guarded("initializeAds", [] {
                engine::AdService::load_interstitial();
                engine::AdService::load_rewarded();
            });
        });
    });
}

void AdFacade::show_smart_banner(int bannerView, const std::string& placement) {
    if (!engine::AdService::ads_enabled() || !app_run().banners_on || !IsInit) return;
    guarded("ShowSmartBanner", [&] {
        engine::AdService::hide_banner(bannerView);
        engine::AdService::show_banner(bannerView, placement);
    });
}

void AdFacade::hide_banner(int bannerView) {
    // Unlike showing, hiding ignores the ad and banner switches, so a visible banner can still be
    // removed after they go off.
    if (!IsInit) return;
    guarded("HideBanner", [&] {
        engine::Log::info("HideBanner");
        engine::AdService::hide_banner(bannerView);
    });
}

void AdFacade::show_interstitial(const std::string& placement) {
    if (!engine::AdService::ads_enabled() || !IsInit || !app_run().interstitials_on) return;
    guarded("ShowInterstitial", [&] {
        engine::Log::info("ShowInterstitial");
        // Readiness concerns an ad requested earlier. The load below is for a later call and does
        // not make this one show anything.
        if (engine::AdService::interstitial_ready()) engine::AdService::show_interstitial(placement);
        engine::AdService::load_interstitial();
    });
}

void AdFacade::open_store_page() {
    guarded("RateUs", [] {
        engine::AdService::open_store_page();
        engine::Log::info("RateUs");
    });
}

void AdFacade::open_developer_page() {
    guarded("MoreApps", [] {
        engine::Log::info("MoreApps");
        engine::AdService::open_developer_page();
    });
}

void AdFacade::rate_us() { open_store_page(); }
void AdFacade::more_apps() { open_developer_page(); }

AT_REGISTER_AS(AdFacade, "Vex_Ads", s) {
    s.op("initializeAds", &AdFacade::initialize_ads);
    s.op("HideBanner", &AdFacade::hide_banner);
    s.op("ShowInterstitial", &AdFacade::show_interstitial);
    s.op("RateUs", &AdFacade::rate_us);
    s.op("MoreApps", &AdFacade::more_apps);
}

}  // namespace game

/*
 * Wraps the engine's ad service in a scene component that decides whether a request goes through.
 * awake registers the component and may clear the switches in AdIds, and initialize_ads starts the
 * service and waits for its report. A successful report sets IsInit, which showing and hiding ads
 * require. Inside this namespace a plain AdService means the component, so calls to the service
 * need the engine prefix.
 */
#include "game/ads/AdService.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/state/Registration.h"
#include "engine/platform/AdService.h"
#include "game/ads/AdIds.h"

namespace game {
namespace {

// Built on first use, so awake and the class state reset reach the same reference whichever runs
// first.
engine::Ref<AdService>& shared() {
    static engine::Ref<AdService> instance;
    return instance;
}

// Runs one service call; a failure becomes an error line and the caller carries on.
template <typename F>
void guarded(const char* operation, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::Log::errorf("Vex_Ads.{}: {}", operation, e.what());
    }
}

}  // namespace

// Clearing the reference lets the next component to awake register as the first.
AT_CLASS_STATE_RESET(AdService) { shared() = nullptr; }

AdService* AdService::instance() { return shared().try_get(); }

AdService* AdService::find() {
    // The registered instance wins. The scene is searched only without one, and with no current
    // engine the result is nullptr.
    if (AdService* ads = instance()) return ads;
    engine::Engine* engine = engine::Engine::current_or_null();
    return engine ? engine->find_component<AdService>() : nullptr;
}

void AdService::awake() {
    // The early return keeps a duplicate from overwriting the shared reference while its node is
    // being destroyed.
    if (AdService* first = instance(); first && first != this) {
        node().destroy();
        return;
    }
    shared() = this;
    // The kit's configuration may clear the banner and interstitial switches.
    if (!engine::AdService::config_check_banner()) AdIds::Check_Banner = false;
    // The configuration can only turn a switch off here; nothing in awake turns one back on.
    if (!engine::AdService::config_check_fullscreen()) AdIds::Check_FullScreen = false;
}

void AdService::on_destroy() {
    // Only the registered instance clears the reference, so the end of a duplicate leaves the
    // first one in place.
    if (instance() == this) shared() = nullptr;
}

void AdService::initialize_ads() {
    guarded("initializeAds", [&] {
        engine::Ref<AdService> self(this);
        engine::AdService::start([self](bool success) {
            AdService* ads = self.try_get();
            // Nothing happens if the component has gone or the start failed. In the second case
            // IsInit stays false and later ad requests keep returning early.
            if (!ads || !success) return;
            ads->IsInit = true;
            // A report that comes after initialize_ads has returned is outside the outer guard, so
            // the loads are guarded again.
            guarded("initializeAds", [] {
                engine::AdService::load_interstitial();
                engine::AdService::load_rewarded();
            });
        });
    });
}

void AdService::show_smart_banner(int bannerView, const std::string& placement) {
    // These tests come before the hide below, so a refused request leaves a banner that is already
    // visible untouched.
    if (!engine::AdService::ads_enabled() || !AdIds::Check_Banner || !IsInit) return;
    guarded("ShowSmartBanner", [&] {
        engine::AdService::hide_banner(bannerView);
        engine::AdService::show_banner(bannerView, placement);
    });
}

void AdService::hide_banner(int bannerView) {
    // Only IsInit matters here; cleared switches do not prevent a banner from being taken down.
    if (!IsInit) return;
    guarded("HideBanner", [&] {
        engine::Log::info("HideBanner");
        engine::AdService::hide_banner(bannerView);
    });
}

void AdService::show_interstitial(const std::string& placement) {
    if (!engine::AdService::ads_enabled() || !IsInit || !AdIds::Check_FullScreen) return;
    guarded("ShowInterstitial", [&] {
        engine::Log::info("ShowInterstitial");
        if (engine::AdService::interstitial_ready()) engine::AdService::show_interstitial(placement);
        // Runs whether or not an ad was ready, so a request that shows nothing still prepares for
        // a later one.
        engine::AdService::load_interstitial();
    });
}

void AdService::open_store_page() {
    guarded("RateUs", [] {
        engine::AdService::open_store_page();
        engine::Log::info("RateUs");
    });
}

void AdService::open_developer_page() {
    guarded("MoreApps", [] {
        engine::Log::info("MoreApps");
        engine::AdService::open_developer_page();
    });
}

void AdService::rate_us() { open_store_page(); }
void AdService::more_apps() { open_developer_page(); }

AT_REGISTER_AS(AdService, "Vex_Ads", s) {
    s.op("initializeAds", &AdService::initialize_ads);
    s.op("HideBanner", &AdService::hide_banner);
    s.op("ShowInterstitial", &AdService::show_interstitial);
    s.op("RateUs", &AdService::rate_us);
    s.op("MoreApps", &AdService::more_apps);
}

}  // namespace game

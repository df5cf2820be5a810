/*
 * Stands between the game and the ad service. The first component to wake registers itself in a
 * shared reference and reads the kit's configuration; initializeAds then starts the service, and
 * its success report sets IsInit. Until then banner and interstitial requests are dropped, not
 * queued, while the store pages open regardless. Service calls that start, show, hide or open
 * something run inside one guard that turns exceptions into log lines.
 */
#include "game/ads/Vex_Ads.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/platform/AdService.h"
#include "game/ads/Vex_AdIDs.h"

namespace game {
namespace {

engine::Ref<Vex_Ads>& shared() {
    static engine::Ref<Vex_Ads> instance;
    return instance;
}

// Runs one service call; a failure becomes an error line and the caller carries on.
template <typename F>
void guarded(const char* operation, F&& call) {
    // A throw skips the rest of the same call: if show_interstitial fails, the load after it does
    // not run.
    try {
        call();
    } catch (const std::exception& e) {
        engine::Log::errorf("Vex_Ads.{}: {}", operation, e.what());
    }
}

}  // namespace

AT_CLASS_STATE_RESET(Vex_Ads) { shared() = nullptr; }

Vex_Ads* Vex_Ads::instance() { return shared().try_get(); }

// The scene search covers a facade that has not registered yet; it does not register what it
// finds. With no engine running the result is nullptr.
Vex_Ads* Vex_Ads::find() {
    if (Vex_Ads* ads = instance()) return ads;
    engine::Engine* engine = engine::Engine::current_or_null();
    return engine ? engine->find_component<Vex_Ads>() : nullptr;
}

void Vex_Ads::awake() {
    // A duplicate leaves before touching the shared reference or the switches.
    if (Vex_Ads* first = instance(); first && first != this) {
        node().destroy();
        return;
    }
    shared() = this;
    // The kit's configuration may clear the banner and interstitial switches.
    if (!engine::AdService::config_check_banner()) Vex_AdIDs::Check_Banner = false;
    if (!engine::AdService::config_check_fullscreen()) Vex_AdIDs::Check_FullScreen = false;
}

void Vex_Ads::on_destroy() {
    // A duplicate being destroyed must not clear the registration of the first instance, hence the
    // comparison.
    if (instance() == this) shared() = nullptr;
}

void Vex_Ads::initializeAds() {
    guarded("initializeAds", [&] {
        // The report may arrive after this component is gone, so the callback holds a Ref and
        // tests it instead of using a raw this.
        engine::Ref<Vex_Ads> self(this);
        engine::AdService::start([self](bool success) {
            Vex_Ads* ads = self.try_get();
            if (!ads || !success) return;
            ads->IsInit = true;
            // Guarded again because the outer guard no longer covers a callback that runs after
            // initializeAds has returned.
            guarded("initializeAds", [] {
                engine::AdService::load_interstitial();
                engine::AdService::load_rewarded();
            });
        });
    });
}

void Vex_Ads::ShowSmartBanner(int bannerView, const std::string& placement) {
    if (!engine::AdService::ads_enabled() || !Vex_AdIDs::Check_Banner || !IsInit) return;
    guarded("ShowSmartBanner", [&] {
        engine::AdService::hide_banner(bannerView);
        engine::AdService::show_banner(bannerView, placement);
    });
}

void Vex_Ads::HideBanner(int bannerView) {
    // Unlike showing, hiding ignores ads_enabled and Check_Banner, so a banner already up can
    // still be removed once ads are turned off.
    if (!IsInit) return;
    guarded("HideBanner", [&] {
        engine::Log::info("HideBanner");
        engine::AdService::hide_banner(bannerView);
    });
}

void Vex_Ads::ShowInterstitial(const std::string& placement) {
    if (!engine::AdService::ads_enabled() || !IsInit || !Vex_AdIDs::Check_FullScreen) return;
    guarded("ShowInterstitial", [&] {
        engine::Log::info("ShowInterstitial");
        if (engine::AdService::interstitial_ready()) engine::AdService::show_interstitial(placement);
        engine::AdService::load_interstitial();
    });
}

void Vex_Ads::open_store_page() {
    guarded("RateUs", [] {
        engine::AdService::open_store_page();
        engine::Log::info("RateUs");
    });
}

void Vex_Ads::open_developer_page() {
    guarded("MoreApps", [] {
        engine::Log::info("MoreApps");
        engine::AdService::open_developer_page();
    });
}

void Vex_Ads::RateUs() { open_store_page(); }
void Vex_Ads::MoreApps() { open_developer_page(); }

AT_REGISTER(Vex_Ads, s) {
    s.op("initializeAds", &Vex_Ads::initializeAds);
    s.op("HideBanner", &Vex_Ads::HideBanner);
    s.op("ShowInterstitial", &Vex_Ads::ShowInterstitial);
    s.op("RateUs", &Vex_Ads::RateUs);
    s.op("MoreApps", &Vex_Ads::MoreApps);
}

}  // namespace game

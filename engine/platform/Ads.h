#pragma once
// Ads: the placeholder ad backend behind the game's ad hooks. It keeps the states a phone
// ad service has (a banner shown or hidden; a full-screen interstitial that is loaded
// ("ready"), shown, and closed with its close button) and the switches from
// content/config.json: {"ads": {"banner": true, "interstitial": true, "interstitial_ready": true}}.
// Every change is logged ("ads: ..."). The game's ad facade uses AdService (AdService.h),
// which this configuration also sets up and which draws the ads.
#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace engine {

class Ads {
public:
    // Reads the "ads" switches; missing ones keep their defaults (all on).
    static void configure(const nlohmann::json& config);
    static bool banner_enabled();
    static bool interstitial_enabled();

    static void show_banner();
    static void hide_banner();
    static bool banner_visible();

    // Loads an interstitial: it becomes ready when interstitials are on and the
    // configuration lets them load ("interstitial_ready").
    static void request_interstitial();
    static bool interstitial_ready();
    // For tests and scenarios: an ad service that has (or has not) an ad loaded.
    static void set_interstitial_ready(bool ready);
    // Shows the loaded interstitial; false (nothing shown) when none is ready.
    static bool show_interstitial();
    static bool interstitial_showing();
    // The close button: hides it, calls the closed listener, and loads the next one.
    static void close_interstitial();
    static void set_on_interstitial_closed(std::function<void()> listener);
};

}  // namespace engine

/*
 * Keeps the banner and the interstitial as flags in one process-wide state and logs each change a
 * player would notice. Configuration sets the switches; showing an interstitial then spends the
 * ready flag, and closing it loads the next one before the listener runs. Loading is immediate
 * here: no frame passes between a request and its result. The same configuration is handed on to
 * AdService at the end of configure.
 */
#include "engine/platform/Ads.h"

#include "engine/platform/AdService.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

struct State {
    // Switches from the configuration.
    bool banner_on = true;
    bool interstitial_on = true;
    bool loads = true;  // whether interstitials become ready when requested
    // Live state.
    bool banner = false;
    bool ready = true;
    bool showing = false;
    std::function<void()> on_closed;
};
State& state() {
    static State s;
    return s;
}

void load_interstitial() {
    State& s = state();
    // Assigns the result instead of only raising the flag, so a request made while loads is false
    // also takes away an ad that was ready.
    s.ready = s.interstitial_on && s.loads;
}

}  // namespace

// A fresh launch shows nothing and has its first interstitial loaded (if the switches allow);
// the switches themselves come from the configuration and stay.
AT_CLASS_STATE_RESET(Ads) {
    State& s = state();
    s.banner = false;
    s.showing = false;
    s.on_closed = nullptr;
    load_interstitial();
}

void Ads::configure(const nlohmann::json& config) {
    State& s = state();
    // Back to all on first, so a switch missing from a second configuration does not keep its
    // earlier value, even when "ads" is absent or not an object.
    s.banner_on = s.interstitial_on = s.loads = true;
    if (const auto it = config.find("ads"); it != config.end()) {
        if (it->is_object()) {
            s.banner_on = read_ad_switch(*it, "banner", true);
            s.interstitial_on = read_ad_switch(*it, "interstitial", true);
            s.loads = read_ad_switch(*it, "interstitial_ready", true);
        } else {
            Log::error("config: \"ads\" must be an object of switches");
        }
    }
    if (!s.banner_on) s.banner = false;
    // An interstitial taken down by its switch does not call the closed listener; that belongs to
    // close_interstitial.
    if (!s.interstitial_on) s.showing = false;
    load_interstitial();
    AdService::configure(config);  // the service behind the game's ad facade reads the same file
}

bool Ads::banner_enabled() { return state().banner_on; }
bool Ads::interstitial_enabled() { return state().interstitial_on; }

void Ads::show_banner() {
    State& s = state();
    if (!s.banner_on) {
        Log::info("ads: banner is switched off");
        return;
    }
    if (!s.banner) Log::info("ads: banner shown");
    s.banner = true;
}

void Ads::hide_banner() {
    if (state().banner) Log::info("ads: banner hidden");
    state().banner = false;
}

bool Ads::banner_visible() { return state().banner; }

void Ads::request_interstitial() {
    load_interstitial();
    Log::infof("ads: interstitial requested ({})", state().ready ? "ready" : "not ready");
}

bool Ads::interstitial_ready() { return state().ready; }

void Ads::set_interstitial_ready(bool ready) { state().ready = ready && state().interstitial_on; }

bool Ads::show_interstitial() {
    State& s = state();
    // A repeated call while one is up reports success and leaves the ready flag unspent.
    if (s.showing) return true;
    if (!s.ready) {
        Log::info("ads: interstitial not ready");
        return false;
    }
    s.ready = false;
    s.showing = true;
    Log::info("ads: interstitial shown");
    return true;
}

bool Ads::interstitial_showing() { return state().showing; }

void Ads::close_interstitial() {
    State& s = state();
    if (!s.showing) return;
    s.showing = false;
    Log::info("ads: interstitial closed");
    // Loaded before the listener is called, so a listener that shows the next interstitial at once
    // finds it ready, if the switches allow.
    load_interstitial();
    if (s.on_closed) {
        auto listener = s.on_closed;  // the listener may replace itself
        listener();
    }
}

void Ads::set_on_interstitial_closed(std::function<void()> listener) { state().on_closed = std::move(listener); }

}  // namespace engine

#pragma once
// Vex_Ads: the ad kit's facade, the one way the game reaches the advertising service. One
// shared instance: the first to be created registers itself (on the consent splash's
// persistent node); a later one destroys its own node. Every operation catches any failure of
// the service and logs it as an error line; the game goes on.
#include "engine/core/Behaviour.h"

#include <string>

namespace game {

class Vex_Ads : public engine::Behaviour {
public:
    // The service has reported a successful start.
    bool IsInit = false;

    void awake() override;
    void on_destroy() override;

    // Starts the service; on its start report sets IsInit and loads one interstitial and one
    // rewarded video in advance.
    void initializeAds();
    // Hides the view's banner, then shows it at the placement.
    void ShowSmartBanner(int bannerView, const std::string& placement);
    void HideBanner(int bannerView);
    // Shows a ready interstitial and loads the next; with none ready only loads one.
    void ShowInterstitial(const std::string& placement);
    // The game's and the developer's store pages; they work before the service has started.
    void RateUs();
    void MoreApps();

    // The registered instance, or nullptr.
    static Vex_Ads* instance();
    // The registered instance, else the first one among the loaded scene objects.
    static Vex_Ads* find();

    // The store pages as RateUs and MoreApps open them, for hooks that find no facade.
    static void open_store_page();
    static void open_developer_page();
};

}  // namespace game

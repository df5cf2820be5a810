#pragma once
// AdFacade: the ad kit's facade, the one way the game reaches the advertising service. One
// shared instance: the first to be created registers itself (on the consent splash's
// persistent node); a later one destroys its own node. Every operation catches any failure of
// the service and logs it as an error line; the game goes on.
#include "engine/core/Behaviour.h"

#include <string>

namespace game {

class AdFacade : public engine::Behaviour {
public:
    // The service has reported a successful start.
    bool IsInit = false;

    void awake() override;
    void on_destroy() override;

    // Starts the service; on its start report sets IsInit and loads one interstitial and one
    // rewarded video in advance.
    void initialize_ads();
    // Hides the view's banner, then shows it at the placement.
    void show_smart_banner(int bannerView, const std::string& placement);
    void hide_banner(int bannerView);
    // Shows a ready interstitial and loads the next; with none ready only loads one.
    void show_interstitial(const std::string& placement);
    // The game's and the developer's store pages; they work before the service has started.
    void rate_us();
    void more_apps();

    // The registered instance, or nullptr.
    static AdFacade* instance();
    // The registered instance, else the first one among the loaded scene objects.
    static AdFacade* find();

    // The store pages as rate_us and more_apps open them, for hooks that find no facade.
    static void open_store_page();
    static void open_developer_page();
};

}  // namespace game

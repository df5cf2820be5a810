#pragma once
// The ad hooks: small components that call the ad facade when their node comes up, goes
// away or is destroyed, or when their button is clicked. Where ads appear is decided by which
// scene nodes carry which hook. With no facade in the game (a scene started on its own) a
// hook does nothing but say so once in the log.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

#include <string>

namespace game {

// Each banner hook owns one banner view of the ad service, made when the hook is made.
class BannerHook : public engine::Behaviour {
public:
    BannerHook();
    int bannerView = 0;
};

// A loading screen: an interstitial and the big banner as it comes up, the small banner as it
// goes, no banner once destroyed.
class LoadingScreenAds : public BannerHook {
public:
    std::string BigBan_place = "Default";
    std::string SmartBan_place = "Default";
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

// A panel: the banner at the big placement while it is up, back to the small one when it closes.
// The banner view belongs to the hook: when the panel's scene ends, its banner goes with it
// (it would otherwise stay over the next screens).
class PanelAds : public BannerHook {
public:
    std::string BigBan_place = "Default";
    std::string SmartBan_place = "Default";
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

// A banner for as long as its node is up.
class BannerWhileShown : public BannerHook {
public:
    std::string SmartBan_place = "Default";
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
};

// An interstitial each time its node comes up.
class SelectionSceneAds : public engine::Behaviour {
public:
    std::string placeholderName = "Default";
    void on_enable() override;
};

// An interstitial each time its node comes up, except the first time in a run of the app.
class BackToMainMenuAd : public engine::Behaviour {
public:
    int sceneIndex = 0;  // declared for the scene; not read
    std::string placeholderName = "Default";
    void on_enable() override;
};

// Hides other ad nodes (cross-promotion icons and the like) while its own node is up.
class AdNodesHider : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> adsonoff;
    void on_enable() override;
    void on_disable() override;
};

class AdNodeHider : public engine::Behaviour {
public:
    engine::Ref<engine::Node> ads;
    void on_enable() override;
    void on_disable() override;
};

// Button hooks: the button of their own node opens the game's or the developer's store page.
class RateUsButton : public engine::Behaviour {
public:
    engine::Ref<engine::Button> RateUSButton;
    void start() override;
};

class MoreGamesButton : public engine::Behaviour {
public:
    engine::Ref<engine::Button> MoreAppsButton;
    void start() override;
};

}  // namespace game

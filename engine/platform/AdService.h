#pragma once
// AdService: the local advertising service behind the game's ad facade. It behaves like a
// phone ad network and draws what one would, so a player and a screenshot see where ads go;
// nothing leaves the machine.
//
// - start(): the start report arrives `start_frames` frames later, on the frame loop.
// - Banner views: each banner hook owns one; a view is shown at one placement at a time, and
//   one banner shows at a time: showing a view hides the banner of any other.
// - Interstitials: "ready" only after a load request (the load fills in the next frame);
//   showing one uses it up; its close button hides it.
// - Store pages: the game's and the developer's page, opened through Platform.
//
// Configuration, content/config.json:
//   {"ads": {"enabled": true,            all ads off when false
//            "Check_Banner": true,       false clears the game's banner switch
//            "Check_FullScreen": true,   false clears the game's interstitial switch
//            "fill": true,               whether load requests find an ad
//            "start_frames": 3,
//            "store_page": "https://...", "developer_page": "https://...",
//            "placements": {"Default": {"anchor": [0.5, 0], "size": [640, 80]}, ...}}}
//
// Drawing: AdServiceSystem keeps a persistent UI root "/AdService" on top of every screen:
// "/AdService/Banners/<placement>" strips and "/AdService/Interstitial" with its "Close" button.
//
// Every operation that a real service can fail throws std::runtime_error on a fault (unknown
// view or placement, not started, or a failure injected with fail_next_call); callers catch.
#include "engine/core/Ref.h"
#include "engine/core/System.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A true/false switch of the "ads" configuration; a missing one is the fallback, a wrong type is
// an error line and the fallback.
bool read_ad_switch(const nlohmann::json& ads, const char* name, bool fallback);

class Node;

struct AdPlacementLayout {
    glm::vec2 anchor{0.5f, 0.0f};  // where the strip sits on the screen (and its pivot)
    glm::vec2 size{640.0f, 80.0f};  // in the canvas's 1280x720 reference pixels
};

struct ShownBanner {
    int view = 0;
    std::string placement;
};

class AdService {
public:
    using StartCallback = std::function<void(bool success)>;

    static void configure(const nlohmann::json& config);
    static bool ads_enabled();
    static bool config_check_banner();
    static bool config_check_fullscreen();
    static std::optional<AdPlacementLayout> placement(const std::string& name);

    // Starts the service; the report comes on a later frame of the running engine.
    static void start(StartCallback on_report);
    static bool started();

    static int create_banner_view();
    static void show_banner(int view, const std::string& placement);
    static void hide_banner(int view);
    static std::vector<ShownBanner> banners();  // in view order

    static void load_interstitial();
    static bool interstitial_ready();
    static bool show_interstitial(const std::string& placement);  // false: none ready, nothing shown
    static bool interstitial_showing();
    static std::string interstitial_placement();
    static void close_interstitial();
    static int interstitials_shown();  // since launch

    static void load_rewarded();
    static bool rewarded_ready();

    static bool open_store_page();
    static bool open_developer_page();

    // For tests: the next service operation throws with this message.
    static void fail_next_call(const std::string& message);
};

// Delivers start reports and loads on the frame loop and draws the ads.
class AdServiceSystem : public System {
public:
    int order() const override { return 90; }
    void begin_frame() override;
    void end_frame() override;
    // Brings the drawn ads up to date with the service (only once the overlay exists).
    void refresh();

private:
    void draw(bool may_create);
    Node* overlay();
    Ref<Node> root_;
    std::vector<Ref<Node>> strips_;
    Ref<Node> interstitial_;
    Ref<Node> interstitial_label_;
};

}  // namespace engine

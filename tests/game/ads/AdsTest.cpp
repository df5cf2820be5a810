// The ad facade, the hooks and the local ad service behind them.
#include "../GameFixture.h"

#include "engine/platform/AdService.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/state/AppRun.h"
#include "game/ads/AdHooks.h"
#include "game/ads/AdFacade.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::AdService;

// The two placements and the two pages have different names, so a test can tell from a banner or a
// log line which call was made.
const char* const kConfig = R"({"ads": {"start_frames": 3,
    "store_page": "https://example.com/game", "developer_page": "https://example.com/studio",
    "placements": {"Small": {"anchor": [0.5, 0], "size": [640, 80]},
                   "Big": {"anchor": [0, 0.5], "size": [260, 300]}}}})";

// Fixture with one facade on the node AdsKit. The base constructor clears the class state and the
// log before the configuration is read, so error lines from configure() are still there for the
// test to check.
struct Ads : test::GameFixture {
    game::AdFacade* ads = nullptr;
    explicit Ads(const char* config = kConfig) {
        engine::Platform::set_headless(true);
        AdService::configure(nlohmann::json::parse(config));
        ads = &node("AdsKit").add<game::AdFacade>();
    }
    // The service's configuration is static and outlives the fixture, so an empty one is put back
    // for the tests that follow.
    ~Ads() { AdService::configure(nlohmann::json::object()); }
    // Starts the service and runs the frames until its report has come.
    void start() {
        ads->initialize_ads();
        // Five frames cover the start delay of 3 in kConfig, and the default of 3 when a
        // configuration leaves start_frames out. A longer delay would need more frames here.
        frames(5);
        // A failed ASSERT returns from start() only; the calling test goes on after it.
        ASSERT_TRUE(ads->IsInit);
    }
    template <typename Hook>
    Hook& hooked(const std::string& name, bool active = false) {
        // The node is inactive by default, so a test can fill in the hook's fields first and then
        // set the hook off by activating the node.
        engine::Node& n = node(name, active);
        return n.add<Hook>();
    }
    // Lists every banner the service holds, so comparing the whole vector checks the count as well
    // as the names: a leftover second banner fails the test.
    static std::vector<std::string> placements() {
        std::vector<std::string> out;
        for (const auto& b : AdService::banners()) out.push_back(b.placement);
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST(AdService, TheStartReportComesFramesLaterOnTheFrameLoopAndAdsAreReadyOnlyWhenLoaded) {
    Ads a;
    a.run();
    bool reported = false;
    // The callback sets the local flag by reference. With start_frames at 3, the flag is still
    // false after two frames and true after the third.
    AdService::start([&](bool ok) { reported = ok; });
    EXPECT_FALSE(reported) << "never inside the call";
    a.frames(2);
    EXPECT_FALSE(reported);
    a.frames(1);
    EXPECT_TRUE(reported);
    EXPECT_FALSE(AdService::interstitial_ready()) << "nothing is ready before a load request";
    // Without a loaded ad the call returns false; it does not throw, unlike the banner calls with
    // bad arguments at the end of this test.
    EXPECT_FALSE(AdService::show_interstitial("Small"));
    AdService::load_interstitial();
    EXPECT_FALSE(AdService::interstitial_ready()) << "the load fills on the frame loop";
    a.frames(1);
    EXPECT_TRUE(AdService::interstitial_ready());
    EXPECT_TRUE(AdService::show_interstitial("Small"));
    EXPECT_FALSE(AdService::interstitial_ready()) << "used up";
    // Two separate refusals: a view id that was not created here with a known placement, then a
    // real view with an unknown placement.
    EXPECT_THROW(AdService::show_banner(12345, "Small"), std::runtime_error);
    EXPECT_THROW(AdService::show_banner(AdService::create_banner_view(), "Nowhere"), std::runtime_error);
}

// start_frames is read as the number written: anything but a whole number from 1 to 3600 is
// an error line and the default of 3 frames.
TEST(AdService, StartFramesOutOfRangeAreRefusedNotWrappedAround) {
    struct Case {
        const char* value;
        int frames;     // until the report
        bool refused;
    };
    // Each value is pasted into the JSON as written, so "2" in quotes arrives as a string and 1.5
    // and 1e10 as floating-point numbers. The large whole numbers would look valid or change if
    // cut to 32 bits: -4294967295 plus 2^32 is 1. 0 and 3601 lie one step outside the range.
    const std::vector<Case> cases = {
        {"4294967297", 3, true},  // 2^32 + 1: was read as 1
        {"4294967296", 3, true},
        {"18446744073709551615", 3, true},
        {"-4294967295", 3, true},
        {"0", 3, true},
        {"1.5", 3, true},
        {"1e10", 3, true},
        {"\"2\"", 3, true},
        {"3601", 3, true},
        {"1", 1, false},
        {"5", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        engine::Log::clear();
        const std::string config = std::string(R"({"ads": {"start_frames": )") + c.value + "}}";
        Ads a(config.c_str());
        // The line must appear exactly for the refused values. The Ads constructor clears the log
        // before it reads the configuration, so a line from the previous case cannot count here.
        EXPECT_EQ(engine::Log::contains("config: ads.start_frames must be a whole number from 1 to 3600"), c.refused);
        a.run();
        bool reported = false;
        AdService::start([&](bool ok) { reported = ok; });
        // Stops one frame short of the report, then steps the last one. For 5 that is four frames
        // without a report and the fifth with it; for 1 it is no frame at all, which checks that
        // the report does not come inside start().
        a.frames(c.frames - 1);
        EXPECT_FALSE(reported);
        a.frames(1);
        EXPECT_TRUE(reported);
    }
}

TEST(AdService, TheBannerAndTheInterstitialAreDrawnOnTopOfEveryScreen) {
    Ads a;
    a.run();
    a.start();
    // After run() the fixture creates nodes in the running scene. This one starts inactive, so the
    // placement is set before activation asks for the banner.
    auto& hook = a.hooked<game::BannerWhileShown>("Banner");
    hook.SmartBan_place = "Small";
    hook.node().set_active(true);
    a.frames(1);
    engine::Node* strip = a.engine.scene()->find_path("/AdService/Banners/Small");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->active_in_hierarchy());
    EXPECT_TRUE(a.engine.scene()->find_path("/AdService")->persistent());
    // The test makes no load request of its own: the facade's start-up asked for an interstitial,
    // and the frames stepped since have filled it.
    ASSERT_TRUE(AdService::show_interstitial("Small"));
    engine::Node* inter = a.engine.scene()->find_path("/AdService/Interstitial");
    EXPECT_TRUE(inter->active_in_hierarchy());
    std::string why;
    // Clicked by path through the UI system, so the Close button in the overlay has to accept a
    // real click; why holds the reason if it does not.
    ASSERT_TRUE(a.engine.system<engine::UiSystem>().click("/AdService/Interstitial/Close", &why)) << why;
    EXPECT_FALSE(inter->active_in_hierarchy());
    EXPECT_FALSE(AdService::interstitial_showing());
    // The overlay goes along to the next scene.
    a.engine.run_scene(std::make_unique<engine::Scene>("Next"));
    EXPECT_NE(a.engine.scene()->find_path("/AdService/Banners/Small"), nullptr);
}

TEST(AdFacade, TheFirstFacadeIsSharedAndALaterOneRemovesItself) {
    Ads a;
    // Valid only until this facade removes itself in the first frame, so nothing below reads
    // through the reference.
    auto& second = a.node("SecondKit").add<game::AdFacade>();
    a.run();
    a.frames(1);
    EXPECT_EQ(game::AdFacade::instance(), a.ads);
    EXPECT_EQ(a.engine.scene()->find_path("/SecondKit"), nullptr);
    (void)second;
}

TEST(AdFacade, APanelOpenedBeforeTheServiceStartedShowsNoBannerOpenOrClosed) {
    Ads a;
    auto& panel = a.hooked<game::PanelAds>("Panel");
    panel.BigBan_place = "Big";
    panel.SmartBan_place = "Small";
    a.run();
    // The start is requested, but no frame runs before the panel opens and closes, so the service
    // has not yet reported when either hook call comes.
    a.ads->initialize_ads();
    panel.node().set_active(true);
    EXPECT_TRUE(AdService::banners().empty());
    panel.node().set_active(false);
    EXPECT_TRUE(AdService::banners().empty());
    a.frames(5);
    EXPECT_TRUE(a.ads->IsInit);
    // The earlier requests were dropped, not kept for later: the service is up now and there is
    // still no banner.
    EXPECT_TRUE(AdService::banners().empty());
}

TEST(AdFacade, OpeningAndClosingAPanelLeavesOneBannerAtTheSmallPlacement) {
    Ads a;
    auto& panel = a.hooked<game::PanelAds>("Panel");
    panel.BigBan_place = "Big";
    panel.SmartBan_place = "Small";
    a.run();
    a.start();
    panel.node().set_active(true);
    EXPECT_EQ(Ads::placements(), Strings{"Big"});
    panel.node().set_active(false);
    EXPECT_EQ(Ads::placements(), Strings{"Small"});
    // A second round shows that banners do not pile up: each switch has to replace the one before
    // it.
    panel.node().set_active(true);
    panel.node().set_active(false);
    EXPECT_EQ(Ads::placements(), Strings{"Small"});
}

TEST(AdFacade, BackToTheMainMenuShowsNoInterstitialTheFirstTimeAndOneEveryLaterTime) {
    Ads a;
    auto& back = a.hooked<game::BackToMainMenuAd>("Menu");
    a.run();
    a.start();
    a.frames(1);  // an interstitial is loaded
    // An interstitial is ready at this point, so the count of 0 comes from the first-time rule and
    // not from a missing ad. This activation sets back_to_menu_seen, and the next one finds it set
    // and shows the ad.
    back.node().set_active(true);
    EXPECT_EQ(AdService::interstitials_shown(), 0);
    EXPECT_TRUE(game::app_run().back_to_menu_seen);
    back.node().set_active(false);
    back.node().set_active(true);
    EXPECT_EQ(AdService::interstitials_shown(), 1);
    EXPECT_EQ(AdService::interstitial_placement(), "Default");
}

TEST(AdFacade, WithFullScreenClearedTheLoadingScreenMovesTheBannerButShowsNoInterstitial) {
    // The empty placement objects are enough to make both names known to the service.
    Ads a(R"({"ads": {"Check_FullScreen": false, "placements": {"Small": {}, "Big": {}}}})");
    auto& loading = a.hooked<game::LoadingScreenAds>("Loading");
    loading.BigBan_place = "Big";
    loading.SmartBan_place = "Small";
    a.run();  // the facade takes the kit's configuration
    EXPECT_FALSE(game::app_run().interstitials_on);
    a.start();
    // Loaded by hand so that an ad is ready; without one, a count of 0 would prove nothing about
    // the switch.
    AdService::load_interstitial();
    a.frames(1);
    ASSERT_TRUE(AdService::interstitial_ready());
    loading.node().set_active(true);
    EXPECT_EQ(Ads::placements(), Strings{"Big"});
    EXPECT_EQ(AdService::interstitials_shown(), 0);
    // The log is checked as well, since an attempt that showed nothing could also leave the count
    // at 0.
    EXPECT_FALSE(engine::Log::contains("ShowInterstitial"));
    loading.node().set_active(false);
    EXPECT_EQ(Ads::placements(), Strings{"Small"});
    // Deactivating the node only moves the banner to the small placement; destroying it is what
    // takes the banner away.
    loading.node().destroy();
    a.frames(1);
    EXPECT_TRUE(AdService::banners().empty());
    EXPECT_TRUE(engine::Log::contains("HideBanner"));
}

TEST(AdFacade, TheLoadingScreenShowsAReadyInterstitialAndAsksForTheNext) {
    Ads a;
    auto& loading = a.hooked<game::LoadingScreenAds>("Loading");
    a.run();
    a.start();
    a.frames(1);
    loading.node().set_active(true);
    EXPECT_EQ(AdService::interstitials_shown(), 1);
    EXPECT_EQ(AdService::interstitial_placement(), "MainMenu");
    EXPECT_TRUE(engine::Log::contains("ShowInterstitial"));
    a.frames(1);
    // Showing used up the first ad, so a ready one a frame later means that a new load was
    // requested.
    EXPECT_TRUE(AdService::interstitial_ready()) << "the next one was asked for";
}

TEST(AdFacade, SwitchedOffAdsAndAClearedBannerSwitchShowNothing) {
    for (const char* config : {R"({"ads": {"enabled": false}})", R"({"ads": {"Check_Banner": false}})"}) {
        SCOPED_TRACE(config);
        Ads a(config);
        auto& banner = a.hooked<game::BannerWhileShown>("Banner");
        auto& selection = a.hooked<game::SelectionSceneAds>("Selection");
        a.run();
        // Even with the ads switched off, the start has to report and set IsInit.
        a.start();
        a.frames(1);
        banner.node().set_active(true);
        EXPECT_TRUE(AdService::banners().empty());
        // Only the first configuration contains the word enabled, so the interstitial check is
        // made just for ads switched off as a whole, not for the cleared banner switch.
        if (std::string(config).find("enabled") != std::string::npos) {
            selection.node().set_active(true);
            EXPECT_EQ(AdService::interstitials_shown(), 0);
        }
    }
}

TEST(AdFacade, EveryServiceFailureIsCaughtAndLoggedAsAnErrorLine) {
    Ads a;
    auto& banner = a.hooked<game::BannerWhileShown>("Banner");
    banner.SmartBan_place = "Small";
    a.run();
    a.start();
    // Arms one failure for the next service call. The expected line names the hide because showing
    // a banner begins by hiding the old one, so the hide is the call that fails.
    AdService::fail_next_call("network down");
    banner.node().set_active(true);
    EXPECT_EQ(engine::Log::error_count(), 1);
    EXPECT_TRUE(engine::Log::contains("Vex_Ads.ShowSmartBanner: ad service: hide banner: network down"));
    // The hook asks again only when its node goes down and comes back up. Error counts add up
    // through the test: 1 here, 2 after the unknown placement, 4 after the two calls below.
    banner.node().set_active(false);
    banner.SmartBan_place = "NoSuchPlacement";
    banner.node().set_active(true);
    EXPECT_EQ(engine::Log::error_count(), 2);
    EXPECT_TRUE(engine::Log::contains("no placement \"NoSuchPlacement\""));
    // One armed failure is used up by one call, so each call gets its own.
    AdService::fail_next_call("no fill");
    a.ads->show_interstitial("Small");
    AdService::fail_next_call("store gone");
    a.ads->rate_us();
    EXPECT_EQ(engine::Log::error_count(), 4);
    a.frames(2);  // the game goes on
    EXPECT_EQ(engine::Log::error_count(), 4);
}

TEST(AdFacade, RateUsAndMoreAppsOpenTheirPagesEvenWhenTheServiceNeverStarted) {
    Ads a;
    engine::Node& rate = a.node("RateUs");
    rate.add<engine::Button>();
    rate.add<game::RateUsButton>();
    engine::Node& more = a.node("MoreGames");
    more.add<engine::Button>();
    more.add<game::MoreGamesButton>();
    a.run();
    // The scripts get a frame to come up before the clicks. initialize_ads() is not called, which
    // the IsInit check below confirms.
    a.frames(1);
    rate.get<engine::Button>().click();
    EXPECT_TRUE(engine::Log::contains("open url: https://example.com/game"));
    EXPECT_TRUE(engine::Log::contains("RateUs"));
    more.get<engine::Button>().click();
    EXPECT_TRUE(engine::Log::contains("MoreApps"));
    EXPECT_TRUE(engine::Log::contains("open url: https://example.com/studio"));
    EXPECT_FALSE(a.ads->IsInit);
    EXPECT_EQ(engine::Log::error_count(), 0);
}

TEST(AdHooks, WithNoFacadeInTheGameHooksSayItOnceAndShowNothing) {
    // The plain fixture is used because Ads would add a facade.
    test::GameFixture f;
    engine::Node& n = f.node("Loading", false);
    n.add<game::LoadingScreenAds>();
    n.add<game::PanelAds>();
    f.run();
    n.set_active(true);
    n.set_active(false);
    EXPECT_TRUE(engine::Log::contains("no Vex_Ads in the game"));
    // A missing facade is logged as a note, not as an error.
    EXPECT_EQ(engine::Log::error_count(), 0);
    EXPECT_TRUE(AdService::banners().empty());
}

TEST(AdHooks, AdsOffHooksHideOtherAdNodesWhileTheirNodeIsUp) {
    test::GameFixture f;
    engine::Node& icon1 = f.node("Icon1");
    engine::Node& icon2 = f.node("Icon2");
    engine::Node& panel = f.node("Panel", false);
    panel.add<game::AdNodesHider>().adsonoff = {&icon1, &icon2};
    // Icon1 belongs to both hiders, so it is hidden and shown again twice and still has to end up
    // active.
    panel.add<game::AdNodeHider>().ads = &icon1;
    f.run();
    panel.set_active(true);
    EXPECT_FALSE(icon1.active_self());
    EXPECT_FALSE(icon2.active_self());
    panel.set_active(false);
    EXPECT_TRUE(icon1.active_self());
    EXPECT_TRUE(icon2.active_self());
}

}  // namespace

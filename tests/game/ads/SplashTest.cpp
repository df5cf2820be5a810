// The consent splash as the game loads it: content/scenes/Splash.json with the real scene list.
#include "../ContentGame.h"

#include "engine/anim/Animator.h"
#include "engine/platform/AdService.h"
#include "game/state/AppRun.h"
#include "game/ads/AdFacade.h"
#include "game/flow/Splash.h"

#include <gtest/gtest.h>

namespace {

// Adds one reader to the shared content fixture. The Animator state on StartImage tells the tests
// whether a picture is faded in ("Shown") or out ("Hidden").
struct Splash : test::ContentGame {
    std::string fade_state() { return node("/Canvas/StartImage").get<engine::Animator>().current_state(); }
};

TEST(ConsentSplash, AFirstLaunchWaitsForAgreeWithNothingElseGoingOn) {
    Splash s;
    ASSERT_EQ(s.engine.scene_list()[0], "Splash");
    s.load("Splash");
    // Thirty seconds is nearly twice the 16 s sequence, so a timer that ran without consent would
    // have left the scene by now.
    s.seconds(30);
    EXPECT_EQ(s.scene_name(), "Splash");
    EXPECT_TRUE(s.active("/Canvas/Consent"));
    EXPECT_FALSE(s.active("/Canvas/StartImage"));
    EXPECT_FALSE(engine::AdService::started());
    // Waiting must not write anything that a later launch could take for consent.
    EXPECT_EQ(s.store().get_int("GDPRConsentAd"), 0);
    s.click("/Canvas/Consent/Dialog/Privacy");
    EXPECT_TRUE(engine::Log::contains("open url: https://www.animaltransportgame.com/privacy-policy"));
    EXPECT_EQ(s.scene_name(), "Splash");
}

TEST(ConsentSplash, AgreeStoresConsentStartsTheServiceAndRunsTheSixteenSecondSequence) {
    Splash s;
    s.load("Splash");
    s.click("/Canvas/Consent/Dialog/Agree");
    EXPECT_EQ(s.store().get_int("GDPRConsentAd"), 1);
    EXPECT_FALSE(s.active("/Canvas/Consent"));
    EXPECT_TRUE(s.active("/Canvas/StartImage"));
    EXPECT_TRUE(s.active("/Canvas/Loader"));
    // The click itself switches the panels, which is checked above. The service gets a few frames
    // before it is looked at.
    s.frames(5);
    EXPECT_TRUE(engine::AdService::started());
    EXPECT_TRUE(game::AdFacade::instance()->IsInit);
    EXPECT_EQ(s.fade_state(), "Shown");  // "fadeout": the company picture comes up
    EXPECT_TRUE(s.active("/Canvas/StartImage/Image/CompanyPicture"));
    s.seconds(3.0);
    EXPECT_EQ(s.fade_state(), "Hidden");  // "fadein" after 3 s
    s.seconds(6.0);
    EXPECT_EQ(s.fade_state(), "Shown");  // the game picture after 9 s
    EXPECT_TRUE(s.active("/Canvas/StartImage/Image/GamePicture"));
    EXPECT_FALSE(s.active("/Canvas/StartImage/Image/CompanyPicture"));
    // The waits add up to 3 + 6 + 6.8 = 15.8 s, plus the five frames above, which is still short
    // of 16 s. The next 0.4 s crosses it, so the two checks pin the switch to that window.
    s.seconds(6.8);
    EXPECT_EQ(s.scene_name(), "Splash");
    s.seconds(0.4);
    EXPECT_EQ(s.scene_name(), "MainMenu");  // index 1, 16 s after agree
    EXPECT_NE(s.engine.scene()->find_path("/AdsKit"), nullptr) << "the facade stays on a persistent node";
    EXPECT_EQ(engine::Log::error_count(), 0);
}

TEST(ConsentSplash, WithConsentStoredTheSequenceStartsAtOnceAndTheServiceAtStartUp) {
    Splash s;
    // Stored before the load, so the scene finds consent already given when it starts.
    s.store().set_int("GDPRConsentAd", 1);
    ASSERT_TRUE(s.engine.load_scene("Splash"));
    s.frames(1);  // created
    EXPECT_FALSE(s.active("/Canvas/Consent"));
    EXPECT_TRUE(s.active("/Canvas/StartImage"));
    // The sequence is up after one frame but the service is not; it has started by the end of the
    // next five frames.
    EXPECT_FALSE(engine::AdService::started());
    s.frames(5);
    EXPECT_TRUE(engine::AdService::started());
    s.seconds(15.8);
    EXPECT_EQ(s.scene_name(), "Splash");
    s.seconds(0.4);
    EXPECT_EQ(s.scene_name(), "MainMenu");
}

TEST(ConsentSplash, ComingBackToTheSplashInTheSameRunGoesOnToIndexOneAtOnce) {
    Splash s;
    s.store().set_int("GDPRConsentAd", 1);
    s.load("Splash");
    s.seconds(16.5);
    ASSERT_EQ(s.scene_name(), "MainMenu");
    // Kept for comparison: loading the splash again brings a second facade, and the first one has
    // to survive it.
    game::AdFacade* facade = game::AdFacade::instance();
    ASSERT_TRUE(s.engine.load_scene("Splash"));
    // One frame enters the splash and the next leaves it. Checking both shows that the scene was
    // really loaded and that the sequence was skipped.
    s.frames(1);
    EXPECT_EQ(s.scene_name(), "Splash");
    s.frames(1);
    EXPECT_EQ(s.scene_name(), "MainMenu");
    EXPECT_EQ(game::app_run().splash_shown, 1);
    EXPECT_EQ(game::AdFacade::instance(), facade) << "the second facade removed itself";
    int kits = 0;
    // Each root named AdsKit adds 1. The instance pointer alone would not reveal a second kit left
    // behind in the scene.
    for (const auto& root : s.engine.scene()->roots()) kits += root->name() == "AdsKit";
    EXPECT_EQ(kits, 1);
}

TEST(ConsentSplash, BootStillGoesStraightToTheMainMenu) {
    Splash s;
    ASSERT_TRUE(s.engine.load_scene("Boot"));
    // Three frames are far too few for the 16 s sequence, so reaching the menu shows that Boot
    // does not wait for it.
    s.frames(3);
    EXPECT_EQ(s.scene_name(), "MainMenu");
}

}  // namespace

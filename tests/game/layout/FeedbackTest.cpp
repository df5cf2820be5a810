// Feedback a player gets at the moment of a tap: a web page's note on the screen where it was
// tapped, and the splash pictures that a returning player can skip.
#include "tests/game/ContentGame.h"

#include "engine/input/Input.h"
#include "game/frontend/WebPageNote.h"

namespace {

TEST(Feedback, APageTappedOnTheConsentSplashAnswersAtOnceWithItsWholeAddress) {
    test::ContentGame g;
    g.load("Splash");
    g.click("/Canvas/Consent/Dialog/Privacy");
    g.frames(1);
    EXPECT_TRUE(g.active("/Canvas/WebNote/Note")) << "the note comes with the tap";
    const std::string address = "https://www.animaltransportgame.com/privacy-policy";
    EXPECT_EQ(g.text("/Canvas/WebNote/Note/Card/Text"), game::WebPageNote::opening_message(address));
    // A failure reported after the player has moved on does not pop up on the next screen.
    g.load("MainMenu");
    engine::Platform::open_url("mailto:nobody");  // a failure from an earlier screen ...
    g.load("MainMenu");
    EXPECT_FALSE(g.active("/Canvas/WebNote/Note"));
    g.click("/Canvas/Privacy");
    g.frames(1);
    EXPECT_TRUE(g.active("/Canvas/WebNote/Note"));
    g.click("/Canvas/WebNote/Note/Card/Ok");
    g.frames(1);
    EXPECT_FALSE(g.active("/Canvas/WebNote/Note"));
}

TEST(Feedback, AfterTheFirstRunATapSkipsTheSplashPictures) {
    struct Case {
        int consent;
        const char* scene_after_tap;
    };
    for (const Case& c : {Case{0, "Splash"}, Case{1, "MainMenu"}}) {
        SCOPED_TRACE(c.consent);
        test::ContentGame g;
        g.store().set_int("GDPRConsentAd", c.consent);
        g.load("Splash");
        g.frames(30);
        EXPECT_EQ(g.scene_name(), "Splash");
        auto& input = g.engine.system<engine::Input>();
        input.press_pointer({20, 20});  // a corner with no button
        g.frames(1);
        input.release_pointer();
        g.frames(2);
        EXPECT_EQ(g.scene_name(), c.scene_after_tap);
    }
}

}  // namespace

// Feedback a player gets at the moment of a tap: a web page's note on the screen where it was
// tapped, and the splash pictures that a returning player can skip.
#include "tests/game/ContentGame.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"
#include "game/frontend/WebPageNote.h"

#include <algorithm>
#include <chrono>
#include <thread>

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

// Every page a player can tap, on every screen that has one: the note (at the tap, and when no
// browser could be found) shows each line whole, the long store address included.
TEST(Feedback, EveryPageNoteKeepsItsAddressOnOneLine) {
    struct Case {
        const char* scene;
        const char* button;
    };
    for (const Case& c : {Case{"Splash", "/Canvas/Consent/Dialog/Privacy"}, Case{"MainMenu", "/Canvas/RateUs"},
                          Case{"MainMenu", "/Canvas/MoreGames"}, Case{"MainMenu", "/Canvas/Privacy"},
                          Case{"Shop", "/Canvas/Shop/MoreGames"}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.button);
        test::ContentGame g;
        g.store().set_int("User", 1);  // the profile was asked on an earlier run
        engine::Platform::set_headless(false);
        g.load(c.scene);
        if (engine::AdService::interstitial_showing()) engine::AdService::close_interstitial();
        g.frames(1);
        auto& ui = g.engine.system<engine::UiSystem>();
        engine::Node& node = g.node("/Canvas/WebNote/Note/Card/Text");
        auto& text = node.get<engine::Text>();
        auto lines_fit = [&](const char* when) {
            engine::UiBox box;
            ASSERT_TRUE(ui.box_of(node, box));
            const int written = 1 + static_cast<int>(std::count(text.text.begin(), text.text.end(), '\n'));
            EXPECT_EQ(text.layout(ui.font(), box.size()).lines, written) << when << ": " << text.text;
        };
        engine::Platform::set_url_opener("false");  // no browser: the opener fails
        g.click(c.button);
        g.frames(1);
        ASSERT_TRUE(g.active("/Canvas/WebNote/Note"));
        lines_fit("at the tap");
        for (int i = 0; i < 200 && g.text("/Canvas/WebNote/Note/Card/Text").find("could not") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            g.frames(1);
        }
        EXPECT_NE(text.text.find("could not"), std::string::npos);
        lines_fit("no browser");
        engine::Platform::set_url_opener("xdg-open");
        engine::Platform::set_headless(true);
    }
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

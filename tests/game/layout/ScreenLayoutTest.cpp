// Every screen and panel of the game, reached the way a player reaches it, at the screen
// shapes of phones and tablets: an ad strip never lies over a control, and no control lies
// over another (a tap there would do something the player did not aim at).
#include "tests/game/ContentGame.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutCheck.h"
#include "game/state/AppRun.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Shape {
    const char* name;
    int width;
    int height;
};
// 16:9, 19.5:9 (a tall phone held sideways), 21:9 and 4:3 (a tablet).
constexpr Shape kShapes[] = {{"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"21:9", 1680, 720}, {"4:3", 960, 720}};

struct Campaign {
    const char* flag;
    const char* level_key;
    int levels;
};
constexpr Campaign kCampaigns[] = {{"MHorse", "HLevel", 5}, {"MLion", "LLevel", 5}, {"MSheep", "SLevel", 5},
                                   {"MCow", "CLevel", 5},   {"MDeer", "DLevel", 5}, {"MDog", "DogLevel", 5}};

struct Layout : test::ContentGame {
    Layout() {
        // The ads are up as after the consent splash of a returning player.
        store().set_int("GDPRConsentAd", 1);
        load("Splash");
        frames(10);
    }
    ~Layout() { engine.system<engine::Input>().set_window_size(1280, 720); }

    engine::Node* overlay() const { return engine.scene() ? engine.scene()->find_path("/AdService") : nullptr; }

    // The layout of the screen as it is now, at every shape.
    void check(const std::string& what) {
        auto& input = engine.system<engine::Input>();
        auto& ui = engine.system<engine::UiSystem>();
        for (const Shape& shape : kShapes) {
            input.set_window_size(shape.width, shape.height);
            std::vector<engine::ScreenBox> covers;
            const engine::Canvas* ads = nullptr;
            if (engine::Node* root = overlay()) {
                ads = root->find<engine::Canvas>();
                if (engine::Node* banners = root->find_child("Banners"))
                    for (const auto& strip : banners->children()) {
                        engine::ScreenBox box;
                        if (strip->active_in_hierarchy() && engine::screen_box(ui, *strip, box)) covers.push_back(box);
                    }
            }
            EXPECT_LE(covers.size(), 1u) << what << " at " << shape.name << ": more than one banner at a time";
            EXPECT_FALSE(engine::live_controls(ui, ads).empty()) << what << " at " << shape.name << ": nothing to tap";
            for (const std::string& fault : engine::layout_faults(ui, covers, ads))
                ADD_FAILURE() << what << " at " << shape.name << ": " << fault;
        }
        input.set_window_size(1280, 720);
    }
    // A panel's card (its texts, not only its buttons) is clear of the banner at every shape.
    void expect_clear_of_banner(const std::string& card, const std::string& what) {
        auto& input = engine.system<engine::Input>();
        auto& ui = engine.system<engine::UiSystem>();
        for (const Shape& shape : kShapes) {
            input.set_window_size(shape.width, shape.height);
            engine::ScreenBox box;
            if (!engine::screen_box(ui, node(card), box)) continue;
            if (engine::Node* root = overlay())
                if (engine::Node* banners = root->find_child("Banners"))
                    for (const auto& strip : banners->children()) {
                        engine::ScreenBox cover;
                        if (strip->active_in_hierarchy() && engine::screen_box(ui, *strip, cover)) {
                            EXPECT_FALSE(engine::boxes_overlap(box, cover))
                                << what << " at " << shape.name << ": the banner lies over " << card;
                        }
                    }
        }
        input.set_window_size(1280, 720);
    }
    // An interstitial is a full-screen page of its own: the player closes it first.
    void close_interstitial() {
        if (engine::AdService::interstitial_showing()) engine::AdService::close_interstitial();
        frames(1);
    }
    void tap(const std::string& path) {
        click(path);
        frames(2);
    }
};

TEST(ScreenLayout, MenusAndTheirPanels) {
    Layout g;
    g.store().set_int("GDPRConsentAd", 0);
    g.load("Splash");
    g.check("consent splash");

    Layout m;
    m.load("MainMenu");  // first visit: the profile panel
    m.check("main menu with the profile panel");
    m.tap("/Canvas/UserPanel/Dialog/Later");
    m.check("main menu");
    m.tap("/Canvas/Exit");
    m.check("main menu exit dialog");
    m.tap("/Canvas/ExitPanel/Dialog/No");
    m.tap("/Canvas/Settings");
    m.check("main menu settings");
    m.load("MainMenu");
    m.tap("/Canvas/Privacy");
    m.check("main menu web page note");

    m.load("Gun Selection");
    for (int entry = 0; entry < 7; ++entry) {
        m.check("vehicle selection entry " + std::to_string(entry));
        if (m.active("/Canvas/Next")) m.tap("/Canvas/Next");
    }
    m.load("mode_selection");
    m.check("mode selection");
    m.load("lvl_selection_heli");
    m.check("helicopter levels");
    m.load("LevelSelection");
    m.close_interstitial();
    m.check("campaign list");
    for (const char* campaign : {"Horse", "Lion", "Sheep", "Cow", "Deer", "Dog", "Herd"}) {
        m.load("LevelSelection");
        m.close_interstitial();
        m.tap(std::string("/Canvas/ModeScrol/") + campaign);
        m.close_interstitial();
        m.check(std::string(campaign) + " level panel");
    }
    // A level chosen: the loading bar runs beside the big banner, not under it.
    m.load("LevelSelection");
    m.close_interstitial();
    m.tap("/Canvas/ModeScrol/Dog");
    m.close_interstitial();
    m.click("/Canvas/DogPanel/Levels/Level1");
    m.frames(1);
    m.close_interstitial();
    ASSERT_TRUE(m.active("/Canvas/DogPanel/Loading/Bar"));
    m.expect_clear_of_banner("/Canvas/DogPanel/Loading/Bar", "loading screen");
}

TEST(ScreenLayout, Shop) {
    Layout g;
    g.load("Shop");
    g.close_interstitial();
    for (int i = 0; i < 10; ++i) {
        g.check("shop vehicle " + std::to_string(i));
        if (g.active("/Canvas/Shop/Buy")) {
            g.tap("/Canvas/Shop/Buy");  // no money: the dialog
            g.check("shop purchase dialog");
            g.tap("/Canvas/GunPenal/Dialog/Ok");
        }
        if (g.node("/Canvas/Shop/Next").get<engine::Button>().interactable) g.tap("/Canvas/Shop/Next");
    }
    g.tap("/Canvas/Shop/Rank");
    g.check("shop rank panel");
    g.tap("/Canvas/RankPanel/Dialog/Close");
    g.tap("/Canvas/Shop/MoreGames");
    g.check("shop web page note");
}

// A campaign level's HUD while driving, paused, after resuming, while an animal walks, and
// with each end panel up.
void check_level(Layout& g, const std::string& what, const std::string& hud = "/Canvas") {
    g.close_interstitial();
    g.frames(30);
    g.check(what + " driving");
    g.tap(hud + "/PauseButton");
    g.close_interstitial();
    g.check(what + " paused");
    if (g.engine.scene()->find_path(hud + "/PausePanel/Settings")) {
        g.tap(hud + "/PausePanel/Settings");
        g.check(what + " settings");
        g.expect_clear_of_banner("/Canvas/SettingsPanel/Panel/Card", what + " settings");
        g.engine.scene()->find_path("/Canvas/SettingsPanel")->find_child("Panel")->set_active(false);
        g.frames(1);
    }
    g.tap(hud + "/PausePanel/Resume");
    g.check(what + " after resuming");

    // The truck into the level's first bay: the hand-over to the animal.
    engine::Node* bay = g.engine.find_with_tag("parking");
    engine::Node* truck = g.engine.scene()->find_path("/Truck");
    if (bay && truck) {
        if (auto* body = truck->find<engine::Rigidbody>()) body->move_position(bay->position());
        g.seconds(6);
        EXPECT_FALSE(g.active("/Canvas/TruckControls")) << what << ": the bay hands over to the animal";
        g.check(what + " walking");
    }
    for (const char* panel : {"/LevelComplete", "/LevelFailed", "/TimeUp"}) {
        engine::Node* n = g.engine.scene()->find_path(hud + panel);
        if (!n) continue;
        n->set_active(true);
        g.frames(2);
        g.check(what + " " + panel);
        n->set_active(false);
        g.frames(2);
    }
}

TEST(ScreenLayout, EveryCampaignLevel) {
    for (const Campaign& c : kCampaigns)
        for (int level = 1; level <= c.levels; ++level) {
            Layout g;
            for (const Campaign& other : kCampaigns) g.store().set_int(other.flag, 0);
            g.store().set_int(c.flag, 1);
            g.store().set_int(c.level_key, level);
            g.load("Gameplay");
            check_level(g, std::string(c.flag) + " level " + std::to_string(level));
        }
}

// Horse level 2: the elephant is ridden with the rider pad. The pad takes the walk pad's place
// while the elephant is out, so at every shape its four buttons are live (a press on them
// reaches them and nothing else) and clear of the level's other controls; a press of the
// finger where each is drawn walks or turns the elephant; and the walk pad comes back when the
// elephant has boarded.
TEST(ScreenLayout, LevelTwoRiderPadIsLiveAndClear) {
    Layout g;
    for (const Campaign& other : kCampaigns) g.store().set_int(other.flag, 0);
    g.store().set_int("MHorse", 1);
    g.store().set_int("HLevel", 2);
    g.load("Gameplay");
    g.close_interstitial();
    g.frames(30);
    const std::string pad = "/Modes/HorseMode/Levels/Level2/Elephant/RiderPad/";
    const char* kButtons[] = {"Left", "Right", "Forward", "Back"};
    auto& input = g.engine.system<engine::Input>();
    auto& ui = g.engine.system<engine::UiSystem>();
    engine::Node& elephant = g.node("/Modes/HorseMode/Levels/Level2/Elephant");
    auto heading = [&] {
        const glm::vec3 f = elephant.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        input.set_window_size(shape.width, shape.height);
        g.frames(1);
        const std::vector<engine::ScreenBox> live = engine::live_controls(ui);
        auto live_box = [&](const std::string& path, engine::ScreenBox& out) {
            for (const auto& box : live)
                if (box.path == path) {
                    out = box;
                    return true;
                }
            return false;
        };
        for (const char* button : kButtons) {
            engine::ScreenBox box;
            EXPECT_TRUE(live_box(pad + button, box)) << button << " cannot be pressed";
        }
        for (const char* arrow : kButtons) {
            engine::ScreenBox box;
            EXPECT_FALSE(live_box(std::string("/Canvas/AnimalControls/Horse/") + arrow, box))
                << "the walk pad's " << arrow << " is live beside the rider pad";
        }
        // A finger on each button where it is drawn (window pixels, y down).
        for (const char* button : kButtons) {
            engine::ScreenBox box;
            if (!live_box(pad + button, box)) continue;
            const glm::vec2 centre = (box.min + box.max) * 0.5f;
            const glm::vec3 start = elephant.position();
            const glm::vec3 ahead = elephant.forward();
            const float facing = heading();
            input.press_pointer({centre.x, static_cast<float>(shape.height) - centre.y});
            g.seconds(0.5);
            input.release_pointer();
            g.frames(2);
            const std::string b = button;
            const float moved = glm::dot(elephant.position() - start, ahead);
            const float turned = heading() - facing;
            if (b == "Forward") {
                EXPECT_GT(moved, 0.5f) << b;
            }
            if (b == "Back") {
                EXPECT_LT(moved, -0.5f) << b;
            }
            if (b == "Left") {
                EXPECT_LT(turned, -10.0f) << b;
            }
            if (b == "Right") {
                EXPECT_GT(turned, 10.0f) << b;
            }
        }
    }
    input.set_window_size(1280, 720);
    g.check("horse level 2 riding");
    g.tap("/Canvas/PauseButton");
    g.check("horse level 2 paused");
    g.tap("/Canvas/PausePanel/Resume");
    g.check("horse level 2 after resuming");

    // Boarded: the elephant and its pad go, the walk pad is back.
    elephant.set_active(false);
    g.frames(2);
    for (const char* arrow : kButtons) EXPECT_TRUE(g.active(std::string("/Canvas/AnimalControls/Horse/") + arrow)) << arrow;
}

TEST(ScreenLayout, EveryHerdLevel) {
    for (int level = 1; level <= 10; ++level) {
        Layout g;
        g.store().set_int("MHerd", 1);
        g.store().set_int("LeveNo", level);
        g.load("Gameplay");
        check_level(g, "herd level " + std::to_string(level), "/Modes/HerdMode/Hud");
    }
}

// The herd's "1 of 2 in the pen" stands clear of the texts that come and go in the middle of
// the screen: the bay hint, the first-time hints and the traffic warning.
TEST(ScreenLayout, HerdCountStandsClearOfTheHints) {
    Layout g;
    g.store().set_int("MHerd", 1);
    g.store().set_int("LeveNo", 1);
    g.load("Gameplay");
    g.close_interstitial();
    g.frames(5);
    const char* kTexts[] = {"/Canvas/BayHint/Box", "/Canvas/Guide/DriveHint/Panel", "/Canvas/Guide/WalkHint/Panel",
                            "/Canvas/TrafficWarning/Box"};
    for (const char* path : kTexts) g.node(path).set_active(true);
    g.frames(1);
    auto& input = g.engine.system<engine::Input>();
    auto& ui = g.engine.system<engine::UiSystem>();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        input.set_window_size(shape.width, shape.height);
        g.frames(1);
        engine::ScreenBox count;
        ASSERT_TRUE(engine::screen_box(ui, g.node("/Modes/HerdMode/Hud/Count"), count));
        for (const char* path : kTexts) {
            engine::ScreenBox other;
            if (!engine::screen_box(ui, g.node(path), other)) continue;
            EXPECT_FALSE(engine::boxes_overlap(count, other)) << "the herd count lies under " << path;
        }
    }
    input.set_window_size(1280, 720);
}

// Horse levels 1 and 2: the coat column's caption and buttons stand clear of the DRIVE and WALK
// labels above CAM.
TEST(ScreenLayout, CoatColumnStandsClearOfTheModeLabels) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        Layout g;
        for (const Campaign& other : kCampaigns) g.store().set_int(other.flag, 0);
        g.store().set_int("MHorse", 1);
        g.store().set_int("HLevel", level);
        g.load("Gameplay");
        g.close_interstitial();
        g.frames(5);
        for (const char* label : {"/Canvas/Back", "/Canvas/Backk"}) g.node(label).set_active(true);
        g.frames(1);
        auto& input = g.engine.system<engine::Input>();
        auto& ui = g.engine.system<engine::UiSystem>();
        const std::string picker = "/Modes/HorseMode/Levels/Level" + std::to_string(level) + "/CoatPicker/";
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(shape.name);
            input.set_window_size(shape.width, shape.height);
            g.frames(1);
            for (const char* label : {"/Canvas/Back", "/Canvas/Backk"}) {
                engine::ScreenBox mode;
                ASSERT_TRUE(engine::screen_box(ui, g.node(label), mode));
                for (const char* part : {"Caption", "Coat1", "Coat5"}) {
                    engine::ScreenBox box;
                    ASSERT_TRUE(engine::screen_box(ui, g.node(picker + part), box));
                    EXPECT_FALSE(engine::boxes_overlap(mode, box)) << label << " lies over " << part;
                }
            }
        }
        input.set_window_size(1280, 720);
    }
}

TEST(ScreenLayout, EveryHelicopterLevel) {
    for (int level = 0; level < 5; ++level) {
        Layout g;
        game::app_run().heli_level_index = level;
        g.load("Gameplayhelicopter");
        g.close_interstitial();
        g.frames(30);
        const std::string what = "helicopter level " + std::to_string(level + 1);
        g.check(what + " flying");
        g.tap("/Canvas/PauseButton");
        g.check(what + " paused");
        g.tap("/Canvas/PausePanel/Resume");
        g.check(what + " after resuming");
        engine::Node* done = g.engine.scene()->find_path("/Canvas/LevelComplete");
        done->set_active(true);
        g.frames(2);
        g.check(what + " complete");
    }
}

}  // namespace

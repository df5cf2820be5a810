/*
 * Drives the main menu and its showcase camera in small scenes built by hand, and checks them
 * through node activity, texts, the save store and the log. Menu and Showcase create the nodes
 * first, then set the component's public pointers, and call run() last; a test then calls the
 * operations directly. Scene changes and camera movement show only after frames have passed, so
 * those tests step the engine before they look. The save store, log and platform state belong to
 * no single Menu.
 */
#include "FrontendFixture.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/InputField.h"
#include "game/state/AppRun.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ShowcaseCamera.h"
#include "game/frontend/WebPages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace {

// The menu's profile panel, exit panel, the two texts and the two fields.
struct Menu : test::FrontendFixture {
    game::MainMenu* menu = nullptr;
    engine::Node* profile = nullptr;
    engine::Node* exit_panel = nullptr;
    engine::Text* name = nullptr;
    engine::Text* age = nullptr;
    engine::InputField* name_field = nullptr;
    engine::InputField* age_field = nullptr;
    // The store outlives the menu scene, as the save store outlives scenes.
    explicit Menu(const std::function<void()>& before_start = {}) : FrontendFixture("MainMenu") {
        // Runs after the fixture base is built and before the menu component exists, so values put
        // in the store here are in place when the menu starts and decides whether to offer the
        // profile.
        if (before_start) before_start();
        menu = &node("MainMenu").add<game::MainMenu>();
        profile = &node("UserPanel", false);
        exit_panel = &node("ExitPanel", false);
        name = &label("Name");
        age = &label("Age");
        name_field = &node("NameField").add<engine::InputField>();
        age_field = &node("AgeField").add<engine::InputField>();
        menu->UserPanel = profile;
        menu->_exitpannel = exit_panel;
        menu->UserName = name;
        menu->UserAge = age;
        menu->userfield = name_field;
        menu->ageField = age_field;
        run();
        frames(1);
    }
    // Static because the log is shared, so the result covers what was logged since the last
    // clear(). A line such as "analytics: yes" comes back as "yes", because the prefix with its
    // colon and space is 11 characters long; other lines are dropped.
    static std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const std::string& l : engine::Log::lines())
            if (l.rfind("analytics: ", 0) == 0) out.push_back(l.substr(11));
        return out;
    }
};

TEST(MainMenu, OffersTheProfileOnTheFirstVisitOnly) {
    Menu first;
    EXPECT_EQ(engine::save_store().get_int("User"), 1);
    EXPECT_TRUE(first.profile->active_self());
    EXPECT_EQ(first.name->text, "");
    EXPECT_EQ(first.age->text, "");
    EXPECT_TRUE(engine::Platform::screen_kept_awake());

    // A later visit (User already 1, a profile saved): no panel, the profile is shown.
    Menu later([] {
        engine::save_store().set_int("User", 1);
        engine::save_store().set_string("user", "Robin");
        engine::save_store().set_string("age", "11");
    });
    EXPECT_FALSE(later.profile->active_self());
    EXPECT_EQ(later.name->text, "Robin");
    EXPECT_EQ(later.age->text, "11");
}

// save_profile() checks only that neither field is empty. It does not trim or validate, so "ten"
// passes as an age and " 07" keeps its space and zero; judging the content is left to
// save_checked_profile().
TEST(MainMenu, SaveProfileNeedsBothFieldsAndStoresThemAsTyped) {
    struct Case {
        const char* name;
        const char* age;
        bool saved;
    };
    for (const Case& c : {Case{"", "", false}, Case{"Sam", "", false}, Case{"", "9", false}, Case{"A", "ten", true},
                          Case{" Bo ", " 07", true}, Case{"Zoë", "12", true}}) {
        Menu m;
        m.name_field->set_text(c.name);
        m.age_field->set_text(c.age);
        m.menu->save_profile();
        EXPECT_EQ(engine::save_store().get_string("user"), c.saved ? c.name : "") << c.name << "/" << c.age;
        EXPECT_EQ(engine::save_store().get_string("age"), c.saved ? c.age : "") << c.name << "/" << c.age;
        EXPECT_EQ(m.name->text, c.saved ? c.name : "") << c.name << "/" << c.age;
        EXPECT_EQ(m.age->text, c.saved ? c.age : "") << c.name << "/" << c.age;
        EXPECT_EQ(m.profile->active_self(), !c.saved) << c.name << "/" << c.age;
    }
}

TEST(MainMenu, ExitThenNoLogsYesThenNoWithAnalyticsOn) {
    for (bool analytics : {true, false}) {
        // A new Menu for each round matters here: the first round ends with yes(), which leaves a
        // quit request set, and the second expects none before its own yes().
        Menu m;
        game::app_run().analytics_on = analytics;
        engine::Log::clear();
        m.menu->exit_game();
        EXPECT_TRUE(m.exit_panel->active_self());
        m.menu->no();
        EXPECT_FALSE(m.exit_panel->active_self());
        const std::vector<std::string> want = analytics ? std::vector<std::string>{"yes", "no"} : std::vector<std::string>{};
        EXPECT_EQ(Menu::events(), want);
        EXPECT_FALSE(engine::Platform::quit_requested());
        m.menu->yes();
        EXPECT_TRUE(engine::Platform::quit_requested());
    }
}

TEST(MainMenu, PlayLoadsTheVehicleSelection) {
    for (bool analytics : {true, false}) {
        Menu m;
        game::app_run().analytics_on = analytics;
        engine::Log::clear();
        m.menu->play();
        m.frames(1);
        EXPECT_EQ(m.scene_name(), "Gun Selection");
        const std::vector<std::string> want = analytics ? std::vector<std::string>{"mainmenu"} : std::vector<std::string>{};
        EXPECT_EQ(Menu::events(), want);
    }
}

TEST(MainMenu, WebButtonsOpenTheConfiguredPages) {
    std::ifstream in("content/config.json");
    ASSERT_TRUE(in) << "run from the repository root";
    const auto config = nlohmann::json::parse(in);
    Menu m;
    const std::pair<void (game::MainMenu::*)(), const char*> buttons[] = {
        {&game::MainMenu::rate_us, "rate"}, {&game::MainMenu::more_games, "more_games"}, {&game::MainMenu::privacy, "privacy"}};
    for (const auto& [op, name] : buttons) {
        const std::string url = config["urls"][name].get<std::string>();
        EXPECT_TRUE(engine::Platform::is_web_address(url)) << name;
        EXPECT_EQ(url.rfind("https://", 0), 0u) << name;
        EXPECT_EQ(game::web_page(name), url);
        // Cleared for each button, so that neither an address nor an error logged by the previous
        // one can count for this one.
        engine::Log::clear();
        (m.menu->*op)();
        EXPECT_TRUE(engine::Log::contains("open url: " + url)) << name;
        EXPECT_EQ(engine::Log::error_count(), 0) << name;
    }
}

// The showcase camera: a main camera on the script's node, 10 units from the vehicle.
struct Showcase : test::FrontendFixture {
    game::ShowcaseCamera* orbit = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* vehicle = nullptr;
    Showcase() : FrontendFixture("MainMenu") {
        vehicle = &node("Vehicle");
        // With the eye at (2, 2, -7) the level offset is (0, -10), so the orbit has radius 10
        // about x = 2, z = 3. The vehicle stands off the origin so that a camera circling the
        // origin would fail.
        vehicle->local_position = {2, 0, 3};
        engine::Node& eye = node("MainCamera");
        eye.local_position = {2, 2, -7};
        camera = &eye.add<engine::Camera>();
        orbit = &eye.add<game::ShowcaseCamera>();
        orbit->vehicleRoot = vehicle;
        run();
    }
    engine::Input& input() { return engine.system<engine::Input>(); }
    float fov() const { return camera->fov; }
};

TEST(MainMenuscript, DriftsSlowlyAroundTheVehicleAtRest) {
    Showcase s;
    s.seconds(3);
    EXPECT_NEAR(s.orbit->x, 0.1f, 1e-3f);  // cameraRotateSpeed 5 × 0.02 degrees a frame
    const glm::vec3 pos = s.orbit->node().position();
    EXPECT_NEAR(glm::length(glm::vec2(pos.x - 2, pos.z - 3)), 10.0f, 1e-3f);  // stays on its circle
    EXPECT_NEAR(pos.y, 2.0f, 1e-4f);
    EXPECT_NEAR(s.fov(), 60.0f, 1e-3f);
    // atan2 is given x before z, so it measures the bearing from +z. The camera starts at atan2(0,
    // -10) = 180 degrees, where the result jumps to -180; three seconds of drift have carried it
    // past that jump, so the two bearings can be subtracted without a wrap.
    const float before = std::atan2(pos.x - 2, pos.z - 3);
    s.frames(60);
    const glm::vec3 after = s.orbit->node().position();
    const float turned = glm::degrees(std::atan2(after.x - 2, after.z - 3) - before);
    EXPECT_NEAR(turned, 6.0f, 0.05f);  // 60 frames × 0.1 degrees, clockwise from above
    // It keeps facing the way it faced relative to the vehicle: still looking at it.
    const glm::vec3 to_vehicle = glm::normalize(glm::vec3(2, 2, 3) - after);
    EXPECT_GT(glm::dot(s.orbit->node().forward(), to_vehicle), 0.999f);
}

// The drag is limited to -2..2 before it is multiplied by 5: 7 becomes 2 and settles at 10, -30
// becomes -2 and settles at -10. A touch also narrows the field of view from 60 to 50, and letting
// go brings both values back to rest.
TEST(MainMenuscript, FollowsDragsAndZoomsInWhileTouched) {
    struct Case {
        float drag;
        float x;  // where x settles: the clamped drag × 5
    };
    for (const Case& c : {Case{1.0f, 5.0f}, Case{-2.0f, -10.0f}, Case{7.0f, 10.0f}, Case{-30.0f, -10.0f}}) {
        Showcase s;
        s.input().press_pointer({640, 360});
        s.input().set_axis_override("Mouse X", c.drag);
        s.seconds(20);
        EXPECT_NEAR(s.orbit->x, c.x, 1e-2f) << c.drag;
        EXPECT_NEAR(s.fov(), 50.0f, 1e-2f) << c.drag;
        s.input().release_pointer();
        s.input().clear_axis_override("Mouse X");
        s.seconds(20);
        EXPECT_NEAR(s.orbit->x, 0.1f, 1e-3f) << c.drag;
        EXPECT_NEAR(s.fov(), 60.0f, 1e-2f) << c.drag;
    }
}

TEST(MainMenuscript, TouchClampsAWideFieldOfViewAtOnce) {
    Showcase s;
    s.camera->fov = 75;
    s.input().press_pointer({10, 10});
    s.frames(2);
    // An upper bound rather than an exact value, because the zoom towards 50 may already have
    // started in these two frames.
    EXPECT_LE(s.fov(), 60.0f);
}

TEST(MainMenuscript, DoorAndLightSwitchesFlip) {
    Showcase s;
    std::vector<int> doors;
    for (int i = 0; i < 3; ++i) {
        s.orbit->toggle_doors();
        doors.push_back(s.orbit->DoorsMode);
    }
    EXPECT_EQ(doors, (std::vector<int>{1, 0, 1}));
    s.orbit->toggle_lights();
    s.orbit->toggle_lights();
    EXPECT_EQ(s.orbit->LightsMode, 0);
    EXPECT_EQ(s.orbit->DoorsMode, 1);
}

}  // namespace

namespace {

// An empty result means the profile is acceptable. A name of spaces counts as missing, 3 and 120
// are both allowed, and the age is judged by value, not length: the twelve digits of
// "000000000099" pass as 99, while 99999999999, too big for a 32-bit int, must be reported as out
// of range and not wrap round to a smaller number.
TEST(MainMenuProfile, SaysWhatIsWrongWithTheNameOrAge) {
    struct Case {
        const char* name;
        const char* age;
        const char* problem;
    };
    for (const Case& c : {Case{"", "", "Please type your name and your age."}, Case{"  ", "12", "Please type your name."},
                          Case{"Sam", "", "Please type your age."},
                          Case{"Sam", "abc-5", "Your age must be a number, like 12."},
                          Case{"Sam", "2", "Please type an age from 3 to 120."},
                          Case{"Sam", "121", "Please type an age from 3 to 120."},
                          Case{"Sam", "000000000099", ""}, Case{"Sam", "99999999999", "Please type an age from 3 to 120."},
                          Case{"Sam", "3", ""}, Case{"Zoë", "120", ""}})
        EXPECT_EQ(game::MainMenu::profile_problem(c.name, c.age), c.problem) << c.name << "/" << c.age;
}

TEST(MainMenuProfile, SaveButtonShowsTheProblemOrSaves) {
    Menu m;
    // Added and wired after the menu has started, so the menu has to read profileMessage when it
    // needs it, not just at start.
    engine::Text& message = m.node("Message").add<engine::Text>();
    m.menu->profileMessage = &message;
    m.menu->save_checked_profile();
    EXPECT_EQ(message.text, "Please type your name and your age.");
    EXPECT_TRUE(m.profile->active_self());
    EXPECT_EQ(engine::save_store().get_string("user"), "");

    m.name_field->set_text("Wolfeschlegelsteinhausen");
    m.age_field->set_text("130");
    m.menu->save_checked_profile();
    EXPECT_EQ(message.text, "Please type an age from 3 to 120.");
    EXPECT_TRUE(m.profile->active_self());

    m.age_field->set_text("13");
    m.menu->save_checked_profile();
    EXPECT_EQ(message.text, "");
    EXPECT_FALSE(m.profile->active_self());
    EXPECT_EQ(engine::save_store().get_string("user"), "Wolfeschlegelsteinhausen");
    EXPECT_EQ(engine::save_store().get_string("age"), "13");
}

TEST(MainMenuProfile, AgeFieldKeepsDigitsOnly) {
    Menu m;
    engine::Text& message = m.node("Message").add<engine::Text>();
    m.menu->profileMessage = &message;
    // type() adds to the end of the field and age_typed() then cleans the whole text: "4" plus
    // "a-" goes back to "4" with a message, and a later "2" gives "42".
    m.age_field->type("4");
    m.menu->age_typed();
    EXPECT_EQ(m.age_field->text, "4");
    EXPECT_EQ(message.text, "");
    m.age_field->type("a-");
    m.menu->age_typed();
    EXPECT_EQ(m.age_field->text, "4");
    EXPECT_EQ(message.text, "Your age takes digits only.");
    m.age_field->type("2");
    m.menu->age_typed();
    EXPECT_EQ(m.age_field->text, "42");
}

}  // namespace

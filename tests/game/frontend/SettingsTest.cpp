/*
 * Follows a setting from where it is changed to where it takes effect. load_settings() reads the
 * save store and brings values into range, the panel's sliders and buttons store and apply a
 * change at once, and the audio levels, steering controls and renderer quality are then checked.
 * The steering tests feed pointer positions to SteeringWheel with press(), drag() and release(),
 * and read the Horizontal input axis after a frame. Components are wired before run(), and
 * current_settings() is shared state that SteeringChoice follows from frame to frame.
 */
#include "FrontendFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/frontend/SettingsPanel.h"
#include "game/state/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using game::CameraView;
using game::Settings;
using game::SteeringControl;

TEST(Settings, DefaultsUntilSavedThenEverySettingAsStored) {
    test::FrontendFixture f;
    // The argument is the graphics quality to use while nothing has been saved. Once
    // save_settings() has set SettingsSaved it no longer counts: below, a stored quality of 0
    // comes back even though 2 is passed.
    Settings fresh = game::load_settings(1);
    EXPECT_EQ(fresh.sound_volume, 100);
    EXPECT_EQ(fresh.graphics_quality, 1);  // what this machine draws smoothly
    EXPECT_EQ(fresh.steering, SteeringControl::Buttons);
    EXPECT_EQ(fresh.camera, CameraView::Chase);

    Settings s{.sound_volume = 0, .music_volume = 35, .graphics_quality = 0, .steering = SteeringControl::Wheel,
               .camera = CameraView::Cab};
    game::save_settings(s);
    EXPECT_EQ(engine::save_store().get_int("SettingsSaved"), 1);
    EXPECT_EQ(engine::save_store().get_int("CameraView"), 2);
    // A muted sound stays muted: 0 is a setting once saved, not "never set".
    EXPECT_EQ(game::load_settings(2), s);

    // Values from a damaged store come back within range.
    engine::save_store().set_int("SoundVolume", 250);
    // Out-of-range numbers go to the nearest end: volume 250 becomes 100, quality -4 becomes 0 and
    // camera 9 becomes 2, the last view, so the enum does not end up with an unnamed value.
    engine::save_store().set_int("GraphicsQuality", -4);
    engine::save_store().set_int("CameraView", 9);
    const Settings damaged = game::load_settings(2);
    EXPECT_EQ(damaged.sound_volume, 100);
    EXPECT_EQ(damaged.graphics_quality, 0);
    EXPECT_EQ(damaged.camera, CameraView::Cab);
}

TEST(Settings, CameraPreferenceIsStoredAsItChanges) {
    test::FrontendFixture f;
    game::set_camera_view(CameraView::High);
    EXPECT_EQ(game::camera_view(), CameraView::High);
    EXPECT_EQ(engine::save_store().get_int("CameraView"), 1);
    EXPECT_EQ(game::load_settings(2).camera, CameraView::High);
}

// The panel as the prefab builds it: two sliders, three rows of choice buttons and a close button.
struct Panel : test::FrontendFixture {
    game::SettingsPanel* panel = nullptr;
    engine::Node* card = nullptr;
    engine::Slider* sound = nullptr;
    engine::Slider* music = nullptr;
    std::vector<engine::Button*> quality, steering, camera;
    engine::Button* close = nullptr;
    engine::AudioSource* horn = nullptr;
    Panel() : FrontendFixture("MainMenu") {
        engine::Node& root = node("Settings");
        panel = &root.add<game::SettingsPanel>();
        // The script sits on a separate node, so hiding the card does not switch off the component
        // that has to open it again.
        card = &node("Card", false);
        panel->panel = card;
        sound = &child("Sound").add<engine::Slider>();
        music = &child("Music").add<engine::Slider>();
        panel->sound = sound;
        panel->music = music;
        panel->sound_value = &child("SoundValue").add<engine::Text>();
        panel->music_value = &child("MusicValue").add<engine::Text>();
        panel->quality_note = &child("Note").add<engine::Text>();
        // The position in each row is the stored number: Low, Medium and High are 0, 1 and 2, and
        // Cab is 2. Changing the order here would change what a click saves.
        for (const char* n : {"Low", "Medium", "High"}) panel->quality.items().push_back(button(n, quality));
        for (const char* n : {"Buttons", "Wheel"}) panel->steering.items().push_back(button(n, steering));
        for (const char* n : {"Chase", "HighView", "Cab"}) panel->camera.items().push_back(button(n, camera));
        close = &child("Close").add<engine::Button>();
        panel->close_button = close;
        horn = &node("Horn").add<engine::AudioSource>();
        horn->clip = "horn";
        horn->loop = true;
        run();
        frames(1);
    }
    engine::Node& child(const std::string& name) { return card->add_child(std::make_unique<engine::Node>(name)); }
    engine::Button* button(const char* name, std::vector<engine::Button*>& row) {
        engine::Node& n = child(name);
        n.add<engine::Image>();
        row.push_back(&n.add<engine::Button>());
        return row.back();
    }
    static glm::vec4 colour(const engine::Button* b) { return b->node().get<engine::Image>().color; }
};

TEST(SettingsPanel, ChangesAreStoredAndAppliedAtOnce) {
    Panel p;
    // With nothing stored this applies the defaults and quality 2. The sliders run from 0 to 1
    // over stored percentages, so sound 100 opens at 1.0, and set_value(0.4f) stores 40.
    game::load_and_apply_settings(p.engine, 2);
    p.panel->open();
    EXPECT_TRUE(p.card->active_self());
    EXPECT_FLOAT_EQ(p.sound->value, 1.0f);
    EXPECT_FLOAT_EQ(p.music->value, 0.7f);

    p.sound->set_value(0.4f);
    p.music->set_value(0.0f);
    EXPECT_EQ(engine::save_store().get_int("SoundVolume"), 40);
    EXPECT_EQ(engine::save_store().get_int("MusicVolume"), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::sound_volume(), 0.4f);
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 0.0f);
    // A playing sound follows the level at once; the scripts' own mute switch is left alone.
    p.horn->play();
    p.frames(1);
    ASSERT_EQ(p.engine.system<engine::AudioSystem>().voices_of(*p.horn).size(), 1u);
    EXPECT_FLOAT_EQ(p.engine.system<engine::AudioSystem>().voices_of(*p.horn)[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    // Music sources play at the music level.
    p.horn->music = true;
    p.frames(1);
    EXPECT_FLOAT_EQ(p.engine.system<engine::AudioSystem>().voices_of(*p.horn)[0].volume, 0.0f);

    p.quality[0]->click();
    p.steering[1]->click();
    p.camera[2]->click();
    EXPECT_EQ(engine::save_store().get_int("GraphicsQuality"), 0);
    EXPECT_EQ(engine::save_store().get_int("SteeringControl"), 1);
    EXPECT_EQ(engine::save_store().get_int("CameraView"), 2);
    EXPECT_EQ(game::current_settings().steering, SteeringControl::Wheel);
    EXPECT_EQ(game::camera_view(), CameraView::Cab);
    // The chosen button of each row stands out.
    EXPECT_NE(Panel::colour(p.quality[0]), Panel::colour(p.quality[2]));
    // Quality 2 was the applied choice before the click, so its button matching the unchosen
    // Medium shows that the old highlight was removed, not only that a new one was added.
    EXPECT_EQ(Panel::colour(p.quality[1]), Panel::colour(p.quality[2]));
    EXPECT_EQ(Panel::colour(p.steering[1]), Panel::colour(p.quality[0]));
    EXPECT_NE(p.panel->quality_note->text, "");

    p.close->click();
    EXPECT_FALSE(p.card->active_self());
    // The next run starts from what was stored.
    EXPECT_EQ(game::load_settings(2), game::current_settings());
}

// The truck's controls: the steering buttons or the wheel, as the setting says, switched as it changes.
TEST(SteeringChoice, ShowsTheChosenControlAndTheWheelSteers) {
    test::FrontendFixture f("Gameplay");
    engine::Node& controls = f.node("TruckControls");
    engine::Node& left = controls.add_child(std::make_unique<engine::Node>("Left"));
    engine::Node& right = controls.add_child(std::make_unique<engine::Node>("Right"));
    engine::Node& wheel_node = controls.add_child(std::make_unique<engine::Node>("Wheel"));
    wheel_node.set_active(false);
    auto& wheel = wheel_node.add<game::SteeringWheel>();
    auto& choice = controls.add<game::SteeringChoice>();
    choice.buttons = {&left, &right};
    choice.wheel = &wheel_node;
    auto& input = f.engine.system<engine::Input>();
    f.run();
    f.frames(1);
    EXPECT_TRUE(left.active_self());
    EXPECT_FALSE(wheel_node.active_self());

    Settings s = game::current_settings();
    s.steering = SteeringControl::Wheel;
    // SteeringChoice is not called; it has to notice the new setting by itself on the next frame.
    game::set_current_settings(s);
    f.frames(1);
    EXPECT_FALSE(left.active_self());
    EXPECT_FALSE(right.active_self());
    EXPECT_TRUE(wheel_node.active_self());

    // Turning the wheel a quarter round clockwise steers right; letting go centres it.
    const engine::UiBox box{{0, 0}, {200, 200}};
    wheel.press();
    // The first drag after a press only fixes where the wheel was grabbed, so it steers by 0. With
    // the centre at (100, 100) and y upwards, (100, 180) is the top and (180, 100) the right: 90
    // degrees clockwise of the 135 that make full lock, or 0.667.
    wheel.drag({100, 180}, box);
    f.frames(1);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    wheel.drag({180, 100}, box);
    f.frames(1);
    EXPECT_NEAR(input.axis("Horizontal"), 90.0f / 135.0f, 1e-4);
    wheel.release(true);
    f.frames(60);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(wheel.steer(), 0.0f);
}

// The wheel is turned by the angle the pointer goes round its centre, wherever it is grabbed.
TEST(SteeringWheel, TheTurnRoundTheCentreSetsTheSteering) {
    struct Case {
        const char* what;
        std::vector<glm::vec2> path;  // pointer positions: (degrees clockwise from up, distance from the centre)
        float steer;
    };
    // Expected values add up the turn between neighbouring points, each taken the short way round,
    // with the sum held within 135 degrees either way. From 170 to -170 is therefore +20, not
    // -340. For 0, 90, 180, 90 the sum goes to 90, then 180 cut to 135, then 45; without the cut
    // at each step it would end at 90. The point 5 units from the centre is ignored, while one at
    // 20 still counts.
    const Case cases[] = {
        {"a press without a turn", {{0, 80}}, 0.0f},
        {"an eighth clockwise", {{0, 80}, {45, 80}}, 45.0f / 135.0f},
        {"a quarter clockwise", {{0, 80}, {45, 80}, {90, 80}}, 90.0f / 135.0f},
        {"full lock anticlockwise", {{0, 80}, {-45, 80}, {-90, 80}, {-135, 80}}, -1.0f},
        {"grabbed on the right, turned to the bottom", {{90, 60}, {135, 60}, {180, 60}}, 90.0f / 135.0f},
        {"grabbed at the rim, turned near the hub", {{0, 95}, {60, 20}}, 60.0f / 135.0f},
        {"past the bottom, the short way round", {{170, 80}, {-170, 80}}, 20.0f / 135.0f},
        {"a turn past the lock clamps", {{0, 80}, {90, 80}, {180, 80}, {-90, 80}}, 1.0f},
        {"turning back from the lock acts at once", {{0, 80}, {90, 80}, {180, 80}, {90, 80}}, 45.0f / 135.0f},
        {"at the hub the direction is ignored", {{0, 80}, {60, 80}, {180, 5}}, 60.0f / 135.0f},
        {"the sideways offset alone does not steer", {{90, 40}, {90, 90}}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FrontendFixture f("Gameplay");
        auto& wheel = f.node("Wheel").add<game::SteeringWheel>();
        auto& input = f.engine.system<engine::Input>();
        f.run();
        // A wheel of radius 100 centred at (150, 120).
        const engine::UiBox box{{50, 20}, {250, 220}};
        wheel.press();
        for (glm::vec2 step : c.path) {
            const float a = glm::radians(step.x);
            // Sine goes with x and cosine with y because angles start at up and run clockwise: 90
            // degrees at distance 80 gives (230, 120).
            wheel.drag(glm::vec2(150, 120) + step.y * glm::vec2(std::sin(a), std::cos(a)), box);
        }
        f.frames(1);
        EXPECT_NEAR(wheel.steer(), c.steer, 1e-4);
        EXPECT_NEAR(input.axis("Horizontal"), c.steer, 1e-4);
    }
}

// Held, the wheel keeps its turn; let go, it springs back within a short time; caught on the way
// back it holds where it was caught.
TEST(SteeringWheel, HoldsWhileHeldAndSpringsBackWhenLetGo) {
    test::FrontendFixture f("Gameplay");
    auto& wheel = f.node("Wheel").add<game::SteeringWheel>();
    auto& input = f.engine.system<engine::Input>();
    f.run();
    const engine::UiBox box{{0, 0}, {200, 200}};
    wheel.press();
    wheel.drag({100, 180}, box);
    wheel.drag({180, 100}, box);  // a quarter clockwise
    f.frames(60);
    EXPECT_NEAR(input.axis("Horizontal"), 90.0f / 135.0f, 1e-4);

    wheel.release(true);
    // Three frames land partway through the return, so there is a value strictly between zero and
    // the held turn to catch.
    f.frames(3);
    const float returning = input.axis("Horizontal");
    EXPECT_GT(returning, 0.0f);
    EXPECT_LT(returning, 90.0f / 135.0f);

    wheel.press();  // caught on its way back
    f.frames(30);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), returning);
    wheel.release(true);
    // The count assumes 60 frames a second, and two extra frames cover the fraction lost in the
    // cast. The angle must then be 0, so the return has to finish and not just approach the
    // centre.
    f.frames(static_cast<int>(wheel.return_seconds * 60) + 2);
    EXPECT_FLOAT_EQ(wheel.angle(), 0.0f);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);

    // Hidden while turned (the buttons were chosen), it lets go of the steering at once.
    wheel.press();
    wheel.drag({100, 180}, box);
    wheel.drag({20, 100}, box);
    f.frames(1);
    EXPECT_LT(input.axis("Horizontal"), 0.0f);
    // No release() is sent here: hiding the node alone must clear the axis, or the truck would
    // keep steering left with no wheel shown.
    wheel.node().set_active(false);
    f.frames(1);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
}

// In a window the graphics setting reaches the renderer.
TEST(RenderSettings, GraphicsQualityChosenInTheSettingsReachesTheRenderer) {
    // The last argument, 0, keeps a video driver already set in the environment. This has to run
    // before the window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowOptions o;
    o.width = 64;
    o.height = 48;
    o.offscreen = true;
    o.vsync = false;
    // Declared before the fixture so that it is destroyed after it: the renderer made below works
    // on this window and is tied to the engine the fixture holds.
    std::unique_ptr<engine::Window> window;
    try {
        window = std::make_unique<engine::Window>(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    test::FrontendFixture f("MainMenu");
    engine::Renderer& renderer = engine::Renderer::create(f.engine, *window);
    f.run();
    game::save_settings({.graphics_quality = 0});
    game::load_and_apply_settings(f.engine, 2);
    EXPECT_EQ(renderer.quality(), engine::RenderQuality::Low);
    Settings s = game::current_settings();
    s.graphics_quality = 1;
    // Here the settings go to apply_settings() directly, without a trip through the store, and the
    // renderer must follow them too.
    game::apply_settings(f.engine, s);
    EXPECT_EQ(renderer.quality(), engine::RenderQuality::Medium);
    f.frames(1);
}

}  // namespace

// The camera button of the Gameplay HUD: the order it cycles in, the stored choice, and the
// choice applied at once wherever it was made.
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/cameras/CameraCycle.h"
#include "game/state/Settings.h"
#include "tests/game/ContentGame.h"

#include <cmath>

namespace {

struct Level : test::ContentGame {
    explicit Level(int sheep_level) {
        store().set_int("MSheep", 1);
        store().set_int("SLevel", sheep_level);
        load("Gameplay");
    }
    int drive_view() const { return node("/Cameras/VehicleCamera").get<engine::DriveCamera>().view; }
    int follow_view() const { return node("/Cameras/FollowCamera").get<engine::FollowCamera>().view; }
    std::string label() { return text("/Canvas/CameraButton/View"); }
    void press() {
        click("/Canvas/CameraButton");
        frames(1);
    }
};

TEST(CameraButton, CyclesChaseHighCabWhileDrivingAndStoresTheChoice) {
    Level g(1);  // a drive level
    EXPECT_EQ(g.drive_view(), engine::FollowCamera::Chase);
    EXPECT_EQ(g.label(), "CHASE");
    const struct {
        int view;
        const char* label;
    } order[] = {{1, "HIGH"}, {2, "CAB"}, {0, "CHASE"}, {1, "HIGH"}};
    for (const auto& step : order) {
        SCOPED_TRACE(step.label);
        g.press();
        EXPECT_EQ(g.store().get_int(game::settings_keys::CameraView), step.view);
        EXPECT_EQ(g.drive_view(), step.view);
        EXPECT_EQ(g.label(), step.label);
    }
    // The choice outlives the scene: the next level starts in it.
    g.load("Gameplay");
    EXPECT_EQ(g.drive_view(), engine::FollowCamera::High);
}

TEST(CameraButton, AChoiceMadeInTheSettingsShowsAtOnce) {
    // The settings panel changes the settings in force; the cameras follow in the next frame.
    Level g(1);
    game::Settings s = game::current_settings();
    s.camera = game::CameraView::Cab;
    game::set_current_settings(s);
    g.frames(1);
    EXPECT_EQ(g.drive_view(), engine::FollowCamera::Cab);
    EXPECT_EQ(g.label(), "CAB");
    // The button starts from there, and the settings see what it chose.
    g.press();
    EXPECT_EQ(game::current_settings().camera, game::CameraView::Chase);
}

TEST(CameraButton, AWalkedAnimalHasChaseAndHighButNoCab) {
    Level g(2);  // a walk level: the follow camera watches the sheep
    ASSERT_TRUE(g.active("/Cameras/FollowCamera"));
    game::set_camera_view(game::CameraView::Cab);  // the cab, chosen while driving
    g.frames(1);
    EXPECT_EQ(g.follow_view(), engine::FollowCamera::Chase);
    EXPECT_EQ(g.label(), "CHASE");
    g.press();
    EXPECT_EQ(g.follow_view(), engine::FollowCamera::High);
    EXPECT_EQ(g.label(), "HIGH");
    g.press();
    EXPECT_EQ(g.follow_view(), engine::FollowCamera::Chase);
    EXPECT_EQ(g.store().get_int(game::settings_keys::CameraView), 0);
}

// From the cab the driver sees a dashboard and a wheel that turns with the steering, and the
// guidance pointer stays in sight; the other views show no interior.
TEST(CabView, ShowsTheDashboardAndWheelAndKeepsThePointerInSight) {
    Level g(1);
    engine::Node& interior = g.node("/Truck/CabCamera/Interior");
    EXPECT_FALSE(interior.active_in_hierarchy());  // chase view
    game::set_camera_view(game::CameraView::Cab);
    g.frames(2);
    EXPECT_TRUE(interior.active_in_hierarchy());
    EXPECT_TRUE(g.active("/Truck/CabCamera/Interior/Dashboard"));

    const engine::Camera& eye = g.node("/Cameras/VehicleCamera").get<engine::Camera>();
    const glm::vec2 screen(1280, 720);
    const engine::Node& pointer = g.node("/Pointer");  // a root once it starts
    const glm::vec3 p = eye.world_to_screen(pointer.position(), screen);
    EXPECT_GT(p.z, 0.0f);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, screen.x);
    EXPECT_GT(p.y, 0.0f);
    EXPECT_LT(p.y, screen.y * 0.5f);  // above the dashboard
    for (const auto& part : pointer.children()) EXPECT_TRUE(part->active_in_hierarchy()) << part->name();

    // Steering right turns the wheel clockwise as the driver sees it.
    engine::Node& wheel = g.node("/Truck/CabCamera/Interior/Steering");
    auto& input = g.engine.system<engine::Input>();
    input.hold_axis(&g, "Horizontal", 1.0f);
    g.frames(30);
    const glm::vec3 top = wheel.rotation() * glm::vec3(0, 1, 0);
    const glm::vec3 right = g.node("/Truck").rotation() * glm::vec3(1, 0, 0);
    EXPECT_GT(glm::dot(top, right), 0.5f);
    input.release_axis(&g);
    g.frames(60);
    EXPECT_LT(std::abs(glm::dot(wheel.rotation() * glm::vec3(0, 1, 0), right)), 0.1f);

    game::set_camera_view(game::CameraView::High);
    g.frames(2);
    EXPECT_FALSE(interior.active_in_hierarchy());
}

}  // namespace

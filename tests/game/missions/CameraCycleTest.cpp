// The camera button of the Gameplay HUD: the order it cycles in, the stored choice, and the
// choice applied at once wherever it was made.
#include "engine/render/FollowCamera.h"
#include "game/cameras/CameraCycle.h"
#include "game/state/Settings.h"
#include "tests/game/ContentGame.h"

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

}  // namespace

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace engine;

namespace {

constexpr glm::vec2 kScreen{1280.0f, 720.0f};

struct Running {
    Engine engine;
    Scene* scene = nullptr;
    Running() {
        auto s = std::make_unique<Scene>("Test");
        scene = s.get();
        engine.run_scene(std::move(s));
    }
    Node& root(const char* name) { return scene->create_root(name); }
};

}  // namespace

// Left-handed like the editors our designers use: looking along +Z, +X is on the right of the
// screen and +Y at the top; what lies behind has negative depth.
TEST(CameraView, LooksAlongPlusZWithXRightAndYUp) {
    Running r;
    Camera& cam = r.root("Cam").add<Camera>();
    struct Case {
        glm::vec3 world;
        const char* where;
        int dx, dy;  // sign of the offset from the screen centre (pixels, y down)
    } cases[] = {
        {{0, 0, 5}, "ahead", 0, 0},  {{1, 0, 5}, "right", 1, 0},  {{-1, 0, 5}, "left", -1, 0},
        {{0, 1, 5}, "above", 0, -1}, {{0, -1, 5}, "below", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const glm::vec3 s = cam.world_to_screen(c.world, kScreen);
        EXPECT_NEAR(s.z, 5.0f, 1e-4f);
        const glm::vec2 d = glm::vec2(s) - kScreen * 0.5f;
        for (int a = 0; a < 2; ++a) {
            const int want = a == 0 ? c.dx : c.dy;
            if (want == 0)
                EXPECT_NEAR(d[a], 0.0f, 1e-2f);
            else
                EXPECT_GT(d[a] * static_cast<float>(want), 10.0f);
        }
    }
    EXPECT_LT(cam.world_to_screen({0, 0, -5}, kScreen).z, 0.0f);

    // Turned 90 degrees to the right it looks along +X, and its right is -Z.
    cam.node().set_local_euler_angles({0, 90, 0});
    const glm::vec3 ahead = cam.world_to_screen({5, 0, 0}, kScreen);
    EXPECT_NEAR(ahead.x, kScreen.x / 2, 0.1f);
    EXPECT_GT(cam.world_to_screen({5, 0, -1}, kScreen).x, kScreen.x / 2 + 10);

    // A ray through the centre goes straight ahead; one through the right edge leans right.
    const Ray centre = cam.screen_point_to_ray(kScreen * 0.5f, kScreen);
    EXPECT_NEAR(glm::dot(centre.direction, glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    const Ray edge = cam.screen_point_to_ray({kScreen.x, kScreen.y / 2}, kScreen);
    EXPECT_LT(edge.direction.z, -0.1f);
}

TEST(CameraView, ProjectionKeepsNearAndFarInDepthRange) {
    Running r;
    Camera& cam = r.root("Cam").add<Camera>();
    cam.near = 0.5f;
    cam.far = 100.0f;
    const glm::mat4 p = cam.projection_matrix(16.0f / 9.0f);
    const auto ndc_z = [&](float z) {
        const glm::vec4 c = p * glm::vec4(0, 0, z, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(ndc_z(0.5f), -1.0f, 1e-4f);
    EXPECT_NEAR(ndc_z(100.0f), 1.0f, 1e-4f);
    EXPECT_GT(ndc_z(50.0f), ndc_z(10.0f));
}

// The enabled camera of an active node with the highest depth draws; ties go to the one
// enabled first.
TEST(CameraChoice, HighestDepthOfTheLiveCameras) {
    Running r;
    auto& scene = RenderScene::of(r.engine);
    EXPECT_EQ(scene.active_camera(), nullptr);
    EXPECT_EQ(Camera::main(), nullptr);

    Camera& low = r.root("Low").add<Camera>();
    Camera& high = r.root("High").add<Camera>();
    Camera& tie = r.root("Tie").add<Camera>();
    high.depth = 5;
    tie.depth = 5;
    EXPECT_EQ(scene.active_camera(), &high);
    EXPECT_EQ(Camera::main(), &high);

    high.set_enabled(false);
    EXPECT_EQ(scene.active_camera(), &tie);
    tie.node().set_active(false);
    EXPECT_EQ(scene.active_camera(), &low);
    high.set_enabled(true);
    EXPECT_EQ(scene.active_camera(), &high);

    high.node().destroy();
    r.engine.frame(1.0 / 60);
    EXPECT_EQ(scene.active_camera(), &low);
}

TEST(RenderSceneLists, FollowEnablingActivationAndDestruction) {
    Running r;
    auto& scene = RenderScene::of(r.engine);
    Node& a = r.root("A");
    Node& b = r.root("B");
    MeshRenderer& ma = a.add<MeshRenderer>();
    MeshRenderer& mb = b.add<MeshRenderer>();
    Light& light = a.add<Light>();
    EXPECT_EQ(scene.meshes().size(), 2u);
    EXPECT_EQ(scene.main_light(), &light);

    ma.set_enabled(false);
    ASSERT_EQ(scene.meshes().size(), 1u);
    EXPECT_EQ(scene.meshes()[0], &mb);
    ma.set_enabled(true);
    b.set_active(false);
    ASSERT_EQ(scene.meshes().size(), 1u);
    EXPECT_EQ(scene.meshes()[0], &ma);
    a.destroy();
    r.engine.frame(1.0 / 60);
    EXPECT_TRUE(scene.meshes().empty());
    EXPECT_EQ(scene.main_light(), nullptr);
}

TEST(MeshRendererNames, UnknownMeshIsReportedOnce) {
    Running r;
    Log::clear();
    MeshRenderer& m = r.root("Odd").add<MeshRenderer>();
    m.mesh = "teapot";
    EXPECT_EQ(m.kind(), std::nullopt);
    EXPECT_EQ(m.kind(), std::nullopt);
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains("unknown mesh \"teapot\""));
    m.mesh = "wheel";
    EXPECT_EQ(m.kind(), MeshKind::Wheel);
}

// The names scene files use reach the fields.
TEST(RenderRegistry, SceneFieldsByName) {
    Running r;
    Node& n = r.root("N");
    struct Case {
        const char* type;
        const char* field;
        const char* json;
    } cases[] = {
        {"MeshRenderer", "mesh", R"("cone")"},
        {"MeshRenderer", "color", "[1, 0, 0]"},
        {"MeshRenderer", "cast_shadows", "false"},
        {"Camera", "fov", "45"},
        {"Camera", "depth", "3"},
        {"Camera", "clear_color", "[0, 0, 1, 1]"},
        {"Camera", "fog_end", "50"},
        {"Light", "intensity", "0.5"},
        {"FollowCamera", "distance", "9"},
        {"DriveCamera", "height", "7"},
        {"DriveCamera", "smoothness", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const ScriptType* type = Registry::find(c.type);
        ASSERT_NE(type, nullptr);
        const FieldInfo* f = type->field(c.field);
        ASSERT_NE(f, nullptr);
        Component* comp = nullptr;
        for (const auto& existing : n.components())
            if (existing->script_type() == type) comp = existing.get();
        if (!comp) comp = &n.add_component(type->instantiate());
        EXPECT_NO_THROW(f->set_value(*comp, nlohmann::json::parse(c.json)));
    }
    const auto* mesh = n.find<MeshRenderer>();
    EXPECT_EQ(mesh->mesh, "cone");
    EXPECT_EQ(mesh->color, glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(mesh->cast_shadows);
    const auto* drive = n.find<DriveCamera>();
    EXPECT_EQ(drive->height, 7.0f);
    EXPECT_NE(Registry::find("DriveCamera")->field("target"), nullptr);
}

namespace {

struct Follow : Running {
    Node& target = root("Truck");
    Node& cam_node = root("Cam");
    FollowCamera& follow = cam_node.add<FollowCamera>();
    Follow() { follow.set_target(&target); }
    void run(int frames) { engine.frames(frames, 1.0 / 60); }
    glm::vec3 resting(const glm::vec3& heading) const {
        return target.position() - heading * follow.distance + glm::vec3(0, follow.height, 0);
    }
};

}  // namespace

TEST(FollowCameraTest, StartsBehindAndAboveLookingAtTheTarget) {
    Follow f;
    f.target.local_position = {3, 0, 4};
    f.run(1);
    const glm::vec3 pos = f.cam_node.position();
    EXPECT_NEAR(glm::distance(pos, f.resting({0, 0, 1})), 0.0f, 1e-4f);
    // It looks forward and down, towards a point just ahead of the target.
    const glm::vec3 aim = f.target.position() + glm::vec3(0, f.follow.look_height, f.follow.look_ahead);
    EXPECT_NEAR(glm::dot(f.cam_node.forward(), glm::normalize(aim - pos)), 1.0f, 1e-4f);
}

TEST(FollowCameraTest, SwingsRoundSmoothlyWhenTheTargetTurnsAndMoves) {
    Follow f;
    f.run(1);
    f.target.set_local_euler_angles({0, 90, 0});  // now faces +X
    f.target.local_position = {10, 0, 0};
    f.run(1);
    const glm::vec3 after_one = f.cam_node.position();
    EXPECT_GT(glm::distance(after_one, f.resting({1, 0, 0})), 1.0f) << "should not jump";
    EXPECT_GT(glm::distance(after_one, glm::vec3(0, f.follow.height, -f.follow.distance)), 0.05f) << "should move";
    f.run(600);
    EXPECT_NEAR(glm::distance(f.cam_node.position(), f.resting({1, 0, 0})), 0.0f, 1e-2f);

    // Turning through the back (179 -> -179 degrees) takes the short way round.
    f.target.set_local_euler_angles({0, 179, 0});
    f.run(600);
    f.target.set_local_euler_angles({0, -179, 0});
    f.run(1);
    const glm::vec3 heading = f.target.forward();
    EXPECT_LT(glm::distance(f.cam_node.position(), f.resting(glm::normalize(glm::vec3(heading.x, 0, heading.z)))),
              0.5f);
}

TEST(FollowCameraTest, HoldsStillWithoutTargetOrTime) {
    Follow f;
    f.run(1);
    const glm::vec3 placed = f.cam_node.position();
    f.target.local_position = {0, 0, 20};
    f.engine.set_time_scale(0.0);
    f.run(10);
    EXPECT_EQ(f.cam_node.position(), placed);
    f.engine.set_time_scale(1.0);

    Log::clear();
    f.follow.set_target(nullptr);
    f.run(10);
    EXPECT_EQ(f.cam_node.position(), placed);
    EXPECT_EQ(Log::error_count(), 0);

    // snap() places it again at once.
    f.follow.set_target(&f.target);
    f.follow.snap();
    f.run(1);
    EXPECT_NEAR(glm::distance(f.cam_node.position(), f.resting({0, 0, 1})), 0.0f, 1e-4f);
}

TEST(FollowCameraTest, DriveCameraSitsFurtherBack) {
    const FollowCamera follow;
    const DriveCamera drive;
    EXPECT_GT(drive.distance, follow.distance);
    EXPECT_GT(drive.height, follow.height);
    EXPECT_LT(drive.rotation_smoothness, follow.rotation_smoothness);
}

namespace {

// A follow camera behind a target at the origin facing +Z, with a physics world to collide with.
struct Walled : Follow {
    Walled() {
        follow.distance = 6.0f;
        follow.height = 2.5f;
        follow.look_height = 1.0f;
        follow.collide = true;
    }
    // A static wall across the boom, 3 m behind the target.
    Node& wall(bool as_body = false) {
        Node& w = root(as_body ? "Truck" : "Wall");
        w.local_position = {0, 2, -3};
        auto& box = w.add<BoxCollider>();
        box.size = {10, 6, 0.4f};
        if (as_body) w.add<Rigidbody>().is_kinematic = true;
        return w;
    }
    float horizontal_distance() const {
        const glm::vec3 d = cam_node.position() - target.position();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
};

}  // namespace

TEST(FollowCameraTest, StaysOnTheTargetsSideOfAWallAndComesBackOutSmoothly) {
    Walled f;
    Node& w = f.wall();
    f.run(3);
    // The wall's near face is at z = -2.8: the camera is in front of it, close to it, never in it.
    EXPECT_GT(f.cam_node.position().z, -2.8f);
    EXPECT_LT(f.cam_node.position().z, -1.5f);
    EXPECT_LT(f.follow.boom_length(), 4.0f);

    // Once the wall is gone the camera eases back out instead of jumping.
    w.set_active(false);
    f.run(1);
    EXPECT_GT(f.cam_node.position().z, -4.0f);
    f.run(300);
    EXPECT_NEAR(f.cam_node.position().z, -6.0f, 0.02f);

    // Turned off, the camera takes its place through the wall.
    w.set_active(true);
    f.follow.collide = false;
    f.run(3);
    EXPECT_NEAR(f.cam_node.position().z, -6.0f, 0.02f);
}

TEST(FollowCameraTest, BodiesDoNotPullTheCameraInUnlessListedAsSolid) {
    // Animals and cars are bodies: the camera looks past them.
    Walled f;
    Node& truck = f.wall(true);
    f.run(3);
    EXPECT_NEAR(f.cam_node.position().z, -6.0f, 0.02f);
    // The parked truck beside a walked animal is listed: it holds the camera like a wall.
    f.follow.solid_bodies.items().emplace_back(&truck);
    f.run(3);
    EXPECT_GT(f.cam_node.position().z, -2.8f);
}

TEST(FollowCameraTest, StaysOnTheLineBehindTheHeadingThroughATurnWithoutOvershoot) {
    Walled f;
    f.run(1);
    // The target turns on the spot at 90 degrees per second for one second.
    float last_bearing = 0.0f;
    for (int frame = 1; frame <= 240; ++frame) {
        f.target.set_local_euler_angles({0, std::min(90.0f, frame * 1.5f), 0});
        f.run(1);
        SCOPED_TRACE(frame);
        // The boom swings round the target at its full length: no cutting across the circle.
        EXPECT_NEAR(f.horizontal_distance(), f.follow.distance, 1e-3f);
        // The camera's bearing from the target only ever moves towards the heading.
        const glm::vec3 back = f.target.position() - f.cam_node.position();
        const float bearing = glm::degrees(std::atan2(back.x, back.z));
        EXPECT_GE(bearing, last_bearing - 1e-3f);
        EXPECT_LE(bearing, 90.0f + 1e-3f);
        last_bearing = bearing;
    }
    EXPECT_NEAR(last_bearing, 90.0f, 0.5f);
    // Settled: the camera is straight behind the heading.
    EXPECT_NEAR(glm::distance(f.cam_node.position(), f.resting({1, 0, 0})), 0.0f, 0.05f);
}

TEST(FollowCameraTest, HighAndCabViews) {
    Walled f;
    Node& anchor = f.target.add_child(std::make_unique<Node>("CabCamera"));
    anchor.local_position = {0, 1.5f, 2.0f};
    f.run(1);
    // The high view: further up, closer in, reached smoothly.
    f.follow.set_view(FollowCamera::High);
    f.run(1);
    EXPECT_LT(f.cam_node.position().y, f.follow.high_height - 1.0f);
    f.run(300);
    EXPECT_NEAR(f.cam_node.position().y, f.follow.high_height, 0.02f);
    EXPECT_NEAR(f.horizontal_distance(), f.follow.high_distance, 0.02f);

    // The cab view without a cab node is the chase view.
    f.follow.set_view(FollowCamera::Cab);
    EXPECT_EQ(f.follow.effective_view(), FollowCamera::Chase);
    f.follow.cab.set(&anchor);
    EXPECT_EQ(f.follow.effective_view(), FollowCamera::Cab);
    f.run(1);
    EXPECT_LT(glm::distance(f.cam_node.position(), anchor.position()), 1e-4f);
    EXPECT_GT(f.cam_node.forward().z, 0.9f);  // along the target's heading, slightly down
    EXPECT_LT(f.cam_node.forward().y, 0.0f);

    // Back to chase at once, straight behind.
    f.follow.set_view(FollowCamera::Chase);
    f.run(1);
    EXPECT_NEAR(glm::distance(f.cam_node.position(), f.resting({0, 0, 1})), 0.0f, 1e-3f);
}

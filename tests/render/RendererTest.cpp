#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/QualityPolicy.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

#include <gtest/gtest.h>
#include <glm/gtx/string_cast.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

using namespace engine;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    glm::ivec3 at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    glm::ivec3 at(glm::vec3 screen) const { return at(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    int count(const std::function<bool(glm::ivec3)>& pred) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

// A colour is "mostly" one channel when that channel clearly leads the other two.
bool mostly(glm::ivec3 c, int channel) {
    return c[channel] > 120 && c[channel] > c[(channel + 1) % 3] + 60 && c[channel] > c[(channel + 2) % 3] + 60;
}
constexpr int R = 0, G = 1, B = 2;

// A hidden test window. No display server is needed (or used) unless the caller asked for
// another driver.
WindowOptions hidden_window_options() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.offscreen = true;
    o.vsync = false;
    return o;
}

// One hidden window (and GL context) for the whole suite; each test gets a fresh engine.
class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            window_ = new Window(hidden_window_options());
        } catch (const std::exception& e) {
            why_ = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL context can be made here: " << why_;
        auto s = std::make_unique<Scene>("Render");
        scene_ = s.get();
        engine_.run_scene(std::move(s));
        renderer_ = &Renderer::create(engine_, *window_);
    }

    Node& mesh(const char* name, const char* kind, glm::vec3 pos, glm::vec3 scale, glm::vec4 color) {
        Node& n = scene_->create_root(name);
        n.local_position = pos;
        n.local_scale = scale;
        n.add<MeshRenderer>(kind, color);
        return n;
    }
    // A camera at the origin looking along +Z with no fog, under a light shining the same way.
    Camera& plain_view(glm::vec4 sky = {0, 0, 0, 1}) {
        Camera& cam = scene_->create_root("Camera").add<Camera>();
        cam.clear_color = sky;
        cam.fog = false;
        Light& light = scene_->create_root("Sun").add<Light>();
        light.color = glm::vec4(1.0f);
        light.ambient = glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
        light.shadows = false;
        return cam;
    }
    Pixels frame() {
        engine_.frame(1.0 / 60);
        Pixels p;
        p.rgba = renderer_->read_pixels(p.width, p.height);
        return p;
    }
    glm::vec3 screen_of(const Camera& cam, glm::vec3 world) const {
        return cam.world_to_screen(world, {static_cast<float>(kWidth), static_cast<float>(kHeight)});
    }

    static Window* window_;
    static std::string why_;
    Engine engine_;
    Scene* scene_ = nullptr;
    Renderer* renderer_ = nullptr;
};

Window* RenderTest::window_ = nullptr;
std::string RenderTest::why_;

}  // namespace

TEST_F(RenderTest, ScreenshotOfASceneIsAShadedPicture) {
    mesh("Ground", "plane", {0, 0, 0}, {60, 1, 60}, {0.35f, 0.6f, 0.3f, 1});
    mesh("Red", "box", {-2, 0.5f, 6}, {1, 1, 1}, {0.9f, 0.2f, 0.2f, 1});
    mesh("Blue", "box", {1.5f, 1, 8}, {2, 2, 2}, {0.2f, 0.3f, 0.9f, 1});
    mesh("Ball", "sphere", {0, 0.5f, 4}, {1, 1, 1}, {1, 0.9f, 0.2f, 1});
    Node& cam = scene_->create_root("Camera");
    cam.local_position = {0, 3, -4};
    cam.add<Camera>();
    cam.look_at({0, 0, 6});
    scene_->create_root("Sun").add<Light>().node().set_local_euler_angles({50, 30, 0});
    frame();

    const auto path = std::filesystem::temp_directory_path() / "at_render_test_shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer_->screenshot(path.string()));
    ASSERT_TRUE(std::filesystem::exists(path));

    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(data, nullptr) << "not a PNG we can read";
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    std::set<std::uint32_t> colours;
    for (int i = 0; i < w * h; ++i)
        colours.insert(std::uint32_t(data[i * 3]) << 16 | std::uint32_t(data[i * 3 + 1]) << 8 | data[i * 3 + 2]);
    stbi_image_free(data);
    std::filesystem::remove(path);
    // Sky, ground, lit and unlit sides, shading across the ball, shadows, fog.
    EXPECT_GT(colours.size(), 50u);
}

// Looking along +Z: what lies ahead is in the middle, +X on the right, +Y at the top, and
// nothing behind the camera shows. Front faces face the light, so they are bright.
TEST_F(RenderTest, ViewIsLeftHandedWithXRightAndYUp) {
    Camera& cam = plain_view();
    mesh("Ahead", "box", {0, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    mesh("Right", "box", {2.2f, 0, 5}, {1, 1, 1}, {0, 1, 0, 1});
    mesh("Up", "box", {0, 1.6f, 5}, {1, 1, 1}, {0, 0, 1, 1});
    mesh("Behind", "box", {0, 0, -5}, {3, 3, 3}, {1, 1, 0, 1});
    const Pixels p = frame();

    EXPECT_TRUE(mostly(p.at(kWidth / 2, kHeight / 2), R));
    EXPECT_GT(p.at(kWidth / 2, kHeight / 2).r, 230) << "the lit front face, not the inside of the box";
    const glm::vec3 right = screen_of(cam, {2.2f, 0, 5});
    EXPECT_GT(right.x, kWidth * 0.7f);
    EXPECT_TRUE(mostly(p.at(right), G));
    const glm::vec3 up = screen_of(cam, {0, 1.6f, 5});
    EXPECT_LT(up.y, kHeight * 0.3f);
    EXPECT_TRUE(mostly(p.at(up), B));
    EXPECT_EQ(p.count([](glm::ivec3 c) { return c.r > 100 && c.g > 100 && c.b < 50; }), 0) << "the box behind shows";
}

// Every primitive draws, lit from the front, where it stands — including a mirrored box,
// whose flipped winding and normals must be undone.
TEST_F(RenderTest, EveryMeshShowsItsLitFront) {
    struct Case {
        const char* mesh;
        glm::vec3 euler;
        glm::vec3 scale;
    } cases[] = {
        {"box", {0, 0, 0}, {2, 2, 2}},     {"sphere", {0, 0, 0}, {2, 2, 2}}, {"cylinder", {0, 0, 0}, {2, 2, 2}},
        {"capsule", {0, 0, 0}, {3, 3, 3}}, {"cone", {0, 0, 0}, {2, 2, 2}},   {"wheel", {0, 0, 0}, {2, 2, 2}},
        {"plane", {-90, 0, 0}, {2, 1, 2}}, {"box", {0, 0, 0}, {-2, 2, 2}},
    };
    plain_view();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mesh) + (c.scale.x < 0 ? " mirrored" : ""));
        Node& n = mesh("Shape", c.mesh, {0, 0, 5}, c.scale, {1, 0, 0, 1});
        n.set_local_euler_angles(c.euler);
        const glm::ivec3 centre = frame().at(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(mostly(centre, R));
        EXPECT_GT(centre.r, 200);
        n.destroy();
        engine_.frame(1.0 / 60);
    }
}

// Meshes of one kind share instanced draws whatever their colours (a few hundred at a time),
// and every instance gets its own matrix and colour.
TEST_F(RenderTest, InstancesKeepTheirOwnPlaceAndColour) {
    Camera& cam = plain_view();
    const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    constexpr int kColumns = 24, kRows = 17;  // 408: more than one buffer window and copy group
    const auto place = [](int i) {
        return glm::vec3((static_cast<float>(i % kColumns) - 11.5f) * 1.2f,
                         (static_cast<float>(i / kColumns) - 8.0f) * 1.2f, 20.0f);
    };
    for (int i = 0; i < kColumns * kRows; ++i)
        mesh("Box", "box", place(i), glm::vec3(1.0f), colours[(i + i / kColumns) % 3]);
    mesh("Ball", "sphere", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1});
    const Pixels p = frame();
    EXPECT_EQ(renderer_->stats().instances, kColumns * kRows + 1);
    EXPECT_LE(renderer_->stats().draw_calls, 8);
    int wrong = 0;
    for (int i = 0; i < kColumns * kRows; ++i) {
        if (glm::distance(place(i), glm::vec3(0, 0, 20)) < 1.5f) continue;  // behind the ball
        const glm::vec3 at = screen_of(cam, place(i) - glm::vec3(0, 0, 0.5f));
        if (!mostly(p.at(at), (i + i / kColumns) % 3)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderTest, TheLiveCameraWithTheHighestDepthDraws) {
    Camera& low = scene_->create_root("Low").add<Camera>();
    Camera& high = scene_->create_root("High").add<Camera>();
    low.clear_color = {1, 0, 0, 1};
    high.clear_color = {0, 0, 1, 1};
    high.depth = 2;
    EXPECT_TRUE(mostly(frame().at(5, 5), B));
    high.set_enabled(false);
    EXPECT_TRUE(mostly(frame().at(5, 5), R));
    high.set_enabled(true);
    high.node().set_active(false);
    EXPECT_TRUE(mostly(frame().at(5, 5), R));
    low.node().set_active(false);
    const glm::ivec3 none = frame().at(5, 5);
    EXPECT_LT(none.r + none.g + none.b, 90) << "no camera: a dark screen";
}

TEST_F(RenderTest, HiddenMeshesDoNotDraw) {
    plain_view({0, 0, 1, 1});
    Node& n = mesh("Box", "box", {0, 0, 5}, {2, 2, 2}, {1, 0, 0, 1});
    EXPECT_TRUE(mostly(frame().at(kWidth / 2, kHeight / 2), R));
    n.get<MeshRenderer>().set_enabled(false);
    EXPECT_TRUE(mostly(frame().at(kWidth / 2, kHeight / 2), B));
    n.get<MeshRenderer>().set_enabled(true);
    n.set_active(false);
    EXPECT_TRUE(mostly(frame().at(kWidth / 2, kHeight / 2), B));
    n.set_active(true);
    n.get<MeshRenderer>().mesh = "teapot";
    EXPECT_TRUE(mostly(frame().at(kWidth / 2, kHeight / 2), B));
    EXPECT_TRUE(Log::contains("unknown mesh \"teapot\""));
}

TEST_F(RenderTest, FogHidesWhatIsFarAway) {
    Camera& cam = plain_view({0, 0, 1, 1});
    cam.fog = true;
    cam.fog_color = {0, 1, 0, 1};
    cam.fog_start = 5;
    cam.fog_end = 20;
    mesh("Far", "box", {0, 0, 40}, {8, 8, 8}, {1, 0, 0, 1});
    mesh("Near", "box", {-1.5f, 0, 4}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
    const Pixels fogged = frame();
    EXPECT_TRUE(mostly(fogged.at(kWidth / 2, kHeight / 2), G)) << glm::to_string(fogged.at(kWidth / 2, kHeight / 2));
    EXPECT_TRUE(mostly(fogged.at(screen_of(cam, {-1.5f, 0, 3.75f})), R)) << "inside fog_start";
    EXPECT_TRUE(mostly(fogged.at(5, 5), B)) << "the sky is not fogged";
    cam.fog = false;
    EXPECT_TRUE(mostly(frame().at(kWidth / 2, kHeight / 2), R));
}

// A box floating above the ground under a light from straight above darkens the ground beneath.
TEST_F(RenderTest, MeshesCastShadowsOnTheGround) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 10, -10};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 0, 0});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({90, 0, 0});  // shining down
    ASSERT_NEAR(sun.direction().y, -1.0f, 1e-4f);
    Node& ground = mesh("Ground", "plane", {0, 0, 0}, {40, 1, 40}, {0.6f, 0.6f, 0.6f, 1});
    ground.get<MeshRenderer>().cast_shadows = false;
    Node& box = mesh("Box", "box", {0, 3, 0}, {2, 1, 2}, {1, 0, 0, 1});

    const auto brightness = [&](const Pixels& p, glm::vec3 world) {
        const glm::ivec3 c = p.at(screen_of(cam, world));
        return c.r + c.g + c.b;
    };
    const Pixels shadowed = frame();
    const int under = brightness(shadowed, {0, 0, 0});
    const int open = brightness(shadowed, {5, 0, 0});
    EXPECT_LT(under, open * 0.8) << "under " << under << ", open " << open;
    EXPECT_GT(renderer_->stats().shadow_instances, 0);

    box.get<MeshRenderer>().cast_shadows = false;
    const Pixels unshadowed = frame();
    EXPECT_NEAR(brightness(unshadowed, {0, 0, 0}), brightness(unshadowed, {5, 0, 0}), 12);
    EXPECT_EQ(renderer_->stats().shadow_instances, 0);
}

// The shadow map is drawn again only when a caster in it moved, the casters changed or the
// light's view did; otherwise the frame keeps the earlier map, and the picture is the same as
// drawing it again.
TEST_F(RenderTest, ShadowMapIsKeptUntilSomethingInItMoves) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 10, -10};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 0, 0});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({90, 0, 0});
    Node& ground = mesh("Ground", "plane", {0, 0, 0}, {40, 1, 40}, {0.6f, 0.6f, 0.6f, 1});
    ground.get<MeshRenderer>().cast_shadows = false;
    Node& box = mesh("Box", "box", {0, 3, 0}, {2, 1, 2}, {1, 0, 0, 1});
    Node* second = nullptr;
    const auto shade = [&](const Pixels& p, glm::vec3 world) {
        const glm::ivec3 c = p.at(screen_of(cam, world));
        return c.r + c.g + c.b;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool kept;
        glm::vec3 shadowed;  // a point on the ground in the box's shadow
    };
    const Step steps[] = {
        {"the first frame draws it", [] {}, false, {0, 0, 0}},
        {"nothing moved", [] {}, true, {0, 0, 0}},
        {"a caster moved", [&] { box.local_position = {4, 3, 0}; }, false, {4, 0, 0}},
        {"still again", [] {}, true, {4, 0, 0}},
        {"a caster turned", [&] { box.set_local_euler_angles({0, 30, 0}); }, false, {4, 0, 0}},
        {"a caster came", [&] { second = &mesh("Second", "box", {-4, 3, 0}, {2, 1, 2}, {0, 0, 1, 1}); }, false, {-4, 0, 0}},
        {"a caster stopped casting", [&] { second->get<MeshRenderer>().cast_shadows = false; }, false, {4, 0, 0}},
        {"the light turned", [&] { sun.node().set_local_euler_angles({80, 0, 0}); }, false, {4, 0, 0}},
        {"the map's size changed", [&] { renderer_->set_quality(RenderQuality::Medium); }, false, {4, 0, 0}},
        {"still at the new size", [] {}, true, {4, 0, 0}},
    };
    // The frame's own drawing says whether it kept the map; reading the picture draws the
    // frame again, with nothing moved since.
    bool kept = false;
    const auto step_frame = [&] {
        engine_.frame(1.0 / 60);
        kept = renderer_->stats().shadow_map_kept;
        Pixels p;
        p.rgba = renderer_->read_pixels(p.width, p.height);
        EXPECT_TRUE(renderer_->stats().shadow_map_kept) << "drawn again with nothing moved";
        return p;
    };
    Pixels last;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const Pixels p = step_frame();
        EXPECT_EQ(kept, s.kept);
        EXPECT_GT(renderer_->stats().shadow_instances, 0);
        EXPECT_LT(shade(p, s.shadowed), shade(p, {0, 0, 8}) * 0.8) << "no shadow where the box casts it";
        if (s.kept) {
            EXPECT_EQ(p.rgba, last.rgba) << "a kept map draws another picture";
        }
        last = p;
    }
    // A kept map looks the same as one drawn again from scratch.
    renderer_->set_shadows(false);
    frame();
    renderer_->set_shadows(true);
    box.local_position = {4, 3, 0.001f};
    frame();
    box.local_position = {4, 3, 0};
    const Pixels redrawn = step_frame();
    EXPECT_FALSE(kept);
    EXPECT_EQ(redrawn.rgba, last.rgba);
}

// Every quality level draws the same picture at the window's size: the box where it is, in
// its colour, with its shadow; low quality draws the 3D part at a lower resolution.
TEST_F(RenderTest, EveryQualityDrawsTheSameSceneWithShadows) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 10, -10};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 0, 0});
    scene_->create_root("Sun").add<Light>().node().set_local_euler_angles({90, 0, 0});
    mesh("Ground", "plane", {0, 0, 0}, {40, 1, 40}, {0.6f, 0.6f, 0.6f, 1}).get<MeshRenderer>().cast_shadows = false;
    mesh("Box", "box", {0, 3, 0}, {2, 1, 2}, {1, 0, 0, 1});
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium, RenderQuality::Low}) {
        renderer_->set_quality(q);
        const Pixels p = frame();
        const char* name = Renderer::quality_name(q);
        ASSERT_EQ(p.width, kWidth) << name;
        ASSERT_EQ(p.height, kHeight) << name;
        EXPECT_TRUE(mostly(p.at(screen_of(cam, {0, 3.5f, 0})), 0)) << name << ": the box's top";
        const glm::ivec3 under = p.at(screen_of(cam, {0, 0, -0.8f}));
        const glm::ivec3 open = p.at(screen_of(cam, {5, 0, 0}));
        EXPECT_LT(under.r + under.g + under.b, (open.r + open.g + open.b) * 0.8) << name << ": the shadow";
    }
}

// Low quality lights meshes per vertex, and those wholly beyond the shadow distance without
// the shadow lookup: a box near the camera (inside the shadows), one far beyond them and the
// ground between show the same colours at low as at high quality.
TEST_F(RenderTest, LowQualityLightsNearAndFarMeshesAsHighDoes) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 3, -6};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 1, 30});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({60, 20, 0});
    sun.shadow_distance = 20;
    mesh("Ground", "plane", {0, 0, 0}, {200, 1, 200}, {0.6f, 0.6f, 0.6f, 1}).get<MeshRenderer>().cast_shadows = false;
    mesh("Near", "box", {-2, 1, 4}, {2, 2, 2}, {0.9f, 0.2f, 0.2f, 1});
    mesh("Far", "box", {4, 4, 60}, {8, 8, 8}, {0.2f, 0.3f, 0.9f, 1});
    const glm::vec3 spots[] = {{-2, 1.5f, 3}, {4, 4, 56}, {3, 0, 12}};
    renderer_->set_quality(RenderQuality::High);
    const Pixels high = frame();
    renderer_->set_quality(RenderQuality::Low);
    const Pixels low = frame();
    for (const glm::vec3& spot : spots) {
        const glm::ivec3 h = high.at(screen_of(cam, spot)), l = low.at(screen_of(cam, spot));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(l[c], h[c], 24) << "at " << spot.x << " " << spot.y << " " << spot.z << ", channel " << c;
    }
}

TEST(RenderQualityLevels, ChosenByCoresAndNamedForSettings) {
    const std::pair<int, RenderQuality> by_cores[] = {{1, RenderQuality::Low},    {2, RenderQuality::Low},
                                                      {3, RenderQuality::Medium}, {4, RenderQuality::Medium},
                                                      {8, RenderQuality::High},   {64, RenderQuality::High}};
    for (const auto& [cores, quality] : by_cores) EXPECT_EQ(quality_for_cores(cores), quality) << cores;
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
        EXPECT_EQ(Renderer::quality_from_name(Renderer::quality_name(q)), q);
    EXPECT_EQ(Renderer::quality_from_name("ultra"), std::nullopt);
    // Lower levels never cost more than higher ones.
    const RenderSettings low = Renderer::settings_for(RenderQuality::Low);
    const RenderSettings high = Renderer::settings_for(RenderQuality::High);
    EXPECT_LE(low.shadow_map_size, high.shadow_map_size);
    EXPECT_LE(low.resolution_scale, high.resolution_scale);
    EXPECT_LE(low.draw_distance_scale, high.draw_distance_scale);
    EXPECT_GT(low.shadow_map_size, 0) << "low quality keeps shadows: the game must look the same";
}

// The 3D part's size: the resolution scale first, then the pixel budget, which keeps the
// window's shape and never makes the picture larger than the window.
TEST(RenderPixelBudget, CapsThe3dPartAndKeepsItsShape) {
    struct Case {
        int width, height;
        float scale;
        int budget;
        int want_width, want_height;
    };
    const Case cases[] = {
        {2532, 1170, 1.0f, 0, 2532, 1170},         // no budget: the window's size
        {844, 390, 1.0f, 844 * 390, 844, 390},     // at the budget: untouched
        {2532, 1170, 1.0f, 844 * 390, 844, 390},   // three times the ratio: a third each way
        {2532, 1170, 0.5f, 844 * 390, 844, 390},   // the scale alone is not enough
        {1280, 720, 0.5f, 1280 * 720, 640, 360},   // the scale alone is
        {1920, 1080, 1.0f, 1, 1, 1},               // never below one pixel
    };
    for (const Case& c : cases) {
        const auto [w, h] = Renderer::size_3d(c.width, c.height, c.scale, c.budget);
        EXPECT_NEAR(w, c.want_width, 1) << c.width << "x" << c.height << " budget " << c.budget;
        EXPECT_NEAR(h, c.want_height, 1) << c.width << "x" << c.height << " budget " << c.budget;
        if (c.budget > 0) {
            EXPECT_LE(static_cast<long>(w) * h, c.budget + c.width + c.height);
        }
    }
}

// Only casters whose shadow can fall within the shadowed part of the view (up to the
// shadow distance) go into the shadow map: a caster out of view still casts when the light
// carries its shadow into view.
TEST_F(RenderTest, ShadowCastersAreThoseWhoseShadowCanBeSeen) {
    Camera& cam = scene_->create_root("Camera").add<Camera>();
    cam.fog = false;
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.shadow_distance = 40;
    Node& caster = mesh("Caster", "box", {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    struct Case {
        const char* what;
        glm::vec3 light_euler;
        glm::vec3 at;
        bool casts;
    } cases[] = {
        {"ahead, light from above", {90, 0, 0}, {0, 0, 10}, true},
        {"beyond the shadow distance", {90, 0, 0}, {0, 0, 60}, false},
        {"behind, light from above", {90, 0, 0}, {0, 0, -10}, false},
        {"behind, light shining forward", {45, 0, 0}, {0, 5, -10}, true},
        {"far ahead, light shining back", {45, 180, 0}, {0, 0, 60}, true},
        {"behind, light shining back", {45, 180, 0}, {0, 0, -10}, false},
        {"left of view, light shining right", {45, 90, 0}, {-30, 2, 10}, true},
        {"left of view, light shining left", {45, -90, 0}, {-30, 2, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sun.node().set_local_euler_angles(c.light_euler);
        caster.local_position = c.at;
        frame();
        EXPECT_EQ(renderer_->stats().shadow_instances, c.casts ? 1 : 0);
    }
}

TEST_F(RenderTest, SeeThroughColoursBlendOverWhatIsBehind) {
    plain_view();
    mesh("Back", "box", {0, 0, 8}, {4, 4, 1}, {0, 0, 1, 1});
    mesh("Glass", "box", {0, 0, 4}, {1, 1, 1}, {1, 0, 0, 0.5f});
    const glm::ivec3 c = frame().at(kWidth / 2, kHeight / 2);
    EXPECT_GT(c.r, 80);
    EXPECT_GT(c.b, 80);
}

// The UI is drawn over the 3D view: a panel where its rect says (y up in the canvas, y down
// on screen) and text from the font atlas.
TEST_F(RenderTest, UiPanelAndTextDrawOnTop) {
    plain_view({0, 0, 0, 1});
    mesh("Box", "box", {0, 0, 5}, {6, 6, 1}, {0, 0, 1, 1});
    Node& canvas = scene_->create_root("Canvas");
    canvas.add<Canvas>().reference_resolution = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Node& panel = scene_->create_root("Panel");
    panel.set_parent(&canvas);
    auto& rect = panel.add<UiRect>();
    rect.anchor_min = rect.anchor_max = rect.pivot = {0, 0};
    rect.position = {100, 100};
    rect.size = {200, 100};
    panel.add<Image>().color = {1, 0, 1, 1};
    Node& label = scene_->create_root("Label");
    label.set_parent(&canvas);
    auto& label_rect = label.add<UiRect>();
    label_rect.anchor_min = label_rect.anchor_max = label_rect.pivot = {0, 0};
    label_rect.position = {10, 10};
    label_rect.size = {150, 60};
    Text& text = label.add<Text>();
    text.text = "MMMM";
    text.font_size = 40;
    text.color = {0, 1, 0, 1};

    const Pixels p = frame();
    EXPECT_GT(renderer_->stats().ui_quads, 4);
    const auto magenta = [](glm::ivec3 c) { return c.r > 200 && c.b > 200 && c.g < 60; };
    // Canvas y 100..200 from the bottom is screen rows 40..140 from the top.
    EXPECT_TRUE(magenta(p.at(200, 90)));
    EXPECT_TRUE(magenta(p.at(105, 45)));
    EXPECT_TRUE(magenta(p.at(295, 135)));
    EXPECT_FALSE(magenta(p.at(95, 90)));
    EXPECT_FALSE(magenta(p.at(200, 150)));
    EXPECT_FALSE(magenta(p.at(200, 30)));
    // Green glyph pixels inside the label's box (rows 170..230), and glyph edges blend.
    int green = 0, blended = 0;
    for (int y = 170; y < 230; ++y)
        for (int x = 10; x < 160; ++x) {
            const glm::ivec3 c = p.at(x, y);
            green += c.g > 200 && c.r < 60 && c.b < 60 ? 1 : 0;
            blended += c.g > 40 && c.g < 200 ? 1 : 0;
        }
    EXPECT_GT(green, 50);
    EXPECT_GT(blended, 5);
    const int outside = p.count([](glm::ivec3 c) { return c.g > 200 && c.r < 60 && c.b < 60; }) - green;
    EXPECT_EQ(outside, 0);
}

// Into a window without a depth buffer text and plain quads are drawn in runs of one kind (in
// one draw otherwise), still in the UI's order: a panel over a label hides it, and a label over
// that panel shows.
TEST(RendererUi, QuadsKeepTheirOrderAcrossTextAndPlainQuads) {
    for (bool depth_buffer : {true, false}) {
        SCOPED_TRACE(depth_buffer ? "window with a depth buffer" : "window without a depth buffer");
        WindowOptions o = hidden_window_options();
        o.depth_buffer = depth_buffer;
        std::unique_ptr<Window> window;
        try {
            window = std::make_unique<Window>(o);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
        }
        Engine engine;
        auto owned = std::make_unique<Scene>("Render");
        Scene& scene = *owned;
        engine.run_scene(std::move(owned));
        Renderer& renderer = Renderer::create(engine, *window);
        renderer.set_quality(RenderQuality::Low);
        scene.create_root("Camera").add<Camera>().clear_color = {0, 0, 0, 1};
        Node& canvas = scene.create_root("Canvas");
        canvas.add<Canvas>().reference_resolution = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        const auto element = [&](const char* name, glm::vec2 pos, glm::vec2 size) -> Node& {
            Node& n = scene.create_root(name);
            n.set_parent(&canvas);
            auto& r = n.add<UiRect>();
            r.anchor_min = r.anchor_max = r.pivot = {0, 0};
            r.position = pos;
            r.size = size;
            return n;
        };
        const auto label = [&](const char* name, glm::vec2 pos, glm::vec4 colour) {
            Text& t = element(name, pos, {150, 60}).add<Text>();
            t.text = "MMMM";
            t.font_size = 40;
            t.color = colour;
        };
        label("Under", {10, 10}, {0, 1, 0, 1});                                  // rows 170..230 from the top
        element("Panel", {0, 0}, {320, 120}).add<Image>().color = {0, 0, 1, 1};  // over it
        label("Over", {160, 10}, {1, 0, 0, 1});                                  // over the panel

        engine.frame(1.0 / 60);
        Pixels p;
        p.rgba = renderer.read_pixels(p.width, p.height);
        ASSERT_EQ(p.width, kWidth);
        int green = 0, red = 0;
        for (int y = 170; y < 230; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const glm::ivec3 c = p.at(x, y);
                green += mostly(c, G) ? 1 : 0;
                red += mostly(c, R) ? 1 : 0;
            }
        EXPECT_EQ(green, 0) << "the label under the panel shows through";
        EXPECT_GT(red, 50) << "the label over the panel is hidden";
        EXPECT_TRUE(mostly(p.at(5, 200), B));
    }
}

TEST(RendererWithoutWindow, DrawsNothingAndTakesNoScreenshot) {
    Engine engine;
    Renderer& r = engine.system<Renderer>();
    EXPECT_FALSE(r.attached());
    engine.frame(1.0 / 60);
    Log::clear();
    EXPECT_FALSE(r.screenshot("/tmp/at_never.png"));
    EXPECT_TRUE(Log::contains("no window"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/at_never.png"));
}

// A window made without a depth buffer (for a starting quality that draws into its own frame
// buffer) still draws every quality with nearer meshes in front of farther ones, at the
// window's size, should the player switch to a quality that draws at full resolution.
TEST(RendererInWindowWithoutDepth, DrawsEveryQualityWithNearerMeshesInFront) {
    WindowOptions o = hidden_window_options();
    o.depth_buffer = false;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no OpenGL context can be made here: " << e.what();
    }
    if (window->has_depth_buffer()) GTEST_SKIP() << "this driver gives every window a depth buffer";
    EXPECT_FALSE(Renderer::draws_into_window(RenderQuality::Low));
    EXPECT_TRUE(Renderer::draws_into_window(RenderQuality::High));

    Engine engine;
    auto owned = std::make_unique<Scene>("Render");
    Scene& scene = *owned;
    engine.run_scene(std::move(owned));
    Renderer& renderer = Renderer::create(engine, *window);
    Camera& cam = scene.create_root("Camera").add<Camera>();
    cam.clear_color = {0, 0, 0, 1};
    cam.fog = false;
    Light& light = scene.create_root("Sun").add<Light>();
    light.shadows = false;
    // Opaque meshes are drawn nearest first: without a depth test the far one would cover the near.
    for (auto [name, z, color] : {std::tuple{"Near", 5.0f, glm::vec4(1, 0, 0, 1)}, {"Far", 9.0f, glm::vec4(0, 0, 1, 1)}}) {
        Node& n = scene.create_root(name);
        n.local_position = glm::vec3(0, 0, z);
        n.local_scale = glm::vec3(z * 0.6f - 1.0f);  // 2 m near, 4.4 m far: it shows above and below
        n.add<MeshRenderer>("box", color);
    }
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium, RenderQuality::Low}) {
        renderer.set_quality(q);
        engine.frame(1.0 / 60);
        Pixels p;
        p.rgba = renderer.read_pixels(p.width, p.height);
        const char* name = Renderer::quality_name(q);
        ASSERT_EQ(p.width, kWidth) << name;
        ASSERT_EQ(p.height, kHeight) << name;
        EXPECT_TRUE(mostly(p.at(kWidth / 2, kHeight / 2), R)) << name << ": the near box in front";
        const glm::vec3 above = cam.world_to_screen({0, 1.8f, 6.8f}, {float(kWidth), float(kHeight)});
        EXPECT_TRUE(mostly(p.at(static_cast<int>(above.x), static_cast<int>(above.y)), B)) << name << ": the far one behind it";
    }
}

namespace {

// Out of the sun, light comes from the sky above and the ground below: at every quality a face
// turned up is brighter than one turned sideways, and one turned down darker still, so a box
// reads as a box without a shadow.
TEST_F(RenderTest, SkyAboveAndGroundBelowLightTheFacesOutOfTheSun) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 0, -6};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam.clear_color = {0, 0, 0, 1};
    cam_node.look_at({0, 0, 0});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({0, 90, 0});  // shining along +X: on none of the faces below
    sun.color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    sun.ambient = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    sun.shadows = false;
    // Three grey boxes, seen from the front: one from above, one side-on, one from below.
    mesh("Top", "box", {-2.5f, -1.6f, 0}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.8f, 0.8f, 1});
    mesh("Side", "box", {0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.8f, 0.8f, 1});
    mesh("Bottom", "box", {2.5f, 1.6f, 0}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.8f, 0.8f, 1});
    const auto brightness = [](glm::ivec3 c) { return c.r + c.g + c.b; };
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium, RenderQuality::Low}) {
        renderer_->set_quality(q);
        const Pixels p = frame();
        const char* name = Renderer::quality_name(q);
        const int up = brightness(p.at(screen_of(cam, {-2.5f, -0.85f, 0})));   // the top face of the low box
        const int side = brightness(p.at(screen_of(cam, {0, 0, -0.75f})));    // the front face
        const int down = brightness(p.at(screen_of(cam, {2.5f, 0.85f, 0})));   // the bottom face of the high box
        EXPECT_GT(up, side * 1.1) << name;
        EXPECT_LT(down, side * 0.9) << name;
        EXPECT_GT(down, 30) << name << ": not black either";
    }
}

// With fog, the sky runs from the fog's colour at the horizon (so the far meshes fade into it)
// to the camera's sky colour overhead, and glows around the sun; without fog it is one colour,
// and so it is at low quality, which keeps to the plain colour.
TEST_F(RenderTest, TheSkyFadesFromTheFogAtTheHorizonUpToItsColourAndGlowsAroundTheSun) {
    Node& cam_node = scene_->create_root("Camera");
    Camera& cam = cam_node.add<Camera>();
    cam.fov = 90;
    cam.fog = true;
    cam.fog_color = {0, 0.8f, 0, 1};
    cam.clear_color = {0, 0, 0.8f, 1};
    cam.fog_start = 50;
    cam.fog_end = 100;
    cam_node.look_at({0, 0.3f, 1});
    Light& sun = scene_->create_root("Sun").add<Light>();
    // Shining from up and to the right of the view, towards the camera.
    sun.node().look_at(glm::normalize(glm::vec3(-0.45f, -0.3f, -1.0f)));
    sun.color = glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    sun.shadows = false;
    mesh("Box", "box", {0, -2, 5}, {1, 1, 1}, {1, 0, 0, 1});  // something lit, so the world is drawn
    const glm::vec3 horizon = {-3.0f, 0.0f, 10.0f}, overhead = {-1.0f, 30.0f, 10.0f};
    const glm::vec3 towards_sun = glm::normalize(glm::vec3(0.45f, 0.3f, 1.0f)) * 10.0f;
    const glm::vec3 beside_sun = glm::normalize(glm::vec3(-0.45f, 0.3f, 1.0f)) * 10.0f;
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium}) {
        renderer_->set_quality(q);
        cam.fog = true;
        const Pixels p = frame();
        const char* name = Renderer::quality_name(q);
        EXPECT_TRUE(mostly(p.at(screen_of(cam, horizon)), G)) << name << ": " << glm::to_string(p.at(screen_of(cam, horizon)));
        EXPECT_TRUE(mostly(p.at(screen_of(cam, overhead)), B)) << name << ": " << glm::to_string(p.at(screen_of(cam, overhead)));
        const glm::ivec3 sun_px = p.at(screen_of(cam, towards_sun)), beside = p.at(screen_of(cam, beside_sun));
        EXPECT_GT(sun_px.r, beside.r + 60) << name << ": the glow has the sun's colour";
        cam.fog = false;
        const Pixels plain = frame();
        EXPECT_EQ(plain.at(screen_of(cam, horizon)), plain.at(screen_of(cam, overhead))) << name << ": one colour without fog";
    }
    renderer_->set_quality(RenderQuality::Low);
    cam.fog = true;
    const Pixels low = frame();
    EXPECT_EQ(low.at(screen_of(cam, horizon)), low.at(screen_of(cam, overhead))) << "low: one colour";
    EXPECT_TRUE(mostly(low.at(screen_of(cam, horizon)), B)) << "low: the camera's sky colour";
}

}  // namespace

// A surface shades a material's own colour: a textured plane shows its pattern (many levels
// where a plain one is flat) while its average colour stays that of the plain one, at high and
// medium quality; low draws the plain colour (two cores cannot afford the texture). The plain
// plane is the untextured reference and stays one smooth colour.
TEST_F(RenderTest, SurfacesShowTheirPatternAndKeepTheMaterialsColour) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 8, -4};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 0, 0});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({70, 0, 0});
    sun.shadows = false;
    const glm::vec4 colour{0.55f, 0.4f, 0.25f, 1};
    Node& ground = mesh("Ground", "plane", {0, 0, 0}, {60, 1, 60}, colour);
    MeshRenderer& r = ground.get<MeshRenderer>();
    // The middle of the picture: its mean colour and the mean step in brightness between
    // neighbouring pixels (a plain material changes only slowly, with the light).
    const auto stats = [](const Pixels& p) {
        glm::dvec3 sum{0};
        double steps = 0;
        int n = 0;
        for (int y = kHeight / 4; y < kHeight * 3 / 4; ++y)
            for (int x = kWidth / 4; x < kWidth * 3 / 4; ++x, ++n) {
                const glm::ivec3 c = p.at(x, y), right = p.at(x + 1, y), below = p.at(x, y + 1);
                sum += glm::dvec3(c);
                steps += std::abs((c.r + c.g + c.b) - (right.r + right.g + right.b)) +
                         std::abs((c.r + c.g + c.b) - (below.r + below.g + below.b));
            }
        return std::make_pair(sum / static_cast<double>(n), steps / n);
    };
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Medium, RenderQuality::Low}) {
        renderer_->set_quality(q);
        r.surface = Surface::None;
        const auto [plain, plain_steps] = stats(frame());
        EXPECT_LT(plain_steps, 2.0) << Renderer::quality_name(q) << ": a plain material is one smooth colour";
        for (Surface s : {Surface::Asphalt, Surface::Grass, Surface::Dirt, Surface::Wood, Surface::Roof, Surface::Water}) {
            SCOPED_TRACE(std::string(Renderer::quality_name(q)) + " " + surface_name(s));
            r.surface = s;
            const auto [mean, steps] = stats(frame());
            if (q == RenderQuality::Low) {
                EXPECT_NEAR(steps, plain_steps, 0.01) << "low draws the plain colour";
                continue;
            }
            EXPECT_GT(steps, plain_steps * 2 + 2) << "the surface's pattern shows";
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(mean[c], plain[c], plain[c] * 0.14 + 3) << "channel " << c;
            EXPECT_GT(mean.r, mean.g) << "the colour's hue is kept";
            EXPECT_GT(mean.g, mean.b);
        }
    }
}

// Water moves: two frames a second apart differ on the water and nowhere else (at low quality,
// which draws plain colours, nowhere at all).
TEST_F(RenderTest, WaterMovesAndTheGroundBesideItStaysStill) {
    Node& cam_node = scene_->create_root("Camera");
    cam_node.local_position = {0, 8, -4};
    Camera& cam = cam_node.add<Camera>();
    cam.fog = false;
    cam_node.look_at({0, 0, 0});
    Light& sun = scene_->create_root("Sun").add<Light>();
    sun.node().set_local_euler_angles({70, 0, 0});
    sun.shadows = false;
    mesh("Water", "plane", {-10, 0, 0}, {20, 1, 40}, {0.25f, 0.5f, 0.8f, 1}).get<MeshRenderer>().surface = Surface::Water;
    mesh("Grass", "plane", {10, 0, 0}, {20, 1, 40}, {0.35f, 0.6f, 0.3f, 1}).get<MeshRenderer>().surface = Surface::Grass;
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Low}) {
        SCOPED_TRACE(Renderer::quality_name(q));
        renderer_->set_quality(q);
        const Pixels before = frame();
        for (int i = 0; i < 60; ++i) engine_.frame(1.0 / 60);
        const Pixels after = frame();
        const glm::vec3 water = screen_of(cam, {-4, 0, 0}), grass = screen_of(cam, {4, 0, 0});
        int water_changed = 0, grass_changed = 0;
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx) {
                const auto at = [&](const Pixels& p, glm::vec3 s) { return p.at(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy); };
                water_changed += at(before, water) != at(after, water) ? 1 : 0;
                grass_changed += at(before, grass) != at(after, grass) ? 1 : 0;
            }
        if (q == RenderQuality::Low) {
            EXPECT_EQ(water_changed, 0);
        } else {
            EXPECT_GT(water_changed, 41 * 41 / 2);
        }
        EXPECT_EQ(grass_changed, 0);
    }
}

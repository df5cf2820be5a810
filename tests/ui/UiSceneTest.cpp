// UI built from a scene file, with listeners bound to script operations by name.
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {

// A stand-in for a game script with operations of every kind.
class UiProbe : public Behaviour {
public:
    // Each operation appends its name and argument, so one comparison checks which listeners ran,
    // in what order and with what converted values.
    std::vector<std::string> calls;
    void _pause() { calls.push_back("_pause"); }
    void pick(int level) { calls.push_back("pick " + std::to_string(level)); }
    void say(const std::string& s) { calls.push_back("say " + s); }
};

// These strings are what the scene's on_click entries refer to. An operation that is not listed
// here cannot be found by name, whatever methods the class has.
AT_REGISTER(UiProbe, s) {
    s.op("_pause", &UiProbe::_pause);
    s.op("pick", &UiProbe::pick);
    s.op("say", &UiProbe::say);
}

}  // namespace engine

using namespace engine;

namespace {

// A listener reads as node path, #, component type, dot, operation and, after a colon, an optional
// argument: pick:3 passes the integer 3, and "hello there" keeps its space. Node itself also takes
// operations, as set_active shows. On Broken the first four entries are each wrong in a different
// way and the fifth is good.
const char* kScene = R"({"nodes": [
  {"name": "Gameplay", "children": [{"name": "MoodManager", "components": [{"type": "UiProbe"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "components": [
       {"type": "UiRect", "anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1], "position": [-20, -20], "size": [80, 80]},
       {"type": "Image", "color": [1, 1, 1, 0.8]},
       {"type": "Button", "on_click": ["/Gameplay/MoodManager#UiProbe._pause", "/Gameplay/MoodManager#UiProbe.pick:3",
                                      "/Gameplay/MoodManager#UiProbe.say:hello there", "/Canvas/Panel#Node.set_active:true"]}],
     "children": [{"name": "Label", "components": [{"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                                   {"type": "Text", "text": "<size=35>II</size>", "font_size": 20, "alignment": 4}]}]},
    {"name": "Panel", "active": false, "components": [{"type": "UiRect", "size": [300, 200]}, {"type": "Image"}]},
    {"name": "Broken", "components": [
       {"type": "UiRect", "anchor_min": [0, 0], "anchor_max": [0, 0], "position": [100, 100]},
       {"type": "Button", "on_click": ["/Gameplay/Nobody#UiProbe._pause", "/Gameplay/MoodManager#UiProbe.nothing",
                                      "/Gameplay/MoodManager#UiProbe.pick:many", "no hash here",
                                      "/Gameplay/MoodManager#UiProbe._pause"]}]}
  ]}
]})";

class UiScene : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        SceneLoader loader("content");
        std::vector<std::string> problems;
        auto scene = loader.load_text(kScene, "ui_test.json", "UiTest", 0, &problems);
        ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
        engine_.system<Input>().set_window_size(1280, 720);
        // The engine takes the scene over here, so nodes are looked up through engine_.scene()
        // from now on. The raw pointers set next point into the engine and are good only while it
        // runs this scene.
        engine_.run_scene(std::move(scene));
        ui_ = &engine_.system<UiSystem>();
        probe_ = &engine_.scene()->find_path("/Gameplay/MoodManager")->get<UiProbe>();
    }
    Engine engine_;
    UiSystem* ui_ = nullptr;
    UiProbe* probe_ = nullptr;
};

}  // namespace

TEST_F(UiScene, ClickRunsTheBoundOperations) {
    std::string why;
    ASSERT_TRUE(ui_->click("/Canvas/Pause", &why)) << why;
    // Three entries for four listeners, because the last one acts on the Panel node and not on the
    // probe. The next check covers it.
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"_pause", "pick 3", "say hello there"}));
    EXPECT_TRUE(engine_.scene()->find_path("/Canvas/Panel")->active_in_hierarchy());
    EXPECT_EQ(Log::error_count(), 0);
}

TEST_F(UiScene, PointerClickAtTheTopRightCorner) {
    // Pause sits 20 px in from the top-right corner, 80 px square: centre (1200, 60) in window pixels.
    Input& in = engine_.system<Input>();
    in.press_pointer({1200, 60});
    // Pointer changes take effect in a frame. The press and the release each get their own, so the
    // button sees both steps.
    engine_.frame(1.0 / 60);
    in.release_pointer();
    engine_.frame(1.0 / 60);
    EXPECT_EQ(probe_->calls.size(), 3u);
}

TEST_F(UiScene, UnresolvableListenersLogAnErrorNamingTheButton) {
    // The click itself succeeds even though listeners fail, since the button was reachable.
    // Failures go to the log one by one.
    ASSERT_TRUE(ui_->click("/Canvas/Broken"));
    EXPECT_EQ(probe_->calls, std::vector<std::string>{"_pause"}) << "good listeners still run";
    int naming = 0;
    for (const std::string& line : Log::lines())
        if (line.find("/Canvas/Broken") != std::string::npos && line.find("on_click") != std::string::npos) ++naming;
    // One line for each bad entry: the missing node, the unknown operation, an argument that is no
    // integer, and the text without a #.
    EXPECT_EQ(naming, 4);
    EXPECT_TRUE(Log::contains("no node at /Gameplay/Nobody"));
    EXPECT_TRUE(Log::contains("has no operation nothing"));
}

TEST_F(UiScene, TextFromTheFile) {
    // Pause has no Text of its own, so the answer comes from its child Label, with the mark-up
    // still in it.
    EXPECT_EQ(ui_->text_of(*engine_.scene()->find_path("/Canvas/Pause")), "<size=35>II</size>");
    Text& label = engine_.scene()->find_path("/Canvas/Pause/Label")->get<Text>();
    EXPECT_FLOAT_EQ(label.font_size, 20.0f);
    Registry::call(label, "set_text", std::string("▶"));
    EXPECT_EQ(label.text, "▶");
    UiDrawList list;
    ui_->build_draw_list(1280, 720, list);
    EXPECT_FALSE(list.quads.empty());
}

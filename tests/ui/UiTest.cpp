// Layout, hit testing, clicks, on-screen controls, input fields and the draw list.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/ui/AxisButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A screen of 1280x720 (scale 1) with helpers to place elements by their centre in
// reference pixels (y up) and to click at reference points.
class UiScreen : public ::testing::Test {
protected:
    // Opens with an empty log and a scene holding one canvas. Tests add their elements before
    // start(), which hands the scene over to the engine.
    void SetUp() override {
        Log::clear();
        scene_ = std::make_unique<Scene>("UiTest");
        // A plain pointer into the scene. It stays usable after start(), because handing the scene
        // over moves its ownership and not its nodes.
        canvas_ = &scene_->create_root("Canvas");
        canvas_->add<Canvas>();
    }

    // Anchors the element to the parent's bottom-left corner, so the centre is measured from there
    // and not from the screen. A child at (50, 25) of a 100x50 parent sits in its middle.
    Node& element(Node& parent, const std::string& name, glm::vec2 centre, glm::vec2 size = {100, 50}) {
        Node& n = parent.add_child(std::make_unique<Node>(name));
        UiRect& r = n.add<UiRect>();
        r.anchor_min = r.anchor_max = {0, 0};
        r.position = centre;
        r.size = size;
        return n;
    }
    Button& button(Node& parent, const std::string& name, glm::vec2 centre, glm::vec2 size = {100, 50}) {
        Node& n = element(parent, name, centre, size);
        n.add<Image>();
        Button& b = n.add<Button>();
        // Added before any listener of the test, so a click is recorded in clicks_ even if a later
        // listener hides the button or throws. The name is captured by value because the parameter
        // ends with this call.
        b.add_on_click([this, name] { clicks_.push_back(name); });
        return b;
    }
    // Sets the window size before the scene runs, so the first layout already has scale 1. scene_
    // is empty afterwards, so further root nodes must be created before this call; ui_ and input_
    // are null until it.
    void start() {
        input_ = &engine_.system<Input>();
        input_->set_window_size(1280, 720);
        engine_.run_scene(std::move(scene_));
        ui_ = &engine_.system<UiSystem>();
    }
    // Flips y, since window rows count down from the top: (640, 600) becomes (640, 120). It holds
    // only for a 1280x720 window, where the scale is 1.
    static glm::vec2 window(glm::vec2 ref) { return {ref.x, 720.0f - ref.y}; }
    // A fixed step, so eased values and grace times can be stated as exact frame counts.
    void frame() { engine_.frame(1.0 / 60); }
    // The frame is part of the press: the input call only records the pointer, and the interface
    // reacts to it when the frame runs.
    void press_at(glm::vec2 ref) {
        input_->press_pointer(window(ref));
        frame();
    }
    // Moves before letting go, with no frame in between, so the release is judged at the new
    // point. That is how a test lets go off the button.
    void release_at(glm::vec2 ref) {
        input_->move_pointer(window(ref));
        input_->release_pointer();
        frame();
    }
    void click_at(glm::vec2 ref) {
        press_at(ref);
        release_at(ref);
    }
    // A finger down or up at a point of the 1280x720 reference screen (y up).
    void finger(Uint32 type, SDL_FingerID id, glm::vec2 ref) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = ref.x / 1280.0f;
        e.tfinger.y = (720.0f - ref.y) / 720.0f;
        input_->handle_event(e);
    }

    Engine engine_;
    // Owns the scene only until start() moves it out.
    std::unique_ptr<Scene> scene_;
    Node* canvas_ = nullptr;
    Input* input_ = nullptr;
    UiSystem* ui_ = nullptr;
    std::vector<std::string> clicks_;
};

}  // namespace

// --- layout ---------------------------------------------------------------------------------------

TEST(UiLayout, RectFromAnchorsPivotPositionAndSize) {
    const UiBox parent{{0, 0}, {1280, 720}};
    struct Case {
        const char* what;
        glm::vec2 amin, amax, pivot, position, size;
        UiBox box;
    };
    // The anchors span a part of the parent, and size is added to that span. With margins, the
    // width is 1280 - 40 = 1240, centred on 640, giving 20 to 1260. In the top bar, both anchors
    // and the pivot are at the top, so 80 of height reaches down from 720 to 640.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{590, 335}, {690, 385}}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {{600, 315}, {700, 365}}},
        {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {{20, 30}, {120, 80}}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {{1170, 660}, {1270, 710}}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1280, 720}}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {{20, 10}, {1260, 710}}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {{0, 640}, {1280, 720}}},
    };
    for (const Case& c : cases) {
        Node n("n");
        UiRect& r = n.add<UiRect>();
        r.anchor_min = c.amin;
        r.anchor_max = c.amax;
        r.pivot = c.pivot;
        r.position = c.position;
        r.size = c.size;
        // Needs only the parent's box, so the node can stand alone without a scene or canvas.
        const UiBox b = r.layout(parent);
        EXPECT_EQ(b.min, c.box.min) << c.what;
        EXPECT_EQ(b.max, c.box.max) << c.what;
    }
}

TEST(UiLayout, NodeScaleScalesAboutThePivot) {
    Node n("n");
    n.local_scale = {2, 0.5f, 1};
    UiRect& r = n.add<UiRect>();
    r.pivot = {0, 0};
    // Anchors and size keep their defaults: the pivot lands at the centre (100, 100), and the
    // 100x100 box becomes 200 by 50. With the pivot at the bottom-left corner, that corner stays
    // put and the box grows to (300, 150).
    const UiBox b = r.layout({{0, 0}, {200, 200}});
    EXPECT_EQ(b.min, glm::vec2(100, 100));
    EXPECT_EQ(b.max, glm::vec2(300, 150));
}

TEST(UiLayout, CanvasScalesByHeight) {
    Canvas c;
    struct Case {
        glm::vec2 window;
        float scale;
        glm::vec2 size;
    };
    // The scale is the window height over 720, so 1080 gives 1.5 and the width is 1920 / 1.5 =
    // 1280. A wider window at the same height keeps scale 1 and gains reference width instead.
    for (const Case& k : {Case{{1280, 720}, 1.0f, {1280, 720}}, Case{{1920, 1080}, 1.5f, {1280, 720}},
                          Case{{2560, 720}, 1.0f, {2560, 720}}, Case{{640, 360}, 0.5f, {1280, 720}}}) {
        EXPECT_FLOAT_EQ(c.scale_for(k.window), k.scale) << k.window.x;
        EXPECT_NEAR(c.box_for(k.window).max.x, k.size.x, 1e-3) << k.window.x;
        EXPECT_NEAR(c.box_for(k.window).max.y, k.size.y, 1e-3) << k.window.x;
    }
    // Zero turns matching over to the width: 2560 / 1280 is 2.
    c.match = 0.0f;
    EXPECT_FLOAT_EQ(c.scale_for({2560, 720}), 2.0f) << "by width";
}

TEST_F(UiScreen, BoxOfANestedNode) {
    Node& panel = element(*canvas_, "Panel", {640, 360}, {400, 200});
    Node& inner = element(panel, "Inner", {50, 50}, {20, 20});
    start();
    UiBox b;
    ASSERT_TRUE(ui_->box_of(inner, b));
    // The panel's corner is at (640 - 200, 360 - 100) = (440, 260). The inner centre is 50 further
    // on each axis, (490, 310), and half its size of 20 gives the corners.
    EXPECT_EQ(b.min, glm::vec2(480, 300));
    EXPECT_EQ(b.max, glm::vec2(500, 320));
    // A node outside the running scene has no box, and the call reports that by returning false.
    Node loose("Loose");
    EXPECT_FALSE(ui_->box_of(loose, b));
}

// --- clicks -------------------------------------------------------------------------------------------

TEST_F(UiScreen, PressReleaseClickInOrder) {
    Button& b = button(*canvas_, "B", {640, 360});
    // Records only the listeners added below; the fixture's own click listener writes to clicks_.
    std::vector<std::string> events;
    b.add_on_press([&] { events.push_back("press"); });
    b.add_on_release([&] { events.push_back("release"); });
    b.add_on_click([&] { events.push_back("click"); });
    start();

    press_at({640, 360});
    EXPECT_EQ(events, (std::vector<std::string>{"press"}));
    EXPECT_TRUE(b.pressed());
    release_at({640, 360});
    // Release comes before click, so a release listener runs before the action of the button.
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release", "click"}));

    events.clear();
    press_at({640, 360});
    release_at({100, 100});  // let go elsewhere
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release"})) << "no click off the button";

    events.clear();
    // Runs the whole sequence inside the call, with no pointer and no frame needed.
    EXPECT_TRUE(ui_->click(b.node()));
    EXPECT_EQ(events, (std::vector<std::string>{"press", "release", "click"})) << "scenario click";
}

TEST_F(UiScreen, InactiveOrNonInteractableButtonsReachNothing) {
    Button& under = button(*canvas_, "Under", {640, 360});
    Button& off = button(*canvas_, "Off", {640, 360});  // on top of Under
    Button& hidden = button(*canvas_, "Hidden", {200, 200});
    Node& group = element(*canvas_, "Group", {1000, 200}, {300, 300});
    // The centre is relative to the group, whose corner is at (850, 50), so the button lies at
    // (1000, 200) on screen, the point clicked below.
    Button& in_hidden_group = button(group, "InGroup", {150, 150});
    Button& disabled = button(*canvas_, "Disabled", {400, 600});
    // The switches are thrown after the scene has started, so they have to take effect on live
    // elements.
    start();
    off.interactable = false;
    hidden.node().set_active(false);
    group.set_active(false);
    disabled.set_enabled(false);

    struct Case {
        Button* button;
        glm::vec2 at;
        const char* reason;
    };
    const Case cases[] = {
        {&off, {640, 360}, "is not interactable"},
        {&hidden, {200, 200}, "is not active"},
        {&in_hidden_group, {1000, 200}, "is not active"},
        {&disabled, {400, 600}, "is not interactable"},
    };
    // Each row is tried both by pointer and by direct call. The pointer click has to reach
    // nothing, and the direct call must refuse with a reason that also gives the node's path, so a
    // failing scenario can be traced.
    for (const Case& c : cases) {
        click_at(c.at);
        std::string why;
        EXPECT_FALSE(ui_->click(c.button->node(), &why)) << c.button->node().name();
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_NE(why.find(c.button->node().path()), std::string::npos) << why;
    }
    EXPECT_TRUE(clicks_.empty()) << "first: " << (clicks_.empty() ? "" : clicks_.front());
    // A button that is not interactable still covers what lies under it, so the click at its place
    // must not fall through.
    EXPECT_FALSE(under.pressed());

    std::string why;
    EXPECT_FALSE(ui_->click("/Canvas/Nope", &why));
    EXPECT_NE(why.find("missing"), std::string::npos);
    EXPECT_FALSE(ui_->click(*canvas_, &why));
    EXPECT_NE(why.find("has no button"), std::string::npos);

    // Switching it back on makes the same click work, which shows that the flag, and not the
    // position, held it back before.
    off.interactable = true;
    click_at({640, 360});
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Off"}));
}

TEST_F(UiScreen, TopmostElementWins) {
    // A second canvas earlier in the scene but sorted above the first.
    auto& top_canvas = scene_->create_root("Overlay");
    // Sort order decides between canvases before the order of elements within them counts.
    top_canvas.add<Canvas>().sort_order = 5;
    // First spans x 250 to 350 and Second 270 to 370. At 310 they overlap and the later one wins;
    // at 260 only First is there.
    button(*canvas_, "First", {300, 300});
    button(*canvas_, "Second", {320, 300});  // later in scene order: over First
    button(*canvas_, "LowCanvas", {900, 300});
    button(top_canvas, "HighCanvas", {900, 300});
    button(*canvas_, "Covered", {600, 600});
    Node& panel = element(*canvas_, "Panel", {600, 600}, {300, 300});
    panel.add<Image>().color = {0, 0, 0, 0.5f};  // a panel over the button blocks it
    button(*canvas_, "UnderLabel", {1100, 600});
    Node& label = element(*canvas_, "Label", {1100, 600});
    label.add<Text>().text = "labels let clicks through";
    Button& parent_button = button(*canvas_, "WithIcon", {150, 600});
    // The icon sits in the middle of its button and takes the hit there. The click has to pass up
    // to the button on the parent node.
    element(parent_button.node(), "Icon", {50, 25}, {20, 20}).add<Image>();
    start();

    struct Case {
        glm::vec2 at;
        const char* reached;
    };
    for (const Case& c : {Case{{310, 300}, "Second"}, Case{{260, 300}, "First"}, Case{{900, 300}, "HighCanvas"},
                          Case{{1100, 600}, "UnderLabel"}, Case{{150, 600}, "WithIcon"}}) {
        clicks_.clear();
        click_at(c.at);
        EXPECT_EQ(clicks_, std::vector<std::string>{c.reached}) << c.reached;
    }
    clicks_.clear();
    click_at({600, 600});
    EXPECT_TRUE(clicks_.empty()) << "the panel blocks the button";
    // hit_node names whatever element is on top, while reachable_at gives a result only if a click
    // there would arrive somewhere. Over the panel, the first is the panel and the second is null.
    EXPECT_EQ(ui_->hit_node(window({600, 600})), &panel);
    EXPECT_EQ(ui_->reachable_at(window({600, 600})), nullptr);
    EXPECT_EQ(ui_->hit_node(window({5, 5})), nullptr);
}

TEST_F(UiScreen, HitTestingFollowsTheWindowSize) {
    button(*canvas_, "B", {640, 360});
    start();
    input_->set_window_size(1920, 1080);  // scale 1.5
    // The pointer is given in window pixels directly, since the window() helper assumes 720 rows.
    // 960 / 1.5 = 640 and 540 / 1.5 = 360 is the button's centre.
    input_->press_pointer({960, 540});
    frame();
    input_->release_pointer();
    frame();
    EXPECT_EQ(clicks_, std::vector<std::string>{"B"});
}

TEST_F(UiScreen, ListenerThatHidesItsButtonStillCompletesTheClick) {
    Button& b = button(*canvas_, "Close", {640, 360});
    // Hides the node while its own click is still being handled, so the press must finish cleanly
    // on an element that has just gone inactive.
    b.add_on_click([&] { b.node().set_active(false); });
    start();
    click_at({640, 360});
    EXPECT_FALSE(b.node().active_in_hierarchy());
    EXPECT_EQ(clicks_, std::vector<std::string>{"Close"});
    click_at({640, 360});
    // The count stays at one: the hidden button no longer takes part in hit testing.
    EXPECT_EQ(clicks_.size(), 1u);
}

TEST_F(UiScreen, FaultInAListenerIsLoggedAndTheRestRuns) {
    Button& b = button(*canvas_, "Bad", {640, 360});
    // Thrown from the middle of the listener list. The fault is caught around the single listener,
    // so the one added after it still runs.
    b.add_on_click([] { throw ContentFault("listener broke"); });
    int after = 0;
    b.add_on_click([&] { ++after; });
    start();
    click_at({640, 360});
    EXPECT_TRUE(Log::contains("listener broke"));
    EXPECT_EQ(after, 1);
}

// --- on-screen controls ---------------------------------------------------------------------------

TEST_F(UiScreen, AxisButtonsHoldTheirAxisWhilePressed) {
    Node& left = element(*canvas_, "Left", {100, 100});
    AxisButton& l = left.add<AxisButton>();
    l.axis = "Horizontal";
    l.value = -1;
    Node& right = element(*canvas_, "Right", {300, 100});
    AxisButton& r = right.add<AxisButton>();
    r.axis = "Horizontal";
    r.value = 1;
    Node& gas = element(*canvas_, "Gas", {1200, 100});
    AxisButton& g = gas.add<AxisButton>();
    g.axis = "Vertical";
    g.value = 1;
    start();

    press_at({100, 100});
    // With no rise time set, the axis jumps to the full value in the frame of the press.
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
    release_at({100, 100});
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f);

    // Two fingers: steering and gas together, then both steering buttons.
    finger(SDL_FINGERDOWN, 1, {300, 100});
    finger(SDL_FINGERDOWN, 2, {1200, 100});
    frame();
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 1.0f);
    finger(SDL_FINGERUP, 2, {1200, 100});
    finger(SDL_FINGERDOWN, 3, {100, 100});
    frame();
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f) << "left and right cancel";
    finger(SDL_FINGERUP, 1, {300, 100});
    frame();
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), -1.0f);
    left.set_active(false);  // the drive panel goes away under the finger
    // Read without running a frame: a pad that goes inactive gives up its axis at once, although
    // the finger is still down.
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f);
    // Lifts the finger whose pad is gone, so that no leftover touch reaches the steps below.
    finger(SDL_FINGERUP, 3, {100, 100});
    frame();

    // Scenario press/release, and the scenario override wins while set.
    std::string why;
    // Works on the node directly, and the axis reads back without a frame.
    ASSERT_TRUE(ui_->press(gas, &why)) << why;
    EXPECT_FLOAT_EQ(input_->axis("Vertical"), 1.0f);
    // The override replaces the pad's value and is not added to it. Clearing it brings back the
    // 1.0 of the pad, which is still held.
    input_->set_axis_override("Vertical", -0.5f);
    EXPECT_FLOAT_EQ(input_->axis("Vertical"), -0.5f);
    input_->clear_axis_override("Vertical");
    ASSERT_TRUE(ui_->release(gas, &why)) << why;
    EXPECT_FLOAT_EQ(input_->axis("Vertical"), 0.0f);
    EXPECT_FALSE(ui_->release(gas, &why)) << "not pressed any more";
}

// The truck's pads as the game lays them out (steering eases back, GAS latches as cruise
// while a steering press follows it, a held pointer slides between pads), and what one
// pointer (a mouse, one thumb) or two fingers get from them. Each row starts from rest.
TEST_F(UiScreen, DrivingPadsForOnePointerAndForTwo) {
    const glm::vec2 kLeft{100, 100}, kRight{300, 100}, kBrake{1000, 100}, kGas{1200, 100};
    auto pad = [&](const char* name, glm::vec2 at, const char* axis, float value) -> AxisButton& {
        AxisButton& b = element(*canvas_, name, at, {150, 150}).add<AxisButton>();
        b.axis = axis;
        b.value = value;
        // Lets a held pointer move on to another pad; the drag rows below depend on it.
        b.slide = true;
        return b;
    };
    AxisButton& left = pad("Left", kLeft, "Horizontal", -1);
    AxisButton& right = pad("Right", kRight, "Horizontal", 1);
    AxisButton& brake = pad("Brake", kBrake, "Vertical", -1);
    AxisButton& gas = pad("Gas", kGas, "Vertical", 1);
    // Only the steering pads ease. GAS and BRAKE are left without times, so they reach full value
    // and drop to zero within one frame.
    left.rise_seconds = right.rise_seconds = 0.25f;
    left.return_seconds = right.return_seconds = 0.3f;
    for (AxisButton* steer : {&left, &right}) {  // a turn held 0.3 s stays on while a pedal follows
        // The latch runs in both directions: steering can be kept on by a pedal pressed after it,
        // and below, a pedal by steering pressed after it.
        steer->latch_with = "Vertical";
        steer->latch_after = 0.3f;
        // Dragging from a steering pad onto a pedal does not keep the turn, so sliding back onto
        // GAS straightens the wheel.
        steer->latch_on_slide = false;
    }
    gas.latch_with = "Horizontal";  // grace 0.6 s
    // A latched pedal gives this share of its value: GAS at 1 holds 0.4, and BRAKE at -1 holds
    // -0.5 with its own share.
    gas.latch_share = 0.4f;
    brake.latch_with = "Horizontal";
    brake.latch_share = 0.5f;
    start();

    enum Op { MouseDown, MouseDrag, MouseUp, FingerDown, FingerUp, KeyDown, KeyUp, Wait };
    // Any step but Wait runs exactly one frame before the axes are read. That is why pressing LEFT
    // expects -1/15 = -0.067 straight away, and letting go from full expects -17/18 = -0.944.
    struct Step {
        Op op;
        glm::vec2 at{0.0f};
        float seconds = 0.0f;  // Wait
        int finger = 0;
        // after the step: the axes read (tolerance 0.02) and whether GAS shows pressed
        float h = 0.0f, v = 0.0f;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // Pressed, the steering gains 1/15 a frame (0.25 s to full at 60 frames/s); let go, it
    // loses 1/18 a frame (0.3 s from full). Cruise holds GAS at 0.4, BRAKE at 0.5.
    const std::vector<Row> rows = {
        {"mouse: left rises over 0.25 s while held, and eases back over 0.3 s when let go",
         {{MouseDown, kLeft, 0, 0, -0.067f, 0}, {Wait, {}, 0.1f, 0, -0.467f, 0}, {Wait, {}, 0.2f, 0, -1, 0},
          {MouseUp, kLeft, 0, 0, -0.944f, 0}, {Wait, {}, 0.15f, 0, -0.444f, 0}, {Wait, {}, 0.2f, 0, 0, 0}}},
        {"mouse: a short tap is a small correction",
         {{MouseDown, kLeft, 0, 0, -0.067f, 0}, {Wait, {}, 4.0f / 60, 0, -0.333f, 0}, {MouseUp, kLeft, 0, 0, -0.278f, 0},
          {Wait, {}, 0.1f, 0, 0, 0}}},
        {"mouse: GAS, then LEFT within the grace keeps gentle gas while steering",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {Wait, {}, 0.3f, 0, 0, 0},
          {MouseDown, kLeft, 0, 0, -0.067f, 0.4f}, {Wait, {}, 3.0f, 0, -1, 0.4f}, {MouseUp, kLeft, 0, 0, -0.944f, 0}}},
        {"mouse: cruise goes on from LEFT to RIGHT tapped within the grace",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {MouseDown, kLeft, 0, 0, -0.067f, 0.4f},
          {Wait, {}, 0.25f, 0, -1, 0.4f}, {MouseUp, kLeft, 0, 0, -0.944f, 0}, {Wait, {}, 0.3f, 0, 0, 0},
          {MouseDown, kRight, 0, 0, 0.067f, 0.4f}}},
        {"mouse: steering after the grace gets no gas",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {Wait, {}, 0.7f, 0, 0, 0},
          {MouseDown, kLeft, 0, 0, -0.067f, 0}}},
        {"mouse: cruise ends once steering is let go for longer than the grace",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {MouseDown, kLeft, 0, 0, -0.067f, 0.4f},
          {MouseUp, kLeft, 0, 0, 0, 0}, {Wait, {}, 0.7f, 0, 0, 0}, {MouseDown, kRight, 0, 0, 0.067f, 0}}},
        {"mouse: dragged from GAS onto LEFT steers with the gas on, back onto GAS eases the steering",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseDrag, kLeft, 0, 0, -0.067f, 0.4f}, {Wait, {}, 1.0f, 0, -1, 0.4f},
          {MouseDrag, kGas, 0, 0, -0.944f, 1}, {Wait, {}, 0.4f, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}}},
        {"mouse: cruising, dragged from LEFT onto BRAKE brakes",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {MouseDown, kLeft, 0, 0, -0.067f, 0.4f},
          {Wait, {}, 0.25f, 0, -1, 0.4f}, {MouseDrag, kBrake, 0, 0, -0.944f, -1}, {MouseUp, kBrake, 0, 0, -0.889f, 0},
          {Wait, {}, 1.0f, 0, 0, 0}}},
        {"mouse: BRAKE, then RIGHT within the grace keeps half of it (reversing or braking while steering)",
         {{MouseDown, kBrake, 0, 0, 0, -1}, {MouseUp, kBrake, 0, 0, 0, 0}, {MouseDown, kRight, 0, 0, 0.067f, -0.5f},
          {Wait, {}, 0.5f, 0, 1, -0.5f}, {MouseUp, kRight, 0, 0, 0.944f, 0}}},
        {"mouse: a turn held, then GAS within the grace: the turn stays on while GAS is held",
         {{MouseDown, kLeft, 0, 0, -0.067f, 0}, {Wait, {}, 0.5f, 0, -1, 0}, {MouseUp, kLeft, 0, 0, -0.944f, 0},
          {Wait, {}, 0.2f, 0, -0.278f, 0}, {MouseDown, kGas, 0, 0, -1, 1}, {Wait, {}, 1.0f, 0, -1, 1},
          {MouseUp, kGas, 0, 0, -0.944f, 0}, {Wait, {}, 0.4f, 0, 0, 0}}},
        {"mouse: a short tap of LEFT, then GAS: the correction is not kept",
         {{MouseDown, kLeft, 0, 0, -0.067f, 0}, {Wait, {}, 4.0f / 60, 0, -0.333f, 0}, {MouseUp, kLeft, 0, 0, -0.278f, 0},
          {MouseDown, kGas, 0, 0, -0.222f, 1}, {Wait, {}, 0.1f, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}}},
        {"mouse: GAS, a turn held while cruising, then GAS again: drives on straight",
         {{MouseDown, kGas, 0, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}, {MouseDown, kLeft, 0, 0, -0.067f, 0.4f},
          {Wait, {}, 0.5f, 0, -1, 0.4f}, {MouseUp, kLeft, 0, 0, -0.944f, 0}, {Wait, {}, 0.1f, 0, -0.611f, 0},
          {MouseDown, kGas, 0, 0, -0.556f, 1}, {Wait, {}, 0.4f, 0, 0, 1}, {MouseUp, kGas, 0, 0, 0, 0}}},
        {"mouse: a turn held, then BRAKE: backs away with the turn on",
         {{MouseDown, kLeft, 0, 0, -0.067f, 0}, {Wait, {}, 0.5f, 0, -1, 0}, {MouseUp, kLeft, 0, 0, -0.944f, 0},
          {MouseDown, kBrake, 0, 0, -1, -1}, {MouseUp, kBrake, 0, 0, -0.944f, 0}}},
        {"two fingers: GAS and LEFT together, as before",
         {{FingerDown, kGas, 0, 1, 0, 1}, {FingerDown, kLeft, 0, 2, -0.067f, 1}, {Wait, {}, 0.25f, 0, -1, 1},
          {FingerUp, kLeft, 0, 2, -0.944f, 1}, {FingerUp, kGas, 0, 1, -0.889f, 0}}},
        {"two fingers: GAS lifted while still steering coasts (no cruise)",
         {{FingerDown, kLeft, 0, 2, -0.067f, 0}, {FingerDown, kGas, 0, 1, -0.133f, 1}, {FingerUp, kGas, 0, 1, -0.2f, 0},
          {Wait, {}, 1.0f, 0, -1, 0}, {FingerUp, kLeft, 0, 2, -0.944f, 0}}},
        {"keyboard: keys snap as before",
         {{KeyDown, {}, 0, 0, 1, 0}, {KeyUp, {}, 0, 0, 0, 0}}},
    };

    // In the row with a held turn followed by GAS, LEFT is down for 31 frames, longer than the 0.3
    // s needed to latch. After release it eases for 13 frames to -1 + 13/18 = -0.278, then GAS
    // brings it back to -1. The short tap lasts 5 frames, too few to latch, so there GAS leaves it
    // easing from -0.278 to -0.222.
    for (const Row& row : rows) {
        int i = 0;
        for (const Step& st : row.steps) {
            switch (st.op) {
                case MouseDown: input_->press_pointer(window(st.at)); break;
                // The button stays down, so the pointer slides from one pad to the next without a
                // release in between.
                case MouseDrag: input_->move_pointer(window(st.at)); break;
                case MouseUp: input_->release_pointer(); break;
                case FingerDown: finger(SDL_FINGERDOWN, st.finger, st.at); break;
                case FingerUp: finger(SDL_FINGERUP, st.finger, st.at); break;
                // Keys feed the same axis but skip the pads' easing: the row expects the full 1 in
                // the first frame and 0 in the frame after release.
                case KeyDown: input_->press_key(Key::D, true); break;
                case KeyUp: input_->release_key(Key::D); break;
                case Wait: break;
            }
            // A wait is rounded to whole frames, because 4.0f / 60 seconds times 60 can fall just
            // short of 4 and plain truncation would lose a frame.
            if (st.op == Wait)
                for (int f = 0; f < static_cast<int>(std::lround(st.seconds * 60.0f)); ++f) frame();
            else
                frame();
            // The tolerance is less than half of the smallest easing step, 1/18 or about 0.056, so
            // being one frame early or late in an ease fails.
            EXPECT_NEAR(Input::get_axis("Horizontal"), st.h, 0.02f) << row.name << ", step " << i;
            EXPECT_NEAR(Input::get_axis("Vertical"), st.v, 0.02f) << row.name << ", step " << i;
            // GAS looks pressed while cruise holds it at 0.4, not only under a pointer, so the
            // player can see that the truck still drives.
            EXPECT_EQ(gas.tint() == gas.pressed_color, st.v > 0.1f) << row.name << ", step " << i << ": GAS shown pressed";
            ++i;
        }
        // back to rest before the next row
        input_->release_pointer();
        // Sixty frames are one second, longer than both the 0.6 s grace and the 0.3 s ease, so no
        // latch carries over. Fingers are not lifted here; each row that uses them lifts its own.
        for (int f = 0; f < 60; ++f) frame();
        // Ends the test if an axis is not at rest, because the following rows would then start
        // from a wrong value.
        ASSERT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f) << row.name;
        ASSERT_FLOAT_EQ(Input::get_axis("Vertical"), 0.0f) << row.name;
    }

    // A pad that goes away lets its axis go at once, easing or cruising.
    input_->press_pointer(window(kGas));
    frame();
    input_->release_pointer();
    frame();
    input_->press_pointer(window(kLeft));
    frame();
    // Confirms the state the check needs: GAS is cruising with no pointer on it, while LEFT is
    // held and still rising.
    ASSERT_FLOAT_EQ(Input::get_axis("Vertical"), 0.4f);
    gas.node().set_active(false);
    left.node().set_active(false);
    // Read with no frame in between, so neither the latch nor the ease may delay the drop to zero.
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 0.0f);
}

TEST_F(UiScreen, HoldButtonIsReadableWhilePressed) {
    Node& horn = element(*canvas_, "Horn", {640, 360});
    HoldButton& h = horn.add<HoldButton>();
    h.button = "Horn";
    start();
    press_at({640, 360});
    EXPECT_TRUE(h.held());
    EXPECT_TRUE(Input::get_button("Horn"));
    // A second frame with no new input tells a held state from one that is true only in the frame
    // of the press.
    frame();
    EXPECT_TRUE(Input::get_button("Horn")) << "still held";
    release_at({640, 360});
    EXPECT_FALSE(h.held());
    EXPECT_FALSE(Input::get_button("Horn"));
}

// --- slider ---------------------------------------------------------------------------------------------

TEST_F(UiScreen, SliderClampsAndFollowsThePointer) {
    Node& n = element(*canvas_, "Volume", {640, 360}, {400, 40});
    Slider& s = n.add<Slider>();
    // Written straight to the field, past the clamping in set_value, so the range has to be
    // enforced once the scene runs.
    s.value = 3.0f;  // as a scene file might write it
    std::vector<float> changes;
    s.add_on_value_changed([&](float v) { changes.push_back(v); });
    start();
    EXPECT_FLOAT_EQ(s.get_value(), 1.0f);

    struct Case {
        float set, read;
    };
    // After clamping, each value differs from the one before, starting from 1.0, so every call
    // here has to notify. The listener gets the clamped value, such as 1.0 for 1.5.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}}) {
        s.set_value(c.set);
        EXPECT_FLOAT_EQ(s.get_value(), c.read) << c.set;
        EXPECT_FLOAT_EQ(s.value, c.read) << c.set;
    }
    // Exactly these five: correcting the out-of-range starting value called no listener.
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.25f, 1.0f}));
    s.set_value(1.0f);
    EXPECT_EQ(changes.size(), 5u) << "no change, no listener";

    // The slider spans x 440 to 840, so 540 is 100 / 400 = 0.25 along.
    press_at({540, 360});  // a quarter along
    EXPECT_NEAR(s.get_value(), 0.25f, 1e-4);
    // The pointer is now outside the slider, but the drag belongs to it until release, and the
    // value stops at the end of the range.
    input_->move_pointer(window({2000, 360}));  // dragged past the end
    frame();
    EXPECT_FLOAT_EQ(s.get_value(), 1.0f);
    release_at({2000, 360});
    s.interactable = false;
    // This is the left end, which would set 0 if the slider still took input.
    press_at({440, 360});
    EXPECT_FLOAT_EQ(s.get_value(), 1.0f) << "not interactable";
}

// --- input field ----------------------------------------------------------------------------------------

TEST_F(UiScreen, InputFieldTakesTypedTextWithinItsLimit) {
    Node& n = element(*canvas_, "Name", {640, 360}, {400, 60});
    InputField& f = n.add<InputField>();
    // Counted in characters and applied as text comes in, so whatever exceeds it is dropped.
    f.character_limit = 5;
    std::vector<std::string> ended;
    f.add_on_end_edit([&](const std::string& t) { ended.push_back(t); });
    start();

    // Sent while nothing has the focus. The text is lost and not saved up for the field that is
    // focused next.
    input_->type_text("ignored");
    frame();
    EXPECT_EQ(f.text, "") << "typing reaches only a focused field";

    click_at({640, 360});
    ASSERT_TRUE(f.focused());
    EXPECT_EQ(ui_->focused(), &f);
    struct Step {
        const char* typed;
        const char* text;
    };
    // Each step works on the text left by the one before. Backspace takes off the whole two-byte
    // é; defgh after abc adds only d and e; a backspace followed by z! frees one place, which z
    // fills, and the exclamation mark is dropped. A tab changes nothing.
    for (const Step& s : {Step{"hé", "hé"}, Step{"\b", "h"}, Step{"\b\b", ""}, Step{"abc", "abc"},
                          Step{"defgh", "abcde"}, Step{"\bz!", "abcdz"}, Step{"\t", "abcdz"}}) {
        input_->type_text(s.typed);
        frame();
        EXPECT_EQ(f.text, s.text) << "after typing " << s.typed;
    }
    // A newline ends the edit instead of entering the text, and the listener gets the final text
    // once.
    input_->type_text("\n");
    frame();
    EXPECT_FALSE(f.focused());
    EXPECT_EQ(ended, std::vector<std::string>{"abcdz"});

    // Keyboard Backspace and SDL text events go the same way.
    click_at({640, 360});
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    input_->handle_event(e);
    frame();
    EXPECT_EQ(f.text, "abcd");
    click_at({100, 100});  // a press elsewhere ends the edit
    EXPECT_FALSE(f.focused());
    // The second call comes from losing the focus, so an edit is reported however it ends.
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(ui_->text_of(n), "abcd");
}

// --- draw list --------------------------------------------------------------------------------------------

TEST_F(UiScreen, DrawListHoldsImagesFillsSlidersAndGlyphs) {
    Node& bar = element(*canvas_, "Bar", {640, 360}, {200, 20});
    Image& img = bar.add<Image>();
    img.color = {1, 0, 0, 1};
    // The fill cuts the quad's width from the right: 200 becomes 100 and the left edge stays at
    // 540.
    img.fill_amount = 0.5f;
    Node& s = element(*canvas_, "Slider", {640, 100}, {200, 20});
    s.add<Slider>().value = 0.25f;
    Node& label = element(*canvas_, "Label", {640, 600}, {400, 100});
    Text& t = label.add<Text>();
    t.text = "<size=35>42%</size>";
    t.alignment = MiddleCenter;
    Node& gone = element(*canvas_, "Gone", {100, 100});
    gone.add<Image>();
    start();
    // Hidden after the start; the count below leaves no room for a quad from it.
    gone.set_active(false);

    UiDrawList list;
    ui_->build_draw_list(1280, 720, list);
    // One for the bar, two for the slider's background and fill, and three for the characters of
    // 42%. The mark-up tags draw nothing.
    ASSERT_EQ(list.quads.size(), 1u + 2u + 3u);
    // The half-filled bar: from x 540 to 640, y down from 720 - 370 = 350.
    const UiQuad& q = list.quads[0];
    EXPECT_EQ(q.rect, glm::vec4(540, 350, 100, 20));
    EXPECT_EQ(q.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(q.texture, 0);
    // The slider's top edge is at 100 + 10 = 110 from the bottom, which is 720 - 110 = 610 in
    // window rows. The fill shares that corner and takes 0.25 of 200, which is 50.
    EXPECT_EQ(list.quads[1].rect, glm::vec4(540, 610, 200, 20)) << "slider background";
    EXPECT_EQ(list.quads[2].rect, glm::vec4(540, 610, 50, 20)) << "slider fill";
    for (std::size_t i = 3; i < 6; ++i) {
        const UiQuad& g = list.quads[i];
        // Glyphs take their pixels from texture 1, while plain images use 0.
        EXPECT_EQ(g.texture, 1);
        // The label's box runs from x 440 to 840 and, in window rows, from 70 to 170. The centred
        // text has to lie within it.
        EXPECT_GT(g.rect.x, 440);
        EXPECT_LT(g.rect.x + g.rect.z, 840);
        EXPECT_GT(g.rect.y, 70);
        EXPECT_LT(g.rect.y + g.rect.w, 170);
        EXPECT_GT(g.rect.w, 15) << "35 px text";
        // Unlike rect, uv holds two corners, so the second must exceed the first on both axes.
        EXPECT_LT(g.uv.x, g.uv.z);
        EXPECT_LT(g.uv.y, g.uv.w);
    }
    // At twice the size everything doubles.
    ui_->build_draw_list(2560, 1440, list);
    // The same list is passed again, and its first quad is the new one: building replaces the
    // earlier contents and does not append to them.
    EXPECT_EQ(list.quads[0].rect, glm::vec4(1080, 700, 200, 40));
}

TEST_F(UiScreen, PressedButtonIsTintedAndCanvasesDrawInSortOrder) {
    auto& back = scene_->create_root("Back");
    // Created after the main canvas, so only its lower sort order can put its image first in the
    // list.
    back.add<Canvas>().sort_order = -1;
    element(back, "BackImage", {10, 10}, {10, 10}).add<Image>().color = {0, 0, 1, 1};
    Button& b = button(*canvas_, "B", {640, 360});
    start();
    UiDrawList list;
    ui_->build_draw_list(1280, 720, list);
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].color, glm::vec4(0, 0, 1, 1)) << "the lower canvas first";
    EXPECT_EQ(list.quads[1].color, b.normal_color);
    press_at({640, 360});
    // The tint is picked while the list is built, so the list has to be rebuilt after each change
    // of state to show it.
    ui_->build_draw_list(1280, 720, list);
    EXPECT_EQ(list.quads[1].color, b.pressed_color);
    // Let go before switching it off, so the colour below comes from the disabled state alone and
    // not from a press still going on.
    release_at({640, 360});
    b.interactable = false;
    ui_->build_draw_list(1280, 720, list);
    EXPECT_EQ(list.quads[1].color, b.disabled_color);
}

TEST_F(UiScreen, TextOfReturnsTheRawTextOfTheNodeOrItsChild) {
    Button& b = button(*canvas_, "Play", {640, 360});
    // The button's own node has no text, so text_of has to look at its child. It returns the text
    // with its tags, as written, and not as shown.
    element(b.node(), "Label", {50, 25}).add<Text>().text = "<size=35>Play</size>";
    Node& own = element(*canvas_, "Own", {100, 100});
    own.add<Text>().text = "2:29";
    start();
    bool found = false;
    EXPECT_EQ(ui_->text_of(b.node(), &found), "<size=35>Play</size>");
    EXPECT_TRUE(found);
    EXPECT_EQ(ui_->text_of(own), "2:29");
    // The last child of the canvas is the node added last, here Own.
    EXPECT_EQ(ui_->text_of(*canvas_->children().back(), &found), "2:29");
    Node empty("Empty");
    // Missing text also reads as an empty string, so the flag is the only way to tell the two
    // apart.
    EXPECT_EQ(ui_->text_of(empty, &found), "");
    EXPECT_FALSE(found);
}

namespace {

// A glyph that reaches left of its pen position ("Y", "J") still shows at the start of a field.
TEST_F(UiScreen, InputFieldShowsEveryLetterOfItsPlaceholder) {
    const std::vector<std::string> placeholders = {"Your name", "Jo", "Tom"};
    // The fields are centred 200 apart and are 60 high, so their rows do not overlap and each
    // glyph can be credited to one field.
    for (std::size_t i = 0; i < placeholders.size(); ++i)
        element(*canvas_, placeholders[i], {640, 100.0f + 200.0f * static_cast<float>(i)}, {400, 60})
            .add<InputField>()
            .placeholder = placeholders[i];
    start();
    UiDrawList list;
    ui_->build_draw_list(1280, 720, list);
    for (std::size_t i = 0; i < placeholders.size(); ++i) {
        // Field i spans window rows 720 - (100 + 200 i) ± 30.
        const float mid = 720.0f - (100.0f + 200.0f * static_cast<float>(i));
        // Counts glyph quads by where their top edge lies. The texture check leaves out plain
        // quads such as backgrounds, which use texture 0.
        const auto glyphs = std::count_if(list.quads.begin(), list.quads.end(), [&](const UiQuad& q) {
            return q.texture == 1 && q.rect.y > mid - 30 && q.rect.y < mid + 30;
        });
        // Spaces produce no quad, so Your name expects 8 and not 9. One letter dropped at the left
        // edge makes the counts differ.
        const auto letters = std::count_if(placeholders[i].begin(), placeholders[i].end(), [](char c) { return c != ' '; });
        EXPECT_EQ(glyphs, letters) << placeholders[i];
    }
}

}  // namespace

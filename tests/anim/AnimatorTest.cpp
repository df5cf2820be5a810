/*
 * Tests the Animator, which picks a state from parameters and transitions and poses nodes with
 * that state's tracks or with a clip of the Animation beside it. Most tests use the door fixture:
 * they set a bool or a trigger, step frames of 1/60 second and check the current state and the
 * door's pose. A state entered in one frame shows its time 0 there, so 15 more frames make 0.25 s.
 * The last tests decode the JSON forms alone and load a whole cage from scene text.
 */
#include "AnimFixture.h"

#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;
using namespace animtest;

namespace {

// The target type has to be named in the call, as the JSON text alone does not tell parameters,
// states and transitions apart.
template <typename T>
T decode(const char* json) {
    return decode_value<T>(nlohmann::json::parse(json));
}

// Brings the angle into the range up to 180, so that a door turned by -90 degrees does not read as
// 270.
float yaw_of(const Node& n) {
    float y = euler_degrees_from_quat(n.local_rotation).y;
    return y > 180.0f ? y - 360.0f : y;
}

// A cage door: Closed/Open on the bool "doorOpen"; a trigger "kick" from any state plays the
// Animation's "Kick" clip, which goes back to Closed at its end; a trigger "slam" closes an open door.
class Door : public AnimTest {
protected:
    // The base set-up has to run first, because it creates the node that the door and both
    // components are added to.
    void SetUp() override {
        AnimTest::SetUp();
        door = &animal->add_child(std::make_unique<Node>("Door"));
        auto& anim = animal->add<Animation>();
        anim.clips = clips(R"([{"name": "Kick", "length": 0.5, "tracks": [
            {"node": "Door", "position": [[0, [0, 0, 0]], [0.25, [0, 0, 0.5]], [0.5, [0, 0, 0]]]}]}])");
        animator = &animal->add<Animator>();
        animator->parameters = decode<AnimatorParameters>(R"({"doorOpen": false, "kick": "trigger", "slam": "trigger"})");
        // Closed and Open carry their own tracks, while Kick only names the clip of the Animation
        // added above.
        animator->states = decode<AnimatorStates>(R"([
            {"name": "Closed", "length": 0.5, "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]]]}]},
            {"name": "Open", "length": 0.5, "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]], [0.5, [0, -90, 0]]]}]},
            {"name": "Kick", "clip": "Kick"}])");
        // Two ways lead from Open to Closed: the one on the bool fades for 0.2 s, the one on
        // "slam" gives no duration. Kick needs no parameter to leave; it goes on when its clip is
        // through.
        animator->transitions = decode<AnimatorTransitions>(R"([
            {"from": "Closed", "to": "Open", "conditions": ["doorOpen"]},
            {"from": "Open", "to": "Closed", "conditions": ["!doorOpen"], "duration": 0.2},
            {"from": "Open", "to": "Closed", "conditions": ["slam"]},
            {"from": "any", "to": "Kick", "conditions": ["kick"]},
            {"from": "Kick", "to": "Closed", "exit_time": 1.0}])");
        animator->default_state = "Closed";
    }
    Node* door = nullptr;
    Animator* animator = nullptr;
};

TEST_F(Door, TransitionsOnABool) {
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Closed");
    animator->set_bool("doorOpen", true);
    EXPECT_TRUE(animator->get_bool("doorOpen"));
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Open");
    // The frame that takes the transition shows Open at time 0, so the door has not turned yet.
    EXPECT_NEAR(yaw_of(*door), 0.0f, 1e-3f);
    // Half of Open's 0.5 s, so half of the 90 degrees.
    engine.frames(15, kDt);  // 0.25 s into Open
    EXPECT_NEAR(yaw_of(*door), -45.0f, 1e-2f);
    // 0.75 s in all is longer than the state, which holds its last pose.
    engine.frames(30, kDt);
    EXPECT_NEAR(yaw_of(*door), -90.0f, 1e-2f);
    EXPECT_EQ(animator->current_state(), "Open");  // stays while the bool holds
    animator->set_bool("doorOpen", false);
    engine.frame(kDt);
    // The state changes as soon as the fade begins; only the pose follows later.
    EXPECT_EQ(animator->current_state(), "Closed");
    // Half of the fade between -90 and 0 gives -45.
    engine.frames(6, kDt);  // 0.1 s of the 0.2 s fade back
    EXPECT_NEAR(yaw_of(*door), -45.0f, 1e-2f);
    engine.frames(6, kDt);
    EXPECT_NEAR(yaw_of(*door), 0.0f, 1e-2f);
}

TEST_F(Door, TriggerFiresOnceAndIsConsumed) {
    engine.frame(kDt);
    animator->set_trigger("kick");
    EXPECT_TRUE(animator->get_trigger("kick"));
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Kick");
    EXPECT_FALSE(animator->get_trigger("kick"));  // consumed
    auto& anim = animal->get<Animation>();
    EXPECT_TRUE(anim.is_playing("Kick"));
    // The clip pushes the door out to 0.5 at its middle key, at 0.25 s.
    engine.frames(15, kDt);  // 0.25 s into the kick clip
    EXPECT_NEAR(door->local_position.z, 0.5f, 1e-4f);
    EXPECT_EQ(animator->current_state(), "Kick");  // not restarted: the trigger is gone
    // 0.25 s of a length of 0.5 s. The time is a share of the clip's length, since the state has
    // no length of its own.
    EXPECT_NEAR(animator->normalized_time(), 0.5, 1e-9);
    // The clip reaches 0.5 s, a share of 1.0, and that frame already takes the exit.
    engine.frames(15, kDt);  // exit time 1.0: back to Closed
    EXPECT_EQ(animator->current_state(), "Closed");
    EXPECT_NEAR(door->local_position.z, 0.0f, 1e-4f);
}

TEST_F(Door, TriggerWaitsForATransitionThatUsesIt) {
    engine.frame(kDt);
    animator->set_trigger("slam");  // only an open door can be slammed
    // No transition out of Closed uses "slam", so the trigger stays set instead of being dropped.
    engine.frames(5, kDt);
    EXPECT_EQ(animator->current_state(), "Closed");
    EXPECT_TRUE(animator->get_trigger("slam"));
    animator->set_bool("doorOpen", true);
    // Just one transition is taken in this frame: the trigger is set, yet the door is still Open
    // at its end.
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Open");
    engine.frame(kDt);  // the waiting trigger closes it at once
    // The bool is still true, so only the trigger can have closed the door.
    EXPECT_EQ(animator->current_state(), "Closed");
    EXPECT_FALSE(animator->get_trigger("slam"));
    // A reset trigger never fires.
    animator->set_trigger("kick");
    animator->reset_trigger("kick");
    // With "kick" withdrawn, the bool is what remains, and it opens the closed door again.
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Open");  // doorOpen is still true
}

// Parameters can be set while the animator is disabled; they are kept and looked at once it runs
// again.
TEST_F(Door, DisabledAnimatorDoesNotEvaluate) {
    engine.frame(kDt);
    animator->set_enabled(false);
    animator->set_bool("doorOpen", true);
    animator->set_trigger("kick");
    engine.frames(10, kDt);
    EXPECT_EQ(animator->current_state(), "Closed");
    EXPECT_TRUE(animator->get_trigger("kick"));
    animator->set_enabled(true);
    engine.frame(kDt);
    // Both the way to Open and the way to Kick are possible here. Kick wins although its
    // transition stands later in the list.
    EXPECT_EQ(animator->current_state(), "Kick");  // any-state transitions come first
}

TEST_F(Door, UnknownParametersAndStatesAreReportedOnce) {
    engine.frame(kDt);
    // Parameter names are matched by case, so "dooropen" is not the door's bool.
    animator->set_bool("dooropen", true);
    animator->set_bool("dooropen", true);
    animator->set_bool("kick", true);
    animator->set_trigger("doorOpen");
    animator->play("Ajar");
    // Asking with the wrong kind gives false, just as setting with the wrong kind had no effect.
    EXPECT_FALSE(animator->get_bool("kick"));
    engine.frame(kDt);
    EXPECT_EQ(animator->current_state(), "Closed");
    EXPECT_FALSE(animator->get_trigger("doorOpen"));
    int warnings = 0;
    for (const auto& line : Log::lines())
        if (line.find("Animator on \"/Sheep\"") != std::string::npos) ++warnings;
    // One line each for the unknown name, the two mixed-up kinds and the unknown state. Repeating
    // the unknown name and reading with the wrong kind add none.
    EXPECT_EQ(warnings, 4);
    EXPECT_TRUE(Log::contains("has no parameter \"dooropen\""));
    EXPECT_TRUE(Log::contains("\"kick\" is a trigger, not a bool"));
    EXPECT_TRUE(Log::contains("\"doorOpen\" is a bool, not a trigger"));
    EXPECT_TRUE(Log::contains("has no state \"Ajar\""));
    // Jumping into a state directly works.
    animator->play("Open");
    // The new state is visible right after the call, without a frame in between.
    EXPECT_EQ(animator->current_state(), "Open");
}

// The bool stays true, so the transition from any state holds in every frame. If it could lead
// from Run to Run, the state's time would keep falling back to 0.
TEST_F(AnimTest, AnyStateBoolDoesNotRestartItsTarget) {
    auto& animator = animal->add<Animator>();
    animator.parameters = decode<AnimatorParameters>(R"({"run": false})");
    animator.states = decode<AnimatorStates>(R"([{"name": "Idle", "length": 1}, {"name": "Run", "length": 1}])");
    animator.transitions = decode<AnimatorTransitions>(R"([{"from": "any", "to": "Run", "conditions": ["run"]}])");
    animator.set_bool("run", true);
    engine.frames(31, kDt);
    EXPECT_EQ(animator.current_state(), "Run");
    // 30 steps after the first frame, so Run was entered in that frame and not again.
    EXPECT_NEAR(animator.state_time(), 0.5, 1e-9);
}

// The exit time is a share of the state's length, not seconds: 0.5 of 0.5 s is 0.25 s. With no
// default state named, the animator begins in the first one listed.
TEST_F(AnimTest, ExitTimeAloneMovesOn) {
    auto& animator = animal->add<Animator>();
    animator.states = decode<AnimatorStates>(R"([{"name": "Wait", "length": 0.5}, {"name": "Done"}])");
    animator.transitions = decode<AnimatorTransitions>(R"([{"from": "Wait", "to": "Done", "exit_time": 0.5}])");
    engine.frames(15, kDt);  // 0.2333 s
    EXPECT_EQ(animator.current_state(), "Wait");
    engine.frames(1, kDt);  // 0.25 s = half of its length
    EXPECT_EQ(animator.current_state(), "Done");
}

TEST(AnimatorJson, MistakesAreNamed) {
    struct Case {
        const char* json;
        int kind;  // 0 parameters, 1 states, 2 transitions
        const char* message;
    };
    const Case cases[] = {
        {R"(["doorOpen"])", 0, "expected an object of parameters"},
        {R"({"doorOpen": 1})", 0, "parameter \"doorOpen\": expected true, false"},
        {R"([{"clip": "Open"}])", 1, "state 0: expected an object with a \"name\""},
        {R"([{"name": "A"}, {"name": "A"}])", 1, "state \"A\": another state has the same name"},
        {R"([{"name": "A", "clip": "Open", "length": 1}])", 1, "\"length\" does not go with \"clip\""},
        {R"([{"name": "A", "tracks": [{"node": "D"}]}])", 1, "state \"A\" track 0: the track animates nothing"},
        {R"([{"from": "A"}])", 2, "transition 0: needs \"from\""},
        {R"([{"from": "A", "to": "B", "conditions": "x"}])", 2, "transition 0 conditions: expected an array"},
        {R"([{"from": "A", "to": "B", "conditions": ["!"]}])", 2, "expected a parameter name"},
        {R"([{"from": "A", "to": "B", "exit_time": -1}])", 2, "transition 0 exit_time: expected a number, 0 or more"},
        {R"([{"from": "A", "to": "B", "when": []}])", 2, "unknown transition entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // Each case has one kind, so just one of these three decodes runs.
            if (c.kind == 0) decode<AnimatorParameters>(c.json);
            if (c.kind == 1) decode<AnimatorStates>(c.json);
            if (c.kind == 2) decode<AnimatorTransitions>(c.json);
            ADD_FAILURE() << "no error";
        } catch (const FieldValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The shape that must decode: a start from any state, a plain and a negated condition, and a
    // duration but no exit time.
    const auto t = decode<AnimatorTransitions>(R"([{"from": "any", "to": "B", "conditions": ["a", "!b"], "duration": 0.25}])");
    ASSERT_EQ(t.size(), 1u);
    // An empty name stands for "any" after decoding.
    EXPECT_EQ(t[0].from, "");
    EXPECT_EQ(t[0].conditions[1].parameter, "b");
    // The exclamation mark is taken off the name and kept as the value the bool must have.
    EXPECT_FALSE(t[0].conditions[1].value);
    EXPECT_FLOAT_EQ(t[0].duration, 0.25f);
    // A negative exit time means none. It cannot clash with a written one, as the table above has
    // -1 rejected.
    EXPECT_LT(t[0].exit_time, 0.0f);
}

TEST(AnimatorScene, CageDoorFromASceneFile) {
    ClassState::reset_all();
    Log::clear();
    Engine engine;
    SceneLoader loader("content");
    auto scene = loader.load_text(R"({"nodes": [{"name": "Cage", "components": [
            {"type": "Animator", "default_state": "Closed", "parameters": {"doorOpen": false, "shut": "trigger"},
             "states": [{"name": "Closed", "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]]]}]},
                        {"name": "Open", "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]], [0.5, [0, -90, 0]]]}]}],
             "transitions": [{"from": "Closed", "to": "Open", "conditions": ["doorOpen"]},
                             {"from": "Open", "to": "Closed", "conditions": ["shut"]}]}],
        "children": [{"name": "Door"}]}]})",
                                  "cage.json", "Test", 0);
    // Shows the last log line as the reason; the test for an empty log is needed because there may
    // be no last line.
    ASSERT_TRUE(scene) << (Log::lines().empty() ? "" : Log::lines().back());
    engine.run_scene(std::move(scene));
    auto& animator = engine.find("Cage")->get<Animator>();
    EXPECT_EQ(animator.current_state(), "Closed");
    animator.set_bool("doorOpen", true);
    // Enough for the 0.5 s of Open, whose length comes from its last key.
    engine.frames(31, kDt);
    EXPECT_EQ(animator.current_state(), "Open");
    EXPECT_NEAR(yaw_of(*engine.find("Door")), -90.0f, 1e-2f);
    // Fires the trigger through the registry, by method name and with a text argument, instead of
    // a direct call.
    EXPECT_TRUE(Registry::call(animator, "set_trigger", std::string("shut")));
    engine.frame(kDt);
    EXPECT_EQ(animator.current_state(), "Closed");
    // This transition has no duration, so the door stands closed in the same frame.
    EXPECT_NEAR(yaw_of(*engine.find("Door")), 0.0f, 1e-3f);
}

}  // namespace

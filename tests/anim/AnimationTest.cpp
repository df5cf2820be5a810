/*
 * Tests the Animation component inside a running engine: a test gives it clips, starts one and
 * steps frames of 1/60 second, then reads the pose from the nodes or the values from a probe
 * component. The first frame after a start shows time 0, so n frames reach (n - 1) / 60 seconds;
 * that is why many counts are 16 or 31. Mistakes in clips are checked through the log, which the
 * fixture clears before each test.
 */
#include "AnimFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

using namespace engine;
using namespace animtest;

namespace animtest {
// A component with fields for field tracks.
struct FadeProbe : Component {
    // The three types cover a single number, a four-number value and a whole number that needs
    // rounding.
    float alpha = 0.0f;
    glm::vec4 color{0.0f};
    int count = 0;
};
}  // namespace animtest

namespace engine {
using animtest::FadeProbe;
// Field tracks name a component and its field as text, so the probe has to be registered under the
// names used in the clips.
AT_REGISTER(FadeProbe, s) {
    s.field("alpha", &FadeProbe::alpha);
    s.field("color", &FadeProbe::color);
    s.field("count", &FadeProbe::count);
}
}  // namespace engine

namespace {

// Walk swings the leg between +20 and -20 degrees; Stand holds it at 0 and lifts the body.
const char* kClips = R"([
    {"name": "Walk", "length": 1.0, "loop": true, "tracks": [
        {"node": "LegFL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]}]},
    {"name": "Stand", "length": 0.5, "tracks": [
        {"node": "LegFL", "rotation": [[0, [0, 0, 0]]]},
        {"node": "Body", "position": [[0, [0, 1, 0]], [0.5, [0, 2, 0]]]}]}])";

TEST_F(AnimTest, PlayPosesChildrenAndLoops) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(kClips);
    anim.play("Walk");
    EXPECT_TRUE(anim.is_playing("Walk"));
    engine.frame(kDt);  // the first frame shows the clip's start
    EXPECT_NEAR(pitch_of(*leg), 20.0f, 1e-3f);
    // Sixteen frames in all put the clip at 0.25 s, half way from +20 to -20.
    engine.frames(15, kDt);  // 0.25 s
    EXPECT_NEAR(pitch_of(*leg), 0.0f, 1e-3f);
    engine.frames(15, kDt);
    EXPECT_NEAR(pitch_of(*leg), -20.0f, 1e-3f);
    // 106 frames in all make 1.75 s; in a loop of one second that is 0.75, half way back from -20
    // to +20.
    engine.frames(75, kDt);  // 1.75 s: looped round
    EXPECT_NEAR(pitch_of(*leg), 0.0f, 1e-3f);
    EXPECT_TRUE(anim.is_playing("Walk"));
    // Playing the clip that plays does not rewind it.
    anim.play("Walk");
    // The time counts on through the loops, so it reads 1.75 and not 0.75. A rewind would have set
    // it to 0.
    EXPECT_NEAR(anim.time(), 1.75, 1e-9);
}

TEST_F(AnimTest, ClipThatDoesNotLoopEndsAndHoldsItsLastPose) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(kClips);
    anim.play("Stand");
    engine.frames(16, kDt);  // 0.25 s
    EXPECT_NEAR(body->local_position.y, 1.5f, 1e-4f);
    EXPECT_TRUE(anim.is_playing("Stand"));
    // 45 steps after the start make 0.75 s, past the clip's length of 0.5.
    engine.frames(30, kDt);
    EXPECT_FALSE(anim.is_playing("Stand"));
    EXPECT_FALSE(anim.is_playing());
    EXPECT_FLOAT_EQ(body->local_position.y, 2.0f);
    // Once ended, play starts it again.
    anim.play("Stand");
    // Back at the clip's first key, where the body is at height 1.
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(body->local_position.y, 1.0f);
}

TEST_F(AnimTest, PausedByTimeScaleAndWhileDisabled) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(kClips);
    anim.play("Walk");
    engine.frames(16, kDt);
    // Kept for exact comparison: while time stands still or the component is disabled, the pose
    // must not change at all.
    const glm::quat at = leg->local_rotation;
    engine.set_time_scale(0.0);
    engine.frames(10, kDt);
    EXPECT_EQ(leg->local_rotation, at);
    engine.set_time_scale(1.0);
    anim.set_enabled(false);
    engine.frames(10, kDt);
    EXPECT_EQ(leg->local_rotation, at);
    // Enabling goes on with the clip that was playing, so one frame is enough to move the leg
    // again.
    anim.set_enabled(true);
    engine.frame(kDt);
    EXPECT_NE(leg->local_rotation, at);
    // Unscaled animations run at time scale 0 (pause menus).
    anim.unscaled_time = true;
    engine.set_time_scale(0.0);
    const double t = anim.time();
    // Six frames of 1/60 second add 0.1 s although the engine's time scale is 0.
    engine.frames(6, kDt);
    EXPECT_NEAR(anim.time(), t + 0.1, 1e-9);
}

// The fade blends from a frozen copy of the pose, not from a Walk that keeps running. After 0.15 s
// a running Walk would have the leg at 8 degrees and the blend at 4; the test expects 10, half of
// the 20 where the leg stood.
TEST_F(AnimTest, CrossFadeBlendsThenEndsOnTheNamedClip) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(kClips);
    anim.play("Walk");
    engine.frame(kDt);  // leg at +20
    anim.cross_fade("Stand", 0.3f);
    EXPECT_TRUE(anim.is_fading());
    // The new clip counts as the playing one from the call on, even before a frame has run.
    EXPECT_TRUE(anim.is_playing("Stand"));
    EXPECT_FALSE(anim.is_playing("Walk"));
    // The fade has weight 0 in its first frame, so Stand's body height of 1 does not show yet.
    engine.frame(kDt);  // fade starts from the pose the walk left
    EXPECT_NEAR(pitch_of(*leg), 20.0f, 1e-3f);
    EXPECT_NEAR(body->local_position.y, 0.0f, 1e-5f);
    engine.frames(9, kDt);  // half way: 0.15 s
    EXPECT_NEAR(pitch_of(*leg), 10.0f, 1e-2f);
    // Body: half way between 0 and Stand's 1.3 at 0.15 s.
    EXPECT_NEAR(body->local_position.y, 0.65f, 1e-4f);
    // Stand's own time ran during the fade, so the body is at 1.6 and not back at the clip's
    // start.
    engine.frames(9, kDt);  // 0.3 s: the fade is over
    EXPECT_FALSE(anim.is_fading());
    EXPECT_TRUE(anim.is_playing("Stand"));
    EXPECT_NEAR(pitch_of(*leg), 0.0f, 1e-4f);
    EXPECT_NEAR(body->local_position.y, 1.6f, 1e-4f);  // exactly Stand's pose at 0.3 s
    // Cross-fading into the clip that plays changes nothing.
    anim.cross_fade("Stand");
    EXPECT_FALSE(anim.is_fading());
}

TEST_F(AnimTest, DefaultClipPlaysAutomaticallyAndUnknownNamesAreReported) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(kClips);
    anim.default_clip = "Walk";
    anim.set_enabled(false);  // fields are set; enabling plays the default clip
    anim.set_enabled(true);
    EXPECT_TRUE(anim.is_playing("Walk"));
    anim.play("Gallop");
    anim.cross_fade("Gallop");
    EXPECT_TRUE(anim.is_playing("Walk"));
    // Both calls name the same missing clip, and together they log one error. Neither disturbs the
    // clip that is playing.
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains("Animation on \"/Sheep\" has no clip \"Gallop\""));
}

TEST_F(AnimTest, TracksOnMissingNodesAreReportedOnceAndSkipped) {
    auto& anim = animal->add<Animation>();
    anim.clips = clips(R"([{"name": "Nod", "length": 1, "tracks": [
        {"node": "Neck/Head", "rotation": [[0, [0, 0, 0]], [1, [30, 0, 0]]]},
        {"node": "LegFL", "position": [[0, [0, 0, 0]], [1, [0, 0, 1]]]}]}])");
    anim.play("Nod");
    // 30 steps after the start make 0.5 s, half of the clip.
    engine.frames(31, kDt);
    // Stopping and playing again makes the clip look for its nodes once more, which must not log
    // the missing one a second time.
    anim.stop();
    anim.play("Nod");
    engine.frames(31, kDt);
    // The track on the leg still works beside the one that was skipped.
    EXPECT_NEAR(leg->local_position.z, 0.5f, 1e-4f);
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains("\"Neck/Head\", which is not a node below \"/Sheep\""));
}

// The clip gives no length, so it ends at its last key, at 1 s. The last track names a field that
// the probe does not have; it has to be reported while the other three go on.
TEST_F(AnimTest, FieldTracksSetComponentFields) {
    auto& probe = body->add<FadeProbe>();
    auto& anim = animal->add<Animation>();
    anim.clips = clips(R"([{"name": "Fade", "tracks": [
        {"node": "Body", "component": "FadeProbe", "field": "alpha", "keys": [[0, 0], [1, 1]]},
        {"node": "Body", "component": "FadeProbe", "field": "color", "keys": [[0, [1, 0, 0, 0]], [1, [1, 0, 0, 1]]]},
        {"node": "Body", "component": "FadeProbe", "field": "count", "keys": [[0, 0], [1, 10]]},
        {"node": "Body", "component": "FadeProbe", "field": "nothing", "keys": [[0, 0]]}]}])");
    anim.play("Fade");
    engine.frames(19, kDt);  // 0.3 s
    EXPECT_NEAR(probe.alpha, 0.3f, 1e-5f);
    EXPECT_NEAR(probe.color.a, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(probe.color.r, 1.0f);
    // At 0.3 s the track from 0 to 10 stands at about 3.
    EXPECT_EQ(probe.count, 3);  // whole-number field: rounded
    EXPECT_TRUE(Log::contains("FadeProbe.nothing on \"/Sheep/Body\", which has no such component field"));
}

TEST(AnimScene, ClipsFromASceneFile) {
    // This test does not use the fixture, so it clears the shared class state and the log itself.
    ClassState::reset_all();
    Log::clear();
    Engine engine;
    SceneLoader loader("content");
    auto scene = loader.load_text(R"({"nodes": [{"name": "Sheep", "components": [
            {"type": "Animation", "default_clip": "Walk", "clips": [
                {"name": "Walk", "length": 1.0, "loop": true, "tracks": [
                    {"node": "LegFL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]}]}]}],
        "children": [{"name": "LegFL"}]}]})",
                                  "sheep.json", "Test", 0);
    ASSERT_TRUE(scene);
    engine.run_scene(std::move(scene));
    // Again 0.25 s into Walk, where the leg passes 0. The default clip started without a call to
    // play.
    engine.frames(16, kDt);
    Node* leg = engine.find("LegFL");
    ASSERT_NE(leg, nullptr);
    EXPECT_NEAR(pitch_of(*leg), 0.0f, 1e-3f);
    EXPECT_EQ(engine.system<AnimationSystem>().animation_count(), 1u);

    // A bad clip is reported with the file, node and field, and nothing loads.
    std::vector<std::string> problems;
    // The key holds the single number 20 where three angles are needed.
    auto bad = loader.load_text(R"({"nodes": [{"name": "Sheep", "components": [
            {"type": "Animation", "clips": [{"name": "Walk", "tracks": [{"node": "LegFL", "rotation": [[0, 20]]}]}]}]}]})",
                                "bad.json", "Bad", 0, &problems);
    EXPECT_FALSE(bad);
    // Stops the test here if the count is wrong, because the checks below read the first entry.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("bad.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("Animation.clips"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("clip \"Walk\" track 0 rotation key 0: expected [x, y, z]"), std::string::npos)
        << problems[0];
}

}  // namespace

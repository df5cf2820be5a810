/*
 * Tests the clip data on its own, with no engine or scene running. The first tests sample key
 * lists directly and compare positions, rotations and field values with numbers worked out by
 * hand, then check how a clip maps running time to its own time. The later ones decode clips from
 * JSON, once in the shapes a designer may write and once with mistakes, where the error text has
 * to name the problem.
 */
#include "engine/anim/AnimClip.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

AnimClipList decode(const char* text) { return decode_value<AnimClipList>(Json::parse(text)); }

TEST(Keyframes, InterpolationTable) {
    const std::vector<Vec3Key> pos = {{0.0f, {0, 0, 0}}, {1.0f, {10, 0, -2}}, {3.0f, {10, 4, -2}}};
    struct Case {
        float t;
        glm::vec3 want;
    };
    // Times before the first key or after the last hold that key's value. At 0.25 the sample is a
    // quarter of the way to (10, 0, -2), so x is 2.5 and z is -0.5; at 2.0 it is half way between
    // the keys at 1 and 3, so y is 2.
    const Case cases[] = {
        {-1.0f, {0, 0, 0}},  {0.0f, {0, 0, 0}},   {0.25f, {2.5f, 0, -0.5f}}, {1.0f, {10, 0, -2}},
        {2.0f, {10, 2, -2}}, {3.0f, {10, 4, -2}}, {9.0f, {10, 4, -2}},
    };
    for (const Case& c : cases) {
        // Adds the time to any failure message, since the checks below are the same for each case.
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const glm::vec3 got = sample_keys(pos, c.t);
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.y, c.want.y, 1e-5f);
        EXPECT_NEAR(got.z, c.want.z, 1e-5f);
    }
    // A single key holds everywhere.
    EXPECT_EQ(sample_keys(std::vector<Vec3Key>{{0.5f, {1, 2, 3}}}, 0.0f), glm::vec3(1, 2, 3));
}

TEST(Keyframes, RotationSlerpsAlongTheShortArc) {
    auto yaw = [](float degrees) { return quat_from_euler_degrees({0, degrees, 0}); };
    struct Case {
        std::vector<QuatKey> keys;
        float t;
        float want_yaw;
    };
    // At 1.25 the sample is a quarter of the way from 90 to -30: 30 of the 120 degrees are done,
    // which leaves 60.
    const Case cases[] = {
        {{{0.0f, yaw(0)}, {1.0f, yaw(90)}, {2.0f, yaw(-30)}}, 0.0f, 0.0f},
        {{{0.0f, yaw(0)}, {1.0f, yaw(90)}, {2.0f, yaw(-30)}}, 0.5f, 45.0f},
        {{{0.0f, yaw(0)}, {1.0f, yaw(90)}, {2.0f, yaw(-30)}}, 1.25f, 60.0f},
        {{{0.0f, yaw(0)}, {1.0f, yaw(90)}, {2.0f, yaw(-30)}}, 1.5f, 30.0f},
        {{{0.0f, yaw(0)}, {1.0f, yaw(90)}, {2.0f, yaw(-30)}}, 5.0f, -30.0f},
        // 170 to -170 goes the 20 degrees through 180, not the long way through 0.
        {{{0.0f, yaw(170)}, {1.0f, yaw(-170)}}, 0.5f, 180.0f},
        {{{0.0f, yaw(170)}, {1.0f, yaw(-170)}}, 0.25f, 175.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << ", want yaw " << c.want_yaw);
        const glm::quat q = sample_keys(c.keys, c.t);
        // Blending must keep the quaternion at unit length, or it would no longer be a pure
        // rotation.
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; 1 means that both rotations agree.
        EXPECT_NEAR(std::abs(glm::dot(q, yaw(c.want_yaw))), 1.0f, 1e-6f);
    }
}

TEST(Keyframes, FieldKeysAndClipTime) {
    const std::vector<PropertyKey> keys = {{0.0f, {0, 1, 0, 0}}, {2.0f, {1, 0, 0, 0}}};
    // Half a second into a two-second span is a quarter of the way: the first number rises from 0
    // to 0.25 and the second falls from 1 to 0.75.
    const auto mid = sample_keys(keys, 0.5f);
    EXPECT_FLOAT_EQ(mid[0], 0.25f);
    EXPECT_FLOAT_EQ(mid[1], 0.75f);

    AnimClip once{"Once", 2.0f, false, {}};
    AnimClip looped{"Loop", 2.0f, true, {}};
    struct Case {
        double t, once, looped;
    };
    // The clip that plays once stops at its length of 2, while the looped one wraps: 2.0 is
    // already 0 again, and 7.0 is three whole rounds plus 1.0.
    for (const Case& c : {Case{0.5, 0.5, 0.5}, Case{2.0, 2.0, 0.0}, Case{2.5, 2.0, 0.5}, Case{7.0, 2.0, 1.0}}) {
        EXPECT_DOUBLE_EQ(once.local_time(c.t), c.once) << c.t;
        EXPECT_DOUBLE_EQ(looped.local_time(c.t), c.looped) << c.t;
    }
}

// Keys may be written as [time, value] pairs or as objects with "time" and "value"; Walk uses
// both. Fade leaves out the length and the loop flag to test what is filled in for them.
TEST(ClipJson, DesignerShapeDecodes) {
    const auto clips = decode(R"([
        {"name": "Walk", "length": 1.0, "loop": true, "tracks": [
            {"node": "LegFL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]},
            {"node": "Body", "position": [{"time": 0, "value": [0, 1, 0]}, {"time": 0.5, "value": [0, 1.1, 0]}],
             "scale": [[0, [1, 1, 1]]]}]},
        {"name": "Fade", "tracks": [{"node": "", "component": "Image", "field": "color",
                                      "keys": [[0, [0, 0, 0, 0]], [0.75, [0, 0, 0, 1]]]}]}])");
    ASSERT_EQ(clips.size(), 2u);
    const AnimClip& walk = clips[0];
    EXPECT_EQ(walk.name, "Walk");
    EXPECT_TRUE(walk.loop);
    ASSERT_EQ(walk.tracks.size(), 2u);
    EXPECT_EQ(walk.tracks[0].node, "LegFL");
    EXPECT_EQ(walk.tracks[0].rotation.size(), 3u);
    // Rotations are written as Euler angles in degrees but held as quaternions, so the value is
    // converted back before comparing.
    EXPECT_NEAR(euler_degrees_from_quat(walk.tracks[0].rotation[0].value).x, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(walk.tracks[1].position[1].value.y, 1.1f);
    const AnimClip& fade = clips[1];
    EXPECT_FALSE(fade.loop);
    EXPECT_FLOAT_EQ(fade.length, 0.75f);  // from the last key
    // The width is how many numbers each key of a field track holds, here the four of a colour.
    EXPECT_EQ(fade.tracks[0].width, 4);
    EXPECT_EQ(fade.tracks[0].component, "Image");
}

TEST(ClipJson, MistakesAreNamed) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is only a part of the full error text, so wording around it can change without
    // breaking the test.
    const Case cases[] = {
        {R"({"name": "A"})", "expected an array of clips"},
        {R"([{"length": 1, "tracks": []}])", "needs a \"name\""},
        {R"([{"name": "A"}, {"name": "A"}])", "same name"},
        {R"([{"name": "A", "speed": 2}])", "clip \"A\" speed: unknown clip entry"},
        {R"([{"name": "A", "tracks": [{"node": "L", "rotation": [[1, [0, 0, 0]], [0, [0, 0, 0]]]}]}])",
         "track 0 rotation key 1: keys must be in time order"},
        {R"([{"name": "A", "tracks": [{"node": "L", "position": [[0, [0, 0]]]}]}])", "expected [x, y, z]"},
        {R"([{"name": "A", "tracks": [{"node": "L", "position": [0, [0, 0, 0]]}]}])", "expected [time, value]"},
        {R"([{"name": "A", "tracks": [{"node": "L"}]}])", "animates nothing"},
        {R"([{"name": "A", "tracks": [{"node": "L", "component": "Image", "keys": [[0, 1]]}]}])",
         "needs \"component\", \"field\" and \"keys\""},
        {R"([{"name": "A", "tracks": [{"node": "L", "component": "I", "field": "f", "keys": [[0, 1], [1, [1, 2]]]}]}])",
         "as many numbers as the first"},
        {R"([{"name": "A", "length": -1}])", "must not be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            decode(c.json);
            // Reached only when the faulty text decodes without an exception.
            ADD_FAILURE() << "no error";
        } catch (const FieldValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace

#pragma once
// Animation clips as data: a clip has a name, a length, a loop flag and tracks. A track
// targets a node below the animated one by relative path ("LegFL", "Body/Head"; "" is the
// animated node itself) and holds key frames for its local position, rotation (Euler
// degrees, interpolated as quaternions along the shorter arc) and scale, or for a
// registered field of one of its components (numbers and vectors, for fades and the like).
// Values between keys are interpolated linearly; before the first key the first value
// holds, after the last key the last.
//
// In a scene file:
//   "clips": [{"name": "Walk", "length": 1.0, "loop": true, "tracks": [
//       {"node": "LegFL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]},
//       {"node": "Body", "position": [[0, [0, 1, 0]], [0.5, [0, 1.05, 0]], [1, [0, 1, 0]]]},
//       {"node": "Panel", "component": "Image", "field": "color",
//        "keys": [[0, [0, 0, 0, 0]], [1, [0, 0, 0, 0.8]]]}]}]
// A key may also be written {"time": 0.5, "value": [-20, 0, 0]}. "length" may be left out:
// the last key's time is used.
#include "engine/core/Registry.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>
#include <vector>

namespace engine {

struct Vec3Key {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct QuatKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

struct PropertyKey {
    float time = 0.0f;
    std::array<float, 4> value{};
};

struct AnimTrack {
    std::string node;  // relative path from the animated node; "" = the node itself
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
    std::vector<Vec3Key> scale;
    // A component field channel: component type name, field name, 1..4 numbers per key.
    std::string component;
    std::string field;
    int width = 0;  // numbers per key; 0 = no field channel
    std::vector<PropertyKey> keys;

    bool has_transform() const { return !position.empty() || !rotation.empty() || !scale.empty(); }
};

struct AnimClip {
    std::string name;
    float length = 0.0f;  // seconds
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // The time inside the clip for a playing time: wrapped when looping, else held at the end.
    double local_time(double t) const;
};

using AnimClipList = std::vector<AnimClip>;

// Key frame sampling (keys in time order; an empty list is never sampled).
glm::vec3 sample_keys(const std::vector<Vec3Key>& keys, float t);
glm::quat sample_keys(const std::vector<QuatKey>& keys, float t);
std::array<float, 4> sample_keys(const std::vector<PropertyKey>& keys, float t);

// Reading clips from scene JSON; throw FieldValueError naming the clip, track and key.
AnimClip decode_clip(const nlohmann::json& j, const std::string& where);
template <>
AnimClipList decode_value<AnimClipList>(const Json& j);

}  // namespace engine

/*
 * Decodes animation clips from JSON and samples their keys at a given time. Decoding goes from the
 * clip list to each clip, its tracks and their keys, and a bad entry throws FieldValueError with a
 * text that says where it sits. The decoder accepts only non-empty key lists in time order, and
 * the samplers rely on both: locate finds the segment by binary search, and the sample_keys
 * overloads blend its two ends. local_time maps a running clock onto the clip before its keys are
 * sampled.
 */
#include "engine/anim/AnimClip.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Being noreturn lets key() end in a call to this without a return value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw FieldValueError(where.empty() ? what : fmt::format("{}: {}", where, what));
}

float number(const Json& j, const std::string& where) {
    if (!j.is_number()) fail(where, fmt::format("expected a number, found {}", j.dump()));
    return j.get<float>();
}

glm::vec3 vec3(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) fail(where, fmt::format("expected [x, y, z], found {}", j.dump()));
    return {number(j[0], where), number(j[1], where), number(j[2], where)};
}

// One key: [time, value] or {"time": t, "value": v}.
std::pair<float, const Json*> key(const Json& j, const std::string& where) {
    // The value comes back as a pointer into j rather than a copy, so the JSON must outlive its
    // use.
    if (j.is_array() && j.size() == 2) return {number(j[0], where), &j[1]};
    if (j.is_object() && j.contains("time") && j.contains("value")) return {number(j["time"], where), &j["value"]};
    fail(where, fmt::format("expected [time, value] or {{\"time\": t, \"value\": v}}, found {}", j.dump()));
}

// Shared by all key types: this reads the time and checks the order, while the value callback
// fills in the rest of the key and gets the key's position for its own error texts.
template <typename K, typename F>
std::vector<K> keys(const Json& j, const std::string& where, F&& value) {
    if (!j.is_array() || j.empty()) fail(where, "expected a non-empty array of keys");
    std::vector<K> out;
    out.reserve(j.size());  // every animal of a herd holds its own copy: no spare room
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = fmt::format("{} key {}", where, i);
        auto [t, v] = key(j[i], at);
        // Equal times pass, which allows a jump: with A and then B both at time 1, sampling blends
        // towards A before 1 and gives B from 1 on.
        if (!out.empty() && t < out.back().time) fail(at, "keys must be in time order");
        K k;
        k.time = t;
        value(k, *v, at);
        out.push_back(k);
    }
    return out;
}

// One track may move a node and also drive a component field. Rules that tie several entries
// together wait until the loop has read the whole object.
AnimTrack decode_track(const Json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object with \"node\" and key lists");
    AnimTrack t;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string at = fmt::format("{} {}", where, k);
        if (k == "node") {
            // An empty path is accepted here, whereas component and field must not be empty.
            if (!it->is_string()) fail(at, "expected a text (a relative node path)");
            t.node = it->get<std::string>();
        } else if (k == "position" || k == "scale") {
            auto list = keys<Vec3Key>(*it, at, [](Vec3Key& key, const Json& v, const std::string& w) { key.value = vec3(v, w); });
            (k == "position" ? t.position : t.scale) = std::move(list);
        } else if (k == "rotation") {
            // Rotations are written as Euler angles in degrees but stored as quaternions, so that
            // sampling can use slerp.
            t.rotation = keys<QuatKey>(*it, at, [](QuatKey& key, const Json& v, const std::string& w) {
                key.value = quat_from_euler_degrees(vec3(v, w));
            });
        } else if (k == "component" || k == "field") {
            if (!it->is_string() || it->get<std::string>().empty()) fail(at, "expected a name");
            (k == "component" ? t.component : t.field) = it->get<std::string>();
        } else if (k == "keys") {
            // Zero means no key has been read yet. The first key sets the width and the others
            // must match it: after [0, [1, 2]] the key [1, 5] fails, because it has one number
            // instead of two.
            int width = 0;
            t.keys = keys<PropertyKey>(*it, at, [&](PropertyKey& key, const Json& v, const std::string& w) {
                int n = 0;
                if (v.is_number()) {
                    key.value[0] = number(v, w);
                    n = 1;
                } else if (v.is_array() && !v.empty() && v.size() <= 4) {
                    for (std::size_t i = 0; i < v.size(); ++i) key.value[i] = number(v[i], w);
                    n = static_cast<int>(v.size());
                } else {
                    fail(w, fmt::format("expected a number or 2 to 4 numbers, found {}", v.dump()));
                }
                if (width != 0 && n != width) fail(w, "every key needs as many numbers as the first");
                width = n;
            });
            t.width = width;
        } else {
            fail(at, "unknown track entry (node, position, rotation, scale, component, field, keys)");
        }
    }
    // Any one of the three entries marks a field track and then demands the other two. The key
    // list can stand for its entry because keys() never returns an empty one.
    const bool field_channel = !t.component.empty() || !t.field.empty() || !t.keys.empty();
    if (field_channel && (t.component.empty() || t.field.empty() || t.keys.empty()))
        fail(where, "a field track needs \"component\", \"field\" and \"keys\"");
    if (!field_channel && !t.has_transform()) fail(where, "the track animates nothing");
    return t;
}

// Each list is in time order, so its last key is its latest. The result starts at 0 and so is
// never negative, even if all the key times are.
float last_key_time(const AnimTrack& t) {
    float last = 0.0f;
    if (!t.position.empty()) last = std::max(last, t.position.back().time);
    if (!t.rotation.empty()) last = std::max(last, t.rotation.back().time);
    if (!t.scale.empty()) last = std::max(last, t.scale.back().time);
    if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    return last;
}

// The segment of keys around t: index of the key before and the blend towards the next.
template <typename K>
std::pair<std::size_t, float> locate(const std::vector<K>& keys, float t) {
    // Expects at least one key. Times outside the keys hold the first or last value, with a blend
    // of 0 that tells callers not to look at a next key.
    if (keys.size() == 1 || t <= keys.front().time) return {0, 0.0f};
    if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
    // The checks above leave t strictly between the first and last key times, so i and i + 1 both
    // exist. With keys at 0, 1 and 3 and t = 1.5, next is index 2, i is 1 and the blend is 0.5 / 2
    // = 0.25.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
    const auto i = static_cast<std::size_t>(next - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0.0f ? (t - keys[i].time) / span : 1.0f};
}

}  // namespace

// With length 2, a time of 5 gives 1 when looping and 2 when not. A looping clip wraps to 0
// exactly at its length, and negative times give 0 either way. The early return also keeps fmod
// from dividing by zero.
double AnimClip::local_time(double t) const {
    if (length <= 0.0f) return 0.0;
    if (loop) return std::fmod(std::max(0.0, t), static_cast<double>(length));
    return std::clamp(t, 0.0, static_cast<double>(length));
}

glm::vec3 sample_keys(const std::vector<Vec3Key>& keys, float t) {
    const auto [i, w] = locate(keys, t);
    // Needed for more than speed: at the last key the blend is 0 and keys[i + 1] would be past the
    // end.
    if (w == 0.0f) return keys[i].value;
    return glm::mix(keys[i].value, keys[i + 1].value, w);
}

glm::quat sample_keys(const std::vector<QuatKey>& keys, float t) {
    const auto [i, w] = locate(keys, t);
    if (w == 0.0f) return keys[i].value;
    // Normalizing removes rounding error, so the result stays a unit quaternion.
    return glm::normalize(glm::slerp(keys[i].value, keys[i + 1].value, w));
}

std::array<float, 4> sample_keys(const std::vector<PropertyKey>& keys, float t) {
    const auto [i, w] = locate(keys, t);
    if (w == 0.0f) return keys[i].value;
    std::array<float, 4> out{};
    // All four slots are blended whatever the track's width; the width tells how many of them the
    // keys supplied.
    for (std::size_t c = 0; c < 4; ++c) out[c] = keys[i].value[c] + (keys[i + 1].value[c] - keys[i].value[c]) * w;
    return out;
}

// A missing name is let through here and rejected by the list decoder below.
AnimClip decode_clip(const Json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object with \"name\" and \"tracks\"");
    AnimClip c;
    bool has_length = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string at = fmt::format("{} {}", where, k);
        if (k == "name") {
            if (!it->is_string() || it->get<std::string>().empty()) fail(at, "expected a name");
            c.name = it->get<std::string>();
        } else if (k == "length") {
            c.length = number(*it, at);
            if (c.length < 0.0f) fail(at, "must not be negative");
            // Remembers that a length was given, so that an explicit 0 is not replaced by the time
            // of the last key.
            has_length = true;
        } else if (k == "loop") {
            if (!it->is_boolean()) fail(at, "expected true or false");
            c.loop = it->get<bool>();
        } else if (k == "tracks") {
            if (!it->is_array()) fail(at, "expected an array of tracks");
            c.tracks.reserve(it->size());
            for (std::size_t i = 0; i < it->size(); ++i)
                c.tracks.push_back(decode_track((*it)[i], fmt::format("{} track {}", where, i)));
        } else {
            fail(at, "unknown clip entry (name, length, loop, tracks)");
        }
    }
    // Without a length, the clip runs to the latest key of any track: tracks that end at 1.5 and 2
    // give 2. A given length is kept even if keys lie beyond it.
    if (!has_length)
        for (const auto& t : c.tracks) c.length = std::max(c.length, last_key_time(t));
    return c;
}

template <>
AnimClipList decode_value<AnimClipList>(const Json& j) {
    if (!j.is_array()) throw FieldValueError(fmt::format("expected an array of clips, found {}", j.dump()));
    AnimClipList list;
    list.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Errors name the clip by its index until a usable name is found, so even an entry that is
        // not an object can be located.
        std::string where = fmt::format("clip {}", i);
        if (j[i].is_object() && j[i].contains("name") && j[i]["name"].is_string())
            where = fmt::format("clip \"{}\"", j[i]["name"].get<std::string>());
        AnimClip c = decode_clip(j[i], where);
        if (c.name.empty()) fail(where, "needs a \"name\"");
        // Compares with every clip accepted so far, so names in the returned list are unique. A
        // failure throws away the whole list, not just the clip at fault.
        for (const auto& other : list)
            if (other.name == c.name) fail(where, "another clip has the same name");
        list.push_back(std::move(c));
    }
    return list;
}

}  // namespace engine

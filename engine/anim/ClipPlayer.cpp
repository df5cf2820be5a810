/*
 * Resolves a clip's tracks to nodes and component fields once, then writes sampled values to them
 * each frame. start builds the bindings and stores each node's pose of that moment, advance moves
 * the time, and apply samples the tracks and blends transforms from the stored pose while a fade
 * runs. Callers advance before they apply. A fade begun during another one therefore starts from
 * the half-blended pose, not from the old clip.
 */
#include "engine/anim/ClipPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void ClipPlayer::start(std::shared_ptr<const AnimClip> clip, Node& root, double fade_seconds, const std::string& owner) {
    clip_ = std::move(clip);
    owner_ = owner;
    time_ = 0.0;
    fade_ = std::max(0.0, fade_seconds);
    fade_time_ = 0.0;
    fresh_ = true;
    bindings_.clear();
    if (!clip_) return;
    for (const AnimTrack& track : clip_->tracks) {
        Binding b;
        // Points into the clip's own track list, which clip_ keeps alive; stop therefore drops
        // both together.
        b.track = &track;
        Node* n = root.find_child(track.node);
        if (!n) {
            report(fmt::format("{}: clip \"{}\" animates \"{}\", which is not a node below \"{}\"", owner_,
                               clip_->name, track.node, root.path()));
            // Only this track is lost; the others still play.
            continue;
        }
        b.node = n;
        b.from_position = n->local_position;
        b.from_rotation = n->local_rotation;
        b.from_scale = n->local_scale;
        if (track.width > 0) {
            const ScriptType* type = Registry::find(track.component);
            Component* target = nullptr;
            if (type)
                for (const auto& c : n->components())
                    if (type->is_instance(*c)) {
                        target = c.get();
                        break;
                    }
            b.field = type ? type->field(track.field) : nullptr;
            if (!target || !b.field || b.field->kind != FieldKind::Value) {
                report(fmt::format("{}: clip \"{}\" animates {}.{} on \"{}\", which has no such component field",
                                   owner_, clip_->name, track.component, track.field, n->path()));
                // The binding is still added, so position, rotation and scale keys of the same
                // track keep working.
                b.field = nullptr;
            } else {
                b.component = target;
            }
        }
        bindings_.push_back(std::move(b));
    }
}

void ClipPlayer::report(const std::string& line) {
    if (reported_.insert(line).second) Log::error(line);
}

// Nodes keep the pose last written; nothing is restored.
void ClipPlayer::stop() {
    clip_.reset();
    bindings_.clear();
}

void ClipPlayer::advance(double dt) {
    if (!clip_) return;
    // The first advance after start is swallowed, so the pose at time 0 is shown whatever the
    // frame's length.
    if (fresh_) {
        fresh_ = false;
        return;
    }
    time_ += dt;
    fade_time_ += dt;
}

void ClipPlayer::apply() {
    if (!clip_) return;
    const auto t = static_cast<float>(clip_->local_time(time_));
    const bool blend = fading();
    // With a 0.2 s fade and 0.05 s elapsed, w is 0.25: a quarter of the clip's pose and three
    // quarters of the stored one.
    const float w = blend ? static_cast<float>(std::min(1.0, fade_time_ / fade_)) : 1.0f;
    for (Binding& b : bindings_) {
        Node* n = b.node.try_get();
        if (!n) continue;
        const AnimTrack& track = *b.track;
        if (!track.position.empty()) {
            const glm::vec3 p = sample_keys(track.position, t);
            n->local_position = blend ? glm::mix(b.from_position, p, w) : p;
        }
        if (!track.rotation.empty()) {
            const glm::quat r = sample_keys(track.rotation, t);
            n->local_rotation = blend ? glm::normalize(glm::slerp(b.from_rotation, r, w)) : r;
        }
        if (!track.scale.empty()) {
            const glm::vec3 s = sample_keys(track.scale, t);
            n->local_scale = blend ? glm::mix(b.from_scale, s, w) : s;
        }
        // Fields are not blended: they take the clip's value at once, even during a fade.
        if (b.field) apply_field(b, t);
    }
}

void ClipPlayer::apply_field(Binding& b, float t) {
    Component* c = b.component.try_get();
    if (!c || b.field_failed) return;
    const AnimTrack& track = *b.track;
    const auto v = sample_keys(track.keys, t);
    Json value;
    if (track.width == 1) {
        value = v[0];
    } else {
        value = Json::array();
        for (int i = 0; i < track.width; ++i) value.push_back(v[static_cast<std::size_t>(i)]);
    }
    try {
        b.field->set_value(*c, value);
        return;
    } catch (const FieldValueError& e) {
        // Kept for the report, so the message gives the reason the original value was refused, not
        // the rounded one.
        std::string why = e.what();
        // Whole-number fields take the rounded value.
        if (track.width == 1) {
            try {
                // For example 2.6 is retried as 3.
                b.field->set_value(*c, Json(static_cast<int>(std::lround(v[0]))));
                return;
            } catch (const FieldValueError&) {
            }
        }
        report(fmt::format("{}: clip \"{}\" cannot set {}.{}: {}", owner_, clip_->name, track.component, track.field, why));
        // Ends the attempts for this binding, which would otherwise throw every frame; the next
        // start builds new bindings and tries again.
        b.field_failed = true;
    }
}

}  // namespace engine

/*
 * Plays one clip at a time through a ClipPlayer and decides when a request restarts it. play and
 * cross_fade both go through start_clip, which hands the player a clip; step, driven by the
 * AnimationSystem while the component is enabled, moves it on and poses the nodes. Disabling only
 * leaves the system, so the clip goes on from the same time when enabled again.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace engine {

Animation::~Animation() {
    if (system_) system_->remove(*this);
}

std::string Animation::owner_label() const { return fmt::format("Animation on \"{}\"", node().path()); }

// The pointer aims into clips, so adding a clip can invalidate it; of two equal names the first
// wins.
const AnimClip* Animation::find_clip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void Animation::add_clip(AnimClip clip) {
    for (auto& c : clips)
        if (c.name == clip.name) {
            c = std::move(clip);
            return;
        }
    clips.push_back(std::move(clip));
}

bool Animation::start_clip(const std::string& name, float fade_seconds) {
    const AnimClip* clip = find_clip(name);
    if (!clip) {
        if (reported_.insert(name).second) Log::errorf("{} has no clip \"{}\"", owner_label(), name);
        return false;
    }
    stop_after_step_ = false;
    // The player gets its own copy, so replacing the list entry does not touch the clip now
    // playing.
    player_.start(std::make_shared<const AnimClip>(*clip), node(), fade_seconds, owner_label());
    return true;
}

void Animation::play(const std::string& name) {
    // A clip that is still fading in is restarted here, without a fade.
    if (is_playing(name) && !is_fading()) return;
    start_clip(name, 0.0f);
}

void Animation::cross_fade(const std::string& name, float seconds) {
    if (is_playing(name)) return;
    start_clip(name, seconds);
}

void Animation::stop() {
    stop_after_step_ = false;
    player_.stop();
}

bool Animation::is_playing(const std::string& name) const {
    return player_.clip() && player_.clip()->name == name && !player_.finished();
}

bool Animation::is_playing() const { return player_.clip() && !player_.finished(); }

std::string Animation::current_clip() const { return player_.clip() ? player_.clip()->name : std::string(); }

void Animation::step(double dt) {
    player_.advance(dt);
    player_.apply();
    // Checked after apply, so the last pose is still written; start_clip clears the flag to keep a
    // newly started clip going.
    if (stop_after_step_) stop();
}

void Animation::on_enable() {
    if (Engine* e = node().engine()) e->system<AnimationSystem>().add(*this);
    if (play_automatically && !auto_played_ && !default_clip.empty()) {
        // Set before playing, so enabling again does not restart the default clip.
        auto_played_ = true;
        play(default_clip);
    }
}

void Animation::on_disable() {
    if (system_) system_->remove(*this);
}

AT_REGISTER(Animation, s) {
    s.field("clips", &Animation::clips);
    s.field("default_clip", &Animation::default_clip);
    s.field("play_automatically", &Animation::play_automatically);
    s.field("unscaled_time", &Animation::unscaled_time);
    s.op("play", &Animation::play);
    s.op("cross_fade", &Animation::cross_fade_named);
    s.op("stop", &Animation::stop);
}

}  // namespace engine

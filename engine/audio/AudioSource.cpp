/*
 * Turns a component's play and stop requests into voices in the mixer of the engine's AudioSystem.
 * Enabling registers the source, which sets system_; without it nothing can start, and disabling
 * or destruction clears it again. The source keeps just the id in voice_ and looks the voice up
 * each time, because the mixer drops ended voices by itself.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace engine {

AudioSource::~AudioSource() {
    if (system_) system_->remove_source(*this);
}

void AudioSource::on_enable() {
    // Registration must come first: play() refuses to start anything while system_ is null.
    if (Engine* e = node().engine()) {
        e->system<AudioSystem>().add_source(*this);
        if (play_on_awake) play();
    }
}

void AudioSource::on_disable() {
    if (system_) system_->remove_source(*this);
}

void AudioSource::play() {
    if (!system_) {
        // warned_ is shared with play_one_shot() and not reset here, so a source logs this once
        // however often it is asked.
        if (!warned_) Log::warningf("AudioSource on \"{}\" cannot play while disabled or inactive", node().path());
        warned_ = true;
        return;
    }
    Mixer& mixer = system_->mixer();
    // Stopping by id restarts the clip but leaves this source's one-shots sounding.
    if (voice_) mixer.stop(voice_);
    voice_ = 0;
    if (clip.empty()) return;
    voice_ = system_->holds_clips() ? mixer.play_unread(clip, std::max(0.0f, volume), pitch, loop, this)
                                    : mixer.play(AudioClips::get(clip), std::max(0.0f, volume), pitch, loop, this);
}

void AudioSource::play_one_shot(const std::string& name, float scale) {
    if (!system_) {
        if (!warned_) Log::warningf("AudioSource on \"{}\" cannot play while disabled or inactive", node().path());
        warned_ = true;
        return;
    }
    if (name.empty()) return;
    Mixer& mixer = system_->mixer();
    const std::uint32_t id = system_->holds_clips() ? mixer.play_unread(name, std::max(0.0f, volume), pitch, false, this)
                                                    : mixer.play(AudioClips::get(name), std::max(0.0f, volume), pitch, false, this);
    // The voice was just appended, so the lookup succeeds. The pointer leads into the mixer's
    // vector, so use it at once and don't keep it.
    Voice* v = mixer.find(id);
    v->one_shot = true;
    // The scale has its own field because sync_voices() rewrites volume before each mix: volume
    // 0.5 with scale 0.5 is heard at 0.25.
    v->gain = std::max(0.0f, scale);
}

void AudioSource::stop() {
    voice_ = 0;
    if (system_) system_->mixer().stop_owned_by(this);
}

bool AudioSource::is_playing() const {
    return system_ && voice_ && system_->mixer().find(voice_) != nullptr;
}

double AudioSource::time() const {
    const Voice* v = system_ && voice_ ? system_->mixer().find(voice_) : nullptr;
    return v ? v->position_seconds() : 0.0;
}

int AudioSource::voice_count() const {
    if (!system_) return 0;
    const auto& voices = system_->mixer().voices();
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [this](const Voice& v) { return v.owner == this; }));
}

AT_REGISTER(AudioSource, s) {
    s.field("clip", &AudioSource::clip);
    s.field("volume", &AudioSource::volume);
    s.field("pitch", &AudioSource::pitch);
    s.field("loop", &AudioSource::loop);
    s.field("play_on_awake", &AudioSource::play_on_awake);
    s.field("music", &AudioSource::music);
    s.op("play", &AudioSource::play);
    s.op("stop", &AudioSource::stop);
    s.op("play_one_shot", &AudioSource::play_one_shot_named);
}

}  // namespace engine

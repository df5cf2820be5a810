/*
 * Decides once per present() how many frames are due, copies the sources' settings onto their
 * voices, has the mixer mix or merely advance them, and queues the result when a device is open.
 * Sources and listeners are held as plain pointers that they register and withdraw themselves, and
 * each points back through system_. Both sides must be cleared together, or one would be left
 * pointing at a destroyed object.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::~AudioSystem() {
    close_device();
    // Sources and listeners may outlive the system; with system_ null, a source's destructor and
    // its other methods no longer reach for it.
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->voice_ = 0;
    }
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

void AudioSystem::read_held_clips() {
    hold_clips_ = false;
    mixer_.read_unread_clips();
}

bool AudioSystem::open_device() {
    if (device_) return true;
    // Whether a device opens or the silent one goes on, the sounds started so far get their clips.
    struct ReadHeld {
        AudioSystem& system;
        // Runs on each return below this point, so a failed open also releases the held sounds and
        // they advance on the silent device.
        ~ReadHeld() { system.read_held_clips(); }
    } read_held{*this};
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warningf("no sound: cannot start SDL audio: {}", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024;
    want.callback = nullptr;  // we queue from the frame loop
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts if the hardware differs and the queue
    // keeps taking stereo floats at kSampleRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::warningf("no sound: cannot open an audio device: {}", SDL_GetError());
        return false;
    }
    // SDL opens devices paused; without this call the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
    Log::infof("audio device open: {} Hz, {} channels", have.freq, have.channels);
    return true;
}

void AudioSystem::close_device() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioSystem::present() {
    const Engine* e = Engine::current_or_null();
    // Time accumulates with a device open too, so the silent branch has a running total to work
    // from if the device is closed.
    elapsed_ += e ? e->unscaled_delta_time() : 0.0;
    int frames = 0;
    if (device_) {
        // Keep the device fed; the device's clock, not the game's, decides how much is needed.
        const auto queued = static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * Mixer::kChannels));
        // With 1000 frames still queued, 2096 more are mixed; a full queue gives 0.
        frames = std::max(0, kQueueFrames - queued);
    } else {
        // The silent device follows real time exactly: frames due = elapsed time * rate.
        const auto due = static_cast<std::uint64_t>(std::llround(elapsed_ * kSampleRate));
        // Working from totals keeps rounding errors from adding up: at 0.1 s, 4410 frames are due,
        // and if 3675 were mixed before, 735 follow. The comparison guards the unsigned
        // subtraction when a device has already taken more frames than elapsed time accounts for.
        frames = due > frames_mixed_ ? static_cast<int>(due - frames_mixed_) : 0;
    }
    mix(frames);
    if (device_ && frames > 0)
        SDL_QueueAudio(device_, output_.data(), static_cast<Uint32>(output_.size() * sizeof(float)));
}

void AudioSystem::mix(int frames) {
    // Must run before mixing: new voices start with the bare source volume and get their music or
    // sound level here.
    sync_voices();
    if (!device_ && Platform::headless() && !listening_) {
        // Nobody listens: the voices move on as they would, and nothing is mixed.
        output_.clear();
        mixer_.advance(static_cast<std::size_t>(std::max(0, frames)));
    } else {
        output_.assign(static_cast<std::size_t>(std::max(0, frames)) * Mixer::kChannels, 0.0f);
        mixer_.mix(std::span<float>(output_), master_gain());
    }
    frames_mixed_ += static_cast<std::uint64_t>(std::max(0, frames));
    // Sources whose clip ended forget it.
    for (AudioSource* s : sources_)
        if (s->voice_ && !mixer_.find(s->voice_)) s->voice_ = 0;
}

void AudioSystem::sync_voices() {
    // Voices follow their source's volume, pitch and loop flag as scripts change them.
    for (Voice& v : mixer_.voices()) {
        if (!v.owner) continue;
        // The cast holds because AudioSource passes itself as owner, and remove_source() drops its
        // voices before the source goes away. Anything else that starts a voice with an owner must
        // keep to this.
        const auto* s = static_cast<const AudioSource*>(v.owner);
        // A music source at volume 0.8 with the music level at 0.5 gives 0.4; a one-shot's gain is
        // multiplied in later by the mixer.
        v.volume = std::max(0.0f, s->volume) * (s->music ? AudioListener::music_volume() : AudioListener::sound_volume());
        v.pitch = s->pitch;
        // A one-shot keeps loop off even when its source loops, otherwise it would never end.
        if (!v.one_shot) v.loop = s->loop;
    }
}

float AudioSystem::master_gain() const {
    if (listeners_.empty()) return AudioListener::volume();
    const bool heard = std::any_of(listeners_.begin(), listeners_.end(),
                                   [](const AudioListener* l) { return l->is_active_and_enabled(); });
    return heard ? AudioListener::volume() : 0.0f;
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::voices() const {
    std::vector<VoiceInfo> out;
    for (const Voice& v : mixer_.voices()) {
        VoiceInfo info;
        // A held voice has no clip yet, so its requested name is reported instead.
        info.clip = v.clip ? v.clip->name : v.clip_to_read;
        info.position = v.position_seconds();
        info.volume = v.volume * v.gain;
        info.pitch = v.pitch;
        info.loop = v.loop;
        info.playing = v.playing;
        info.one_shot = v.one_shot;
        info.source = static_cast<const AudioSource*>(v.owner);
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::voices_of(const AudioSource& source) const {
    std::vector<VoiceInfo> out = voices();
    std::erase_if(out, [&](const VoiceInfo& v) { return v.source != &source; });
    return out;
}

void AudioSystem::add_source(AudioSource& source) {
    if (source.system_ == this) return;
    source.system_ = this;
    sources_.push_back(&source);
}

void AudioSystem::remove_source(AudioSource& source) {
    if (source.system_ != this) return;
    // The voices go first, since they carry the source's address, which sync_voices() would
    // follow. Clearing system_ then makes a second call, such as destruction after disabling,
    // return early.
    mixer_.stop_owned_by(&source);
    source.voice_ = 0;
    source.system_ = nullptr;
    std::erase(sources_, &source);
}

void AudioSystem::add_listener(AudioListener& listener) {
    if (listener.system_ == this) return;
    listener.system_ = this;
    listeners_.push_back(&listener);
}

void AudioSystem::remove_listener(AudioListener& listener) {
    if (listener.system_ != this) return;
    listener.system_ = nullptr;
    std::erase(listeners_, &listener);
}

}  // namespace engine

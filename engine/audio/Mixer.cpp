/*
 * Keeps the playing voices in a vector in starting order, and sums them into a stereo buffer or
 * just moves their positions on. Both paths share the same end-of-clip rule and erase finished
 * voices at the end, so an id may stop being found after any mix() or advance(). Starting or
 * erasing voices can move the others, so pointers from find() are short-lived while ids stay
 * usable.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint32_t Mixer::play(ClipPtr clip, float volume, float pitch, bool loop, const void* owner) {
    Voice v;
    v.id = next_id_++;
    // When the counter overflows it skips 0, which callers use to mean no voice.
    if (next_id_ == 0) next_id_ = 1;
    v.clip = std::move(clip);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    v.owner = owner;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

std::uint32_t Mixer::play_unread(std::string clip_name, float volume, float pitch, bool loop, const void* owner) {
    const std::uint32_t id = play(nullptr, volume, pitch, loop, owner);
    // play() has just appended this voice, so back() is the right one.
    voices_.back().clip_to_read = std::move(clip_name);
    return id;
}

void Mixer::read_unread_clips() {
    for (Voice& v : voices_) {
        if (v.clip_to_read.empty()) continue;
        v.clip = AudioClips::get(v.clip_to_read);
        // An emptied name marks the voice as ready; it starts from position 0 at the next mix.
        v.clip_to_read.clear();
    }
}

Voice* Mixer::find(std::uint32_t id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Voice* Mixer::find(std::uint32_t id) const {
    for (const auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void Mixer::stop(std::uint32_t id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stop_owned_by(const void* owner) {
    std::erase_if(voices_, [owner](const Voice& v) { return v.owner == owner; });
}

void Mixer::stop_all() { voices_.clear(); }


namespace {
// A voice past the end of its clip: a loop wraps round, anything else stops there.
// False when the voice has stopped.
bool wrap_at_end(Voice& v, double end) {
    if (v.position < end) return true;
    if (v.loop) {
        // The remainder handles steps longer than the clip: with end 100, position 250.5 becomes
        // 50.5.
        v.position = std::fmod(v.position, end);
        return true;
    }
    v.position = end;
    v.playing = false;
    return false;
}
}  // namespace

void Mixer::mix(std::span<float> stereo, float master) {
    const std::size_t frames = stereo.size() / kChannels;
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    for (Voice& v : voices_) {
        // This test must precede the empty-clip test below, which would drop a held voice for
        // having no samples.
        if (!v.clip_to_read.empty()) continue;
        const std::vector<float>* data = v.clip ? &v.clip->samples : nullptr;
        const std::size_t n = data ? data->size() : 0;
        if (n == 0 || !v.playing) {
            v.playing = false;
            continue;
        }
        // At rate 0 the position stands still, so the voice repeats one value and stays until it
        // is stopped or its pitch rises.
        const double rate = std::max(0.0f, v.pitch);
        const float level = v.volume * v.gain;
        const float* s = data->data();
        const double end = static_cast<double>(n);
        for (std::size_t f = 0; f < frames; ++f) {
            // Linear interpolation between neighbouring samples; past the end a looped clip
            // continues from its start, a one-time clip from silence.
            const auto i = static_cast<std::size_t>(v.position);
            // At position 2.25 between samples 0.4 and 0.8, the result is 0.5 before the level is
            // applied.
            const double frac = v.position - static_cast<double>(i);
            const float a = s[i];
            const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
            const float sample = (a + (b - a) * static_cast<float>(frac)) * level;
            stereo[f * kChannels] += sample;
            stereo[f * kChannels + 1] += sample;
            v.position += rate;
            // Keeps position below n for the next read of s[i]; a clip that ends mid-buffer adds
            // nothing to the remaining frames.
            if (!wrap_at_end(v, end)) break;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.playing; });
    // Gain and clamping apply to the finished sum: voices at 0.8 and 0.7 give 1.5, which a master
    // of 0.5 brings to 0.75 and a master of 1 clamps to 1.
    for (float& x : stereo) x = std::clamp(x * master, -1.0f, 1.0f);
}

void Mixer::advance(std::size_t frames) {
    for (Voice& v : voices_) {
        if (!v.clip_to_read.empty()) continue;
        const std::size_t n = v.clip ? v.clip->samples.size() : 0;
        if (n == 0 || !v.playing) {
            v.playing = false;
            continue;
        }
        const double end = static_cast<double>(n);
        // One step replaces the per-frame loop: at pitch 2, 735 frames move the voice 1470 clip
        // frames.
        v.position += std::max(0.0f, v.pitch) * static_cast<double>(frames);
        wrap_at_end(v, end);
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.playing; });
}

void Mixer::mix(std::span<std::int16_t> stereo, float master) {
    scratch_.resize(stereo.size());
    mix(std::span<float>(scratch_), master);
    // The float mix is already clamped to -1..1, so the scaled values stay within -32767..32767
    // and fit the 16-bit type.
    for (std::size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = static_cast<std::int16_t>(std::lround(scratch_[i] * 32767.0f));
}

}  // namespace engine

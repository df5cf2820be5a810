#pragma once
// Mixer: our own software mixer. Each voice plays one clip from a fractional position
// (so pitch is a playback rate: 0.5 plays at half speed and lasts twice as long), with a
// volume and an optional loop; any number of voices overlap and are summed. Output is
// stereo (the mono clips go to both sides), scaled by a master gain and clamped to -1..1
// so overlapping sounds never wrap around.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Voice {
    std::uint32_t id = 0;
    ClipPtr clip;
    double position = 0.0;  // in clip frames
    float volume = 1.0f;
    float pitch = 1.0f;     // playback rate; negative counts as 0
    bool loop = false;
    bool playing = true;
    const void* owner = nullptr;  // who started it (an AudioSource), for stopping by owner
    bool one_shot = false;
    float gain = 1.0f;            // a one-shot's own volume scale
    std::string clip_to_read;     // a clip not read yet (see play_unread): silent, held at its start

    double position_seconds() const { return position / AudioClip::kSampleRate; }
};

class Mixer {
public:
    static constexpr int kChannels = 2;

    // Starts a voice; returns its id (never 0).
    std::uint32_t play(ClipPtr clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                       const void* owner = nullptr);
    // Starts a voice whose clip is read later, by read_unread_clips(): until then it plays
    // silence and stays at its start, so reading a long file can wait until sound can be heard.
    std::uint32_t play_unread(std::string clip_name, float volume = 1.0f, float pitch = 1.0f, bool loop = false,
                              const void* owner = nullptr);
    // Reads (AudioClips::get) the clips of the voices started by play_unread().
    void read_unread_clips();
    Voice* find(std::uint32_t id);
    const Voice* find(std::uint32_t id) const;
    void stop(std::uint32_t id);
    void stop_owned_by(const void* owner);
    void stop_all();
    std::vector<Voice>& voices() { return voices_; }
    const std::vector<Voice>& voices() const { return voices_; }

    // Writes stereo.size() / 2 interleaved frames (overwriting), advances every voice by that
    // many frames and drops the voices that ended.
    void mix(std::span<float> stereo, float master = 1.0f);
    void mix(std::span<std::int16_t> stereo, float master = 1.0f);
    // Advances every voice by that many frames, as mix() would, without making a sound (for
    // runs nobody listens to), and drops the voices that ended.
    void advance(std::size_t frames);

private:
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    std::uint32_t next_id_ = 1;
};

}  // namespace engine

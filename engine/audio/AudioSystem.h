#pragma once
// AudioSystem: plays the sources of one engine through our Mixer. With a real device
// (open_device(), asked for by the desktop app) it keeps the SDL2 audio queue filled a few
// frames ahead. Without one (headless, tests) it runs a silent device: every present() mixes
// exactly as many frames as real time has passed since the last, so what plays, where it is
// and at which pitch advance the same way in every run, and tests can read them (voices()).
// A headless run (Platform::headless()) only advances the voices and mixes no samples.
//
// The output gain is AudioListener::volume(); it is 0 while the scene has listeners and none
// of them is enabled on an active node (a scene without any listener still plays).
#include "engine/audio/Mixer.h"
#include "engine/core/System.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem : public System {
public:
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    // With a device, audio queued ahead of the speaker (about 70 ms).
    static constexpr int kQueueFrames = 3072;

    struct VoiceInfo {
        std::string clip;
        double position = 0.0;  // seconds into the clip
        float volume = 1.0f;    // the voice's effective volume (source volume times one-shot scale)
        float pitch = 1.0f;
        bool loop = false;
        bool playing = false;
        bool one_shot = false;
        const AudioSource* source = nullptr;
    };

    AudioSystem() = default;
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    int order() const override { return 50; }  // after animation, before rendering
    void present() override;

    // Opens the default SDL2 output device; false (and a warning) when there is none, in which
    // case the silent device goes on.
    bool open_device();
    void close_device();
    bool device_open() const { return device_ != 0; }
    // From now until open_device() (or read_held_clips()), sources start their sounds without
    // reading the clips (Mixer::play_unread): a long file is not decoded on the way to the
    // first frame, before there is a device to hear it on.
    void hold_clips_until_device_opens() { hold_clips_ = true; }
    bool holds_clips() const { return hold_clips_; }
    // Reads the held clips and starts holding no more; open_device() calls it, device or not.
    void read_held_clips();

    // Mixes `frames` frames now (present() does this with the elapsed time).
    void mix(int frames);
    // What is playing, oldest voice first.
    std::vector<VoiceInfo> voices() const;
    std::vector<VoiceInfo> voices_of(const AudioSource& source) const;
    // The interleaved stereo frames of the last mix, after gain and clamping.
    const std::vector<float>& last_output() const { return output_; }
    std::uint64_t frames_mixed() const { return frames_mixed_; }
    // The current output gain (listener volume, or 0 while every listener is off).
    float master_gain() const;
    Mixer& mixer() { return mixer_; }
    // Mixes real samples even in a headless run with no device, for tests that listen to what
    // a player would hear (last_output() after each frame).
    void set_listening(bool listening) { listening_ = listening; }

    // Used by AudioSource and AudioListener.
    void add_source(AudioSource& source);
    void remove_source(AudioSource& source);
    void add_listener(AudioListener& listener);
    void remove_listener(AudioListener& listener);

private:
    void sync_voices();

    Mixer mixer_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<float> output_;
    double elapsed_ = 0.0;  // unscaled seconds presented
    std::uint64_t frames_mixed_ = 0;
    std::uint32_t device_ = 0;
    bool listening_ = false;
    bool hold_clips_ = false;
};

}  // namespace engine

#pragma once
// AudioSource: plays clips from a node. play() starts (or restarts) the source's clip;
// play_one_shot() adds an overlapping sound that plays once; both follow the source's
// volume and pitch as they change (the truck raises its engine pitch with speed). A source
// plays only while enabled on an active node: disabling it or deactivating the node stops
// all its sounds; enabling it again replays its clip when play_on_awake is set.
#include "engine/audio/AudioListener.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::string clip;          // a clip name for AudioClips::get ("engine", "sheep", ...)
    float volume = 1.0f;       // 0..1
    float pitch = 1.0f;        // playback rate: 2 is an octave up and twice as fast
    bool loop = false;
    bool play_on_awake = false;
    bool music = false;        // plays at the player's music level rather than the sound level

    void play();
    void play_one_shot(const std::string& clip, float volume = 1.0f);
    // The same at full volume, as an operation UI events and scenarios can call by name.
    void play_one_shot_named(const std::string& clip_name) { play_one_shot(clip_name); }
    // Stops the clip and the one-shots of this source.
    void stop();
    // Whether the clip started by play() is still playing (one-shots do not count).
    bool is_playing() const;
    // Seconds into the clip started by play() (0 when it is not playing).
    double time() const;
    // How many sounds of this source are playing, one-shots included.
    int voice_count() const;

    void on_enable() override;
    void on_disable() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;  // set while enabled on an active node
    std::uint32_t voice_ = 0;        // the voice of play(), 0 when none
    bool warned_ = false;
};

}  // namespace engine

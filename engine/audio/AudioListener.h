#pragma once
// AudioListener: the ears of the scene (usually on the camera). Its volume is one global
// value for the whole game (0..1, default 1, survives scene loads). While a scene has
// listeners and none of them is enabled on an active node, nothing is heard.
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
public:
    ~AudioListener() override;

    static void set_volume(float volume);
    static float volume();
    // The player's own levels (0..1, default 1, survive scene loads): sources marked as music
    // play at the music level, every other source at the sound level. Scripts that mute the
    // scene with set_volume leave these alone.
    static void set_channel_volumes(float sound, float music);
    static float sound_volume();
    static float music_volume();

    void awake() override;
    void on_destroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace engine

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

    void awake() override;
    void on_destroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace engine

#pragma once
// The button click: bound to UI buttons, plays the click clip once on its audio source.
// Each call adds its own sound, so two quick clicks overlap.
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class ButtonClickSound : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> _audiosource;
    std::string _btnsound;  // clip name

    void btnclicksound();
};

}  // namespace game

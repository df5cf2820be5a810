/*
 * Keeps the game's three output levels in file-wide globals and ties each listener to the audio
 * system of its node's engine. awake() registers the listener; on_destroy() and the destructor
 * both unregister it, and the later of the two finds system_ already null and does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace engine {
namespace {
float g_volume = 1.0f;
float g_sound = 1.0f;
float g_music = 1.0f;
}

AT_CLASS_STATE_RESET(AudioListener) {
    g_volume = 1.0f;
    g_sound = 1.0f;
    g_music = 1.0f;
}

AudioListener::~AudioListener() {
    if (system_) system_->remove_listener(*this);
}

// Out-of-range levels are clamped, not rejected: 1.5 is stored as 1, -0.2 as 0.
void AudioListener::set_volume(float volume) { g_volume = std::clamp(volume, 0.0f, 1.0f); }
float AudioListener::volume() { return g_volume; }

void AudioListener::set_channel_volumes(float sound, float music) {
    g_sound = std::clamp(sound, 0.0f, 1.0f);
    g_music = std::clamp(music, 0.0f, 1.0f);
}
float AudioListener::sound_volume() { return g_sound; }
float AudioListener::music_volume() { return g_music; }

void AudioListener::awake() {
    if (Engine* e = node().engine()) e->system<AudioSystem>().add_listener(*this);
}

void AudioListener::on_destroy() {
    if (system_) system_->remove_listener(*this);
}

AT_REGISTER(AudioListener, s) {}

}  // namespace engine

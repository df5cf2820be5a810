/*
 * Moves settings between the save store and one in-memory copy, g_current. Loading only returns a
 * value, so the caller must pass it to set_current_settings() before the getters reflect it.
 */
#include "game/state/Settings.h"

#include "engine/core/ClassState.h"
#include "engine/store/StoreSystem.h"

#include <algorithm>

namespace game {
namespace {

Settings g_current;
AT_CLASS_STATE_RESET(Settings) { g_current = Settings{}; }

}  // namespace

Settings load_settings(int default_quality) {
    auto& store = engine::save_store();
    Settings s;
    s.graphics_quality = std::clamp(default_quality, 0, 2);
    // Without the marker the other keys are not read, since a missing volume could not be told
    // from a stored 0.
    if (store.get_int(settings_keys::SettingsSaved) != 1) return s;
    s.sound_volume = std::clamp(store.get_int(settings_keys::SoundVolume), 0, 100);
    s.music_volume = std::clamp(store.get_int(settings_keys::MusicVolume), 0, 100);
    s.graphics_quality = std::clamp(store.get_int(settings_keys::GraphicsQuality), 0, 2);
    s.steering = store.get_int(settings_keys::SteeringControl) == 1 ? SteeringControl::Wheel : SteeringControl::Buttons;
    // Clamped before the cast, so a stored 7 becomes Cab instead of a value outside the enum.
    s.camera = static_cast<CameraView>(std::clamp(store.get_int(settings_keys::CameraView), 0, kCameraViews - 1));
    return s;
}

void save_settings(const Settings& s) {
    auto& store = engine::save_store();
    store.set_int(settings_keys::SoundVolume, std::clamp(s.sound_volume, 0, 100));
    store.set_int(settings_keys::MusicVolume, std::clamp(s.music_volume, 0, 100));
    store.set_int(settings_keys::GraphicsQuality, std::clamp(s.graphics_quality, 0, 2));
    store.set_int(settings_keys::SteeringControl, static_cast<int>(s.steering));
    store.set_int(settings_keys::CameraView, static_cast<int>(s.camera));
    store.set_int(settings_keys::SettingsSaved, 1);
}

const Settings& current_settings() { return g_current; }
// Changes memory only; save_settings() has to be called separately to keep the change.
void set_current_settings(const Settings& s) { g_current = s; }

CameraView camera_view() { return g_current.camera; }

void set_camera_view(CameraView view) {
    g_current.camera = view;
    // Writes the whole current set, so other unsaved changes in g_current are stored along with
    // the camera.
    save_settings(g_current);
}

}  // namespace game

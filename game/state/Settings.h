#pragma once
// The player's settings, kept in the save store and shared by every scene: sound and music
// volume (0..100), graphics quality (0 low, 1 medium, 2 high), the steering control (on-screen
// buttons or a wheel) and the preferred camera (0 chase, 1 high view, 2 cab). Until the player
// changes something, the defaults stand (graphics: what the machine draws smoothly).
//
// Keys: "SettingsSaved" (1 once the player has changed a setting; 0 means "use the defaults",
// so a stored 0 volume is kept), "SoundVolume", "MusicVolume", "GraphicsQuality",
// "SteeringControl", "CameraView".
#include <string_view>

namespace game {

namespace settings_keys {
inline constexpr std::string_view SettingsSaved = "SettingsSaved";
inline constexpr std::string_view SoundVolume = "SoundVolume";
inline constexpr std::string_view MusicVolume = "MusicVolume";
inline constexpr std::string_view GraphicsQuality = "GraphicsQuality";
inline constexpr std::string_view SteeringControl = "SteeringControl";
inline constexpr std::string_view CameraView = "CameraView";
}  // namespace settings_keys

enum class SteeringControl { Buttons = 0, Wheel = 1 };
enum class CameraView { Chase = 0, High = 1, Cab = 2 };
inline constexpr int kCameraViews = 3;

struct Settings {
    int sound_volume = 100;
    int music_volume = 70;
    int graphics_quality = 2;  // 0 low, 1 medium, 2 high
    SteeringControl steering = SteeringControl::Buttons;
    CameraView camera = CameraView::Chase;
    bool operator==(const Settings&) const = default;
};

// The settings as stored; `default_quality` fills in the graphics when nothing was saved.
// Stored values out of range are brought into range.
Settings load_settings(int default_quality);
// Writes every setting and "SettingsSaved" = 1.
void save_settings(const Settings& settings);

// The settings in force in this run (loaded by the app at start, changed by the settings
// panel); scenes read them from here rather than from the store each frame.
const Settings& current_settings();
void set_current_settings(const Settings& settings);

// The preferred camera as the cameras' cycle reads and writes it ("CameraView"); setting it
// stores it at once.
CameraView camera_view();
void set_camera_view(CameraView view);

}  // namespace game

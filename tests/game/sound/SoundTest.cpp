// What a player hears: the game's own scenes from content/, played frame by frame while the
// mixer's output is kept, and measured as a listener would: how loud (RMS), at which pitch,
// which tones are there and how the sound pulses. Each check names the scene and the moment.
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicles/VehicleController.h"
#include "game/autopilot/Autopilot.h"
#include "game/state/AppRun.h"
#include "tests/game/ContentGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kRate = engine::AudioSystem::kSampleRate;

using Samples = std::span<const float>;

double rms(Samples s) {
    double sum = 0.0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

float peak(Samples s) {
    float p = 0.0f;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

// The amplitude of the sine at `hz` in `s` (sampled at `rate`), through a Hann window so that
// strong neighbours do not leak into it.
double amplitude_at(Samples s, double hz, double rate = kRate) {
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const double n = static_cast<double>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        sum += w * static_cast<double>(s[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate);
        weight += w;
    }
    return weight > 0.0 ? 2.0 * std::abs(sum) / weight : 0.0;
}

// The strongest frequency between `lo` and `hi`, in steps of `step` Hz.
double strongest_between(Samples s, double lo, double hi, double step = 0.5, double rate = kRate) {
    double best = lo, best_amp = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double a = amplitude_at(s, f, rate);
        if (a > best_amp) best_amp = a, best = f;
    }
    return best;
}

// How the loudness of `s` pulses: its envelope (mean magnitude in 2 ms blocks), and the rate
// and depth (pulse amplitude over mean level) of the strongest pulse between 4 and 40 Hz.
struct Pulse {
    double rate = 0.0;
    double depth = 0.0;
};
Pulse pulse_of(Samples s) {
    constexpr std::size_t kBlock = 88;
    std::vector<float> env;
    for (std::size_t i = 0; i + kBlock <= s.size(); i += kBlock) {
        double m = 0.0;
        for (std::size_t k = 0; k < kBlock; ++k) m += std::abs(s[i + k]);
        env.push_back(static_cast<float>(m / kBlock));
    }
    double mean = 0.0;
    for (float e : env) mean += e;
    mean /= std::max<std::size_t>(1, env.size());
    for (float& e : env) e -= static_cast<float>(mean);
    const double env_rate = kRate / kBlock;
    Pulse p;
    p.rate = strongest_between(env, 4.0, 40.0, 0.25, env_rate);
    p.depth = mean > 0.0 ? amplitude_at(env, p.rate, env_rate) / mean : 0.0;
    return p;
}

// The game's content with the mixer's output kept: every frame's mix, averaged to mono.
struct Ears : test::ContentGame {
    std::vector<float> heard;

    Ears() {
        engine.system<engine::AudioSystem>().set_listening(true);
        engine::AudioListener::set_volume(1.0f);
        engine::AudioListener::set_channel_volumes(1.0f, 1.0f);
    }
    engine::AudioSystem& audio() { return engine.system<engine::AudioSystem>(); }
    void frame() {
        engine.frame(kFrame);
        const std::vector<float>& out = audio().last_output();
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) heard.push_back(0.5f * (out[i] + out[i + 1]));
    }
    // Plays on for that long and hands back what was heard meanwhile.
    std::vector<float> listen(double seconds) {
        const std::size_t from = heard.size();
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0)); i < n; ++i) frame();
        return {heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end()};
    }
    bool clip_playing(const std::string& clip) {
        const auto voices = audio().voices();
        return std::any_of(voices.begin(), voices.end(), [&](const auto& v) { return v.clip == clip; });
    }
    // A truck campaign's level: its flag and its level key, as the level screen leaves them.
    void start_truck_level(const char* flag, const char* level_key = "SLevel", int level = 1) {
        store().set_int(flag, 1);
        store().set_int(level_key, level);
        load("Gameplay");
    }
    engine::VehicleController& truck() { return *engine.find_component<engine::VehicleController>(); }
    // The engine's own sound: the first source under the node the truck names for it.
    const engine::AudioSource& engine_sound() { return *truck().engine_sounds->find_in_children<engine::AudioSource>(); }
};

std::span<const float> part(const std::vector<float>& s, double from, double to) {
    const auto a = std::min(s.size(), static_cast<std::size_t>(from * kRate));
    const auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    return std::span<const float>(s).subspan(a, b - a);
}

// The engine hum's lowest partial is 55 Hz at pitch 1.
constexpr double kEngineHz = 55.0;

TEST(Sound, TheTrucksEngineRisesInPitchAsItGathersSpeed) {
    Ears g;
    g.start_truck_level("MSheep");
    const std::vector<float> idle = g.listen(1.0);
    const double idle_hz = strongest_between(idle, 30.0, 160.0);
    EXPECT_NEAR(idle_hz, kEngineHz * g.engine_sound().pitch, 2.0);
    EXPECT_GT(rms(idle), 0.02) << "the engine is heard at rest";

    g.engine.system<engine::Input>().set_axis_override("Vertical", 1.0f);
    double last_hz = idle_hz;
    float last_speed = 0.0f;
    for (int step = 0; step < 4; ++step) {
        g.listen(1.0);
        const std::vector<float> now = g.listen(0.3);
        const double hz = strongest_between(now, 30.0, 160.0);
        const float speed = std::abs(g.truck().speed_kmh());
        const float pitch = g.engine_sound().pitch;
        EXPECT_NEAR(hz, kEngineHz * pitch, 4.0) << "at " << speed << " km/h the hum follows the source's pitch";
        if (speed > last_speed + 2.0f) {
            EXPECT_GT(hz, last_hz) << "faster is higher, at " << speed << " km/h";
        }
        last_hz = hz;
        last_speed = speed;
    }
    EXPECT_GT(last_speed, 20.0f);
    EXPECT_GT(last_hz, idle_hz * 1.3) << "a truck at speed sounds clearly higher than at rest";
}

TEST(Sound, TheHornSoundsForAsLongAsHornIsHeldAndStopsOnRelease) {
    Ears g;
    g.start_truck_level("MSheep");
    const std::vector<float> before = g.listen(0.5);
    auto& ui = g.engine.system<engine::UiSystem>();
    std::string why;
    ASSERT_TRUE(ui.press("/Canvas/TruckControls/Horn", &why)) << why;
    const std::vector<float> held = g.listen(2.0);
    ASSERT_TRUE(ui.release("/Canvas/TruckControls/Horn", &why)) << why;
    g.listen(1.0 / 60.0);  // the release's own frame
    const std::vector<float> after = g.listen(0.5);

    const double baseline = amplitude_at(before, 440.0);
    for (double t = 0.0; t + 0.25 <= 2.0; t += 0.25) {
        const Samples w = part(held, t, t + 0.25);
        EXPECT_GT(amplitude_at(w, 440.0), 0.05) << "the horn's upper tone " << t << " s into the hold";
        EXPECT_GT(amplitude_at(w, 350.0), 0.05) << "the horn's lower tone " << t << " s into the hold";
    }
    EXPECT_LT(baseline, 0.005);
    EXPECT_LT(amplitude_at(after, 440.0), 0.005) << "silent once released";
    EXPECT_GT(rms(held), 1.5 * rms(before)) << "heard over the engine";
}

// Backing up, the truck beeps: a bright tone that comes and goes about once a second, heard
// over the engine; driving forward again it stops.
TEST(Sound, TheReverseBeeperBeepsWhileTheTruckBacksUpAndOnlyThen) {
    Ears g;
    g.start_truck_level("MSheep");
    auto& input = g.engine.system<engine::Input>();
    const std::vector<float> forward_before = g.listen(1.0);
    input.set_axis_override("Vertical", -1.0f);
    g.listen(1.5);
    const std::vector<float> backing = g.listen(3.0);
    EXPECT_LT(g.truck().speed_kmh(), -2.0f) << "the truck backs up";
    input.set_axis_override("Vertical", 1.0f);
    g.listen(3.0);
    const std::vector<float> forward_after = g.listen(1.0);

    EXPECT_LT(amplitude_at(forward_before, 1150.0), 0.005) << "no beep at rest";
    EXPECT_LT(amplitude_at(forward_after, 1150.0), 0.005) << "no beep driving forward";
    // Beep, pause: in each second the tone is there in one half and gone in the other.
    for (double t = 0.0; t + 1.0 <= 3.0; t += 1.0) {
        double loud = 0.0, quiet = 1.0;
        for (double w = t; w + 0.1 <= t + 1.0; w += 0.1) {
            const double a = amplitude_at(part(backing, w, w + 0.1), 1150.0);
            loud = std::max(loud, a);
            quiet = std::min(quiet, a);
        }
        EXPECT_GT(loud, 0.05) << "a beep in second " << t;
        EXPECT_LT(quiet, loud * 0.1) << "and a pause in second " << t;
    }
    EXPECT_GT(rms(backing), rms(forward_before)) << "heard over the engine";
    EXPECT_LT(rms(backing), 2.5 * rms(forward_before)) << "without burying it";
}

// Each campaign's first level, played by the autopilot: when the truck is in the bay and the
// player takes over the animal, the animal calls out, over the engine.
struct HandOverCall {
    const char* flag;
    const char* level_key;
    const char* panel;  // comes up at the hand-over
    const char* clip;   // the animal's call
};

class AnimalCallAtTheHandOver : public ::testing::TestWithParam<HandOverCall> {};

TEST_P(AnimalCallAtTheHandOver, IsHeardOverTheEngine) {
    const HandOverCall c = GetParam();
    Ears g;
    g.start_truck_level(c.flag, c.level_key);
    std::size_t hand_over = 0;
    bool called = false;
    const game::AutopilotResult r = game::run_autopilot(g.engine, 300, [&] {
        g.frame();
        if (!hand_over && g.active(c.panel)) hand_over = g.heard.size();
        if (hand_over && g.heard.size() < hand_over + static_cast<std::size_t>(kRate) && g.clip_playing(c.clip))
            called = true;
    });
    ASSERT_TRUE(r.completed) << r.why;
    ASSERT_GT(hand_over, static_cast<std::size_t>(kRate));
    EXPECT_TRUE(called) << c.clip << " plays within a second of the hand-over";
    const Samples all(g.heard);
    const Samples before = all.subspan(hand_over - static_cast<std::size_t>(kRate), static_cast<std::size_t>(kRate));
    const Samples after = all.subspan(hand_over, std::min(all.size() - hand_over, static_cast<std::size_t>(kRate)));
    EXPECT_GT(rms(after), 1.3 * rms(before)) << "the call stands out of the second before it";
    EXPECT_LT(peak(after), 1.0f) << "and does not clip";
    EXPECT_LT(rms(after), 2.5 * rms(before)) << "without burying the engine";
}

INSTANTIATE_TEST_SUITE_P(Campaigns, AnimalCallAtTheHandOver,
                         ::testing::Values(HandOverCall{"MSheep", "SLevel", "/Canvas/AnimalControls/Sheep", "sheep"},
                                           HandOverCall{"MCow", "CLevel", "/Canvas/AnimalControls/Cow", "cow"},
                                           HandOverCall{"MLion", "LLevel", "/Canvas/AnimalControls/Lion", "lion"},
                                           HandOverCall{"MDog", "DogLevel", "/Canvas/AnimalControls/Dog", "camel"},
                                           HandOverCall{"MHorse", "HLevel", "/Canvas/AnimalControls/Horse", "elephant"},
                                           HandOverCall{"MDeer", "DLevel", "/Canvas/AnimalControls/Deer", "giraffe"}),
                         [](const auto& info) { return std::string(info.param.clip); });

// Buttons that click: a short, clear tick right after the press, and quiet again after.
struct ClickCase {
    const char* scene;
    const char* button;
};

TEST(Sound, ButtonsClickAudiblyAndBriefly) {
    const ClickCase cases[] = {
        {"lvl_selection_heli", "/Canvas/Levels/Level1"},
        {"Gun Selection", "/Canvas/Next"},
        {"MainMenu", "/Canvas/Settings"},
        {"MainMenu", "/Canvas/Shop"},
    };
    for (const ClickCase& c : cases) {
        Ears g;
        engine::AudioListener::set_channel_volumes(1.0f, 0.0f);  // the menu's music off: the click alone
        g.load(c.scene);
        const std::vector<float> before = g.listen(0.3);
        g.click(c.button);
        const std::vector<float> after = g.listen(0.4);
        const double tick = rms(part(after, 0.0, 0.05));
        EXPECT_GT(tick, 0.03) << c.scene << " " << c.button;
        EXPECT_GT(tick, 4.0 * rms(before)) << c.scene << " " << c.button;
        EXPECT_LT(rms(part(after, 0.2, 0.4)), 0.25 * tick) << c.scene << " " << c.button << ": a click, not a tone";
    }
}

TEST(Sound, TheMenuMusicFollowsTheMusicVolumeAndIsSilentAtZero) {
    struct Levels {
        float sound, music;
    };
    const Levels cases[] = {{1.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.25f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    double full = 0.0;
    for (const Levels& l : cases) {
        Ears g;
        g.load("MainMenu");
        engine::AudioListener::set_channel_volumes(l.sound, l.music);
        const std::vector<float> heard = g.listen(2.0);
        if (l.sound == 1.0f && l.music == 1.0f) {
            const auto voices = g.audio().voices();
            EXPECT_EQ(std::count_if(voices.begin(), voices.end(), [](const auto& v) { return v.clip == "music"; }), 1)
                << "one tune, not two on top of each other";
            full = rms(heard);
            EXPECT_GT(full, 0.03) << "the tune is heard at full music volume";
            EXPECT_LT(peak(heard), 1.0f);
            continue;
        }
        if (l.music == 0.0f) {
            EXPECT_EQ(peak(heard), 0.0f) << "music at 0 is silence";
        } else {
            EXPECT_NEAR(rms(heard), full * l.music, full * 0.02) << "sound " << l.sound << ", music " << l.music;
        }
    }
}

TEST(Sound, TheHelicoptersRotorChopsOverItsRumble) {
    Ears g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    const Pulse winding = pulse_of(g.listen(1.0));
    g.listen(2.0);
    const std::vector<float> heard = g.listen(2.0);
    const Pulse p = pulse_of(heard);
    EXPECT_LT(winding.rate, p.rate * 0.9) << "the rotor winds up after the start";
    EXPECT_GT(p.rate, 12.0) << "blade slaps, faster than an engine's throb";
    EXPECT_LT(p.rate, 30.0);
    EXPECT_GT(p.depth, 0.4) << "each slap stands out of the rumble";
    EXPECT_GT(rms(heard), 0.03);
}

}  // namespace

namespace {

// Every sound at the level it is heard in its own scene, alone where the scene allows: none
// so loud that it buries the others, none so quiet that it is lost under the engine.
TEST(Sound, NoSoundDrownsTheOthers) {
    struct Heard {
        const char* what;
        double level;
    };
    std::vector<Heard> levels;
    {
        Ears g;
        g.start_truck_level("MSheep");
        levels.push_back({"engine at rest", rms(g.listen(1.0))});
        auto& ui = g.engine.system<engine::UiSystem>();
        ui.press("/Canvas/TruckControls/Horn");
        const double with_horn = rms(g.listen(1.0));
        ui.release("/Canvas/TruckControls/Horn");
        levels.push_back({"horn", std::sqrt(std::max(0.0, with_horn * with_horn - levels[0].level * levels[0].level))});
        g.engine.system<engine::Input>().set_axis_override("Vertical", 1.0f);
        g.listen(4.0);
        levels.push_back({"engine at speed", rms(g.listen(1.0))});
    }
    {
        Ears g;
        g.load("MainMenu");
        levels.push_back({"menu music", rms(g.listen(3.0))});
        engine::AudioListener::set_channel_volumes(1.0f, 0.0f);
        g.listen(0.1);
        g.click("/Canvas/Settings");
        levels.push_back({"click", rms(g.listen(0.02))});
    }
    {
        Ears g;
        game::app_run().heli_level_index = 0;
        g.load("Gameplayhelicopter");
        g.listen(3.0);
        levels.push_back({"rotor", rms(g.listen(2.0))});
    }
    const auto level = [&](std::string_view what) {
        return std::find_if(levels.begin(), levels.end(), [&](const Heard& h) { return h.what == what; })->level;
    };
    // What plays on and on: the engine, the rotor, the menu's tune, within 6 dB of each other.
    const char* steady[] = {"engine at rest", "engine at speed", "rotor", "menu music"};
    double quietest = 1.0, loudest = 0.0;
    for (const char* what : steady) {
        quietest = std::min(quietest, level(what));
        loudest = std::max(loudest, level(what));
    }
    EXPECT_LT(loudest, 2.0 * quietest) << "from " << quietest << " to " << loudest;
    EXPECT_GT(quietest, 0.05);
    EXPECT_LT(loudest, 0.3) << "room left for the horn and the calls before the mix clips";
    // What the player does is heard over what plays on, without burying it.
    EXPECT_GT(level("horn"), 1.2 * level("engine at rest"));
    EXPECT_LT(level("horn"), 2.5 * level("engine at rest"));
    EXPECT_GT(level("click"), 0.5 * level("menu music")) << "a click is heard over the tune";
    EXPECT_LT(level("click"), 3.0 * level("menu music"));
    for (const Heard& h : levels) ::testing::Test::RecordProperty(h.what, std::to_string(h.level));
}

}  // namespace

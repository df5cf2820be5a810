// The built-in sounds: each a short recipe of oscillators, noise and envelopes, so the game
// has its sounds without binary assets.
#include "engine/audio/SoundRecipes.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace engine {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTau = 2.0 * std::numbers::pi;

// --- a few building blocks for the built-in sounds ---------------------------------------------

// Repeatable white noise, so every run makes the same sounds.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    std::uint32_t state_;
};

// One-pole low-pass filter; `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(double cutoff) { set(cutoff); }
    void set(double cutoff) { a_ = static_cast<float>(1.0 - std::exp(-kTau * cutoff / kRate)); }
    float operator()(float x) { return y_ += a_ * (x - y_); }

private:
    float a_ = 1.0f;
    float y_ = 0.0f;
};

// Attack and release in seconds over a sound of `length` seconds.
float envelope(double t, double length, double attack, double release) {
    double e = 1.0;
    if (attack > 0.0 && t < attack) e = t / attack;
    if (release > 0.0 && t > length - release) e = std::min(e, (length - t) / release);
    return static_cast<float>(std::clamp(e, 0.0, 1.0));
}

std::vector<float> render(double seconds, const std::function<float(double t)>& fn) {
    const auto n = static_cast<std::size_t>(std::lround(seconds * kRate));
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = fn(static_cast<double>(i) / kRate);
    return out;
}

// A tone whose frequency changes over time: integrates the phase sample by sample.
class Oscillator {
public:
    double step(double hz) {
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return phase_;
    }
    static float sine(double phase) { return static_cast<float>(std::sin(kTau * phase)); }
    // A few harmonics of a sine: a softer buzz than a square or saw wave.
    static float buzz(double phase, int harmonics) {
        double s = 0.0;
        for (int h = 1; h <= harmonics; ++h) s += std::sin(kTau * phase * h) / h;
        return static_cast<float>(s * 0.6);
    }

private:
    double phase_ = 0.0;
};

// --- the recipes ------------------------------------------------------------------------------

// The truck's engine: a low hum with harmonics and a slow throb. Every partial completes whole
// cycles in the clip's one second, so it loops without a click.
std::vector<float> engine_hum() {
    return render(1.0, [](double t) {
        const double throb = 1.0 + 0.25 * std::sin(kTau * 6.0 * t);
        const double s = 0.50 * std::sin(kTau * 55.0 * t) + 0.30 * std::sin(kTau * 110.0 * t) +
                         0.15 * std::sin(kTau * 165.0 * t) + 0.08 * std::sin(kTau * 220.0 * t + 0.5);
        return static_cast<float>(0.5 * s * throb);
    });
}

std::vector<float> click() {
    Noise noise(7);
    return render(0.03, [&](double t) {
        const double decay = std::exp(-t * 220.0);
        return static_cast<float>((0.5 * noise.next() + 0.5 * std::sin(kTau * 2000.0 * t)) * decay * 0.7);
    });
}

// Soft footstep thuds: a low knock with a little filtered noise.
std::vector<float> walk() {
    Noise noise(11);
    LowPass lp(400.0);
    return render(0.25, [&](double t) {
        const double decay = std::exp(-t * 30.0);
        const double knock = std::sin(kTau * (90.0 - 60.0 * t) * t);
        return static_cast<float>((0.6 * knock + 0.5 * lp(noise.next())) * decay * 0.6);
    });
}

// A bleat: a nasal tone with fast vibrato.
std::vector<float> sheep() {
    Oscillator osc;
    const double len = 0.8;
    return render(len, [&](double t) {
        const double hz = 420.0 + 30.0 * std::sin(kTau * 9.0 * t) - 60.0 * t;
        return Oscillator::buzz(osc.step(hz), 6) * envelope(t, len, 0.04, 0.25) * 0.55f;
    });
}

// A moo: a low tone rising then falling, with a slow vowel-like filter sweep.
std::vector<float> cow() {
    Oscillator osc;
    LowPass lp(300.0);
    const double len = 1.4;
    return render(len, [&](double t) {
        const double hz = 110.0 + 25.0 * std::sin(std::numbers::pi * t / len);
        lp.set(250.0 + 500.0 * std::sin(std::numbers::pi * t / len));
        return lp(Oscillator::buzz(osc.step(hz), 8)) * envelope(t, len, 0.15, 0.4) * 1.1f;
    });
}

// A roar: low-passed noise over a rough growl, swelling and fading.
std::vector<float> lion() {
    Noise noise(23);
    LowPass lp(500.0);
    Oscillator osc;
    const double len = 1.5;
    return render(len, [&](double t) {
        const double hz = 70.0 + 20.0 * std::sin(kTau * 13.0 * t);
        const float growl = Oscillator::buzz(osc.step(hz), 5);
        return (0.8f * lp(noise.next()) + 0.35f * growl) * envelope(t, len, 0.2, 0.7) * 0.8f;
    });
}

// A kick (the horse kicking): a short falling thump.
std::vector<float> kick() {
    Oscillator osc;
    return render(0.2, [&](double t) {
        const double hz = 40.0 + 120.0 * std::exp(-t * 25.0);
        return Oscillator::sine(osc.step(hz)) * static_cast<float>(std::exp(-t * 14.0)) * 0.8f;
    });
}

// A horse rearing: a whinny falling in pitch with a wide vibrato.
std::vector<float> rear() {
    Oscillator osc;
    const double len = 0.9;
    return render(len, [&](double t) {
        const double hz = 900.0 - 500.0 * t / len + 60.0 * std::sin(kTau * 11.0 * t);
        return Oscillator::buzz(osc.step(hz), 4) * envelope(t, len, 0.05, 0.35) * 0.45f;
    });
}

// A two-tone truck horn.
std::vector<float> horn() {
    Oscillator a, b;
    const double len = 0.6;
    return render(len, [&](double t) {
        return (Oscillator::buzz(a.step(349.0), 7) + Oscillator::buzz(b.step(440.0), 7)) *
               envelope(t, len, 0.02, 0.08) * 0.3f;
    });
}

// A crash: a burst of noise, darkening as it decays.
std::vector<float> crash() {
    Noise noise(31);
    LowPass lp(6000.0);
    return render(0.8, [&](double t) {
        lp.set(300.0 + 6000.0 * std::exp(-t * 5.0));
        return lp(noise.next()) * static_cast<float>(std::exp(-t * 4.5)) * 0.9f;
    });
}

// A truck's reverse warning: a bright beep and a pause; loops.
std::vector<float> reverse_beep() {
    Oscillator osc;
    return render(1.0, [&](double t) {
        if (t >= 0.45) return 0.0f;
        return Oscillator::buzz(osc.step(1150.0), 2) * envelope(t, 0.45, 0.01, 0.03) * 0.35f;
    });
}

// Notes one after another, each with a short fade so they do not click.
std::vector<float> melody(const std::vector<double>& notes, double note_len, float level) {
    Oscillator osc;
    const double len = note_len * static_cast<double>(notes.size());
    return render(len, [&](double t) {
        const auto k = std::min(notes.size() - 1, static_cast<std::size_t>(t / note_len));
        const double local = t - static_cast<double>(k) * note_len;
        return Oscillator::buzz(osc.step(notes[k]), 3) * envelope(local, note_len, 0.01, note_len * 0.4) * level;
    });
}

std::vector<float> win() { return melody({523.25, 659.25, 783.99, 1046.5}, 0.18, 0.5f); }
std::vector<float> fail() { return melody({392.0, 349.23, 311.13, 261.63}, 0.25, 0.5f); }

// Keys being typed: a few clicks at uneven intervals; loops.
std::vector<float> typing() {
    std::vector<float> out(static_cast<std::size_t>(0.5 * kRate), 0.0f);
    const std::vector<float> tick = click();
    for (double at : {0.0, 0.11, 0.19, 0.33, 0.41}) {
        const auto start = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < tick.size() && start + i < out.size(); ++i) out[start + i] += tick[i] * 0.6f;
    }
    return out;
}

}  // namespace

const std::map<std::string, SoundRecipe, std::less<>>& sound_recipes() {
    static const std::map<std::string, SoundRecipe, std::less<>> table = {
        {"engine", engine_hum}, {"click", click}, {"walk", walk},   {"sheep", sheep},   {"cow", cow},
        {"lion", lion},         {"kick", kick},   {"rear", rear},   {"horn", horn},     {"crash", crash},
        {"win", win},           {"fail", fail},   {"typing", typing}, {"reverse_beep", reverse_beep},
    };
    return table;
}


}  // namespace engine

#pragma once
// AudioClip: a sound as mono float samples at 44100 Hz. AudioClips is the clip library:
// get("sheep") loads content/sounds/sheep.wav when that file exists, otherwise builds the
// sound from a small built-in recipe (so the game has its sounds without binary assets),
// otherwise logs one error and hands back a silent clip. Clips are made once and cached; one
// read from a file stays cached while anything holds it, and is read again after.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<float> samples;  // mono, -1..1, kSampleRate per second

    std::size_t frames() const { return samples.size(); }
    double length() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClips {
public:
    // The named clip: a WAV file from the sounds folder, else a recipe, else silence (one error line).
    static ClipPtr get(const std::string& name);
    // Reads a WAV file of any format SDL understands and converts it to mono 44100 Hz floats;
    // nullptr (and an error line) when it cannot.
    static ClipPtr load_wav(const std::filesystem::path& file, const std::string& name);
    // Builds a clip from the built-in recipe of that name; nullptr when there is none.
    static ClipPtr synthesise(std::string_view name);
    static std::vector<std::string> recipe_names();

    // The content folder (default "content"); sounds are read from <dir>/sounds.
    static void set_content_dir(std::filesystem::path dir);
    static const std::filesystem::path& content_dir();
    // Forgets every cached clip (and which missing names were reported).
    static void clear();
};

}  // namespace engine

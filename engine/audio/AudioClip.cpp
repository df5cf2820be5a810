/*
 * Hands out sound clips by name, from WAV files under the content directory or from built-in
 * recipes. A lookup tries the clips already in memory, then the file, then the recipe, and ends
 * with a silent clip, so callers of get receive a usable pointer whatever the name. The caches and
 * the content directory are shared by the whole process and have no lock, so calls must not
 * overlap between threads.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/SoundRecipes.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace engine {
namespace {

struct Library {
    std::filesystem::path content_dir = "content";
    std::map<std::string, ClipPtr, std::less<>> clips;
    // Clips read from files (the menu's music: a megabyte of samples) are kept only while
    // something plays or holds them, and read again when next asked for.
    std::map<std::string, std::weak_ptr<const AudioClip>, std::less<>> file_clips;
    std::set<std::string, std::less<>> reported;
};
Library& library() {
    static Library lib;
    return lib;
}

}  // namespace

// Renders the recipe afresh on each call, without caching, and returns null for a name that has
// none.
ClipPtr AudioClips::synthesise(std::string_view name) {
    const auto& table = sound_recipes();
    auto it = table.find(name);
    if (it == table.end()) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->samples = it->second();
    // Keep every sound a little below full scale so a few can overlap before clamping.
    float peak = 0.0f;
    for (float s : clip->samples) peak = std::max(peak, std::abs(s));
    // Only loud sounds are scaled: a peak of 1.5 multiplies each sample by 0.6, while a peak of
    // 0.5 or pure silence is left alone.
    if (peak > 0.9f)
        for (float& s : clip->samples) s *= 0.9f / peak;
    return clip;
}

std::vector<std::string> AudioClips::recipe_names() {
    std::vector<std::string> names;
    for (const auto& [name, recipe] : sound_recipes()) names.push_back(name);
    return names;
}

ClipPtr AudioClips::load_wav(const std::filesystem::path& file, const std::string& name) {
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length)) {
        Log::errorf("cannot read sound \"{}\": {}", file.string(), SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 1, AudioClip::kSampleRate) < 0) {
        Log::errorf("cannot convert sound \"{}\": {}", file.string(), SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place and may need more room on the way than the input takes, so the buffer
    // is len_mult times as long.
    std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    if (length > 0) std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Log::errorf("cannot convert sound \"{}\": {}", file.string(), SDL_GetError());
        return nullptr;
    }
    // SDL sets len_cvt while converting, so without a conversion the original length counts.
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples.resize(static_cast<std::size_t>(bytes) / sizeof(float));
    if (!clip->samples.empty()) std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

ClipPtr AudioClips::get(const std::string& name) {
    Library& lib = library();
    if (auto it = lib.clips.find(name); it != lib.clips.end()) return it->second;
    // An entry here may have expired; then lock gives null and the file is read again below.
    if (auto it = lib.file_clips.find(name); it != lib.file_clips.end()) {
        if (ClipPtr held = it->second.lock()) return held;
    }
    ClipPtr clip;
    const std::filesystem::path file = lib.content_dir / "sounds" / (name + ".wav");
    std::error_code ec;
    if (!name.empty() && std::filesystem::is_regular_file(file, ec)) clip = load_wav(file, name);
    if (clip) {
        // Assignment replaces an expired entry, where emplace would leave it in place.
        lib.file_clips[name] = clip;
        return clip;
    }
    clip = synthesise(name);
    if (!clip) {
        // Names stay in this set when set_content_dir empties the caches, so a missing sound is
        // logged once until clear is called.
        if (lib.reported.insert(name).second)
            Log::errorf("no sound \"{}\": neither {} nor a built-in sound of that name", name, file.string());
        auto silent = std::make_shared<AudioClip>();
        silent->name = name;
        clip = silent;
    }
    lib.clips.emplace(name, clip);
    return clip;
}

// Cached clips are dropped because the same name may mean another file in the new directory. Clips
// still held elsewhere stay alive through their shared pointers.
void AudioClips::set_content_dir(std::filesystem::path dir) {
    library().content_dir = std::move(dir);
    library().clips.clear();
    library().file_clips.clear();
}

const std::filesystem::path& AudioClips::content_dir() { return library().content_dir; }

void AudioClips::clear() {
    library().clips.clear();
    library().file_clips.clear();
    library().reported.clear();
}

}  // namespace engine

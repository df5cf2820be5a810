#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

TEST(AudioClips, EveryRecipeIsAShortBoundedSound) {
    const auto names = AudioClips::recipe_names();
    for (const char* wanted : {"engine", "click", "walk", "sheep", "cow", "lion", "kick", "rear", "horn", "crash",
                               "win", "fail", "typing"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto clip = AudioClips::synthesise(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.02);
        EXPECT_LE(clip->length(), 2.0);
        float peak = 0.0f;
        for (float s : clip->samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
    }
    // The engine hum loops: its last sample leads smoothly into its first.
    const auto hum = AudioClips::synthesise("engine");
    EXPECT_NEAR(hum->samples.back(), hum->samples.front(), 0.02f);
}

TEST(AudioClips, CachedAndRepeatable) {
    AudioClips::clear();
    const auto a = AudioClips::get("sheep");
    EXPECT_EQ(AudioClips::get("sheep"), a);
    EXPECT_EQ(AudioClips::synthesise("sheep")->samples, a->samples);
}

TEST(AudioClips, UnknownNameIsSilentWithOneError) {
    AudioClips::clear();
    Log::clear();
    const auto clip = AudioClips::get("no-such-sound");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 0u);
    AudioClips::get("no-such-sound");
    EXPECT_EQ(Log::error_count(), 1);
    EXPECT_TRUE(Log::contains("no-such-sound"));
}

// Writes a 16-bit PCM WAV file.
void write_wav(const fs::path& file, int rate, int channels, const std::vector<std::int16_t>& samples) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(data);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
}

TEST(AudioClips, WavFileWinsOverRecipeAndIsConverted) {
    const fs::path dir = fs::temp_directory_path() / "at_audio_clip_test";
    fs::create_directories(dir / "sounds");
    // 0.5 s of stereo at 22050 Hz: left +0.5, right +0.25 (a constant level survives resampling).
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 11025; ++i) {
        samples.push_back(16384);
        samples.push_back(8192);
    }
    write_wav(dir / "sounds" / "horn.wav", 22050, 2, samples);
    std::ofstream(dir / "sounds" / "broken.wav") << "not a wave file";

    AudioClips::set_content_dir(dir);
    Log::clear();
    const auto horn = AudioClips::get("horn");
    EXPECT_NEAR(horn->length(), 0.5, 0.01);
    EXPECT_NEAR(horn->samples[horn->frames() / 2], 0.375f, 0.01f);  // the mono mix of both sides
    // A file that cannot be read is reported, then the recipe or silence stands in.
    const auto broken = AudioClips::get("broken");
    EXPECT_EQ(broken->frames(), 0u);
    EXPECT_TRUE(Log::contains("cannot read sound"));
    // Without the file the recipe plays again.
    AudioClips::set_content_dir("content");
    EXPECT_NE(AudioClips::get("horn")->frames(), horn->frames());
    fs::remove_all(dir);
}

// A clip read from a file is shared while held and freed once nothing holds it (the menu's
// music does not stay in memory through a level); asked for again, it is read again.
TEST(AudioClips, FileClipIsKeptOnlyWhileHeld) {
    const fs::path dir = fs::temp_directory_path() / "at_audio_clip_held_test";
    fs::create_directories(dir / "sounds");
    write_wav(dir / "sounds" / "tune.wav", 22050, 1, std::vector<std::int16_t>(22050, 8192));
    AudioClips::set_content_dir(dir);
    std::weak_ptr<const AudioClip> seen;
    std::size_t frames = 0;
    {
        const ClipPtr held = AudioClips::get("tune");
        EXPECT_EQ(AudioClips::get("tune"), held);
        seen = held;
        frames = held->frames();
    }
    EXPECT_TRUE(seen.expired());
    const ClipPtr again = AudioClips::get("tune");
    EXPECT_EQ(again->frames(), frames);
    EXPECT_NEAR(again->samples[frames / 2], 0.25f, 0.01f);
    AudioClips::set_content_dir("content");
    fs::remove_all(dir);
}

}  // namespace

/*
 * Exercises the mixer alone, without an engine or a device. Playing a clip adds a voice, each mix
 * writes a stereo block and moves the voices on, and the voice list then shows where they stand.
 * The clips are built from known values, so output samples can be worked out by hand. A voice that
 * reaches its end is dropped during that same mix, which makes the number of voices part of the
 * result. The last test holds advancing without sound to what mixing does.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A level that is the same at each position makes sums and gains readable from any output sample.
ClipPtr constant_clip(float value, std::size_t frames, std::string name = "c") {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->samples.assign(frames, value);
    return c;
}

// Sample i is i / frames, so an output value tells which position was read. With 100 frames,
// sample 50 is 0.5 and the last is 0.99, not 1.
ClipPtr ramp_clip(std::size_t frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = "ramp";
    for (std::size_t i = 0; i < frames; ++i) c->samples.push_back(static_cast<float>(i) / static_cast<float>(frames));
    return c;
}

std::vector<float> mix(Mixer& m, int frames, float master = 1.0f) {
    // Each frame takes two floats, so the left sample of frame n is at index 2n.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    m.mix(std::span<float>(out), master);
    return out;
}

TEST(Mixer, OverlappingVoicesAreSummedOnBothChannels) {
    Mixer m;
    m.play(constant_clip(0.1f, 100), 1.0f);
    m.play(constant_clip(0.25f, 50), 0.8f);
    const auto out = mix(m, 40);
    ASSERT_EQ(m.voices().size(), 2u);
    for (float s : out) EXPECT_FLOAT_EQ(s, 0.1f + 0.25f * 0.8f);
    // The shorter one ends after its 50 frames; the other goes on alone.
    const auto later = mix(m, 20);
    // The second block starts at frame 40, where both clips still sound: 0.1 + 0.2. The shorter
    // has 10 frames left and is gone well before frame 19.
    EXPECT_FLOAT_EQ(later[0], 0.3f);
    EXPECT_FLOAT_EQ(later[2 * 19], 0.1f);
    EXPECT_EQ(m.voices().size(), 1u);
}

TEST(Mixer, OutputIsClampedNotWrapped) {
    Mixer m;
    m.play(constant_clip(0.8f, 10));
    m.play(constant_clip(0.8f, 10));
    // Eight values are four stereo frames. The sum 1.6 would be about 52427 in 16 bits, which
    // turns negative if it wraps instead of being clamped.
    std::vector<std::int16_t> out(8);
    m.mix(std::span<std::int16_t>(out));
    for (auto s : out) EXPECT_EQ(s, 32767);
    // Without this the positive voices would still be playing and would cancel part of the
    // negative sum.
    m.stop_all();
    m.play(constant_clip(-0.9f, 10));
    m.play(constant_clip(-0.9f, 10));
    std::vector<float> f(4);
    m.mix(std::span<float>(f));
    for (float s : f) EXPECT_FLOAT_EQ(s, -1.0f);
}

TEST(Mixer, PitchIsPlaybackRateWithInterpolation) {
    struct Case {
        float pitch;
        int frames;
        double position;  // clip frames after mixing
        bool playing;
    };
    // At half pitch, 199 frames reach 99.5 and the voice lives on, while 200 reach the length of
    // 100 and end it. A pitch of zero or below holds the position at 0 and keeps the voice.
    const Case cases[] = {
        {1.0f, 50, 50.0, true},  {0.5f, 50, 25.0, true},  {2.0f, 25, 50.0, true},
        {0.5f, 199, 99.5, true}, {0.5f, 200, 100.0, false}, {1.0f, 100, 100.0, false},
        {0.0f, 500, 0.0, true},  {-1.0f, 10, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", " << c.frames << " frames");
        Mixer m;
        const auto id = m.play(ramp_clip(100), 1.0f, c.pitch);
        mix(m, c.frames);
        const Voice* v = m.find(id);
        EXPECT_EQ(v != nullptr, c.playing);
        if (v) {
            EXPECT_DOUBLE_EQ(v->position, c.position);
        }
    }
    // At half rate the output steps half a sample each frame, interpolated.
    Mixer m;
    m.play(ramp_clip(100), 1.0f, 0.5f);
    const auto out = mix(m, 3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    // Output frame 1 reads position 0.5, halfway between the samples 0 and 0.01.
    EXPECT_FLOAT_EQ(out[2], 0.005f);
    EXPECT_FLOAT_EQ(out[4], 0.01f);
}

TEST(Mixer, LoopWrapsAroundAndKeepsPlaying) {
    Mixer m;
    const auto id = m.play(ramp_clip(100), 1.0f, 1.0f, true);
    const auto out = mix(m, 250);
    ASSERT_NE(m.find(id), nullptr);
    // 250 frames are two full passes of 100 and half of a third.
    EXPECT_DOUBLE_EQ(m.find(id)->position, 50.0);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);   // back at the start
    EXPECT_FLOAT_EQ(out[2 * 199], 0.99f);  // end of the second pass
}

TEST(Mixer, MasterGainScalesAndStopByOwner) {
    Mixer m;
    // Just the addresses matter: they serve as owner marks, and the values are not used.
    int a = 0, b = 0;
    m.play(constant_clip(0.5f, 100), 1.0f, 1.0f, false, &a);
    m.play(constant_clip(0.2f, 100), 1.0f, 1.0f, false, &b);
    // Both voices are summed and then scaled: (0.5 + 0.2) * 0.5 = 0.35.
    EXPECT_FLOAT_EQ(mix(m, 1, 0.5f)[0], 0.35f);
    m.stop_owned_by(&a);
    EXPECT_FLOAT_EQ(mix(m, 1)[0], 0.2f);
    EXPECT_FLOAT_EQ(mix(m, 1, 0.0f)[0], 0.0f);
    EXPECT_EQ(m.voices().size(), 1u);
}

TEST(Mixer, EmptyClipEndsAtOnce) {
    Mixer m;
    // A loop normally keeps a voice alive, but a clip with no samples has nothing to wrap around
    // in. It must end in spite of the flag, and a null clip must leave no voice either.
    m.play(std::make_shared<AudioClip>(), 1.0f, 1.0f, true);
    m.play(nullptr);
    for (float s : mix(m, 4)) EXPECT_EQ(s, 0.0f);
    EXPECT_TRUE(m.voices().empty());
}

// Advancing without sound leaves every voice where mixing would: looped, ended, slowed, stopped.
TEST(Mixer, AdvanceMovesVoicesAsMixingWould) {
    struct Case {
        float pitch;
        bool loop;
        int frames;
    };
    for (const Case c : {Case{1.0f, false, 30}, Case{1.0f, false, 150}, Case{1.0f, true, 250}, Case{0.5f, true, 230},
                         Case{-1.0f, false, 40}, Case{1.5f, false, 70}}) {
        Mixer mixed, advanced;
        for (Mixer* m : {&mixed, &advanced}) {
            m->play(constant_clip(0.5f, 100), 1.0f, c.pitch, c.loop);
            // This 40-frame voice outlasts the case of 30 frames and has ended in the others, so
            // dropping a finished voice is compared along with moving one.
            m->play(constant_clip(0.5f, 40, "short"));
        }
        mix(mixed, c.frames);
        advanced.advance(static_cast<std::size_t>(c.frames));
        ASSERT_EQ(advanced.voices().size(), mixed.voices().size()) << "pitch " << c.pitch << ", " << c.frames;
        for (std::size_t i = 0; i < mixed.voices().size(); ++i)
            EXPECT_NEAR(advanced.voices()[i].position, mixed.voices()[i].position, 1e-6)
                << "pitch " << c.pitch << ", " << c.frames << " frames";
    }
}

}  // namespace

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace engine;

namespace {

// At 44100 sample frames a second, 1/60 s is exactly 735 frames, so the counts and positions below
// need no allowance for a part frame.
constexpr double kDt = 1.0 / 60.0;

// An engine with one running scene: a root "Speaker" with a source, and a "Camera" root for listeners.
class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests left in class-wide state. A listener volume of 0 left over
        // from another test would otherwise silence this one.
        ClassState::reset_all();
        Log::clear();
        auto scene = std::make_unique<Scene>("Test");
        speaker = &scene->create_root("Speaker");
        camera = &scene->create_root("Camera");
        // The scene moves as a pointer, so the node addresses taken above stay good. The source is
        // added afterwards and so joins a scene that is already running.
        engine.run_scene(std::move(scene));
        source = &speaker->add<AudioSource>();
    }
    AudioSystem& audio() { return engine.system<AudioSystem>(); }
    // The output of a mix as a mono signal (left channel).
    static std::vector<float> left(const std::vector<float>& stereo) {
        std::vector<float> out;
        // Samples are interleaved left, right, so a step of two picks one channel.
        for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
        return out;
    }

    Engine engine;
    // These three point into the scene that the engine holds. After a test destroys a node and
    // runs a frame, its pointer must not be used.
    Node* speaker = nullptr;
    Node* camera = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(Audio, SilentDeviceFollowsRealTime) {
    engine.frames(60, kDt);
    EXPECT_EQ(audio().frames_mixed(), 44100u);
    EXPECT_FALSE(audio().device_open());
    // Paused game time does not pause sound.
    engine.set_time_scale(0.0);
    // 30 frames of 735 make the 22050 added below, although game time stands still.
    engine.frames(30, kDt);
    EXPECT_EQ(audio().frames_mixed(), 44100u + 22050u);
}

TEST_F(Audio, TwoOneShotsOverlapAndSum) {
    source->play_one_shot("click");
    source->play_one_shot("horn", 0.5f);
    ASSERT_EQ(audio().voices().size(), 2u);
    engine.frame(kDt);  // 735 frames: the click (30 ms) is still going
    const auto voices = audio().voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].clip, "click");
    EXPECT_EQ(voices[1].clip, "horn");
    EXPECT_FLOAT_EQ(voices[1].volume, 0.5f);
    EXPECT_TRUE(voices[0].playing && voices[1].playing);
    EXPECT_NEAR(voices[0].position, 735.0 / 44100.0, 1e-9);

    // Each one alone, through a mixer of its own, adds up to what was heard.
    const auto click = AudioClips::get("click");
    const auto horn = AudioClips::get("horn");
    const auto heard = left(audio().last_output());
    ASSERT_EQ(heard.size(), 735u);
    // A step of 37 checks 20 points of the 735. The clamp repeats the limit that the mixer puts on
    // the sum of its voices.
    for (std::size_t i = 0; i < heard.size(); i += 37) {
        const float c = click->samples[i];
        const float h = horn->samples[i] * 0.5f;
        EXPECT_FLOAT_EQ(heard[i], std::clamp(c + h, -1.0f, 1.0f)) << "frame " << i;
    }
    EXPECT_FALSE(source->is_playing());  // one-shots are not the source's clip
    EXPECT_EQ(source->voice_count(), 2);
    engine.frames(30, kDt);
    EXPECT_EQ(source->voice_count(), 1);  // the click is over, the horn plays on
}

TEST_F(Audio, HalfPitchPlaysAtHalfRate) {
    source->clip = "engine";  // one second long
    ASSERT_DOUBLE_EQ(AudioClips::get("engine")->length(), 1.0);
    source->pitch = 0.5f;
    source->play();
    // 60 frames mix 44100 output frames. At half pitch they use up 22050 clip frames, which is 0.5
    // s of the clip.
    engine.frames(60, kDt);
    EXPECT_TRUE(source->is_playing());
    EXPECT_NEAR(source->time(), 0.5, 1e-9);
    // After 119 frames the clip stands at about 0.992 s. The 120th brings it to exactly 1 s, and
    // reaching the length counts as the end.
    engine.frames(59, kDt);
    EXPECT_TRUE(source->is_playing());
    engine.frame(kDt);
    EXPECT_FALSE(source->is_playing());
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(Audio, PitchChangesApplyToAPlayingClip) {
    source->clip = "engine";
    source->loop = true;
    source->play();
    engine.frames(30, kDt);
    // Only the field is set, with no new call to play; the next frame passes it to the voice. The
    // first 30 frames give 0.5 s, and 10 more at double rate add a third of a second.
    source->pitch = 2.0f;
    engine.frames(10, kDt);
    EXPECT_NEAR(source->time(), 0.5 + 2.0 * 10 / 60, 1e-9);
    EXPECT_FLOAT_EQ(audio().voices()[0].pitch, 2.0f);
}

TEST_F(Audio, LoopingSourceLoops) {
    source->clip = "engine";
    source->loop = true;
    source->play();
    engine.frames(150, kDt);  // 2.5 s of a 1 s clip
    ASSERT_TRUE(source->is_playing());
    EXPECT_NEAR(source->time(), 0.5, 1e-6);
    // Turning the loop off lets it run out at the end of this pass.
    source->loop = false;
    // From 0.5 s, 29 frames lead to about 0.983 s, still inside the clip. Two more would reach
    // 1.017 s, so the voice ends.
    engine.frames(29, kDt);
    EXPECT_TRUE(source->is_playing());
    engine.frames(2, kDt);
    EXPECT_FALSE(source->is_playing());
}

TEST_F(Audio, PlayRestartsTheClip) {
    source->clip = "engine";
    source->play();
    engine.frames(30, kDt);
    source->play();
    // The restart shows before another frame runs. The old voice is replaced, not layered as a
    // one-shot would be, so one voice remains.
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
    EXPECT_EQ(audio().voices().size(), 1u);
    source->stop();
    EXPECT_FALSE(source->is_playing());
    EXPECT_TRUE(audio().voices().empty());
}

// Until the device opens, sounds start without their clips being read (a windowed start
// reads the menu's music after its first frame): they hold at their start in silence, then
// play from there once read; stopping a held sound drops it.
TEST_F(Audio, HeldClipsAreReadWhenTheDeviceWouldOpen) {
    audio().hold_clips_until_device_opens();
    ASSERT_TRUE(audio().holds_clips());
    source->clip = "engine";
    source->loop = true;
    source->play();
    source->play_one_shot("held-sound-that-is-missing");
    auto& other = camera->add<AudioSource>();
    other.clip = "horn";
    other.play();
    engine.frames(10, kDt);
    EXPECT_EQ(Log::error_count(), 0) << "a clip was read while held";
    auto voices = audio().voices();
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0].clip, "engine");
    EXPECT_EQ(voices[1].clip, "held-sound-that-is-missing");
    for (const auto& v : voices) {
        EXPECT_TRUE(v.playing) << v.clip;
        EXPECT_DOUBLE_EQ(v.position, 0.0) << v.clip;
    }
    EXPECT_TRUE(source->is_playing());
    for (float x : audio().last_output()) ASSERT_EQ(x, 0.0f);
    other.stop();
    EXPECT_EQ(audio().voices().size(), 2u);

    audio().read_held_clips();
    EXPECT_FALSE(audio().holds_clips());
    EXPECT_EQ(Log::error_count(), 1);  // the missing one, reported once read
    engine.frame(kDt);
    voices = audio().voices();
    ASSERT_EQ(voices.size(), 1u);  // the silent stand-in ended; the engine hum plays on
    EXPECT_NEAR(source->time(), 735.0 / 44100.0, 1e-9);
    const auto hum = AudioClips::get("engine");
    const auto heard = left(audio().last_output());
    ASSERT_EQ(heard.size(), 735u);
    for (std::size_t i = 0; i < heard.size(); i += 49) EXPECT_FLOAT_EQ(heard[i], hum->samples[i]) << "frame " << i;
    // Sounds started from now on are read at once.
    source->play_one_shot("click");
    EXPECT_NE(audio().mixer().voices().back().clip, nullptr);
}

TEST_F(Audio, DisablingOrDeactivatingStopsEverySound) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own way of switching off and on.
        void (*off)(AudioSource&);
        void (*on)(AudioSource&);
    };
    const Case cases[] = {
        {"disable source", [](AudioSource& s) { s.set_enabled(false); }, [](AudioSource& s) { s.set_enabled(true); }},
        {"deactivate node", [](AudioSource& s) { s.node().set_active(false); },
         [](AudioSource& s) { s.node().set_active(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->clip = "engine";
        source->loop = true;
        source->play();
        source->play_one_shot("horn");
        engine.frame(kDt);
        // One voice is the clip and the other the one-shot. Both must go when the source is turned
        // off, though is_playing speaks for the clip alone.
        ASSERT_EQ(source->voice_count(), 2);
        c.off(*source);
        EXPECT_FALSE(source->is_playing());
        EXPECT_TRUE(audio().voices().empty());
        // While off, play is refused (one warning).
        source->play();
        engine.frame(kDt);
        EXPECT_TRUE(audio().voices().empty());
        c.on(*source);
        EXPECT_FALSE(source->is_playing());  // nothing resumes by itself
        // Setting the flag on a live source starts nothing; it takes effect at the next switch
        // from off to on.
        source->play_on_awake = true;
        c.off(*source);
        c.on(*source);
        EXPECT_TRUE(source->is_playing());  // play_on_awake replays when turned back on
        EXPECT_DOUBLE_EQ(source->time(), 0.0);
        // The rows share one source, so the flag and the sound are put back before the next row
        // checks that nothing resumes.
        source->play_on_awake = false;
        source->stop();
    }
    EXPECT_TRUE(Log::contains("cannot play while disabled or inactive"));
}

TEST_F(Audio, DestroyingTheNodeStopsItsSounds) {
    source->clip = "engine";
    source->loop = true;
    source->play();
    engine.frame(kDt);
    // The node goes away at the end of a frame, not in this call, so one more frame is run before
    // looking at the voices.
    speaker->destroy();
    engine.frame(kDt);
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(Audio, ListenerVolumeAndEnabledFlagGateTheOutput) {
    source->clip = "engine";
    source->loop = true;
    source->play();
    // Gives the loudest absolute sample of the last mixed block over both channels.
    auto peak = [&] {
        float p = 0.0f;
        for (float s : audio().last_output()) p = std::max(p, std::abs(s));
        return p;
    };
    engine.frame(kDt);
    const float full = peak();
    EXPECT_GT(full, 0.1f);  // no listener in the scene: still heard

    auto& listener = camera->add<AudioListener>();
    AudioListener::set_volume(0.0f);
    engine.frame(kDt);
    EXPECT_EQ(peak(), 0.0f);
    EXPECT_TRUE(source->is_playing());  // silent, but time goes on
    EXPECT_NEAR(source->time(), 2 * 735.0 / 44100.0, 1e-9);

    AudioListener::set_volume(0.5f);
    engine.frame(kDt);
    EXPECT_GT(peak(), 0.0f);
    // This block holds a later stretch of the hum than the first one, so its peak need not be
    // exactly half. The 0.05 leaves room for that.
    EXPECT_LE(peak(), full * 0.5f + 0.05f);

    // A scene with no listener is heard, but one whose listener is disabled or on an inactive node
    // is silent. The two cases must not be merged.
    listener.set_enabled(false);
    engine.frame(kDt);
    EXPECT_EQ(peak(), 0.0f);
    listener.set_enabled(true);
    camera->set_active(false);
    engine.frame(kDt);
    EXPECT_EQ(peak(), 0.0f);
    camera->set_active(true);
    engine.frame(kDt);
    EXPECT_GT(peak(), 0.0f);

    // A volume above 1 is cut to 1 when it is set, so the value read back is already the limited
    // one.
    AudioListener::set_volume(3.0f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    ClassState::reset_all();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST(AudioScene, SourceFromSceneFilePlaysOnAwake) {
    ClassState::reset_all();
    Log::clear();
    Engine engine;
    SceneLoader loader("content");
    auto scene = loader.load_text(R"({"nodes": [
        {"name": "Truck", "components": [{"type": "AudioListener"}],
         "children": [{"name": "All Audio Sources", "components": [
            {"type": "AudioSource", "clip": "engine", "volume": 0.4, "pitch": 1.5, "loop": true, "play_on_awake": true}]}]}]})",
                                  "test.json", "Test", 0);
    ASSERT_TRUE(scene) << (Log::lines().empty() ? "" : Log::lines().back());
    engine.run_scene(std::move(scene));
    engine.frame(kDt);
    const auto voices = engine.system<AudioSystem>().voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, "engine");
    EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(voices[0].pitch, 1.5f);
    EXPECT_TRUE(voices[0].loop);
    // Operations by name, as UI events and scenarios call them.
    Node* n = engine.find("All Audio Sources");
    ASSERT_NE(n, nullptr);
    auto& src = n->get<AudioSource>();
    EXPECT_TRUE(Registry::call(src, "play_one_shot", std::string("win")));
    EXPECT_EQ(src.voice_count(), 2);
    // Called by name, stop ends the one-shot along with the looping clip, taking the count from 2
    // to 0.
    EXPECT_TRUE(Registry::call(src, "stop"));
    EXPECT_EQ(src.voice_count(), 0);
}

}  // namespace

#pragma once
// Animation: named clips that move the node's own parts (see AnimClip.h for the clip data
// and its scene-file shape). One clip plays at a time; cross_fade blends from the current
// pose into another clip over a given time (0.3 s by default). Clips advance every frame by
// scaled time (frozen at time scale 0 unless unscaled_time is set) while the component is
// enabled on an active node. With play_automatically the default clip starts when the
// component is first enabled.
#include "engine/anim/AnimClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"

#include <set>
#include <string>
#include <string_view>

namespace engine {

class AnimationSystem;

class Animation : public Component {
public:
    static constexpr float kDefaultFade = 0.3f;

    ~Animation() override;

    AnimClipList clips;
    std::string default_clip;
    bool play_automatically = true;
    bool unscaled_time = false;

    // Plays the named clip from its start, at once; the clip already playing goes on.
    void play(const std::string& name);
    // Blends into the named clip over `seconds`; the clip already playing (or fading in) goes on.
    void cross_fade(const std::string& name, float seconds = kDefaultFade);
    // Starts the named clip from its beginning even when it is playing, fading over `fade_seconds`
    // (0 = at once). False (and an error line) when there is no such clip.
    bool start_clip(const std::string& name, float fade_seconds);
    void stop();
    // Stops after this frame's pose (an Animator leaving a state that played one of our clips).
    void stop_after_this_frame() { stop_after_step_ = true; }
    // Whether that clip is the current one and has not run to its end (a looping clip never does).
    bool is_playing(const std::string& name) const;
    bool is_playing() const;
    // The clip started last ("" when none), its playing time and whether a fade is going on.
    std::string current_clip() const;
    double time() const { return player_.time(); }
    bool is_fading() const { return player_.fading(); }
    const AnimClip* find_clip(std::string_view name) const;
    // Adds a clip, replacing one of the same name.
    void add_clip(AnimClip clip);

    // Moves the current clip on by dt and poses the nodes (the AnimationSystem does this each frame).
    void step(double dt);

    // Operations by name for UI events and scenarios.
    void cross_fade_named(const std::string& name) { cross_fade(name); }

    void on_enable() override;
    void on_disable() override;

private:
    friend class AnimationSystem;
    std::string owner_label() const;
    ClipPlayer player_;
    AnimationSystem* system_ = nullptr;
    std::set<std::string> reported_;
    bool auto_played_ = false;
    bool stop_after_step_ = false;
};

}  // namespace engine

#pragma once
// Animator: a small state machine over animation. It holds bool and trigger parameters and
// states; each state either plays a clip of the Animation on the same node (by name) or
// carries its own clip (transform or field tracks, e.g. a door swinging or a panel fading).
// Transitions go from a state (or from any state) to another when all their conditions hold
// (bools true or false, triggers set) and, when they have an exit time, once the state has
// played that fraction of its length. A trigger stays set until a transition that uses it
// fires, which consumes it. Transitions from any state are checked first, then the current
// state's, in file order; at most one fires per frame. Disabled, the animator does not
// evaluate (parameters can still be set). Evaluated each frame after the scripts' updates.
//
// In a scene file (a cage door):
//   {"type": "Animator", "default_state": "Closed",
//    "parameters": {"doorOpen": false, "kick": "trigger"},
//    "states": [{"name": "Closed", "length": 0.5, "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]]]}]},
//               {"name": "Open", "length": 0.5, "tracks": [{"node": "Door", "rotation": [[0, [0, 0, 0]], [0.5, [0, -110, 0]]]}]},
//               {"name": "Kick", "clip": "Kick"}],
//    "transitions": [{"from": "Closed", "to": "Open", "conditions": ["doorOpen"]},
//                    {"from": "Open", "to": "Closed", "conditions": ["!doorOpen"], "duration": 0.2},
//                    {"from": "any", "to": "Kick", "conditions": ["kick"]},
//                    {"from": "Kick", "to": "Closed", "exit_time": 1.0}]}
// A condition "name" needs a bool to be true (or a trigger to be set), "!name" a bool to be
// false. "duration" cross-fades into the new state over that many seconds (default 0).
#include "engine/anim/AnimClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class AnimationSystem;
class Animation;

struct AnimatorParameter {
    std::string name;
    bool trigger = false;
    bool default_value = false;  // for bools
};
using AnimatorParameters = std::vector<AnimatorParameter>;

struct AnimatorState {
    std::string name;
    std::string clip;                       // a clip of the node's Animation, or ""
    std::shared_ptr<const AnimClip> motion;  // the state's own clip, or null
};
using AnimatorStates = std::vector<AnimatorState>;

struct AnimatorCondition {
    std::string parameter;
    bool value = true;  // the bool value wanted; triggers always want "set"
};

struct AnimatorTransition {
    std::string from;  // "" = any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float duration = 0.0f;    // cross-fade seconds
    float exit_time = -1.0f;  // fraction of the state's length; negative = none
};
using AnimatorTransitions = std::vector<AnimatorTransition>;

template <>
AnimatorParameters decode_value<AnimatorParameters>(const Json& j);
template <>
AnimatorStates decode_value<AnimatorStates>(const Json& j);
template <>
AnimatorTransitions decode_value<AnimatorTransitions>(const Json& j);

class Animator : public Component {
public:
    ~Animator() override;

    AnimatorParameters parameters;
    AnimatorStates states;
    AnimatorTransitions transitions;
    std::string default_state;  // "" = the first state
    bool unscaled_time = false;

    void set_bool(const std::string& name, bool value);
    bool get_bool(const std::string& name) const;
    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    bool get_trigger(const std::string& name) const;

    // The current state ("" while there are no states), how long it has played, and that
    // time as a fraction of its length (1 for a state without length).
    const std::string& current_state() const;
    bool is_in_state(const std::string& name) const { return current_state() == name; }
    double state_time() const { return state_time_; }
    double normalized_time() const;
    // Goes straight into a state, without a transition.
    void play(const std::string& state);

    // Moves time on and checks the transitions (the AnimationSystem does this each frame).
    void evaluate(double dt);

    void on_enable() override;
    void on_disable() override;

private:
    friend class AnimationSystem;
    const AnimatorParameter* parameter(const std::string& name, bool report) const;
    int state_index(const std::string& name) const;
    void enter(int index, double fade_seconds);
    bool ready(const AnimatorTransition& t) const;
    double state_length() const;
    Animation* animation() const;
    void report(const std::string& line) const;
    std::string owner_label() const;

    AnimationSystem* system_ = nullptr;
    std::map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    int current_ = -1;
    bool motion_started_ = false;
    bool fresh_ = false;
    double state_time_ = 0.0;
    double pending_fade_ = 0.0;
    ClipPlayer player_;
    mutable std::set<std::string> reported_;
};

}  // namespace engine

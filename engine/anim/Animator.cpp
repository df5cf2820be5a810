/*
 * Decodes parameters, states and transitions from scene JSON and runs them as a state machine.
 * Setters only store bools and triggers; evaluate, called each frame by the AnimationSystem, picks
 * a start state if needed, adds time, fires a ready transition, then starts and poses the state's
 * motion. enter only records the new state, so play and on_enable show their effect at the next
 * evaluate. A state with its own clip is posed by player_, while one that names a clip hands it to
 * the Animation on the same node. Bad JSON throws; problems at run time are logged once per text.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

[[noreturn]] void fail(const std::string& what) { throw FieldValueError(what); }

const Json* entry(const Json& j, const char* key) { return j.contains(key) ? &j[key] : nullptr; }

}  // namespace

// --- scene file decoding ----------------------------------------------------------------------

template <>
AnimatorParameters decode_value<AnimatorParameters>(const Json& j) {
    if (!j.is_object())
        fail(fmt::format("expected an object of parameters such as {{\"doorOpen\": false, \"kick\": \"trigger\"}}, found {}",
                         j.dump()));
    AnimatorParameters out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        AnimatorParameter p;
        p.name = it.key();
        // The form of the value selects the kind: true or false is a bool with that default,
        // "bool" is one that starts false, and "trigger" is a trigger.
        if (it->is_boolean()) {
            p.default_value = it->get<bool>();
        } else if (it->is_string() && it->get<std::string>() == "trigger") {
            p.trigger = true;
        } else if (it->is_string() && it->get<std::string>() == "bool") {
            p.default_value = false;
        } else {
            fail(fmt::format("parameter \"{}\": expected true, false, \"bool\" or \"trigger\", found {}", p.name, it->dump()));
        }
        out.push_back(std::move(p));
    }
    return out;
}

template <>
AnimatorStates decode_value<AnimatorStates>(const Json& j) {
    if (!j.is_array()) fail(fmt::format("expected an array of states, found {}", j.dump()));
    AnimatorStates out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& s = j[i];
        // Errors name the state by index until its name is known, then by name.
        std::string where = fmt::format("state {}", i);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
            fail(where + ": expected an object with a \"name\"");
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        where = fmt::format("state \"{}\"", state.name);
        // state_index returns the first match, so a second state of the same name could not be
        // reached by name.
        for (const auto& other : out)
            if (other.name == state.name) fail(where + ": another state has the same name");
        if (const Json* clip = entry(s, "clip")) {
            if (!clip->is_string() || clip->get<std::string>().empty()) fail(where + " clip: expected a clip name");
            for (auto it = s.begin(); it != s.end(); ++it)
                if (it.key() != "name" && it.key() != "clip")
                    fail(fmt::format("{}: \"{}\" does not go with \"clip\" (a state plays a clip of the Animation "
                                     "or has its own length and tracks)",
                                     where, it.key()));
            state.clip = clip->get<std::string>();
        } else {
            // The state object itself is read as a clip, so its length and tracks sit beside its
            // name. Shared ownership lets player_ keep playing the clip even if states is
            // replaced.
            state.motion = std::make_shared<const AnimClip>(decode_clip(s, where));
        }
        out.push_back(std::move(state));
    }
    return out;
}

template <>
AnimatorTransitions decode_value<AnimatorTransitions>(const Json& j) {
    if (!j.is_array()) fail(fmt::format("expected an array of transitions, found {}", j.dump()));
    AnimatorTransitions out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& t = j[i];
        const std::string where = fmt::format("transition {}", i);
        if (!t.is_object()) fail(where + ": expected an object with \"from\" and \"to\"");
        AnimatorTransition tr;
        bool has_from = false, has_to = false;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            const std::string at = fmt::format("{} {}", where, k);
            if (k == "from" || k == "to") {
                if (!it->is_string() || it->get<std::string>().empty()) fail(at + ": expected a state name");
                if (k == "from") {
                    // "any" becomes the empty string that evaluate looks for in its first pass, so
                    // a state called "any" cannot be given as a source.
                    tr.from = it->get<std::string>() == "any" ? std::string() : it->get<std::string>();
                    has_from = true;
                } else {
                    tr.to = it->get<std::string>();
                    has_to = true;
                }
            } else if (k == "conditions") {
                if (!it->is_array()) fail(at + ": expected an array such as [\"doorOpen\", \"!locked\"]");
                for (const auto& c : *it) {
                    if (!c.is_string() || c.get<std::string>().empty() || c.get<std::string>() == "!")
                        fail(fmt::format("{}: expected a parameter name, found {}", at, c.dump()));
                    const std::string text = c.get<std::string>();
                    AnimatorCondition cond;
                    // "!locked" gives parameter "locked" with value false; "doorOpen" keeps its
                    // text with value true. A lone "!" was refused above, so the name is not
                    // empty.
                    cond.value = text[0] != '!';
                    cond.parameter = cond.value ? text : text.substr(1);
                    tr.conditions.push_back(std::move(cond));
                }
            } else if (k == "duration" || k == "exit_time") {
                // Negative numbers are refused, which leaves the default exit_time of -1 to mean
                // that the entry was absent.
                if (!it->is_number() || it->get<float>() < 0.0f) fail(at + ": expected a number, 0 or more");
                (k == "duration" ? tr.duration : tr.exit_time) = it->get<float>();
            } else {
                fail(at + ": unknown transition entry (from, to, conditions, duration, exit_time)");
            }
        }
        if (!has_from || !has_to) fail(where + ": needs \"from\" (a state or \"any\") and \"to\"");
        out.push_back(std::move(tr));
    }
    return out;
}

// --- the component ------------------------------------------------------------------------------

Animator::~Animator() {
    if (system_) system_->remove(*this);
}

std::string Animator::owner_label() const { return fmt::format("Animator on \"{}\"", node().path()); }

// Evaluation can meet the same problem every frame, so each distinct line is logged once per
// component.
void Animator::report(const std::string& line) const {
    if (reported_.insert(line).second) Log::warning(line);
}

const AnimatorParameter* Animator::parameter(const std::string& name, bool warn) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    if (warn) report(fmt::format("{} has no parameter \"{}\"", owner_label(), name));
    return nullptr;
}

// The name must be declared as a bool; otherwise the call is reported and changes nothing. Values
// are kept apart from parameters, whose default applies until the first set.
void Animator::set_bool(const std::string& name, bool value) {
    const AnimatorParameter* p = parameter(name, true);
    if (!p) return;
    if (p->trigger) {
        report(fmt::format("{}: \"{}\" is a trigger, not a bool", owner_label(), name));
        return;
    }
    bools_[name] = value;
}

bool Animator::get_bool(const std::string& name) const {
    const AnimatorParameter* p = parameter(name, true);
    if (!p || p->trigger) return false;
    auto it = bools_.find(name);
    return it != bools_.end() ? it->second : p->default_value;
}

void Animator::set_trigger(const std::string& name) {
    const AnimatorParameter* p = parameter(name, true);
    if (!p) return;
    if (!p->trigger) {
        report(fmt::format("{}: \"{}\" is a bool, not a trigger", owner_label(), name));
        return;
    }
    triggers_.insert(name);
}

// Unlike set_trigger this does not check the declaration; a name that is not set is ignored
// without a report.
void Animator::reset_trigger(const std::string& name) { triggers_.erase(name); }

bool Animator::get_trigger(const std::string& name) const { return triggers_.count(name) != 0; }

// Returns a reference into states, or to a static empty string when no state is current. The range
// check also covers a states list that has become shorter.
const std::string& Animator::current_state() const {
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[static_cast<std::size_t>(current_)].name
                                                                       : none;
}

int Animator::state_index(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

Animation* Animator::animation() const { return node().find<Animation>(); }

// Worked out afresh on each call, so replacing the Animation's clip changes the length. A missing
// Animation or clip counts as 0, which normalized_time turns into 1.
double Animator::state_length() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return 0.0;
    const AnimatorState& s = states[static_cast<std::size_t>(current_)];
    if (s.motion) return s.motion->length;
    if (const Animation* a = animation())
        if (const AnimClip* c = a->find_clip(s.clip)) return c->length;
    return 0.0;
}

// Not wrapped for looping clips: 1.5 s into a 0.5 s state gives 3.0, so an exit time above 1 waits
// for several rounds.
double Animator::normalized_time() const {
    const double len = state_length();
    return len > 0.0 ? state_time_ / len : 1.0;
}

// Naming the current state restarts it. An unknown name is reported and leaves the current state
// running.
void Animator::play(const std::string& state) {
    const int i = state_index(state);
    if (i < 0) {
        report(fmt::format("{} has no state \"{}\"", owner_label(), state));
        return;
    }
    enter(i, 0.0);
}

// Clearing motion_started_ makes the next motion step in evaluate start the clip, with
// pending_fade_ as its fade. The index must be valid, since nothing is checked here.
void Animator::enter(int index, double fade_seconds) {
    current_ = index;
    state_time_ = 0.0;
    fresh_ = true;
    motion_started_ = false;
    pending_fade_ = fade_seconds;
}

// With neither exit time nor conditions this is true at once. For exit_time 1 and a 0.5 s state,
// 0.4 s played gives 0.8 and waits, while 0.5 s gives 1.0 and passes.
bool Animator::ready(const AnimatorTransition& t) const {
    // The small margin absorbs rounding in the summed frame times, which could otherwise delay the
    // exit by a frame.
    if (t.exit_time >= 0.0f && normalized_time() + 1e-9 < t.exit_time) return false;
    for (const auto& c : t.conditions) {
        const AnimatorParameter* p = parameter(c.parameter, true);
        // An undeclared parameter blocks the transition instead of counting as false, so "!name"
        // does not pass by mistake.
        if (!p) return false;
        // For a trigger the wanted value is ignored: "!kick" asks for the same as "kick".
        if (p->trigger ? !get_trigger(c.parameter) : get_bool(c.parameter) != c.value) return false;
    }
    return true;
}

void Animator::evaluate(double dt) {
    if (states.empty()) return;
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) {
        const int d = default_state.empty() ? 0 : state_index(default_state);
        if (d < 0) report(fmt::format("{} has no state \"{}\" to start in", owner_label(), default_state));
        // An unknown default_state falls back to the first state, so current_ is a valid index
        // from here on.
        enter(std::max(0, d), 0.0);
    }
    // A state just entered stays at time 0 for its first frame, as ClipPlayer does after start;
    // this keeps the state time level with the time of its own clip.
    if (!fresh_) state_time_ += dt;

    // Transitions from any state first, then from the current one; the first that is ready fires.
    const std::string from = current_state();
    for (int pass = 0; pass < 2; ++pass) {
        const AnimatorTransition* fired = nullptr;
        for (const auto& t : transitions) {
            if (pass == 0 ? !t.from.empty() : t.from != from) continue;
            const int target = state_index(t.to);
            if (target < 0) {
                report(fmt::format("{}: a transition goes to \"{}\", which is not a state", owner_label(), t.to));
                continue;
            }
            // From any state into the current one only on a trigger, so a bool does not restart it every frame.
            const bool uses_trigger = std::any_of(t.conditions.begin(), t.conditions.end(), [&](const AnimatorCondition& c) {
                const AnimatorParameter* p = parameter(c.parameter, false);
                return p && p->trigger;
            });
            if (pass == 0 && target == current_ && !uses_trigger) continue;
            if (!ready(t)) continue;
            fired = &t;
            // Consumes the triggers this transition used. Bool names may be passed too, since
            // set_trigger never stores them and erasing them does nothing.
            for (const auto& c : t.conditions) triggers_.erase(c.parameter);
            enter(target, t.duration);
            break;
        }
        if (fired) break;
    }

    // The state's motion: a clip of the Animation (which poses the nodes in its own pass) or our own.
    const AnimatorState& state = states[static_cast<std::size_t>(current_)];
    if (!motion_started_) {
        motion_started_ = true;
        Animation* a = animation();
        if (state.motion) {
            // The Animation's pass comes later in the frame, so it writes one more pose and then
            // stops, leaving the nodes to player_ from the next frame on.
            if (a && !a->current_clip().empty()) a->stop_after_this_frame();
            player_.start(state.motion, node(), pending_fade_, owner_label());
        } else {
            // Without this the previous state's own clip would go on posing nodes alongside the
            // Animation.
            player_.stop();
            if (!a)
                report(fmt::format("{}: state \"{}\" plays clip \"{}\" but the node has no Animation", owner_label(),
                                   state.name, state.clip));
            else
                a->start_clip(state.clip, static_cast<float>(pending_fade_));
        }
    }
    // Right after a start this adds no time, so the first pose is the one at time 0. With a
    // stopped player both calls do nothing.
    player_.advance(dt);
    player_.apply();
    fresh_ = false;
}

void Animator::on_enable() {
    if (Engine* e = node().engine()) e->system<AnimationSystem>().add(*this);
    // Later enables find current_ set and carry on in the same state. An unknown default_state is
    // left for evaluate, which reports it and picks the first state.
    if (current_ < 0 && !states.empty()) {
        const int d = default_state.empty() ? 0 : state_index(default_state);
        if (d >= 0) enter(d, 0.0);
    }
}

void Animator::on_disable() {
    if (system_) system_->remove(*this);
}

AT_REGISTER(Animator, s) {
    s.field("parameters", &Animator::parameters);
    s.field("states", &Animator::states);
    s.field("transitions", &Animator::transitions);
    s.field("default_state", &Animator::default_state);
    s.field("unscaled_time", &Animator::unscaled_time);
    s.op("set_trigger", &Animator::set_trigger);
    s.op("reset_trigger", &Animator::reset_trigger);
    s.op("play", &Animator::play);
}

}  // namespace engine

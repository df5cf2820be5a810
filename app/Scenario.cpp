/*
 * Turns a plain-text script into a list of checked commands, then plays it against the engine and
 * stops at the first one that fails. Each line is looked up in one command table, which gives the
 * shape of its arguments, an optional check made at reading time and the handler run later. The
 * expected frames are added up between reading and running, so an overlong script can be refused
 * before it starts. Handlers reach the game through Runner and its hooks, and report failure as
 * text; an empty string means success. They index and parse their arguments without testing them,
 * so lines must come from parse_scenario.
 */
#include "app/Scenario.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/NumberText.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace app {
namespace {

// Removes one outer pair of quotes and leaves inner ones, so `"a "b" c"` becomes `a "b" c`. The
// size test keeps a lone quote from counting as both ends. Quoting is how a text argument keeps
// spaces at its ends, which trim would drop.
std::string unquote(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

std::string trim(const std::string& s) {
    // The carriage return is in the set so that a file with CRLF line ends reads like any other:
    // getline removes only the line feed.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Decimal numbers only: an optional minus, digits, for a real number an optional fraction and
// exponent ("-12", "2.5", "1e3"). "0x10", "+3", " 4", "inf" and "nan" are not numbers here.
bool is_decimal(const std::string& s, bool whole) {
    std::size_t i = 0;
    // Steps i past a run of digits and tells whether there was at least one.
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    bool any = digits();
    if (whole) return any && i == s.size();
    if (i < s.size() && s[i] == '.') {
        ++i;
        // digits() must come first: it moves i past the fraction, and with the operands swapped
        // "2.5" would stop at the 5 and be refused. Digits on either side of the point are enough,
        // so "5." and ".5" pass and "." does not.
        any = digits() || any;
    }
    if (!any) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // An exponent mark needs digits after it: "1e" and "1e-" are refused.
        if (!digits()) return false;
    }
    return i == s.size();
}

bool parse_int(const std::string& s, int& out) {
    // The shape is tested first because stoi by itself would accept leading spaces and a plus
    // sign. What is left for it to refuse is size: "3000000000" makes it throw, and the catch
    // turns that into false with out unchanged.
    if (!is_decimal(s, true)) return false;
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool parse_double(const std::string& s, double& out) {
    if (!is_decimal(s, false)) return false;
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // A number read only in part is refused. A value too large for a double, such as "1e999",
        // makes stod throw and also ends as false.
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

// A piece of the file quoted in a problem line, cut so that one line stays readable.
std::string excerpt(const std::string& text) {
    // Counted in bytes. The three dots come on top of the cut text, so a result may be slightly
    // longer than this.
    constexpr std::size_t kMax = 200;
    if (text.size() <= kMax) return text;
    return std::string(engine::utf8_cut(text, kMax)) + "...";
}

// Numbers a scenario may use: finite, and within what a test of this game can mean. Anything
// else is a typing mistake and is refused before the scenario runs.
constexpr double kMaxSeconds = 3600.0;   // an hour of game time
constexpr int kMaxFrames = 216000;       // an hour at 60 frames a second
constexpr double kMaxTimeScale = 100.0;

using Args = std::vector<std::string>;

// A number argument's check: empty when fine, else what is wrong.
std::string check_number(const std::string& text, double min, double max, const char* what) {
    double v = 0;
    if (!parse_double(text, v) || !std::isfinite(v))
        return fmt::format("{} must be a number, found \"{}\"", what, text);
    // Both ends are allowed, so an axis may be exactly -1 or 1. The message quotes the argument as
    // typed, not the parsed value.
    if (v < min || v > max)
        return fmt::format("{} must be between {} and {}, found {}", what, engine::number_text(min),
                           engine::number_text(max), text);
    return {};
}

// Accepts the whole range of an int and nothing beyond it. The set-int and expect-int handlers
// rely on this: they parse the same text again and ignore whether it worked.
std::string check_int(const std::string& text, const char* what) {
    int v = 0;
    if (!parse_int(text, v)) return fmt::format("{} must be a whole number from -2147483648 to 2147483647, found \"{}\"", what, text);
    return {};
}

// What a running command reaches: the engine, the hooks, one frame.
struct Runner {
    // Engine and hooks are references, so a Runner must not outlive the call that made it.
    engine::Engine& engine;
    const ScenarioHooks& hooks;
    double dt;
    // Every frame a command asks for directly goes through here. The hook lets the caller wrap the
    // engine's frame with its own work; in the game's windowed run that work includes polling
    // events and replacing dt with the measured time.
    void frame() const {
        if (hooks.frame)
            hooks.frame(dt);
        else
            engine.frame(dt);
    }
    std::string scene_name() const { return engine.scene() ? engine.scene()->name() : ""; }
};

std::string expected(const std::string& want, const std::string& found) {
    return fmt::format("expected {}, found {}", want, found);
}

// Shared by click, press and release; a[0] is the path of the target. A hook that returns false
// must also fill `why`, because an empty string would count as success.
std::string ui_action(Runner& r, const Args& a, const char* action) {
    if (!r.hooks.ui_action) return "needs the UI layer, which this build does not have";
    std::string why;
    if (!r.hooks.ui_action(a[0], action, why)) return why;
    return {};
}

// call Type.op [arg] | call /Path Type.op [arg] | call /Path Node.set_active true|false
std::string call_operation(Runner& r, const Args& a) {
    std::size_t i = 0;
    std::string path;
    // A leading slash is what marks a path. `call /Yard/Gate Door.open 5` gives path /Yard/Gate,
    // target Door.open and value 5; `call Door.open` leaves the path empty and searches the whole
    // scene. The empty test is needed because a quoted "" is a valid first argument.
    if (!a[0].empty() && a[0].front() == '/') path = a[i++];
    if (i >= a.size()) return "expected Type.operation";
    const std::string target = a[i++];
    // The first dot splits the target, so any later dot stays in the operation name.
    const auto dot = target.find('.');
    if (dot == std::string::npos) return "expected Type.operation";
    const std::string type = target.substr(0, dot), op = target.substr(dot + 1);
    // Stays default-constructed when the line has no further argument; otherwise it is given the
    // argument's text.
    engine::OpValue value;
    if (i < a.size()) value = a[i];
    engine::Component* comp = nullptr;
    if (!path.empty()) {
        engine::Node* n = r.engine.scene() ? r.engine.scene()->find_path(path) : nullptr;
        if (!n) return fmt::format("no node at {}", path);
        // The node itself, as UI listeners reach it: switched on or off.
        if (type == "Node") {
            if (op != "set_active") return fmt::format("Node has no operation {}", op);
            if (i >= a.size() || (a[i] != "true" && a[i] != "false")) return "Node.set_active needs true or false";
            n->set_active(a[i] == "true");
            return {};
        }
        // The loop runs to the end, so if the node has several components of this type the last
        // one is called. The search without a path stops at the first in the engine's order.
        for (auto& cp : n->components())
            if (cp->type_name() == type) comp = cp.get();
    } else {
        for (engine::Component* cp : r.engine.ordered_components())
            if (cp->type_name() == type) {
                comp = cp;
                break;
            }
    }
    if (!comp) return fmt::format("no {} script in scene \"{}\"", type, r.scene_name());
    if (!engine::Registry::call(*comp, op, value)) return fmt::format("cannot call {}.{}", type, op);
    return {};
}

// One scenario command: its name, the shape of its arguments, what is checked when the file
// is read, and what it does. A handler returns what went wrong, or nothing.
struct Command {
    // The table's row type. The handlers and checks are plain function pointers, so their lambdas
    // cannot capture; all they need comes in through the parameters.
    const char* name;
    int min_args;
    int max_args;
    bool rest_is_text;  // the last argument is the rest of the line
    // Sees only the arguments, not the engine, so it can run while the file is being read. Null
    // when the number of arguments is all there is to test.
    std::string (*check)(const Args&);
    std::string (*run)(Runner&, const Args&);
};

// Built on the first call and kept until the program ends, so the pointers find_command returns
// into it stay valid.
const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"load", 1, 1, true, nullptr,
         [](Runner& r, const Args& a) -> std::string {
             if (!r.engine.load_scene(a[0])) return fmt::format("scene \"{}\" is not in the scene list", a[0]);
             // The scene is compared only after this frame has run. check_scenario_time counts one
             // frame for each load; the two must stay in step.
             r.frame();
             // An alias loads the scene it stands for, under that scene's own name.
             const std::string loaded = r.engine.scene_name_for(a[0]);
             if (!r.engine.scene() || r.engine.scene()->name() != loaded)
                 return fmt::format("scene \"{}\" did not load", a[0]);
             return {};
         }},
        {"frames", 1, 1, false,
         [](const Args& a) -> std::string {
             int n = 0;
             if (!parse_int(a[0], n) || n < 0 || n > kMaxFrames)
                 return fmt::format("the frame count must be a whole number from 0 to {}, found \"{}\"", kMaxFrames, a[0]);
             return {};
         },
         [](Runner& r, const Args& a) -> std::string {
             int n = 0;
             // The result is ignored because the check above has already accepted this text.
             parse_int(a[0], n);
             for (int i = 0; i < n; ++i) r.frame();
             return {};
         }},
        {"seconds", 1, 1, false,
         [](const Args& a) { return check_number(a[0], 0, kMaxSeconds, "the time in seconds"); },
         [](Runner& r, const Args& a) -> std::string {
             double s = 0;
             parse_double(a[0], s);
             // Waits on the engine's clock instead of counting frames, since a frame in a window
             // lasts as long as it really took. The small allowance absorbs rounding: sixty steps
             // of 1/60 s may add up to just under 1, which would otherwise cost a 61st frame. With
             // 0 no frame runs.
             const double until = r.engine.unscaled_time() + s - 1e-9;
             while (r.engine.unscaled_time() < until) r.frame();
             return {};
         }},
        {"click", 1, 1, false, nullptr, [](Runner& r, const Args& a) { return ui_action(r, a, "click"); }},
        {"press", 1, 1, false, nullptr, [](Runner& r, const Args& a) { return ui_action(r, a, "press"); }},
        {"release", 1, 1, false, nullptr, [](Runner& r, const Args& a) { return ui_action(r, a, "release"); }},
        {"axis", 2, 2, false,
         [](const Args& a) { return check_number(a[1], -1, 1, "the axis value"); },
         [](Runner& r, const Args& a) -> std::string {
             double v = 0;
             parse_double(a[1], v);
             if (!r.hooks.set_axis) return "needs the input layer, which this build does not have";
             r.hooks.set_axis(a[0], static_cast<float>(v));
             return {};
         }},
        {"key", 1, 1, false, nullptr,
         [](Runner& r, const Args& a) -> std::string {
             if (!r.hooks.key) return "needs the input layer, which this build does not have";
             std::string why;
             if (!r.hooks.key(a[0], why)) return why;
             return {};
         }},
        {"leave-app", 0, 0, false, nullptr,
         [](Runner& r, const Args&) -> std::string {
             if (!r.hooks.leave_app) return "needs the input layer, which this build does not have";
             r.hooks.leave_app();
             return {};
         }},
        {"call", 1, 3, false, nullptr, call_operation},
        {"analytics", 1, 1, false,
         [](const Args& a) -> std::string { return a[0] == "on" ? "" : "only \"analytics on\" is known"; },
         [](Runner& r, const Args&) -> std::string {
             // The argument is not looked at here: the check lets only "on" through.
             if (!r.hooks.analytics_on) return "this build has no analytics switch";
             r.hooks.analytics_on();
             return {};
         }},
        {"autopilot", 1, 1, false,
         [](const Args& a) { return check_number(a[0], 0, kMaxSeconds, "the time limit in seconds"); },
         [](Runner& r, const Args& a) -> std::string {
             double s = 0;
             parse_double(a[0], s);
             if (!r.hooks.autopilot) return "the autopilot is not part of this build yet";
             std::string why;
             if (!r.hooks.autopilot(s, why)) return why;
             return {};
         }},
        {"set-int", 2, 2, false, [](const Args& a) { return check_int(a[1], "the value"); },
         [](Runner&, const Args& a) -> std::string {
             int v = 0;
             parse_int(a[1], v);
             engine::save_store().set_int(a[0], v);
             return {};
         }},
        {"set-str", 1, 2, true, nullptr,
         [](Runner&, const Args& a) -> std::string {
             engine::save_store().set_string(a[0], a.size() > 1 ? a[1] : "");
             return {};
         }},
        {"expect-int", 2, 2, false, [](const Args& a) { return check_int(a[1], "the value"); },
         [](Runner&, const Args& a) -> std::string {
             int v = 0;
             parse_int(a[1], v);
             const int found = engine::save_store().get_int(a[0]);
             if (found != v) return expected(fmt::format("{} = {}", a[0], v), fmt::format("{} = {}", a[0], found));
             return {};
         }},
        {"expect-str", 1, 2, true, nullptr,
         [](Runner&, const Args& a) -> std::string {
             const std::string want = a.size() > 1 ? a[1] : "";
             const std::string found = engine::save_store().get_string(a[0]);
             if (found != want) return expected(fmt::format("{} = \"{}\"", a[0], want), fmt::format("\"{}\"", found));
             return {};
         }},
        {"expect-scene", 1, 1, true, nullptr,
         [](Runner& r, const Args& a) -> std::string {
             // This is the scene's own name, so after loading by an alias the line must name the
             // scene the alias stands for.
             const std::string found = r.engine.scene() ? r.engine.scene()->name() : "(no scene)";
             if (found != a[0]) return expected(fmt::format("scene \"{}\"", a[0]), fmt::format("\"{}\"", found));
             return {};
         }},
        {"expect-active", 2, 2, false,
         [](const Args& a) -> std::string { return a[1] == "true" || a[1] == "false" ? "" : "expected true or false"; },
         [](Runner& r, const Args& a) -> std::string {
             engine::Node* n = r.engine.scene() ? r.engine.scene()->find_path(a[0]) : nullptr;
             // A missing node fails the line even when false is expected, so a mistyped path
             // cannot pass as an inactive node.
             if (!n) return expected(fmt::format("{} {}", a[0], a[1]), "no such node");
             const bool want = a[1] == "true";
             if (n->active_in_hierarchy() != want)
                 return expected(fmt::format("{} active {}", a[0], a[1]),
                                 fmt::format("active {}", n->active_in_hierarchy() ? "true" : "false"));
             return {};
         }},
        {"expect-text", 1, 2, true, nullptr,
         [](Runner& r, const Args& a) -> std::string {
             if (!r.hooks.text_of) return "needs the UI layer, which this build does not have";
             const std::string want = a.size() > 1 ? a[1] : "";
             const auto found = r.hooks.text_of(a[0]);
             // No text at the path and an empty text are different results: `expect-text /Title`
             // passes only when a text is there and is empty.
             if (!found) return expected(fmt::format("text \"{}\"", want), fmt::format("no text at {}", a[0]));
             if (*found != want) return expected(fmt::format("\"{}\"", want), fmt::format("\"{}\"", *found));
             return {};
         }},
        {"expect-timescale", 1, 1, false,
         [](const Args& a) { return check_number(a[0], 0, kMaxTimeScale, "the time scale"); },
         [](Runner& r, const Args& a) -> std::string {
             double v = 0;
             parse_double(a[0], v);
             // Compared with a small allowance, because the typed decimal and the engine's value
             // may have been rounded differently.
             if (std::abs(r.engine.time_scale() - v) > 1e-9)
                 return expected(fmt::format("time scale {}", engine::number_text(v)),
                                 engine::number_text(r.engine.time_scale()));
             return {};
         }},
        {"expect-log", 0, 1, true, nullptr,
         [](Runner&, const Args& a) -> std::string {
             const std::string want = a.empty() ? "" : a[0];
             if (!engine::Log::contains(want)) return expected(fmt::format("a log line with \"{}\"", want), "none");
             return {};
         }},
        {"expect-not-log", 0, 1, true, nullptr,
         [](Runner&, const Args& a) -> std::string {
             const std::string want = a.empty() ? "" : a[0];
             if (engine::Log::contains(want)) return expected(fmt::format("no log line with \"{}\"", want), "one");
             return {};
         }},
        {"screenshot", 1, 1, true, nullptr,
         [](Runner& r, const Args& a) -> std::string {
             if (!r.hooks.screenshot) return "screenshots need a window (run without --headless)";
             std::string why;
             if (!r.hooks.screenshot(a[0], why)) return why;
             return {};
         }},
    };
    return table;
}

// Names must match exactly, case included. Returns null for an unknown name, which each caller has
// to test.
const Command* find_command(const std::string& name) {
    for (const Command& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

// Goes on after a bad line so that one reading reports them all. Bad lines are left out of the
// result, so the list is fit to run only if nothing was added to `problems`, which is appended to
// and not cleared.
std::vector<ScenarioLine> parse_scenario(const std::string& text, const std::string& file,
                                         std::vector<std::string>& problems) {
    std::vector<ScenarioLine> out;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so the numbers in messages match
        // those in an editor.
        ++number;
        const std::string line = trim(raw);
        // A # starts a comment only at the beginning of a line: `load Farm # two` asks for a scene
        // named "Farm # two".
        if (line.empty() || line.front() == '#') continue;
        ScenarioLine sl;
        sl.number = number;
        sl.text = line;
        // Only a space separates words; tabs are trimmed at the ends but do not split.
        const auto sp = line.find(' ');
        sl.command = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(line.substr(sp + 1));
        const Command* found = find_command(sl.command);
        if (!found) {
            problems.push_back(fmt::format("{}:{}: unknown command \"{}\"", file, number, excerpt(sl.command)));
            continue;
        }
        const Command& shape = *found;
        // Split the leading arguments; with a text argument the rest of the line is the last one.
        while (!rest.empty()) {
            // Tested before each split. For `set-str title Big Farm` the first pass takes title;
            // then one argument is held and max_args is 2, so the whole of "Big Farm" becomes the
            // last. With a maximum of 1, as for load, everything after the command is taken at
            // once.
            if (shape.rest_is_text && static_cast<int>(sl.args.size()) == shape.max_args - 1) {
                sl.args.push_back(unquote(rest));
                rest.clear();
                break;
            }
            std::string arg;
            // For `"Big Crate" true` the closing quote is at index 10, so the 9 characters from
            // index 1 form the argument and `true` is left. Without a closing quote the argument
            // runs to the end of the line.
            if (rest.front() == '"') {
                const auto close = rest.find('"', 1);
                arg = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
                rest = close == std::string::npos ? "" : trim(rest.substr(close + 1));
            } else {
                const auto s2 = rest.find(' ');
                arg = rest.substr(0, s2);
                rest = s2 == std::string::npos ? "" : trim(rest.substr(s2 + 1));
            }
            sl.args.push_back(arg);
        }
        // Applies only where the text is optional: `set-str title` gets an empty second argument,
        // while a bare `load` gets none and is refused by the count below.
        if (shape.rest_is_text && static_cast<int>(sl.args.size()) == shape.max_args - 1 && shape.min_args < shape.max_args)
            sl.args.push_back("");  // an empty text
        const int n = static_cast<int>(sl.args.size());
        // Must come before the command's own check, which reads its arguments by index.
        if (n < shape.min_args || n > shape.max_args) {
            problems.push_back(fmt::format("{}:{}: \"{}\" takes {} argument(s), found {}", file, number, shape.name,
                                           shape.min_args == shape.max_args ? std::to_string(shape.min_args)
                                                                          : fmt::format("{} to {}", shape.min_args, shape.max_args),
                                           n));
            continue;
        }
        if (shape.check) {
            const std::string wrong = shape.check(sl.args);
            if (!wrong.empty()) {
                // The reason is shortened as well as the line, because it may quote an argument of
                // any length.
                problems.push_back(fmt::format("{}:{}: `{}`: {}", file, number, excerpt(sl.text), excerpt(wrong)));
                continue;
            }
        }
        out.push_back(std::move(sl));
    }
    return out;
}

// Adds up the frames the script would need at a fixed frame time and refuses a total above the
// limit. With a step of 0.02 s, `seconds 0.05` counts as 3 frames, 2.5 rounded up. An autopilot
// line counts with its full time limit. A new command that runs frames has to be added here too.
bool check_scenario_time(const std::vector<ScenarioLine>& lines, const std::string& file, double frame_seconds,
                         std::vector<std::string>& problems) {
    // The engine never steps more than its longest frame; game time may not pass faster.
    const double step = std::min(frame_seconds, engine::Time::kMaxFrame);
    // Written as a negation so that NaN is refused together with zero and negative values; every
    // comparison with NaN is false.
    if (!(step > 0)) {
        problems.push_back(fmt::format("{}: the frame time must be a positive number of seconds", file));
        return false;
    }
    // A double, because the sum can pass the range of an int: an hour at a frame time of 0.000001
    // s is 3.6 billion frames.
    double frames = 0;
    for (const ScenarioLine& l : lines) {
        double v = 0;
        if (l.command == "frames" && parse_double(l.args[0], v))
            frames += v;
        else if ((l.command == "seconds" || l.command == "autopilot") && parse_double(l.args[0], v))
            frames += std::ceil(v / step);
        else if (l.command == "load")
            frames += 1;
        // Tested after each line so that the message names the one that crosses the limit. A total
        // exactly at the limit passes.
        if (frames > kMaxScenarioFrames) {
            problems.push_back(fmt::format("{}:{}: `{}`: the scenario would run more than {} frames at a frame time "
                                           "of {} s",
                                           file, l.number, excerpt(l.text), kMaxScenarioFrames,
                                           engine::number_text(frame_seconds)));
            return false;
        }
    }
    return true;
}

// Runs the lines in order and returns at the first failure with its file and line number. What
// earlier commands did, such as values written to the store, is not undone.
ScenarioResult run_scenario(engine::Engine& engine, const std::vector<ScenarioLine>& lines, const std::string& file,
                            double dt, const ScenarioHooks& hooks) {
    Runner runner{engine, hooks, dt};
    for (const ScenarioLine& l : lines) {
        // Looked up again because a ScenarioLine carries the command's name, not its table row.
        const Command* command = find_command(l.command);
        const std::string wrong = command ? command->run(runner, l.args) : "unknown command";
        if (!wrong.empty()) return ScenarioResult{false, fmt::format("{}:{}: `{}`: {}", file, l.number, l.text, wrong)};
    }
    return {};
}

// Fills the hooks the engine's own systems can serve. The frame, screenshot, analytics and
// autopilot hooks stay unset for the caller to add; without them a frame falls back to the
// engine's own, and the other three commands fail with a message. The lambdas hold the engine by
// reference, so it must outlive the hooks.
ScenarioHooks engine_hooks(engine::Engine& engine) {
    ScenarioHooks hooks;
    hooks.ui_action = [&engine](const std::string& path, const std::string& action, std::string& why) {
        auto& ui = engine.system<engine::UiSystem>();
        if (action == "click") return ui.click(path, &why);
        if (action == "press") return ui.press(path, &why);
        // Whatever is neither click nor press counts as a release; the command table passes just
        // these three words.
        return ui.release(path, &why);
    };
    hooks.text_of = [&engine](const std::string& path) -> std::optional<std::string> {
        engine::Node* n = engine.scene() ? engine.scene()->find_path(path) : nullptr;
        if (!n) return std::nullopt;
        bool found = false;
        std::string text = engine.system<engine::UiSystem>().text_of(*n, &found);
        // The flag tells a node that shows no text from one whose text is empty.
        if (!found) return std::nullopt;
        return text;
    };
    hooks.set_axis = [&engine](const std::string& axis, float value) {
        engine.system<engine::Input>().set_axis_override(axis, value);
    };
    hooks.leave_app = [&engine] { engine.system<engine::Input>().leave_app(); };
    hooks.key = [&engine](const std::string& name, std::string& why) {
        const auto key = engine::key_from_name(name);
        if (!key) {
            why = "unknown key \"" + name + "\"";
            return false;
        }
        engine.system<engine::Input>().press_key(*key);
        return true;
    };
    return hooks;
}

}  // namespace app

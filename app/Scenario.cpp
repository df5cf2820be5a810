#include "app/Scenario.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/NumberText.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <sstream>

namespace app {
namespace {

struct CommandShape {
    int min_args;
    int max_args;
    bool rest_is_text;  // the last argument is the rest of the line
};

const std::map<std::string, CommandShape>& commands() {
    static const std::map<std::string, CommandShape> c = {
        {"load", {1, 1, true}},          {"frames", {1, 1, false}},         {"seconds", {1, 1, false}},
        {"click", {1, 1, false}},        {"press", {1, 1, false}},          {"release", {1, 1, false}},
        {"axis", {2, 2, false}},         {"key", {1, 1, false}},            {"call", {1, 3, false}},
        {"analytics", {1, 1, false}},    {"autopilot", {1, 1, false}},      {"set-int", {2, 2, false}},
        {"set-str", {1, 2, true}},       {"expect-int", {2, 2, false}},     {"expect-str", {1, 2, true}},
        {"expect-scene", {1, 1, true}},  {"expect-active", {2, 2, false}},  {"expect-text", {1, 2, true}},
        {"expect-timescale", {1, 1, false}}, {"expect-log", {0, 1, true}},  {"screenshot", {1, 1, true}},
        {"expect-not-log", {0, 1, true}},
    };
    return c;
}

std::string unquote(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool parse_int(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool parse_double(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::vector<ScenarioLine> parse_scenario(const std::string& text, const std::string& file,
                                         std::vector<std::string>& problems) {
    std::vector<ScenarioLine> out;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        ScenarioLine sl;
        sl.number = number;
        sl.text = line;
        const auto sp = line.find(' ');
        sl.command = line.substr(0, sp);
        std::string rest = sp == std::string::npos ? "" : trim(line.substr(sp + 1));
        auto it = commands().find(sl.command);
        if (it == commands().end()) {
            problems.push_back(fmt::format("{}:{}: unknown command \"{}\"", file, number, sl.command));
            continue;
        }
        const CommandShape& shape = it->second;
        // Split the leading arguments; with a text argument the rest of the line is the last one.
        while (!rest.empty()) {
            if (shape.rest_is_text && static_cast<int>(sl.args.size()) == shape.max_args - 1) {
                sl.args.push_back(unquote(rest));
                rest.clear();
                break;
            }
            std::string arg;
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
        if (shape.rest_is_text && static_cast<int>(sl.args.size()) == shape.max_args - 1 && shape.min_args < shape.max_args)
            sl.args.push_back("");  // an empty text
        const int n = static_cast<int>(sl.args.size());
        if (n < shape.min_args || n > shape.max_args) {
            problems.push_back(fmt::format("{}:{}: \"{}\" takes {} argument(s), found {}", file, number, sl.command,
                                           shape.min_args == shape.max_args ? std::to_string(shape.min_args)
                                                                          : fmt::format("{} to {}", shape.min_args, shape.max_args),
                                           n));
            continue;
        }
        out.push_back(std::move(sl));
    }
    return out;
}

ScenarioResult run_scenario(engine::Engine& engine, const std::vector<ScenarioLine>& lines, const std::string& file,
                            double dt, const ScenarioHooks& hooks) {
    auto frame = [&] {
        if (hooks.frame)
            hooks.frame(dt);
        else
            engine.frame(dt);
    };
    for (const ScenarioLine& l : lines) {
        auto fail = [&](const std::string& what) {
            return ScenarioResult{false, fmt::format("{}:{}: `{}`: {}", file, l.number, l.text, what)};
        };
        auto expected = [&](const std::string& want, const std::string& found) {
            return fail(fmt::format("expected {}, found {}", want, found));
        };
        const auto& a = l.args;
        const std::string& c = l.command;
        if (c == "load") {
            if (!engine.load_scene(a[0])) return fail(fmt::format("scene \"{}\" is not in the scene list", a[0]));
            frame();
            if (!engine.scene() || engine.scene()->name() != a[0]) return fail(fmt::format("scene \"{}\" did not load", a[0]));
        } else if (c == "frames") {
            int n = 0;
            if (!parse_int(a[0], n) || n < 0) return fail("the frame count must be a whole number");
            for (int i = 0; i < n; ++i) frame();
        } else if (c == "seconds") {
            double s = 0;
            if (!parse_double(a[0], s) || s < 0) return fail("the time must be a number of seconds");
            const double until = engine.unscaled_time() + s - 1e-9;
            while (engine.unscaled_time() < until) frame();
        } else if (c == "click" || c == "press" || c == "release") {
            if (!hooks.ui_action) return fail("needs the UI layer, which this build does not have");
            std::string why;
            if (!hooks.ui_action(a[0], c, why)) return fail(why);
        } else if (c == "expect-text") {
            if (!hooks.text_of) return fail("needs the UI layer, which this build does not have");
            const std::string want = a.size() > 1 ? a[1] : "";
            const auto found = hooks.text_of(a[0]);
            if (!found) return expected(fmt::format("text \"{}\"", want), fmt::format("no text at {}", a[0]));
            if (*found != want) return expected(fmt::format("\"{}\"", want), fmt::format("\"{}\"", *found));
        } else if (c == "axis") {
            double v = 0;
            if (!parse_double(a[1], v)) return fail("the axis value must be a number");
            if (!hooks.set_axis) return fail("needs the input layer, which this build does not have");
            hooks.set_axis(a[0], static_cast<float>(v));
        } else if (c == "key") {
            if (!hooks.key) return fail("needs the input layer, which this build does not have");
            std::string why;
            if (!hooks.key(a[0], why)) return fail(why);
        } else if (c == "call") {
            // call Type.op [arg] | call /Path Type.op [arg]
            std::size_t i = 0;
            std::string path;
            if (!a[0].empty() && a[0].front() == '/') path = a[i++];
            if (i >= a.size()) return fail("expected Type.operation");
            const std::string target = a[i++];
            const auto dot = target.find('.');
            if (dot == std::string::npos) return fail("expected Type.operation");
            const std::string type = target.substr(0, dot), op = target.substr(dot + 1);
            engine::OpValue value;
            if (i < a.size()) value = a[i];
            engine::Component* comp = nullptr;
            if (!path.empty()) {
                engine::Node* n = engine.scene() ? engine.scene()->find_path(path) : nullptr;
                if (!n) return fail(fmt::format("no node at {}", path));
                for (auto& cp : n->components())
                    if (cp->type_name() == type) comp = cp.get();
            } else {
                for (engine::Component* cp : engine.ordered_components())
                    if (cp->type_name() == type) {
                        comp = cp;
                        break;
                    }
            }
            if (!comp) return fail(fmt::format("no {} script in scene \"{}\"", type, engine.scene() ? engine.scene()->name() : ""));
            if (!engine::Registry::call(*comp, op, value)) return fail(fmt::format("cannot call {}.{}", type, op));
        } else if (c == "analytics") {
            if (a[0] != "on") return fail("only \"analytics on\" is known");
            if (!hooks.analytics_on) return fail("this build has no analytics switch");
            hooks.analytics_on();
        } else if (c == "autopilot") {
            double s = 0;
            if (!parse_double(a[0], s)) return fail("the time limit must be a number of seconds");
            if (!hooks.autopilot) return fail("the autopilot is not part of this build yet");
            std::string why;
            if (!hooks.autopilot(s, why)) return fail(why);
        } else if (c == "set-int") {
            int v = 0;
            if (!parse_int(a[1], v)) return fail("the value must be an integer");
            engine::save_store().set_int(a[0], v);
        } else if (c == "set-str") {
            engine::save_store().set_string(a[0], a.size() > 1 ? a[1] : "");
        } else if (c == "expect-int") {
            int v = 0;
            if (!parse_int(a[1], v)) return fail("the value must be an integer");
            const int found = engine::save_store().get_int(a[0]);
            if (found != v) return expected(fmt::format("{} = {}", a[0], v), fmt::format("{} = {}", a[0], found));
        } else if (c == "expect-str") {
            const std::string want = a.size() > 1 ? a[1] : "";
            const std::string found = engine::save_store().get_string(a[0]);
            if (found != want) return expected(fmt::format("{} = \"{}\"", a[0], want), fmt::format("\"{}\"", found));
        } else if (c == "expect-scene") {
            const std::string found = engine.scene() ? engine.scene()->name() : "(no scene)";
            if (found != a[0]) return expected(fmt::format("scene \"{}\"", a[0]), fmt::format("\"{}\"", found));
        } else if (c == "expect-active") {
            if (a[1] != "true" && a[1] != "false") return fail("expected true or false");
            engine::Node* n = engine.scene() ? engine.scene()->find_path(a[0]) : nullptr;
            if (!n) return expected(fmt::format("{} {}", a[0], a[1]), "no such node");
            const bool want = a[1] == "true";
            if (n->active_in_hierarchy() != want)
                return expected(fmt::format("{} active {}", a[0], a[1]),
                                fmt::format("active {}", n->active_in_hierarchy() ? "true" : "false"));
        } else if (c == "expect-timescale") {
            double v = 0;
            if (!parse_double(a[0], v)) return fail("the time scale must be a number");
            if (std::abs(engine.time_scale() - v) > 1e-9)
                return expected(fmt::format("time scale {}", engine::number_text(v)), engine::number_text(engine.time_scale()));
        } else if (c == "expect-log" || c == "expect-not-log") {
            const std::string want = a.empty() ? "" : a[0];
            const bool found = engine::Log::contains(want);
            if (c == "expect-log" && !found) return expected(fmt::format("a log line with \"{}\"", want), "none");
            if (c == "expect-not-log" && found) return expected(fmt::format("no log line with \"{}\"", want), "one");
        } else if (c == "screenshot") {
            if (!hooks.screenshot) return fail("screenshots need a window (run without --headless)");
            std::string why;
            if (!hooks.screenshot(a[0], why)) return fail(why);
        }
    }
    return {};
}

}  // namespace app

/*
 * Runs listeners written as text by resolving them at the moment of the event. An entry is cut
 * into path, type, operation and argument, then the node, the component and the operation are
 * looked up in turn. A step that fails logs its reason and makes the entry return false, and the
 * remaining entries of the list still run.
 */
#include "engine/ui/UiListeners.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

#include <charconv>

namespace engine {

namespace {

Node* find_path(Engine& engine, std::string_view path) {
    if (Scene* scene = engine.scene())
        if (Node* n = scene->find_path(path)) return n;
    return nullptr;
}

// Accepts true and false as 1 and 0, so one parser serves both set_active and operations that take
// an int. Trailing characters make it fail: "3x" is no number.
std::optional<int> parse_int(std::string_view s) {
    if (s == "true") return 1;
    if (s == "false") return 0;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

bool run_listener(const std::string& entry, Component& source, std::string_view event) {
    auto fail = [&](std::string_view why) {
        Log::errorf("{} \"{}\" {}: cannot run listener \"{}\": {}", source.type_name(), source.node().path(), event,
                    entry, why);
        return false;
    };
    const std::size_t hash = entry.find('#');
    if (hash == std::string::npos) return fail("expected \"path#Type.operation\"");
    // The pieces are views into entry, so the string must stay alive and unchanged until the
    // operation has returned.
    const std::string_view path = std::string_view(entry).substr(0, hash);
    std::string_view rest = std::string_view(entry).substr(hash + 1);
    std::optional<std::string_view> arg;
    // The argument is cut off at the first colon after '#', before the dot is looked for. It may
    // therefore hold dots and colons itself: "Shop.say:a.b:c" passes "a.b:c".
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        arg = rest.substr(colon + 1);
        rest = rest.substr(0, colon);
    }
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
        return fail("expected \"path#Type.operation\"");
    const std::string_view type_name = rest.substr(0, dot);
    const std::string_view op = rest.substr(dot + 1);

    Engine* engine = source.node().engine();
    if (!engine) return fail("the element is not in a running scene");
    Node* target = find_path(*engine, path);
    if (!target) return fail(fmt::format("no node at {}", path));

    if (type_name == "Node") {
        if (op != "set_active") return fail(fmt::format("Node has no operation {}", op));
        // Any whole number works as well, with 0 meaning off. A missing argument is an error and
        // does not count as false.
        const std::optional<int> on = arg ? parse_int(*arg) : std::nullopt;
        if (!on) return fail("set_active needs true or false");
        target->set_active(*on != 0);
        return true;
    }

    const ScriptType* type = Registry::find(type_name);
    if (!type) return fail(fmt::format("no script type {}", type_name));
    Component* component = nullptr;
    // The first component that is an instance of the named type is taken, so further ones on the
    // same node are not reached.
    for (const auto& c : target->components())
        if (type->is_instance && type->is_instance(*c)) {
            component = c.get();
            break;
        }
    if (!component) return fail(fmt::format("{} has no {}", path, type_name));
    const ScriptType* actual = component->script_type() ? component->script_type() : type;
    // The component's own script type is asked first, so an operation found there is preferred
    // over one of the type named in the entry.
    const OperationInfo* info = actual->operation(op);
    if (!info) info = type->operation(op);
    if (!info) return fail(fmt::format("{} has no operation {}", type_name, op));

    // Stays empty for an operation that takes neither an int nor a text, and an argument written
    // in the entry is then ignored. A text operation without an argument gets an empty string.
    OpValue value;
    if (info->arg == OpArg::Int) {
        const std::optional<int> v = arg ? parse_int(*arg) : std::nullopt;
        if (!v) return fail(fmt::format("{} takes a whole number after ':'", op));
        value = *v;
    } else if (info->arg == OpArg::Text) {
        value = std::string(arg.value_or(""));
    }
    return Registry::call(*component, op, value);
}

void run_listeners(const Array<std::string>& entries, Component& source, std::string_view event) {
    // Copy: a listener may change the list (or destroy the element) while it runs.
    const std::vector<std::string> list = entries.items();
    for (const std::string& entry : list) run_listener(entry, source, event);
}

}  // namespace engine

/*
 * Turns JSON scene values into C++ values, and keeps the script types in two tables, by name and
 * by C++ type. Types enter through add as the program's static objects are initialised; lookups
 * read the tables afterwards. A type refers to its base by type index and looks it up on each
 * search, so base and derived types may register in either order. Calling an operation by name
 * joins these steps: find it through the base chain, convert the argument to the kind it declares,
 * then run it.
 */
#include "engine/core/Registry.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <map>

namespace engine {
namespace {
// by_name owns the types and by_type only points at them. std::less<> lets a string_view be looked
// up without building a string.
struct Tables {
    std::map<std::string, std::unique_ptr<ScriptType>, std::less<>> by_name;
    std::map<std::type_index, ScriptType*> by_type;
};
// Built on the first call, so registrations from static objects in other source files find the
// tables ready whatever their order.
Tables& tables() {
    static Tables t;
    return t;
}

[[noreturn]] void bad(const char* expected, const Json& j) {
    throw FieldValueError(fmt::format("expected {}, found {}", expected, j.dump()));
}

float as_float(const Json& j) {
    if (!j.is_number()) bad("a number", j);
    return j.get<float>();
}

template <int N>
glm::vec<N, float> as_vec(const Json& j) {
    if (!j.is_array() || j.size() != N) bad(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[r, g, b, a]", j);
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = as_float(j[static_cast<std::size_t>(i)]);
    return v;
}

// One bad element rejects the whole array, and the error shows that element. Element decoders must
// be specialised above the array decoders, which instantiate them here.
template <typename V>
Array<V> as_array(const Json& j) {
    if (!j.is_array()) bad("an array", j);
    Array<V> a;
    for (const auto& e : j) a.items().push_back(decode_value<V>(e));
    return a;
}
}  // namespace

// A number written as 2.0 is refused, while the float and double decoders also take 2.
template <>
int decode_value<int>(const Json& j) {
    if (!j.is_number_integer()) bad("an integer", j);
    return j.get<int>();
}
template <>
float decode_value<float>(const Json& j) {
    return as_float(j);
}
template <>
double decode_value<double>(const Json& j) {
    if (!j.is_number()) bad("a number", j);
    return j.get<double>();
}
template <>
bool decode_value<bool>(const Json& j) {
    if (!j.is_boolean()) bad("true or false", j);
    return j.get<bool>();
}
template <>
std::string decode_value<std::string>(const Json& j) {
    if (!j.is_string()) bad("a text", j);
    return j.get<std::string>();
}
template <>
glm::vec2 decode_value<glm::vec2>(const Json& j) {
    return as_vec<2>(j);
}
template <>
glm::vec3 decode_value<glm::vec3>(const Json& j) {
    return as_vec<3>(j);
}
template <>
glm::vec4 decode_value<glm::vec4>(const Json& j) {
    // Colours may leave out alpha.
    if (j.is_array() && j.size() == 3) return glm::vec4(as_vec<3>(j), 1.0f);
    // [1, 0, 0] has already become (1, 0, 0, 1); any length but four fails here.
    return as_vec<4>(j);
}
template <>
Array<int> decode_value<Array<int>>(const Json& j) {
    return as_array<int>(j);
}
template <>
Array<float> decode_value<Array<float>>(const Json& j) {
    return as_array<float>(j);
}
template <>
Array<std::string> decode_value<Array<std::string>>(const Json& j) {
    return as_array<std::string>(j);
}
template <>
Array<glm::vec3> decode_value<Array<glm::vec3>>(const Json& j) {
    return as_array<glm::vec3>(j);
}
template <>
Array<bool> decode_value<Array<bool>>(const Json& j) {
    return as_array<bool>(j);
}

// A type's own fields are searched first, so they hide base fields of the same name. An
// unregistered base counts as none.
const FieldInfo* ScriptType::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    if (base)
        if (const ScriptType* b = Registry::find(*base)) return b->field(n);
    return nullptr;
}

const OperationInfo* ScriptType::operation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    if (base)
        if (const ScriptType* b = Registry::find(*base)) return b->operation(n);
    return nullptr;
}

// Base fields come first, the reverse of the lookup order.
void ScriptType::for_each_field(const std::function<void(const FieldInfo&)>& fn) const {
    if (base)
        if (const ScriptType* b = Registry::find(*base)) b->for_each_field(fn);
    for (const auto& f : fields) fn(f);
}

// Made by create alone, so it carries neither a type pointer nor field names.
const Component& ScriptType::prototype() const {
    if (!prototype_) prototype_ = create();
    return *prototype_;
}

std::unique_ptr<Component> ScriptType::instantiate() const {
    auto c = create();
    c->type_ = this;
    bind_field_names(*c);
    return c;
}

void ScriptType::bind_field_names(Component& c) const {
    for_each_field([&](const FieldInfo& f) {
        // Empty for plain values such as int, which hold no name.
        if (f.bind_name) f.bind_name(c);
    });
}

const ScriptType* Registry::find(std::string_view name) {
    auto& t = tables();
    auto it = t.by_name.find(name);
    return it == t.by_name.end() ? nullptr : it->second.get();
}

const ScriptType* Registry::find(std::type_index type) {
    auto& t = tables();
    auto it = t.by_type.find(type);
    return it == t.by_type.end() ? nullptr : it->second;
}

std::vector<const ScriptType*> Registry::all() {
    std::vector<const ScriptType*> out;
    for (auto& [name, type] : tables().by_name) out.push_back(type.get());
    return out;
}

// Names must be unique: adding one again destroys the earlier ScriptType, to which others may
// still point.
ScriptType& Registry::add(std::string name, std::type_index type) {
    auto& t = tables();
    auto made = std::make_unique<ScriptType>();
    made->name = name;
    made->type = type;
    ScriptType* raw = made.get();
    t.by_name[name] = std::move(made);
    t.by_type[type] = raw;
    return *raw;
}

// True means the operation was found and its argument fitted, not that it finished without a
// fault.
bool Registry::call(Component& target, std::string_view operation, const OpValue& value) {
    const ScriptType* type = target.script_type();
    const OperationInfo* op = type ? type->operation(operation) : nullptr;
    if (!op) {
        Log::errorf("{} on \"{}\" has no operation \"{}\"", target.type_name(), target.node().path(), operation);
        return false;
    }
    OpValue arg = value;
    if (op->arg == OpArg::Int && std::holds_alternative<std::string>(value)) {
        // Scenario and UI values arrive as text; an int operation takes its number.
        try {
            std::size_t used = 0;
            const std::string& s = std::get<std::string>(value);
            const int n = std::stoi(s, &used);
            // stoi stops at the first character it can't use: "12ab" gives 12 with used = 2 of 4,
            // so it is refused. Empty or too large text throws by itself.
            if (used != s.size()) throw std::invalid_argument(s);
            arg = n;
        } catch (const std::exception&) {
            Log::errorf("operation {}.{} takes an integer, not \"{}\"", type->name, operation, std::get<std::string>(value));
            return false;
        }
    }
    // From here the argument is made to hold exactly the alternative the operation's std::get
    // reads: 5 becomes "5", and no value becomes empty text.
    if (op->arg == OpArg::Text && std::holds_alternative<int>(value)) arg = std::to_string(std::get<int>(value));
    if (op->arg == OpArg::Text && std::holds_alternative<std::monostate>(arg)) arg = std::string();
    if (op->arg == OpArg::Int && std::holds_alternative<std::monostate>(arg)) {
        Log::errorf("operation {}.{} takes an integer", type->name, operation);
        return false;
    }
    if (op->arg == OpArg::None) arg = std::monostate{};
    const std::string callback = fmt::format("operation {}", operation);
    // Without a current engine nothing catches here, so an exception from the operation reaches
    // the caller.
    if (Engine* e = Engine::current_or_null())
        e->guarded(target, callback.c_str(), [&] { op->call(target, arg); });
    else
        op->call(target, arg);
    return true;
}

}  // namespace engine

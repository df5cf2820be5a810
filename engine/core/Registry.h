#pragma once
// The script registry: every component type registers its name, its fields (so scene files
// can set values and references) and its operations (no argument, one int or one text, so
// UI events, scheduled calls and scenarios can call them by name). One block per type,
// beside its class:
//
//   AT_REGISTER(MoodManager, s) {
//       s.field("_pausepannel", &MoodManager::_pausepannel);
//       s.op("_pause", &MoodManager::_pause);
//   }
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

using Json = nlohmann::json;
using OpValue = std::variant<std::monostate, int, std::string>;

enum class FieldKind { Value, NodeRef, ComponentRef, NodeRefArray, ComponentRefArray };
enum class OpArg { None, Int, Text };
// The plain value types, which a scene loader may decode from its own tree straight into the
// member (others go through set_value).
enum class PlainType : std::uint8_t {
    None, Int, Float, Double, Bool, Text, Vec2, Vec3, Vec4, IntArray, FloatArray, TextArray, Vec3Array, BoolArray
};

// Thrown by a field's decoder when a scene value has the wrong shape.
class FieldValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts a scene-file value to a field's type; throws FieldValueError.
template <typename V>
V decode_value(const Json& j);

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Value;
    std::string type_label;  // "int", "vec3", "Node", "Text[]" … for messages
    // For references: whether an object may be stored (a Node, or a component of the right type).
    std::function<bool(const Object&)> accepts;
    std::function<void(Component&, const Json&)> set_value;
    PlainType plain = PlainType::None;        // a value field's type, when it is a plain one
    std::function<void*(Component&)> address;  // that member of a component, for plain values
    std::function<void(Component&, Object*)> set_ref;
    std::function<void(Component&, const std::vector<Object*>&)> set_refs;
    std::function<void(Component&)> bind_name;
    std::function<void(const Component& from, Component& to)> copy;
    // Re-points references through the map (used when a subtree is copied).
    std::function<void(Component&, const std::function<Object*(Object*)>&)> remap;
};

struct OperationInfo {
    std::string name;
    OpArg arg = OpArg::None;
    std::function<void(Component&, const OpValue&)> call;
};

struct ScriptType {
    std::string name;
    std::type_index type{typeid(void)};
    std::optional<std::type_index> base;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> is_instance;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Whether the type overrides these callbacks (the engine calls only those that do).
    bool has_update = true;
    bool has_fixed_update = true;
    bool has_late_update = true;

    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name) const;
    void for_each_field(const std::function<void(const FieldInfo&)>& fn) const;
    // A default-constructed instance, made on first use, for checking references before a load.
    const Component& prototype() const;
    std::unique_ptr<Component> instantiate() const;
    // Names the reference and array fields of a fresh instance for content-fault messages.
    void bind_field_names(Component& c) const;

private:
    mutable std::unique_ptr<Component> prototype_;
};

class Registry {
public:
    static const ScriptType* find(std::string_view name);
    static const ScriptType* find(std::type_index type);
    static std::vector<const ScriptType*> all();
    static ScriptType& add(std::string name, std::type_index type);

    // Calls an operation by name with a value; false (and an error line) when it does not exist
    // or takes another kind of argument. Content faults inside are caught and logged.
    static bool call(Component& target, std::string_view operation, const OpValue& value = {});
};

template <typename M>
struct FieldTraits {
    static constexpr FieldKind kind = FieldKind::Value;
};
template <typename X>
struct FieldTraits<Ref<X>> {
    static constexpr FieldKind kind = std::is_same_v<X, Node> ? FieldKind::NodeRef : FieldKind::ComponentRef;
    using Target = X;
};
template <typename X>
struct FieldTraits<Array<Ref<X>>> {
    static constexpr FieldKind kind =
        std::is_same_v<X, Node> ? FieldKind::NodeRefArray : FieldKind::ComponentRefArray;
    using Target = X;
};

template <typename M>
constexpr PlainType plain_type_of() {
    if constexpr (std::is_same_v<M, int>) return PlainType::Int;
    else if constexpr (std::is_same_v<M, float>) return PlainType::Float;
    else if constexpr (std::is_same_v<M, double>) return PlainType::Double;
    else if constexpr (std::is_same_v<M, bool>) return PlainType::Bool;
    else if constexpr (std::is_same_v<M, std::string>) return PlainType::Text;
    else if constexpr (std::is_same_v<M, glm::vec2>) return PlainType::Vec2;
    else if constexpr (std::is_same_v<M, glm::vec3>) return PlainType::Vec3;
    else if constexpr (std::is_same_v<M, glm::vec4>) return PlainType::Vec4;
    else if constexpr (std::is_same_v<M, Array<int>>) return PlainType::IntArray;
    else if constexpr (std::is_same_v<M, Array<float>>) return PlainType::FloatArray;
    else if constexpr (std::is_same_v<M, Array<std::string>>) return PlainType::TextArray;
    else if constexpr (std::is_same_v<M, Array<glm::vec3>>) return PlainType::Vec3Array;
    else if constexpr (std::is_same_v<M, Array<bool>>) return PlainType::BoolArray;
    else return PlainType::None;
}

template <typename X>
bool object_is(const Object& o) {
    return dynamic_cast<const X*>(&o) != nullptr;
}

template <typename T>
class ScriptBuilder {
public:
    explicit ScriptBuilder(ScriptType& type) : type_(type) {}

    template <typename B>
    ScriptBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        type_.base = std::type_index(typeid(B));
        return *this;
    }

    template <typename C, typename M>
    ScriptBuilder& field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<M>::kind;
        f.copy = [member](const Component& from, Component& to) {
            static_cast<C&>(to).*member = static_cast<const C&>(from).*member;
        };
        if constexpr (FieldTraits<M>::kind == FieldKind::Value) {
            f.type_label = "value";
            f.set_value = [member](Component& c, const Json& j) { static_cast<C&>(c).*member = decode_value<M>(j); };
            f.plain = plain_type_of<M>();
            if (f.plain != PlainType::None)
                f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
            if constexpr (requires(M m) { m.set_field_name(name); })
                f.bind_name = [member, name](Component& c) { (static_cast<C&>(c).*member).set_field_name(name); };
        } else {
            using X = typename FieldTraits<M>::Target;
            f.type_label = std::is_same_v<X, Node> ? "Node" : "component";
            f.accepts = [](const Object& o) { return object_is<X>(o); };
            f.bind_name = [member, name](Component& c) { (static_cast<C&>(c).*member).set_field_name(name); };
            if constexpr (FieldTraits<M>::kind == FieldKind::NodeRef || FieldTraits<M>::kind == FieldKind::ComponentRef) {
                f.set_ref = [member](Component& c, Object* o) {
                    (static_cast<C&>(c).*member).set(o ? dynamic_cast<X*>(o) : nullptr);
                };
                f.remap = [member](Component& c, const std::function<Object*(Object*)>& map) {
                    auto& ref = static_cast<C&>(c).*member;
                    if (X* t = ref.try_get()) ref.set(dynamic_cast<X*>(map(t)));
                };
            } else {
                f.set_refs = [member, name](Component& c, const std::vector<Object*>& objects) {
                    auto& arr = static_cast<C&>(c).*member;
                    arr.items().clear();
                    for (Object* o : objects) arr.items().emplace_back(o ? dynamic_cast<X*>(o) : nullptr);
                    for (auto& r : arr.items()) r.set_field_name(name);
                };
                f.remap = [member](Component& c, const std::function<Object*(Object*)>& map) {
                    for (auto& ref : (static_cast<C&>(c).*member).items())
                        if (X* t = ref.try_get()) ref.set(dynamic_cast<X*>(map(t)));
                };
            }
        }
        type_.fields.push_back(std::move(f));
        return *this;
    }

    template <typename C>
    ScriptBuilder& op(const char* name, void (C::*fn)()) {
        type_.operations.push_back({name, OpArg::None, [fn](Component& c, const OpValue&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    template <typename C>
    ScriptBuilder& op(const char* name, void (C::*fn)(int)) {
        type_.operations.push_back(
            {name, OpArg::Int, [fn](Component& c, const OpValue& v) { (static_cast<C&>(c).*fn)(std::get<int>(v)); }});
        return *this;
    }
    template <typename C>
    ScriptBuilder& op(const char* name, void (C::*fn)(const std::string&)) {
        type_.operations.push_back({name, OpArg::Text, [fn](Component& c, const OpValue& v) {
                                        (static_cast<C&>(c).*fn)(std::get<std::string>(v));
                                    }});
        return *this;
    }

private:
    ScriptType& type_;
};

// Whether T (or a base between it and Component) overrides a per-frame callback: &T::update
// names Component's own function only when nobody overrode it. A callback the registration
// cannot see (not public) counts as overridden.
#define AT_OVERRIDES(T, fn)                                                             \
    [] {                                                                                \
        if constexpr (requires { &T::fn; })                                             \
            return !std::is_same_v<decltype(&T::fn), void (::engine::Component::*)()>; \
        else                                                                            \
            return true;                                                                \
    }()

template <typename T>
bool register_type(const char* name, void (*describe)(ScriptBuilder<T>&)) {
    ScriptType& type = Registry::add(name, std::type_index(typeid(T)));
    type.has_update = AT_OVERRIDES(T, update);
    type.has_fixed_update = AT_OVERRIDES(T, fixed_update);
    type.has_late_update = AT_OVERRIDES(T, late_update);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    type.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    ScriptBuilder<T> builder(type);
    describe(builder);
    return true;
}

}  // namespace engine

#define AT_REGISTER(Type, builder)                                                                 \
    static void at_describe_##Type(::engine::ScriptBuilder<Type>& builder);                        \
    [[maybe_unused]] static const bool at_registered_##Type =                                      \
        ::engine::register_type<Type>(#Type, &at_describe_##Type);                                 \
    static void at_describe_##Type([[maybe_unused]] ::engine::ScriptBuilder<Type>& builder)

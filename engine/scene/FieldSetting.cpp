// Component fields from scene files: checked against their registered types, then set in the
// built components. Plain types (numbers, texts, vectors and arrays of them) are decoded here
// straight from the document; the rest go through the field's own decoder, once per load.
#include "engine/scene/SceneBuilder.h"

#include "engine/core/Component.h"

namespace engine::scene_detail {
namespace {

// Takes integer kinds only, so 2.0 is refused and left to the field's decoder. The casts do not
// check the range: visit_fields runs narrow_integers over the value first, and a failed check ends
// the load before the setting pass.
bool plain_item(const Value& v, int& out) {
    if (v.kind() == Kind::Integer)
        out = static_cast<int>(v.integer());
    else if (v.kind() == Kind::Unsigned)
        out = static_cast<int>(v.unsigned_integer());
    else
        return false;
    return true;
}
bool plain_item(const Value& v, float& out) {
    if (!v.is_number()) return false;
    out = v.as_float();
    return true;
}
bool plain_item(const Value& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.boolean();
    return true;
}
bool plain_item(const Value& v, std::string& out) {
    if (!v.is_string()) return false;
    out.assign(v.text());
    return true;
}
// Gives plain_array an overload to call for its vec3 items.
bool plain_item(const Value& v, glm::vec3& out) { return plain_vec<3>(v, out); }

// Fills a local array and assigns it only at the end, so a bad item leaves the member as it was:
// [1, 2, "x"] read as ints fails at the third item with nothing stored. The member must really be
// an Array<T>, because the cast from void* checks nothing; set_plain pairs each PlainType with its
// T.
template <typename T>
bool plain_array(const Value& v, void* member) {
    if (!v.is_array()) return false;
    Array<T> a;
    a.items().reserve(v.size());
    for (const Value& e : v) {
        T item{};
        if (!plain_item(e, item)) return false;
        a.items().push_back(std::move(item));
    }
    *static_cast<Array<T>*>(member) = a;
    return true;
}

// Decodes a value of one of the plain types straight into the component's member, as the
// field's own decoder would. False, with nothing changed, for any other type or shape: the
// field's decoder then takes the value (and says what is wrong with it).
bool set_plain(const FieldInfo& f, Component& c, const Value& v) {
    switch (f.plain) {
        case PlainType::None:
            return false;
        case PlainType::Int:
            return plain_item(v, *static_cast<int*>(f.address(c)));
        case PlainType::Float:
            return plain_item(v, *static_cast<float*>(f.address(c)));
        case PlainType::Double: {
            // Handled here because plain_item has no overload for double.
            if (!v.is_number()) return false;
            *static_cast<double*>(f.address(c)) = v.as_double();
            return true;
        }
        case PlainType::Bool:
            return plain_item(v, *static_cast<bool*>(f.address(c)));
        case PlainType::Text:
            return plain_item(v, *static_cast<std::string*>(f.address(c)));
        case PlainType::Vec2:
            return plain_vec<2>(v, *static_cast<glm::vec2*>(f.address(c)));
        case PlainType::Vec3:
            return plain_vec<3>(v, *static_cast<glm::vec3*>(f.address(c)));
        case PlainType::Vec4: {
            // Three numbers are tried first, in a local, so the member is not touched when they do
            // not fit: [1, 0.5, 0] is stored as (1, 0.5, 0, 1).
            glm::vec3 rgb;
            if (plain_vec<3>(v, rgb)) {  // colours may leave out alpha
                *static_cast<glm::vec4*>(f.address(c)) = glm::vec4(rgb, 1.0f);
                return true;
            }
            return plain_vec<4>(v, *static_cast<glm::vec4*>(f.address(c)));
        }
        case PlainType::IntArray:
            return plain_array<int>(v, f.address(c));
        case PlainType::FloatArray:
            return plain_array<float>(v, f.address(c));
        case PlainType::TextArray:
            return plain_array<std::string>(v, f.address(c));
        case PlainType::Vec3Array:
            return plain_array<glm::vec3>(v, f.address(c));
        case PlainType::BoolArray:
            return plain_array<bool>(v, f.address(c));
    }
    return false;
}

}  // namespace

// Goes on to the next node after a problem, so one load reports on the whole tree.
void SceneBuilder::check_fields(const std::vector<Draft*>& drafts) {
    for (Draft* d : drafts) visit_fields(*d, FieldPass::Check);
}

// Needs the field infos left by check_fields and the components made by build_nodes, so it must
// run after both.
void SceneBuilder::set_fields(const std::vector<Draft*>& drafts) {
    for (Draft* d : drafts) visit_fields(*d, FieldPass::Set);
}

// Both passes share this walk, so they judge a value by the same rules. Checking writes into a
// scratch component and setting into the built one; problems with a type or a field name are
// reported only while checking.
void SceneBuilder::visit_fields(Draft& d, FieldPass pass) {
    const bool build = pass != FieldPass::Check;
    for (std::size_t ci = 0; ci < d.components.size(); ++ci) {
        DraftComponent& dc = d.components[ci];
        const ScriptType* type = dc.type;
        if (!type || !type->create) {
            if (!build) problem(d.file, Place::of(d), fmt::format("unknown component type \"{}\"", dc.type_name));
            continue;
        }
        // d.built runs parallel to d.components, because build_nodes adds one component for each
        // entry in order. The scratch component is shared by all nodes using the type and keeps
        // earlier values, which does no harm as only acceptance matters there.
        Component* target = build ? d.built[ci] : scratch(*type);
        for (DraftField& field : dc.fields) {
            const Value& value = *field.value;
            const std::string_view key = field.key;
            const FieldPlace where{dc.type_name, key};
            // Handled before the field lookup because it switches the component itself; a
            // registered field called "enabled" could not be reached from a scene file.
            if (key == "enabled") {
                if (!value.is_boolean())
                    problem(d.file, Place::of(d), where.text() + ": expected true or false");
                else if (build)
                    target->set_enabled(value.boolean());
                continue;
            }
            // The result stays on the draft, so the setting pass needs no lookup of its own.
            if (!build) field.info = find_field(*type, key);
            const FieldInfo* f = field.info;
            if (!f) {
                if (!build) problem(d.file, Place::of(d), fmt::format("{}: no such field", where.text()));
                continue;
            }
            switch (f->kind) {
                case FieldKind::Value:
                    // Has to come before set_plain, whose int cast would turn 3000000000 into
                    // -1294967296. The lambda puts off building the place's text until there is
                    // something to report.
                    if (!build && !narrow_integers(value, d.file, Place::of(d), [&] { return where.text(); }))
                        break;
                    if (set_plain(*f, *target, value)) break;
                    // The setting pass finds the result cached by the checking pass and only
                    // copies it. A bad value is decoded once but reported for each component that
                    // uses it.
                    if (const Decoded& v = decode_once(*type, *f, value); !v.ok)
                        problem(d.file, Place::of(d), fmt::format("{}: {}", where.text(), v.error));
                    else if (build)
                        f->copy(*v.holder, *target);
                    break;
                case FieldKind::NodeRef:
                case FieldKind::ComponentRef: {
                    Object* o = nullptr;
                    // While checking there is no object to fetch yet, so only the path and the
                    // type are tested. A null reference passes, and null is then stored.
                    if (check_ref(d, *f, value, where, build ? &o : nullptr) && build) f->set_ref(*target, o);
                    break;
                }
                case FieldKind::NodeRefArray:
                case FieldKind::ComponentRefArray: {
                    if (!value.is_array()) {
                        problem(d.file, Place::of(d), where.text() + ": expected an array of references");
                        break;
                    }
                    // refs_ is shared by all reference arrays of the load, so items of the
                    // previous one must go first.
                    refs_.clear();
                    for (std::size_t i = 0; i < value.size(); ++i) {
                        Object* o = nullptr;
                        check_ref(d, *f, value[i], FieldPlace{dc.type_name, key, static_cast<long>(i)},
                                  build ? &o : nullptr);
                        // Null items are kept, so positions match the file: ["A", null, "B"] gives
                        // three entries.
                        refs_.push_back(o);
                    }
                    if (build) f->set_refs(*target, refs_);
                    break;
                }
            }
        }
    }
}

const SceneBuilder::Decoded& SceneBuilder::decode_once(const ScriptType& type, const FieldInfo& f, const Value& value) {
    // The key is a pair of addresses. It works across instances because a prefab is parsed once,
    // so they all point at the same Value. Failures are cached like successes.
    auto [it, added] = decoded_.try_emplace({&f, &value});
    Decoded& v = it->second;
    if (!added) return v;
    // A component of its own, not the shared scratch one, since it must keep this value for later
    // copies.
    v.holder = type.create();
    try {
        f.set_value(*v.holder, value.to_json());
        v.ok = true;
    } catch (const std::exception& e) {
        v.error = e.what();
    }
    return v;
}

const FieldInfo* SceneBuilder::find_field(const ScriptType& type, std::string_view key) {
    // A name that is not found is cached as null, so repeated misses cost no second search.
    const auto [it, added] = fields_.try_emplace(FieldKey{&type, key}, nullptr);
    if (added) it->second = type.field(key);
    return it->second;
}

const ScriptType* SceneBuilder::find_type(std::string_view name) {
    // The null type leaves the name alone to tell the keys apart.
    const auto [it, added] = types_.try_emplace(FieldKey{nullptr, name}, nullptr);
    if (added) it->second = Registry::find(name);
    return it->second;
}

Component* SceneBuilder::scratch(const ScriptType& type) {
    auto& s = scratch_[&type];
    if (!s) s = type.create();
    return s.get();
}

}  // namespace engine::scene_detail

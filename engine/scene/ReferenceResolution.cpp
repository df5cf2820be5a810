// References in scene files, resolved in the draft tree: "/A/B" from the scene's top, "~/A/B"
// from the root of the prefab instance, "A/B" or "../A" from the component's own node, and
// "path#Type" for a component on that node.
#include "engine/scene/SceneBuilder.h"

namespace engine::scene_detail {

// An empty path gives the starting node. Going above a top-level node with ".." or naming a
// missing child ends the walk with null. Among children of the same name the first one is taken,
// without going back to try the others.
Draft* SceneBuilder::find_relative(Draft& from, std::string_view path) {
    Draft* cur = &from;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" and "A/B/" lead to the same node as "A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent;
            continue;
        }
        Draft* next = nullptr;
        for (Draft* c : cur->children)
            if (c->name == part) {
                next = c;
                break;
            }
        cur = next;
    }
    return cur;
}

// The first part picks a root and the rest is walked from there: "/A/B" finds root "A", then its
// child "B".
Draft* SceneBuilder::find_absolute(std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Draft* r : roots_)
        if (r->name == first)
            return slash == std::string_view::npos ? r : find_relative(*r, path.substr(slash + 1));
    return nullptr;
}

// "../Door#Hinge" splits into the path "../Door" and the type "Hinge"; "#Hinge" leaves an empty
// path, which means d itself. type_out points into the given text and is empty when there is no
// '#'.
Draft* SceneBuilder::resolve(Draft& d, std::string_view path, std::string_view& type_out) {
    const auto hash = path.find('#');
    type_out = hash == std::string_view::npos ? std::string_view{} : path.substr(hash + 1);
    if (hash != std::string_view::npos) path = path.substr(0, hash);
    if (path.substr(0, 2) == "~/" || path == "~") {
        // Outside a prefab, "~" means the top-level node above d.
        Draft* base = d.prefab_root ? d.prefab_root : &d;
        if (!d.prefab_root)
            while (base->parent) base = base->parent;
        return find_relative(*base, path.size() > 2 ? path.substr(2) : std::string_view{});
    }
    if (!path.empty() && path.front() == '/') return find_absolute(path);
    return find_relative(d, path);
}

// Asks the type's prototype, since no component exists yet while checking. The index counts all
// components of the draft, skipped ones included, so it also fits target.built.
const ScriptType* SceneBuilder::pick_component(Draft& target, std::string_view type_name, const FieldInfo& field,
                                 int* index_out) {
    for (std::size_t i = 0; i < target.components.size(); ++i) {
        const ScriptType* t = target.components[i].type;
        if (!t || !t->create) continue;
        if (!type_name.empty() && t->name != type_name) continue;
        if (field.accepts(t->prototype())) {
            if (index_out) *index_out = static_cast<int>(i);
            return t;
        }
    }
    return nullptr;
}

// Used by both passes: checking passes a null out, because nodes and components are not built
// until later.
bool SceneBuilder::check_ref(Draft& d, const FieldInfo& field, const Value& value, const FieldPlace& where, Object** out) {
    if (out) *out = nullptr;
    // Null is a valid reference and leaves the output null.
    if (value.is_null()) return true;
    if (!value.is_string()) {
        problem(d.file, Place::of(d), fmt::format("{}: a reference must be a path text or null", where.text()));
        return false;
    }
    std::string_view type_name;
    Draft* target = resolve(d, value.text(), type_name);
    if (!target) {
        problem(d.file, Place::of(d), fmt::format("{}: no node at \"{}\"", where.text(), value.text()));
        return false;
    }
    const bool wants_node = field.kind == FieldKind::NodeRef || field.kind == FieldKind::NodeRefArray;
    if (wants_node && type_name.empty()) {
        if (out) *out = target->node;
        return true;
    }
    int index = -1;
    if (wants_node) {
        problem(d.file, Place::of(d), fmt::format("{}: expects a node, not a component", where.text()));
        return false;
    }
    // Without a type in the text, the first component that the field accepts is taken.
    if (!pick_component(*target, type_name, field, &index)) {
        problem(d.file, Place::of(d),
                fmt::format("{}: node \"{}\" has no {} component this field can hold", where.text(),
                            draft_path(*target), type_name.empty() ? std::string_view("suitable") : type_name));
        return false;
    }
    if (out) *out = target->built[static_cast<std::size_t>(index)];
    return true;
}

}  // namespace engine::scene_detail

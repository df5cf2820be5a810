// Prefab expansion: a scene file's node tree with every prefab instance expanded in place
// (the prefab's root takes the instance's place, its keys and overrides applied over the
// prefab's), bounded in depth, in node count and against prefab cycles.
#include "engine/scene/SceneBuilder.h"

namespace engine::scene_detail {

namespace fs = std::filesystem;

// Drafts keep the file pointer, so the string must outlive them.
void SceneBuilder::expand_tree(const Value& nodes, const std::string* file) {
    for (const Value& n : nodes) {
        if (too_many_) break;
        roots_.push_back(expand(n, file, nullptr, nullptr, 1));
    }
}

// Returns a draft even after a problem, so callers can link the result without a null check; run
// gives up after expansion if anything was reported. For a prefab instance the draft comes from
// expanding the prefab's root, and this node's keys, children and overrides are then laid over it
// in that order.
Draft* SceneBuilder::expand(const Value& j, const std::string* file, Draft* parent, Draft* prefab_root, int depth) {
    // Adding at the end of a deque leaves earlier drafts where they are, which the parent, child
    // and prefab root pointers rely on. An instance's own draft stays in drafts_ unlinked once the
    // prefab's root replaces it.
    Draft* draft = &drafts_.emplace_back(&pool_);
    draft->parent = parent;
    draft->file = file;
    draft->prefab_root = prefab_root;
    // Once the limit is hit, calls still under way return here without reporting it again.
    if (too_many_) return draft;
    if (++node_count_ > SceneLoader::kMaxNodes) {
        too_many_ = true;
        problem(file, Place::parent_of(parent),
                fmt::format("more than {} nodes once prefabs are expanded", SceneLoader::kMaxNodes));
        return draft;
    }
    if (depth > SceneLoader::kMaxNodeDepth) {
        // The flag keeps this to one report per load and also ends the loops over children.
        if (!too_deep_)
            problem(file, Place::parent_of(parent),
                    fmt::format("nodes nested deeper than {} levels", SceneLoader::kMaxNodeDepth));
        too_deep_ = true;
        return draft;
    }
    if (!j.is_object()) {
        problem(file, Place::parent_of(parent), "a node must be an object");
        return draft;
    }
    const Value* name = j.find("name");
    // The draft has no name yet, so problems use the one in the file, or "?" when it gives none.
    const std::string_view name_hint = name && name->is_string() ? name->text() : std::string_view("?");
    const Place hint = Place::under(parent, name_hint);

    bool in_prefab = false;
    if (const Value* prefab_value = j.find("prefab")) {
        if (!prefab_value->is_string()) {
            problem(file, hint, "\"prefab\" must be a text");
            return draft;
        }
        const std::string_view prefab = prefab_value->text();
        // The stack holds only the prefabs now open. If A uses B and B uses A, the second A is
        // found and the text reads "A -> B -> A".
        if (std::find(prefab_stack_.begin(), prefab_stack_.end(), prefab) != prefab_stack_.end()) {
            std::string chain;
            for (const auto& p : prefab_stack_) (chain += p) += " -> ";
            problem(file, hint, fmt::format("prefab cycle: {}{}", chain, prefab));
            return draft;
        }
        // Prefabs whose roots are prefabs again stay at one depth; their chain is bounded too.
        if (prefab_stack_.size() >= static_cast<std::size_t>(SceneLoader::kMaxNodeDepth)) {
            problem(file, hint, fmt::format("prefabs nested deeper than {} levels", SceneLoader::kMaxNodeDepth));
            return draft;
        }
        // The reference stays valid while nested prefabs are added below, because a std::map does
        // not move its entries. Drafts also keep pointers to the path and into the document.
        const PrefabFile& pf = prefab_file(prefab);
        if (!pf.found) {
            problem(file, hint, fmt::format("prefab \"{}\" not found ({})", prefab, pf.path));
            return draft;
        }
        if (!pf.parsed) return draft;  // its problem was reported when it was read
        // The prefab's root takes this node's place.
        prefab_stack_.push_back(prefab);
        // The depth stays the same because the root replaces this node instead of going below it.
        // The name is on the stack only during this call, so two siblings may use the same prefab
        // without being taken for a cycle.
        draft = expand(pf.doc.root(), &pf.path, parent, nullptr, depth);
        prefab_stack_.pop_back();
        in_prefab = true;
    }

    Draft& d = *draft;
    if (in_prefab) {
        // Set before mark_prefab, which compares each child's prefab root with its parent's.
        // Setting the file back makes later problems on this node name the file that placed the
        // instance.
        d.prefab_root = &d;
        mark_prefab(d);
        d.file = file;
    }
    apply_keys(d, j, file, hint);
    // Tested after the keys are applied, since an instance may take its name from the prefab.
    if (d.name.empty()) problem(file, hint, "a node needs a \"name\"");
    const Value* children = j.find("children");
    if (children && !children->is_array()) problem(file, Place::of(d), "\"children\" must be an array");
    if (children && children->is_array()) {
        // A prefab's children are already in the list; those the instance adds follow them.
        d.children.reserve(d.children.size() + children->size());
        for (const Value& child : *children) {
            if (too_many_ || too_deep_) break;
            // Children added to an instance belong to that instance; others inherit the root
            // passed in, which is null for nodes of a prefab file until mark_prefab fills it.
            d.children.push_back(expand(child, file, &d, d.prefab_root == &d ? &d : prefab_root, depth + 1));
        }
    }
    // Comes last so that paths can reach the prefab's nodes as well as the children just added.
    apply_overrides(d, j, file);
    return draft;
}

// Serves both node objects and overrides. One walk over the members sorts the values into slots
// and reports unknown keys; the slots are then applied in a fixed order, whatever the order in the
// file. Keys that are not given leave the draft's value alone, which is how a prefab's values show
// through.
void SceneBuilder::apply_keys(Draft& d, const Value& j, const std::string* file, const Place& given) {
    // A renamed node's problems name it as it was found.
    Place renamed;
    if (given.node && j.find(kNodeKeyNames[kName])) renamed.fixed = given.text();
    const Place& place = renamed.fixed ? renamed : given;
    const Value* keys[kNodeKeys] = {};
    for (const Member* m = j.members_begin(); m != j.members_end(); ++m) {
        const int k = node_key(m->key);
        if (k < 0)
            problem(file, place, fmt::format("unknown key \"{}\"", m->key));
        else
            keys[k] = &m->value;
    }
    auto text = [&](NodeKey k, std::string& out) {
        const char* key = kNodeKeyNames[k].data();
        const Value* v = keys[k];
        if (!v) return;
        if (v->is_string())
            out.assign(v->text());
        else
            problem(file, place, fmt::format("\"{}\" must be a text", key));
    };
    text(kName, d.name);
    text(kTag, d.tag);
    if (const Value* active = keys[kActive]) {
        if (active->is_boolean())
            d.active = active->boolean();
        else
            problem(file, place, "\"active\" must be true or false");
    }
    auto vec = [&](NodeKey k, glm::vec3& out) {
        const char* key = kNodeKeyNames[k].data();
        const Value* v = keys[k];
        if (!v) return;
        // The range comes first, then the quick read. Only a value that the quick read refuses is
        // converted to JSON for the general decoder, which either accepts it or throws the message
        // to report.
        if (!narrow_integers(*v, file, place, [&] { return fmt::format("\"{}\"", key); })) return;
        if (plain_vec<3>(*v, out)) return;
        try {
            out = decode_value<glm::vec3>(v->to_json());
        } catch (const FieldValueError& e) {
            problem(file, place, fmt::format("\"{}\": {}", key, e.what()));
        }
    };
    vec(kPosition, d.position);
    vec(kRotation, d.rotation);
    vec(kScale, d.scale);
    if (const Value* components = keys[kComponents]) {
        if (!components->is_array()) {
            problem(file, place, "\"components\" must be an array");
        } else {
            d.components.reserve(d.components.size() + components->size());
            for (const Value& c : *components) {
                const Value* type = c.find("type");
                if (!type || !type->is_string()) {
                    problem(file, place, "a component needs a \"type\" text");
                    continue;
                }
                // A component of a type the node already has (from its prefab) is merged into it.
                DraftComponent* same = nullptr;
                // The search includes components added earlier in this loop, so two entries of one
                // type in the same array end up as one component.
                for (auto& existing : d.components)
                    if (existing.type_name == type->text()) {
                        same = &existing;
                        break;
                    }
                if (!same) {
                    same = &d.components.emplace_back(&pool_);
                    same->type_name = type->text();
                    // An unknown type is not reported here; check_fields does that later with the
                    // node's path.
                    same->type = find_type(same->type_name);
                }
                same->merge(c);
            }
        }
    }
}

void SceneBuilder::apply_overrides(Draft& d, const Value& j, const std::string* file) {
    const Value* overrides = j.find("overrides");
    if (!overrides) return;
    if (!overrides->is_object()) {
        problem(file, Place::of(d), "\"overrides\" must be an object");
        return;
    }
    for (const Member* m = overrides->members_begin(); m != overrides->members_end(); ++m) {
        // Paths are resolved with the names as they are now, so an override that renames "A" to
        // "B" makes later overrides in the same object use "B".
        Draft* target = find_relative(d, m->key);
        if (!target) {
            problem(file, Place::of(d), fmt::format("override of missing node \"{}\"", m->key));
            continue;
        }
        if (!m->value.is_object()) {
            problem(file, Place::of(d), fmt::format("override \"{}\" must be an object", m->key));
            continue;
        }
        apply_keys(*target, m->value, file, Place::of(*target));
    }
}

void SceneBuilder::mark_prefab(Draft& root) {
    std::vector<Draft*> todo{&root};
    while (!todo.empty()) {
        Draft* d = todo.back();
        todo.pop_back();
        for (Draft* c : d->children) {
            if (!c->prefab_root || c->prefab_root == d->prefab_root) c->prefab_root = &root;
            todo.push_back(c);
        }
    }
}

const PrefabFile& SceneBuilder::prefab_file(std::string_view name) {
    auto it = prefabs_.find(name);
    if (it != prefabs_.end()) return it->second;
    // The entry is made before reading, so a missing or broken file is not tried again. A missing
    // prefab is reported for each instance, a broken one only on the first read.
    PrefabFile& p = prefabs_[std::string(name)];
    const fs::path file = loader_.content_dir() / "prefabs" / (std::string(name) + ".json");
    p.path = file.string();
    p.found = read_text(file, p.text);
    if (p.found) p.parsed = parse(p.text, p.path, p.doc);
    // The text can be dropped only when parsing failed, because a parsed document points into it.
    if (!p.parsed) p.text = std::string();
    return p;
}

}  // namespace engine::scene_detail

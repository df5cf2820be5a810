#pragma once
// The scene loader's working tree: one draft per node once prefabs are expanded, with the
// component fields each sets, and the places problems are reported at.
#include "engine/core/Registry.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/LoadPool.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Node;

namespace scene_detail {

using content::Kind;
using content::Member;
using content::Value;

// One field a component sets: its key, the value in the document that set it last (the
// prefab's object, or one of the objects that override it), and the registered field it names
// (found when the fields are checked).
struct DraftField {
    std::string_view key;
    const Value* value = nullptr;
    const FieldInfo* info = nullptr;
};

// A component as its node ends up with it: its fields in key order. The documents outlive the
// load; nothing is copied from them. The drafts' containers take their memory from the load's
// pool, which is given back all at once.
struct DraftComponent {
    explicit DraftComponent(LoadPool* pool) : fields(pool) {}
    std::string_view type_name;
    const ScriptType* type = nullptr;  // null when no such type is registered
    PoolVector<DraftField> fields;

    // Later values win, as assigning each key of `object` into a merged copy would.
    void merge(const Value& object) {
        fields.reserve(fields.size() + object.size());
        for (const Member* m = object.members_begin(); m != object.members_end(); ++m) {
            if (m->key == "type") continue;
            const auto at = std::lower_bound(fields.begin(), fields.end(), m->key,
                                             [](const DraftField& f, std::string_view k) { return f.key < k; });
            if (at != fields.end() && at->key == m->key)
                at->value = &m->value;
            else
                fields.insert(at, DraftField{m->key, &m->value});
        }
    }
};

// One node of the expanded tree: prefabs already merged in.
struct Draft {
    explicit Draft(LoadPool* pool) : components(pool), children(pool), built(pool) {}
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
    PoolVector<DraftComponent> components;
    PoolVector<Draft*> children;
    Draft* parent = nullptr;
    Draft* prefab_root = nullptr;         // root of the prefab instance this node came from (or null)
    const std::string* file = nullptr;    // where it was written, for messages
    // Built objects.
    Node* node = nullptr;
    PoolVector<Component*> built;
};

inline std::string draft_path(const Draft& d) {
    std::size_t size = 0;
    for (const Draft* n = &d; n; n = n->parent) size += n->name.size() + 1;
    std::string p(size, '/');
    for (const Draft* n = &d; n; n = n->parent) {
        size -= n->name.size();
        p.replace(size, n->name.size(), n->name);
        --size;
    }
    return p;
}

// Where a problem is, made into text only when a problem is written: a node's own path, its
// parent's path with a name below it, or a path taken down earlier.
struct Place {
    const Draft* node = nullptr;
    const Draft* parent = nullptr;
    std::string_view name;
    bool below_parent = false;
    std::optional<std::string> fixed;

    static Place of(const Draft& d) {
        Place p;
        p.node = &d;
        return p;
    }
    static Place parent_of(const Draft* parent) {
        Place p;
        p.parent = parent;
        return p;
    }
    static Place under(const Draft* parent, std::string_view name) {
        Place p;
        p.parent = parent;
        p.name = name;
        p.below_parent = true;
        return p;
    }

    std::string text() const {
        if (fixed) return *fixed;
        if (node) return draft_path(*node);
        std::string p = parent ? draft_path(*parent) : "";
        if (below_parent) {
            p += '/';
            p += name;
        }
        return p;
    }
};

// A component field, for messages: "Type.field" or "Type.field[index]".
struct FieldPlace {
    std::string_view type;
    std::string_view key;
    long index = -1;
    std::string text() const {
        return index < 0 ? fmt::format("{}.{}", type, key) : fmt::format("{}.{}[{}]", type, key, index);
    }
};

// The scene's drafts parents first, in file order (the order nodes are built in).
std::vector<Draft*> in_tree_order(const std::vector<Draft*>& roots);

// A prefab file read and parsed once per load, however many instances use it.
struct PrefabFile {
    bool found = false;
    bool parsed = false;
    std::string path;
    std::string text;  // the document's texts point into it
    content::Document doc;
};

// The keys a node object may have, in one table so that one pass over an object finds them.
enum NodeKey { kName, kTag, kActive, kPosition, kRotation, kScale, kComponents, kChildren, kPrefab, kOverrides, kNodeKeys };
constexpr std::string_view kNodeKeyNames[kNodeKeys] = {"name",  "tag",        "active",   "position", "rotation",
                                                       "scale", "components", "children", "prefab",   "overrides"};
// The key's index in kNodeKeyNames, or -1.
int node_key(std::string_view key);

}  // namespace scene_detail
}  // namespace engine

#pragma once
// One load of one scene file, in four passes over a working tree of drafts:
//   1. expansion (PrefabExpansion.cpp): the node tree with every prefab instance expanded in
//      place, its own keys and overrides applied;
//   2. checking (FieldSetting.cpp): every component field checked against its type, and every
//      reference resolved in the tree (ReferenceResolution.cpp); nothing built yet;
//   3. building (SceneBuilder.cpp): nodes and components created, parents before children;
//   4. setting (FieldSetting.cpp): values and references into the built components, now that
//      every object a reference may point at exists.
// Every problem is collected with its file and node path; a load with problems builds nothing.
#include "engine/scene/SceneDraft.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneReading.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::scene_detail {

class SceneBuilder {
public:
    SceneBuilder(const SceneLoader& loader, std::vector<std::string>& problems) : loader_(loader), problems_(problems) {}

    // The scene, or null when the text has problems.
    std::unique_ptr<Scene> run(const std::string& text, const std::string& file, const std::string& name, int index);

    bool failed() const { return problem_count_ > 0; }
    std::size_t problem_count() const { return problem_count_; }
    // A last line for the problems beyond the shown ones.
    void finish(const std::string& file);

private:
    enum class FieldPass { Check, Set };

    void problem(const std::string& file, const std::string& path, const std::string& what);
    void problem(const std::string* file, const Place& place, const std::string& what) {
        problem(*file, place.text(), what);
    }
    // Reads a file's text into doc; false (and a problem) when it is no JSON.
    bool parse(const std::string& text, const std::string& file, content::Document& out);
    // Reports an integer beyond 32 bits in a value; true when there is none.
    template <class Where>
    bool narrow_integers(const Value& value, const std::string* file, const Place& place, const Where& where) {
        const Value* wide = wide_integer(value, todo_);
        if (!wide) return true;
        problem(file, place, fmt::format("{}: {} is beyond the 32-bit integer range", where(), wide->dump()));
        return false;
    }

    // Pass 1 (PrefabExpansion.cpp).
    void expand_tree(const Value& nodes, const std::string* file);
    // One node object and everything below it; a prefab instance's root takes the place of
    // the node that names it. Nesting is bounded by SceneLoader::kMaxNodeDepth.
    Draft* expand(const Value& j, const std::string* file, Draft* parent, Draft* prefab_root, int depth);
    // Reads the standard keys of a node object into a draft (overrides only what is given).
    void apply_keys(Draft& d, const Value& j, const std::string* file, const Place& given);
    void apply_overrides(Draft& d, const Value& j, const std::string* file);
    // Makes `root` the prefab root of the nodes below it that had none or shared their parent's.
    static void mark_prefab(Draft& root);
    // A prefab file read and parsed once per load, however many instances use it.
    const PrefabFile& prefab_file(std::string_view name);

    // References (ReferenceResolution.cpp).
    static Draft* find_relative(Draft& from, std::string_view path);
    Draft* find_absolute(std::string_view path);
    // Resolves a reference text from a component on node d to the node and component type it names.
    Draft* resolve(Draft& d, std::string_view path, std::string_view& type_out);
    // The component of that type (or, with no type, the first that the field accepts) on a draft.
    const ScriptType* pick_component(Draft& target, std::string_view type_name, const FieldInfo& field,
                                     int* index_out);
    // Checks one reference; with `out`, also returns the object to store.
    bool check_ref(Draft& d, const FieldInfo& field, const Value& value, const FieldPlace& where, Object** out);

    // Passes 2 and 4 (FieldSetting.cpp).
    void check_fields(const std::vector<Draft*>& drafts);
    void set_fields(const std::vector<Draft*>& drafts);
    // Goes through the fields a node's components set: checks them (FieldPass::Check, against
    // a scratch object), or stores the plain values or the references into the built objects.
    void visit_fields(Draft& d, FieldPass pass);
    // A value of a type with no plain decoder (a prefab's animation clips), decoded by the
    // field's own decoder once per load however many instances share it, into a component
    // that the built ones copy it from.
    struct Decoded {
        std::unique_ptr<Component> holder;
        bool ok = false;
        std::string error;
    };
    const Decoded& decode_once(const ScriptType& type, const FieldInfo& f, const Value& value);
    // A type's field by name, and a type by name, each looked up once per load (the names
    // point into the documents, which live as long as the builder).
    const FieldInfo* find_field(const ScriptType& type, std::string_view key);
    const ScriptType* find_type(std::string_view name);
    Component* scratch(const ScriptType& type);

    // Pass 3 (SceneBuilder.cpp).
    void build_nodes(const std::vector<Draft*>& drafts, Scene& scene);

    struct FieldKey {
        const ScriptType* type;
        std::string_view name;
        bool operator==(const FieldKey&) const = default;
    };
    struct FieldKeyHash {
        std::size_t operator()(const FieldKey& k) const {
            return std::hash<const void*>()(k.type) * 31 + std::hash<std::string_view>()(k.name);
        }
    };

    const SceneLoader& loader_;
    std::vector<std::string>& problems_;
    std::size_t problem_count_ = 0;
    LoadPool pool_{std::size_t{256} << 10};
    std::deque<Draft, PoolAllocator<Draft>> drafts_{PoolAllocator<Draft>(&pool_)};  // every draft of the load
    std::vector<Draft*> roots_;
    std::map<const ScriptType*, std::unique_ptr<Component>> scratch_;
    std::unordered_map<FieldKey, const FieldInfo*, FieldKeyHash> fields_;
    std::unordered_map<FieldKey, const ScriptType*, FieldKeyHash> types_;
    std::map<std::pair<const FieldInfo*, const Value*>, Decoded> decoded_;
    std::map<std::string, PrefabFile, std::less<>> prefabs_;
    std::vector<std::string_view> prefab_stack_;  // the prefabs being expanded, outermost first
    std::vector<const Value*> todo_;              // scratch space for walking values
    std::vector<Object*> refs_;                   // scratch space for arrays of references
    int node_count_ = 0;
    bool too_many_ = false;
    bool too_deep_ = false;
};

}  // namespace engine::scene_detail

#include "engine/scene/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

bool read_text(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Line and column (1-based) of a byte offset, for syntax errors.
std::pair<int, int> line_column(const std::string& text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

// Checks the nesting of arrays and objects before the parser builds anything, so that no
// later step (copying, printing, freeing a value) walks a tree deeper than kMaxNesting.
// Returns the byte offset of the first bracket past the limit, or npos.
std::size_t too_deep_at(const std::string& text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// The library's own tree builder, keeping the reader's position of the first error instead of
// throwing (a number beyond double range is reported as an error too, with its place).
class PositionedParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit PositionedParser(Json& root) : json_sax_dom_parser(root, false) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        error = e.what();
        syntax = e.id < 400;  // parse_error ids are 1xx; out_of_range 4xx
        // A syntax error points at the character that broke it, a number at its first digit.
        error_at = syntax ? (position == 0 ? 0 : position - 1) : position - std::min(position, token.size());
        return false;
    }
    std::size_t error_at = 0;
    std::string error;
    bool syntax = true;
};

// The first integer in a value that does not fit 32 bits (content never needs one; the
// library would otherwise wrap it silently). Walks without recursion.
const Json* wide_integer(const Json& value) {
    std::vector<const Json*> todo{&value};
    while (!todo.empty()) {
        const Json* v = todo.back();
        todo.pop_back();
        if (v->is_number_unsigned()) {
            if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) return v;
        } else if (v->is_number_integer()) {
            const std::int64_t i = v->get<std::int64_t>();
            if (i < INT32_MIN || i > INT32_MAX) return v;
        } else if (v->is_structured()) {
            for (const auto& e : *v) todo.push_back(&e);
        }
    }
    return nullptr;
}

// A component as its node ends up with it: its fields ("type" among them) in key order, each
// pointing at the value in the document that set it last (the prefab's object, or one of the
// objects that override it). The documents outlive the load; nothing is copied from them.
struct DraftComponent {
    std::vector<std::pair<std::string_view, const Json*>> fields;

    const Json& type_value() const { return *find("type"); }
    std::string type() const { return type_value().get<std::string>(); }
    const Json* find(std::string_view key) const {
        const auto at = lower(key);
        return at != fields.end() && at->first == key ? at->second : nullptr;
    }
    // Later values win, as assigning each key of `object` into a merged copy would.
    void merge(const Json& object) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string_view key = it.key();
            const auto at = lower(key);
            if (at != fields.end() && at->first == key)
                at->second = &it.value();
            else
                fields.insert(at, {key, &it.value()});
        }
    }

private:
    using Fields = std::vector<std::pair<std::string_view, const Json*>>;
    Fields::iterator lower(std::string_view key) {
        return std::lower_bound(fields.begin(), fields.end(), key,
                                [](const auto& f, std::string_view k) { return f.first < k; });
    }
    Fields::const_iterator lower(std::string_view key) const {
        return std::lower_bound(fields.begin(), fields.end(), key,
                                [](const auto& f, std::string_view k) { return f.first < k; });
    }
};

// One node of the expanded tree: prefabs already merged in.
struct Draft {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
    std::vector<DraftComponent> components;
    std::vector<std::unique_ptr<Draft>> children;
    Draft* parent = nullptr;
    Draft* prefab_root = nullptr;  // root of the prefab instance this node came from (or null)
    std::string file;              // where it was written, for messages
    // Built objects.
    Node* node = nullptr;
    std::vector<Component*> built;
};

std::string draft_path(const Draft& d) {
    std::string p;
    for (const Draft* n = &d; n; n = n->parent) p.insert(0, "/" + n->name);
    return p;
}

// The scene's drafts parents first, in file order (the order nodes are built in).
std::vector<Draft*> in_tree_order(const std::vector<std::unique_ptr<Draft>>& roots) {
    std::vector<Draft*> out, todo;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.push_back(it->get());
    while (!todo.empty()) {
        Draft* d = todo.back();
        todo.pop_back();
        out.push_back(d);
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) todo.push_back(it->get());
    }
    return out;
}

// A prefab file read and parsed once per load, however many instances use it.
struct PrefabFile {
    bool found = false;
    bool parsed = false;
    std::string path;
    Json json;
};

class Builder {
public:
    Builder(const SceneLoader& loader, std::vector<std::string>& problems) : loader_(loader), problems_(problems) {}

    void problem(const std::string& file, const std::string& path, const std::string& what) {
        ++problem_count_;
        if (problem_count_ > SceneLoader::kMaxProblems) return;
        std::string line = fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what);
        if (line.size() > SceneLoader::kMaxProblemChars) {
            std::size_t cut = SceneLoader::kMaxProblemChars;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
            line.resize(cut);
            line += "...";
        }
        problems_.push_back(std::move(line));
    }
    bool failed() const { return problem_count_ > 0; }
    std::size_t problem_count() const { return problem_count_; }
    // A last line for the problems beyond the shown ones.
    void finish(const std::string& file) {
        if (problem_count_ > SceneLoader::kMaxProblems)
            problems_.push_back(fmt::format("{}: /: {} more problems not shown", file,
                                            problem_count_ - SceneLoader::kMaxProblems));
    }

    bool parse(const std::string& text, const std::string& file, Json& out) {
        const std::size_t deep = too_deep_at(text, SceneLoader::kMaxNesting);
        if (deep != std::string::npos) {
            const auto [line, col] = line_column(text, deep);
            problem(file, "", fmt::format("values nested deeper than {} levels at line {}, column {}",
                                          SceneLoader::kMaxNesting, line, col));
            return false;
        }
        try {
            PositionedParser parser(out);
            if (Json::sax_parse(text, &parser) && parser.error.empty()) return true;
            const auto [line, col] = line_column(text, parser.error_at);
            problem(file, "", fmt::format("{} at line {}, column {}: {}",
                                          parser.syntax ? "syntax error" : "number out of range", line, col,
                                          parser.error));
        } catch (const std::exception& e) {
            problem(file, "", fmt::format("cannot read the file: {}", e.what()));
        }
        out = Json();
        return false;
    }

    // Reports an integer beyond 32 bits in a value; true when there is none.
    bool narrow_integers(const Json& value, const std::string& file, const std::string& path,
                         const std::string& where) {
        const Json* wide = wide_integer(value);
        if (!wide) return true;
        problem(file, path, fmt::format("{}: {} is beyond the 32-bit integer range", where, wide->dump()));
        return false;
    }

    // Reads the standard keys of a node object into a draft (overrides only what is given).
    void apply_keys(Draft& d, const Json& j, const std::string& file, const std::string& path) {
        static const std::set<std::string> known = {"name",  "tag",        "active",   "position", "rotation",
                                                    "scale", "components", "children", "prefab",   "overrides"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) problem(file, path, fmt::format("unknown key \"{}\"", it.key()));
        auto text = [&](const char* key, std::string& out) {
            if (!j.contains(key)) return;
            if (j[key].is_string())
                out = j[key].get<std::string>();
            else
                problem(file, path, fmt::format("\"{}\" must be a text", key));
        };
        text("name", d.name);
        text("tag", d.tag);
        if (j.contains("active")) {
            if (j["active"].is_boolean())
                d.active = j["active"].get<bool>();
            else
                problem(file, path, "\"active\" must be true or false");
        }
        auto vec = [&](const char* key, glm::vec3& out) {
            if (!j.contains(key)) return;
            if (!narrow_integers(j[key], file, path, fmt::format("\"{}\"", key))) return;
            try {
                out = decode_value<glm::vec3>(j[key]);
            } catch (const FieldValueError& e) {
                problem(file, path, fmt::format("\"{}\": {}", key, e.what()));
            }
        };
        vec("position", d.position);
        vec("rotation", d.rotation);
        vec("scale", d.scale);
        if (j.contains("components")) {
            if (!j["components"].is_array()) {
                problem(file, path, "\"components\" must be an array");
            } else {
                for (const auto& c : j["components"]) {
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        problem(file, path, "a component needs a \"type\" text");
                        continue;
                    }
                    // A component of a type the node already has (from its prefab) is merged into it.
                    DraftComponent* same = nullptr;
                    for (auto& existing : d.components)
                        if (existing.type_value() == c["type"]) {
                            same = &existing;
                            break;
                        }
                    if (!same) same = &d.components.emplace_back();
                    same->merge(c);
                }
            }
        }
    }

    const PrefabFile& prefab_file(const std::string& name) {
        auto [it, added] = prefabs_.try_emplace(name);
        PrefabFile& p = it->second;
        if (!added) return p;
        const fs::path file = loader_.content_dir() / "prefabs" / (name + ".json");
        p.path = file.string();
        std::string text;
        p.found = read_text(file, text);
        if (p.found) p.parsed = parse(text, p.path, p.json);
        return p;
    }

    // Pass 1: the scene's node tree with every prefab instance expanded in place, its own keys
    // and overrides applied. Depth is data here, so the walk keeps its own stack.
    void expand_tree(const Json& nodes, const std::string& file) {
        for (const auto& n : nodes) {
            if (too_many_) break;
            roots.emplace_back();
            expand(n, file, &roots.back());
        }
    }

    // Pass 2: every component field checked against its type, references resolved in the
    // tree, nothing built yet.
    void check_fields(const std::vector<Draft*>& drafts) {
        for (Draft* d : drafts) visit_fields(*d, FieldPass::Check);
    }

    // Pass 3: nodes and components created, parents before children.
    void build_nodes(const std::vector<Draft*>& drafts, Scene& scene) {
        for (Draft* d : drafts) {
            auto node = std::make_unique<Node>(d->name);
            node->set_tag(d->tag);
            node->set_active(d->active);
            node->local_position = d->position;
            node->local_rotation = quat_from_euler_degrees(d->rotation);
            node->local_scale = d->scale;
            for (const auto& dc : d->components) {
                const ScriptType* type = Registry::find(dc.type());
                d->built.push_back(&node->add_component(type->instantiate()));
            }
            d->node = node.get();
            if (d->parent)
                d->parent->node->add_child(std::move(node));
            else
                scene.add_root(std::move(node));
        }
    }

    // Pass 4: plain values into the built components.
    void set_values(const std::vector<Draft*>& drafts) {
        for (Draft* d : drafts) visit_fields(*d, FieldPass::SetValues);
    }

    // Pass 5: references, once every object they may point at exists.
    void set_references(const std::vector<Draft*>& drafts) {
        for (Draft* d : drafts) visit_fields(*d, FieldPass::SetReferences);
    }

    std::unique_ptr<Scene> run(const std::string& text, const std::string& file, const std::string& name, int index) {
        Json j;
        if (!parse(text, file, j)) return nullptr;
        if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array()) {
            problem(file, "", "a scene file needs a \"nodes\" array");
            return nullptr;
        }
        expand_tree(j["nodes"], file);
        if (failed()) return nullptr;
        const std::vector<Draft*> drafts = in_tree_order(roots);
        check_fields(drafts);
        if (failed()) return nullptr;
        auto scene = std::make_unique<Scene>(name, index);
        build_nodes(drafts, *scene);
        set_values(drafts);
        set_references(drafts);
        if (failed()) return nullptr;
        return scene;
    }

    std::vector<std::unique_ptr<Draft>> roots;

private:
    enum class FieldPass { Check, SetValues, SetReferences };

    // One node object of a file being expanded: where it goes, and how far it has got.
    struct Step {
        Step(const Json* json, std::string file, Draft* parent, Draft* prefab_root, int depth,
             std::unique_ptr<Draft>* out)
            : json(json), file(std::move(file)), parent(parent), prefab_root(prefab_root), depth(depth), out(out) {}
        const Json* json;
        std::string file;
        Draft* parent;
        Draft* prefab_root;
        int depth;
        std::unique_ptr<Draft>* out;  // filled when the step is done
        enum Stage { Start, AfterPrefab, Children, Finish } stage = Start;
        std::unique_ptr<Draft> draft;
        bool in_prefab = false;
        std::size_t next_child = 0;
        std::string path_hint;
    };

    void expand(const Json& top, const std::string& file, std::unique_ptr<Draft>* out) {
        std::deque<Step> steps;  // a deque: pushing keeps the references to earlier steps valid
        steps.emplace_back(&top, file, nullptr, nullptr, 1, out);
        while (!steps.empty()) {
            Step& s = steps.back();
            const Json& j = *s.json;
            auto done = [&] {
                *s.out = std::move(s.draft);
                steps.pop_back();
            };
            switch (s.stage) {
                case Step::Start: {
                    s.draft = std::make_unique<Draft>();
                    Draft& d = *s.draft;
                    d.parent = s.parent;
                    d.file = s.file;
                    d.prefab_root = s.prefab_root;
                    const std::string parent_path = s.parent ? draft_path(*s.parent) : "";
                    if (too_many_) {
                        done();
                        break;
                    }
                    if (++node_count_ > SceneLoader::kMaxNodes) {
                        too_many_ = true;
                        problem(s.file, parent_path,
                                fmt::format("more than {} nodes once prefabs are expanded", SceneLoader::kMaxNodes));
                        done();
                        break;
                    }
                    if (s.depth > SceneLoader::kMaxNodeDepth) {
                        if (!too_deep_)
                            problem(s.file, parent_path,
                                    fmt::format("nodes nested deeper than {} levels", SceneLoader::kMaxNodeDepth));
                        too_deep_ = true;
                        done();
                        break;
                    }
                    if (!j.is_object()) {
                        problem(s.file, parent_path, "a node must be an object");
                        done();
                        break;
                    }
                    const auto name = j.find("name");
                    s.path_hint = parent_path + "/" + (name != j.end() && name->is_string() ? name->get<std::string>() : "?");
                    s.stage = Step::AfterPrefab;
                    if (!j.contains("prefab")) break;
                    if (!j["prefab"].is_string()) {
                        problem(s.file, s.path_hint, "\"prefab\" must be a text");
                        done();
                        break;
                    }
                    const std::string prefab = j["prefab"].get<std::string>();
                    if (std::find(prefab_stack_.begin(), prefab_stack_.end(), prefab) != prefab_stack_.end()) {
                        std::string chain;
                        for (const auto& p : prefab_stack_) chain += p + " -> ";
                        problem(s.file, s.path_hint, fmt::format("prefab cycle: {}{}", chain, prefab));
                        done();
                        break;
                    }
                    const PrefabFile& pf = prefab_file(prefab);
                    if (!pf.found) {
                        problem(s.file, s.path_hint, fmt::format("prefab \"{}\" not found ({})", prefab, pf.path));
                        done();
                        break;
                    }
                    if (!pf.parsed) {  // its problem was reported when it was read
                        done();
                        break;
                    }
                    prefab_stack_.push_back(prefab);
                    s.in_prefab = true;
                    // The prefab's root takes this node's place; its result replaces the draft.
                    steps.emplace_back(&pf.json, pf.path, s.parent, nullptr, s.depth, &s.draft);
                    break;
                }
                case Step::AfterPrefab: {
                    Draft& d = *s.draft;
                    if (s.in_prefab) {
                        prefab_stack_.pop_back();
                        d.prefab_root = &d;
                        mark_prefab(d);
                        d.file = s.file;
                    }
                    apply_keys(d, j, s.file, s.path_hint);
                    if (d.name.empty()) problem(s.file, s.path_hint, "a node needs a \"name\"");
                    if (j.contains("children") && !j["children"].is_array())
                        problem(s.file, draft_path(d), "\"children\" must be an array");
                    s.stage = Step::Children;
                    break;
                }
                case Step::Children: {
                    Draft& d = *s.draft;
                    const auto children = j.find("children");
                    if (too_many_ || too_deep_ || children == j.end() || !children->is_array() ||
                        s.next_child >= children->size()) {
                        s.stage = Step::Finish;
                        break;
                    }
                    d.children.emplace_back();
                    std::unique_ptr<Draft>* slot = &d.children.back();
                    steps.emplace_back(&(*children)[s.next_child++], s.file, &d,
                                       d.prefab_root == &d ? &d : s.prefab_root, s.depth + 1, slot);
                    break;
                }
                case Step::Finish: {
                    apply_overrides(*s.draft, j, s.file);
                    done();
                    break;
                }
            }
        }
    }

    void apply_overrides(Draft& d, const Json& j, const std::string& file) {
        if (!j.contains("overrides")) return;
        const std::string path = draft_path(d);
        if (!j["overrides"].is_object()) {
            problem(file, path, "\"overrides\" must be an object");
            return;
        }
        for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
            Draft* target = find_relative(d, it.key());
            if (!target) {
                problem(file, path, fmt::format("override of missing node \"{}\"", it.key()));
                continue;
            }
            if (!it.value().is_object()) {
                problem(file, path, fmt::format("override \"{}\" must be an object", it.key()));
                continue;
            }
            apply_keys(*target, it.value(), file, draft_path(*target));
        }
    }

    // Makes `root` the prefab root of the nodes below it that had none or shared their
    // parent's.
    static void mark_prefab(Draft& root) {
        std::vector<Draft*> todo{&root};
        while (!todo.empty()) {
            Draft* d = todo.back();
            todo.pop_back();
            for (auto& c : d->children) {
                if (!c->prefab_root || c->prefab_root == d->prefab_root) c->prefab_root = &root;
                todo.push_back(c.get());
            }
        }
    }

    static Draft* find_relative(Draft& from, std::string_view path) {
        Draft* cur = &from;
        while (!path.empty() && cur) {
            const auto slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                cur = cur->parent;
                continue;
            }
            Draft* next = nullptr;
            for (auto& c : cur->children)
                if (c->name == part) {
                    next = c.get();
                    break;
                }
            cur = next;
        }
        return cur;
    }

    Draft* find_absolute(std::string_view path) {
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (auto& r : roots)
            if (r->name == first)
                return slash == std::string_view::npos ? r.get() : find_relative(*r, path.substr(slash + 1));
        return nullptr;
    }

    // Resolves a reference text from a component on node d to the node and component type it names.
    Draft* resolve(Draft& d, const std::string& ref, std::string& type_out) {
        std::string path = ref;
        const auto hash = path.find('#');
        type_out = hash == std::string::npos ? "" : path.substr(hash + 1);
        if (hash != std::string::npos) path.resize(hash);
        if (path.rfind("~/", 0) == 0 || path == "~") {
            Draft* base = d.prefab_root ? d.prefab_root : &d;
            if (!d.prefab_root)
                while (base->parent) base = base->parent;
            return find_relative(*base, path.size() > 2 ? std::string_view(path).substr(2) : std::string_view{});
        }
        if (!path.empty() && path.front() == '/') return find_absolute(path);
        return find_relative(d, path);
    }

    // The component of that type (or, with no type, the first that the field accepts) on a draft.
    const ScriptType* pick_component(Draft& target, const std::string& type_name, const FieldInfo& field,
                                     int* index_out) {
        for (std::size_t i = 0; i < target.components.size(); ++i) {
            const ScriptType* t = Registry::find(target.components[i].type());
            if (!t || !t->create) continue;
            if (!type_name.empty() && t->name != type_name) continue;
            if (field.accepts(t->prototype())) {
                if (index_out) *index_out = static_cast<int>(i);
                return t;
            }
        }
        return nullptr;
    }

    // Checks one reference; when `build` is set, also returns the object to store.
    bool check_ref(Draft& d, const FieldInfo& field, const Json& value, const std::string& where, Object** out) {
        if (out) *out = nullptr;
        if (value.is_null()) return true;
        if (!value.is_string()) {
            problem(d.file, draft_path(d), fmt::format("{}: a reference must be a path text or null", where));
            return false;
        }
        std::string type_name;
        Draft* target = resolve(d, value.get<std::string>(), type_name);
        if (!target) {
            problem(d.file, draft_path(d), fmt::format("{}: no node at \"{}\"", where, value.get<std::string>()));
            return false;
        }
        const bool wants_node = field.kind == FieldKind::NodeRef || field.kind == FieldKind::NodeRefArray;
        if (wants_node && type_name.empty()) {
            if (out) *out = target->node;
            return true;
        }
        int index = -1;
        if (wants_node) {
            problem(d.file, draft_path(d), fmt::format("{}: expects a node, not a component", where));
            return false;
        }
        if (!pick_component(*target, type_name, field, &index)) {
            problem(d.file, draft_path(d),
                    fmt::format("{}: node \"{}\" has no {} component this field can hold", where, draft_path(*target),
                                type_name.empty() ? std::string("suitable") : type_name));
            return false;
        }
        if (out) *out = target->built[static_cast<std::size_t>(index)];
        return true;
    }

    // Goes through the fields a node's components set: checks them (FieldPass::Check, against
    // a scratch object), or stores the plain values or the references into the built objects.
    void visit_fields(Draft& d, FieldPass pass) {
        const bool build = pass != FieldPass::Check;
        for (std::size_t ci = 0; ci < d.components.size(); ++ci) {
            const DraftComponent& dc = d.components[ci];
            const std::string type_name = dc.type();
            const ScriptType* type = Registry::find(type_name);
            if (!type || !type->create) {
                if (!build) problem(d.file, draft_path(d), fmt::format("unknown component type \"{}\"", type_name));
                continue;
            }
            Component* target = build ? d.built[ci] : scratch(*type);
            for (const auto& [key, value_at] : dc.fields) {
                const Json& value = *value_at;
                if (key == "type") continue;
                const std::string where = fmt::format("{}.{}", type_name, key);
                if (key == "enabled") {
                    if (!value.is_boolean())
                        problem(d.file, draft_path(d), where + ": expected true or false");
                    else if (build)
                        target->set_enabled(value.get<bool>());
                    continue;
                }
                const FieldInfo* f = type->field(key);
                if (!f) {
                    if (!build) problem(d.file, draft_path(d), fmt::format("{}: no such field", where));
                    continue;
                }
                switch (f->kind) {
                    case FieldKind::Value:
                        if (pass == FieldPass::SetReferences) break;
                        if (!build && !narrow_integers(value, d.file, draft_path(d), where)) break;
                        try {
                            f->set_value(*target, value);
                        } catch (const std::exception& e) {
                            problem(d.file, draft_path(d), fmt::format("{}: {}", where, e.what()));
                        }
                        break;
                    case FieldKind::NodeRef:
                    case FieldKind::ComponentRef: {
                        if (pass == FieldPass::SetValues) break;
                        Object* o = nullptr;
                        if (check_ref(d, *f, value, where, build ? &o : nullptr) && build) f->set_ref(*target, o);
                        break;
                    }
                    case FieldKind::NodeRefArray:
                    case FieldKind::ComponentRefArray: {
                        if (pass == FieldPass::SetValues) break;
                        if (!value.is_array()) {
                            problem(d.file, draft_path(d), where + ": expected an array of references");
                            break;
                        }
                        std::vector<Object*> objs;
                        for (std::size_t i = 0; i < value.size(); ++i) {
                            Object* o = nullptr;
                            check_ref(d, *f, value[i], fmt::format("{}[{}]", where, i), build ? &o : nullptr);
                            objs.push_back(o);
                        }
                        if (build) f->set_refs(*target, objs);
                        break;
                    }
                }
            }
        }
    }

    Component* scratch(const ScriptType& type) {
        auto& s = scratch_[type.name];
        if (!s) s = type.create();
        return s.get();
    }

    const SceneLoader& loader_;
    std::vector<std::string>& problems_;
    std::size_t problem_count_ = 0;
    std::map<std::string, std::unique_ptr<Component>> scratch_;
    std::map<std::string, PrefabFile> prefabs_;
    std::vector<std::string> prefab_stack_;  // the prefabs being expanded, outermost first
    int node_count_ = 0;
    bool too_many_ = false;
    bool too_deep_ = false;
};

}  // namespace

SceneLoader::SceneLoader(std::filesystem::path content_dir) : content_dir_(std::move(content_dir)) {}

std::vector<std::string> SceneLoader::read_scene_list() const {
    const fs::path file = content_dir_ / "scene_list.json";
    std::string text;
    if (!read_text(file, text)) {
        Log::errorf("{}: cannot read the scene list", file.string());
        return {};
    }
    try {
        const Json j = Json::parse(text);
        std::vector<std::string> names;
        for (const auto& n : j.at("scenes")) names.push_back(n.get<std::string>());
        return names;
    } catch (const std::exception& e) {
        Log::errorf("{}: {}", file.string(), e.what());
        return {};
    }
}

std::map<std::string, std::string> SceneLoader::read_scene_aliases() const {
    const fs::path file = content_dir_ / "scene_list.json";
    std::string text;
    if (!read_text(file, text)) return {};
    std::map<std::string, std::string> aliases;
    try {
        const Json j = Json::parse(text);
        if (!j.contains("aliases")) return {};
        const std::vector<std::string> names = read_scene_list();
        for (auto it = j.at("aliases").begin(); it != j.at("aliases").end(); ++it) {
            const std::string target = it.value().get<std::string>();
            if (std::find(names.begin(), names.end(), it.key()) != names.end())
                Log::errorf("{}: alias \"{}\" is already a listed scene", file.string(), it.key());
            else if (std::find(names.begin(), names.end(), target) == names.end())
                Log::errorf("{}: alias \"{}\" stands for \"{}\", which is not in the list", file.string(), it.key(),
                            target);
            else
                aliases[it.key()] = target;
        }
    } catch (const std::exception& e) {
        Log::errorf("{}: aliases: {}", file.string(), e.what());
        return {};
    }
    return aliases;
}

void SceneLoader::install(Engine& engine) const {
    std::vector<std::string> names = read_scene_list();
    const std::size_t listed = names.size();
    const std::map<std::string, std::string> aliases = read_scene_aliases();
    for (const auto& [alias, target] : aliases) names.push_back(alias);
    engine.set_scene_list(names);
    const SceneLoader copy = *this;
    engine.set_scene_factory([copy, names, listed, aliases](const std::string& asked, int asked_index) {
        std::string name = asked;
        int index = asked_index;
        if (const auto it = aliases.find(asked); it != aliases.end()) {
            name = it->second;
            index = static_cast<int>(std::find(names.begin(), names.begin() + static_cast<long>(listed), name) -
                                     names.begin());
        }
        return copy.load_file(copy.content_dir() / "scenes" / (name + ".json"), name, index);
    });
}

std::unique_ptr<Scene> SceneLoader::load_file(const fs::path& file, const std::string& name, int index,
                                              std::vector<std::string>* problems) const {
    std::string text;
    if (!read_text(file, text)) {
        const std::string line = fmt::format("{}: /: cannot read the scene file", file.string());
        if (problems)
            problems->push_back(line);
        else
            Log::error(line);
        return nullptr;
    }
    return load_text(text, file.string(), name, index, problems);
}

std::unique_ptr<Scene> SceneLoader::load_text(const std::string& text, const std::string& file,
                                              const std::string& name, int index,
                                              std::vector<std::string>* problems) const {
    std::vector<std::string> local;
    std::vector<std::string>& out = problems ? *problems : local;
    const std::size_t before = out.size();
    Builder b(*this, out);
    auto scene = b.run(text, file, name, index);
    b.finish(file);
    if (!problems)
        for (std::size_t i = before; i < out.size(); ++i) Log::error(out[i]);
    if (!scene && b.failed())
        Log::errorf("scene \"{}\" not loaded: {} problem(s) in {}", name, b.problem_count(), file);
    return scene;
}

}  // namespace engine

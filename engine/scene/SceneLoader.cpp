#include "engine/scene/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/ContentDocument.h"
#include "engine/scene/LoadPool.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>

namespace engine {
namespace {

namespace fs = std::filesystem;

bool read_text(const fs::path& file, std::string& out) {
    // What cannot be read after opening reads as an empty or cut text, which the parser reports.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    out.clear();
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) out.reserve(static_cast<std::size_t>(size));
        std::rewind(f);
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, got);
    std::fclose(f);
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

using content::Kind;
using content::Member;
using content::Value;

// The first integer in a value that does not fit 32 bits (content never needs one; the
// library would otherwise wrap it silently). Walks without recursion; `todo` is scratch space.
const Value* wide_integer(const Value& value, std::vector<const Value*>& todo) {
    auto wide = [](const Value& v) {
        if (v.kind() == Kind::Unsigned) return v.unsigned_integer() > static_cast<std::uint64_t>(INT32_MAX);
        if (v.kind() == Kind::Integer) return v.integer() < INT32_MIN || v.integer() > INT32_MAX;
        return false;
    };
    if (!value.is_structured()) return wide(value) ? &value : nullptr;
    todo.clear();
    todo.push_back(&value);
    while (!todo.empty()) {
        const Value* v = todo.back();
        todo.pop_back();
        if (wide(*v)) return v;
        if (v->is_array())
            for (const Value& e : *v) todo.push_back(&e);
        else if (v->is_object())
            for (const Member* m = v->members_begin(); m != v->members_end(); ++m) todo.push_back(&m->value);
    }
    return nullptr;
}

template <int N>
bool plain_vec(const Value& v, glm::vec<N, float>& out) {
    if (!v.is_array() || v.size() != N) return false;
    glm::vec<N, float> r;
    for (int i = 0; i < N; ++i) {
        const Value& e = v[static_cast<std::size_t>(i)];
        if (!e.is_number()) return false;
        r[i] = e.as_float();
    }
    out = r;
    return true;
}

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
bool plain_item(const Value& v, glm::vec3& out) { return plain_vec<3>(v, out); }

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

std::string draft_path(const Draft& d) {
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
std::vector<Draft*> in_tree_order(const std::vector<Draft*>& roots) {
    std::vector<Draft*> out, todo;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) todo.push_back(*it);
    while (!todo.empty()) {
        Draft* d = todo.back();
        todo.pop_back();
        out.push_back(d);
        for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) todo.push_back(*it);
    }
    return out;
}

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
int node_key(std::string_view key) {
    for (int k = 0; k < kNodeKeys; ++k)
        if (kNodeKeyNames[k] == key) return k;
    return -1;
}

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
    void problem(const std::string* file, const Place& place, const std::string& what) {
        problem(*file, place.text(), what);
    }
    bool failed() const { return problem_count_ > 0; }
    std::size_t problem_count() const { return problem_count_; }
    // A last line for the problems beyond the shown ones.
    void finish(const std::string& file) {
        if (problem_count_ > SceneLoader::kMaxProblems)
            problems_.push_back(fmt::format("{}: /: {} more problems not shown", file,
                                            problem_count_ - SceneLoader::kMaxProblems));
    }

    bool parse(const std::string& text, const std::string& file, content::Document& out) {
        if (out.parse(text, SceneLoader::kMaxNesting)) return true;
        // The document's reader only refuses; the library's says what is wrong and where.
        const std::size_t deep = too_deep_at(text, SceneLoader::kMaxNesting);
        if (deep != std::string::npos) {
            const auto [line, col] = line_column(text, deep);
            problem(file, "", fmt::format("values nested deeper than {} levels at line {}, column {}",
                                          SceneLoader::kMaxNesting, line, col));
            return false;
        }
        try {
            Json j;
            PositionedParser parser(j);
            if (Json::sax_parse(text, &parser) && parser.error.empty()) {
                out.assign(j);  // read by the library after all
                return true;
            }
            const auto [line, col] = line_column(text, parser.error_at);
            problem(file, "", fmt::format("{} at line {}, column {}: {}",
                                          parser.syntax ? "syntax error" : "number out of range", line, col,
                                          parser.error));
        } catch (const std::exception& e) {
            problem(file, "", fmt::format("cannot read the file: {}", e.what()));
        }
        out.clear();
        return false;
    }

    // Reports an integer beyond 32 bits in a value; true when there is none.
    template <class Where>
    bool narrow_integers(const Value& value, const std::string* file, const Place& place, const Where& where) {
        const Value* wide = wide_integer(value, todo_);
        if (!wide) return true;
        problem(file, place, fmt::format("{}: {} is beyond the 32-bit integer range", where(), wide->dump()));
        return false;
    }

    // Reads the standard keys of a node object into a draft (overrides only what is given).
    void apply_keys(Draft& d, const Value& j, const std::string* file, const Place& given) {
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
                    for (auto& existing : d.components)
                        if (existing.type_name == type->text()) {
                            same = &existing;
                            break;
                        }
                    if (!same) {
                        same = &d.components.emplace_back(&pool_);
                        same->type_name = type->text();
                        same->type = find_type(same->type_name);
                    }
                    same->merge(c);
                }
            }
        }
    }

    const PrefabFile& prefab_file(std::string_view name) {
        auto it = prefabs_.find(name);
        if (it != prefabs_.end()) return it->second;
        PrefabFile& p = prefabs_[std::string(name)];
        const fs::path file = loader_.content_dir() / "prefabs" / (std::string(name) + ".json");
        p.path = file.string();
        p.found = read_text(file, p.text);
        if (p.found) p.parsed = parse(p.text, p.path, p.doc);
        if (!p.parsed) p.text = std::string();
        return p;
    }

    // Pass 1: the scene's node tree with every prefab instance expanded in place, its own keys
    // and overrides applied. Depth is data here, so the walk keeps its own stack.
    void expand_tree(const Value& nodes, const std::string* file) {
        for (const Value& n : nodes) {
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
            d->built.reserve(d->components.size());
            for (const auto& dc : d->components) d->built.push_back(&node->add_component(dc.type->instantiate()));
            d->node = node.get();
            if (d->parent)
                d->parent->node->add_child(std::move(node));
            else
                scene.add_root(std::move(node));
        }
    }

    // Pass 4: values and references into the built components, now that every object a
    // reference may point at exists.
    void set_fields(const std::vector<Draft*>& drafts) {
        for (Draft* d : drafts) visit_fields(*d, FieldPass::Set);
    }

    std::unique_ptr<Scene> run(const std::string& text, const std::string& file, const std::string& name, int index) {
        content::Document doc;
        if (!parse(text, file, doc)) return nullptr;
        const Value& j = doc.root();
        const Value* nodes = j.find("nodes");
        if (!nodes || !nodes->is_array()) {
            problem(file, "", "a scene file needs a \"nodes\" array");
            return nullptr;
        }
        expand_tree(*nodes, &file);
        if (failed()) return nullptr;
        const std::vector<Draft*> drafts = in_tree_order(roots);
        check_fields(drafts);
        if (failed()) return nullptr;
        auto scene = std::make_unique<Scene>(name, index);
        build_nodes(drafts, *scene);
        set_fields(drafts);
        if (failed()) return nullptr;
        return scene;
    }

    std::vector<Draft*> roots;

private:
    enum class FieldPass { Check, Set };

    // One node object of a file being expanded: where it goes, and how far it has got.
    struct Step {
        Step(const Value* json, const std::string* file, Draft* parent, Draft* prefab_root, int depth, Draft** out)
            : json(json), file(file), parent(parent), prefab_root(prefab_root), depth(depth), out(out) {}
        const Value* json;
        const std::string* file;
        Draft* parent;
        Draft* prefab_root;
        int depth;
        Draft** out;  // filled when the step is done
        enum Stage { Start, AfterPrefab, Children, Finish } stage = Start;
        Draft* draft = nullptr;
        bool in_prefab = false;
        std::size_t next_child = 0;
        std::string_view name_hint;  // the node's name as written here, or "?"
        const Value* children = nullptr;
    };

    void expand(const Value& top, const std::string* file, Draft** out) {
        std::deque<Step> steps;  // a deque: pushing keeps the references to earlier steps valid
        steps.emplace_back(&top, file, nullptr, nullptr, 1, out);
        while (!steps.empty()) {
            Step& s = steps.back();
            const Value& j = *s.json;
            auto done = [&] {
                *s.out = s.draft;
                steps.pop_back();
            };
            switch (s.stage) {
                case Step::Start: {
                    s.draft = &drafts_.emplace_back(&pool_);
                    Draft& d = *s.draft;
                    d.parent = s.parent;
                    d.file = s.file;
                    d.prefab_root = s.prefab_root;
                    if (too_many_) {
                        done();
                        break;
                    }
                    if (++node_count_ > SceneLoader::kMaxNodes) {
                        too_many_ = true;
                        problem(s.file, Place::parent_of(s.parent),
                                fmt::format("more than {} nodes once prefabs are expanded", SceneLoader::kMaxNodes));
                        done();
                        break;
                    }
                    if (s.depth > SceneLoader::kMaxNodeDepth) {
                        if (!too_deep_)
                            problem(s.file, Place::parent_of(s.parent),
                                    fmt::format("nodes nested deeper than {} levels", SceneLoader::kMaxNodeDepth));
                        too_deep_ = true;
                        done();
                        break;
                    }
                    if (!j.is_object()) {
                        problem(s.file, Place::parent_of(s.parent), "a node must be an object");
                        done();
                        break;
                    }
                    const Value* name = j.find("name");
                    s.name_hint = name && name->is_string() ? name->text() : std::string_view("?");
                    s.stage = Step::AfterPrefab;
                    const Value* prefab_value = j.find("prefab");
                    if (!prefab_value) break;
                    const Place hint = Place::under(s.parent, s.name_hint);
                    if (!prefab_value->is_string()) {
                        problem(s.file, hint, "\"prefab\" must be a text");
                        done();
                        break;
                    }
                    const std::string_view prefab = prefab_value->text();
                    if (std::find(prefab_stack_.begin(), prefab_stack_.end(), prefab) != prefab_stack_.end()) {
                        std::string chain;
                        for (const auto& p : prefab_stack_) (chain += p) += " -> ";
                        problem(s.file, hint, fmt::format("prefab cycle: {}{}", chain, prefab));
                        done();
                        break;
                    }
                    const PrefabFile& pf = prefab_file(prefab);
                    if (!pf.found) {
                        problem(s.file, hint, fmt::format("prefab \"{}\" not found ({})", prefab, pf.path));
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
                    steps.emplace_back(&pf.doc.root(), &pf.path, s.parent, nullptr, s.depth, &s.draft);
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
                    const Place hint = Place::under(s.parent, s.name_hint);
                    apply_keys(d, j, s.file, hint);
                    if (d.name.empty()) problem(s.file, hint, "a node needs a \"name\"");
                    s.children = j.find("children");
                    if (s.children && !s.children->is_array())
                        problem(s.file, Place::of(d), "\"children\" must be an array");
                    s.stage = Step::Children;
                    break;
                }
                case Step::Children: {
                    Draft& d = *s.draft;
                    const Value* children = s.children;
                    if (too_many_ || too_deep_ || !children || !children->is_array() ||
                        s.next_child >= children->size()) {
                        s.stage = Step::Finish;
                        break;
                    }
                    if (s.next_child == 0) d.children.reserve(d.children.size() + children->size());
                    d.children.emplace_back();
                    Draft** slot = &d.children.back();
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

    void apply_overrides(Draft& d, const Value& j, const std::string* file) {
        const Value* overrides = j.find("overrides");
        if (!overrides) return;
        if (!overrides->is_object()) {
            problem(file, Place::of(d), "\"overrides\" must be an object");
            return;
        }
        for (const Member* m = overrides->members_begin(); m != overrides->members_end(); ++m) {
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

    // Makes `root` the prefab root of the nodes below it that had none or shared their
    // parent's.
    static void mark_prefab(Draft& root) {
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
            for (Draft* c : cur->children)
                if (c->name == part) {
                    next = c;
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
        for (Draft* r : roots)
            if (r->name == first)
                return slash == std::string_view::npos ? r : find_relative(*r, path.substr(slash + 1));
        return nullptr;
    }

    // Resolves a reference text from a component on node d to the node and component type it names.
    Draft* resolve(Draft& d, std::string_view path, std::string_view& type_out) {
        const auto hash = path.find('#');
        type_out = hash == std::string_view::npos ? std::string_view{} : path.substr(hash + 1);
        if (hash != std::string_view::npos) path = path.substr(0, hash);
        if (path.substr(0, 2) == "~/" || path == "~") {
            Draft* base = d.prefab_root ? d.prefab_root : &d;
            if (!d.prefab_root)
                while (base->parent) base = base->parent;
            return find_relative(*base, path.size() > 2 ? path.substr(2) : std::string_view{});
        }
        if (!path.empty() && path.front() == '/') return find_absolute(path);
        return find_relative(d, path);
    }

    // The component of that type (or, with no type, the first that the field accepts) on a draft.
    const ScriptType* pick_component(Draft& target, std::string_view type_name, const FieldInfo& field,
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

    // Checks one reference; when `build` is set, also returns the object to store.
    bool check_ref(Draft& d, const FieldInfo& field, const Value& value, const FieldPlace& where, Object** out) {
        if (out) *out = nullptr;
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
        if (!pick_component(*target, type_name, field, &index)) {
            problem(d.file, Place::of(d),
                    fmt::format("{}: node \"{}\" has no {} component this field can hold", where.text(),
                                draft_path(*target), type_name.empty() ? std::string_view("suitable") : type_name));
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
            DraftComponent& dc = d.components[ci];
            const ScriptType* type = dc.type;
            if (!type || !type->create) {
                if (!build) problem(d.file, Place::of(d), fmt::format("unknown component type \"{}\"", dc.type_name));
                continue;
            }
            Component* target = build ? d.built[ci] : scratch(*type);
            for (DraftField& field : dc.fields) {
                const Value& value = *field.value;
                const std::string_view key = field.key;
                const FieldPlace where{dc.type_name, key};
                if (key == "enabled") {
                    if (!value.is_boolean())
                        problem(d.file, Place::of(d), where.text() + ": expected true or false");
                    else if (build)
                        target->set_enabled(value.boolean());
                    continue;
                }
                if (!build) field.info = find_field(*type, key);
                const FieldInfo* f = field.info;
                if (!f) {
                    if (!build) problem(d.file, Place::of(d), fmt::format("{}: no such field", where.text()));
                    continue;
                }
                switch (f->kind) {
                    case FieldKind::Value:
                        if (!build && !narrow_integers(value, d.file, Place::of(d), [&] { return where.text(); }))
                            break;
                        if (set_plain(*f, *target, value)) break;
                        if (const Decoded& v = decode_once(*type, *f, value); !v.ok)
                            problem(d.file, Place::of(d), fmt::format("{}: {}", where.text(), v.error));
                        else if (build)
                            f->copy(*v.holder, *target);
                        break;
                    case FieldKind::NodeRef:
                    case FieldKind::ComponentRef: {
                        Object* o = nullptr;
                        if (check_ref(d, *f, value, where, build ? &o : nullptr) && build) f->set_ref(*target, o);
                        break;
                    }
                    case FieldKind::NodeRefArray:
                    case FieldKind::ComponentRefArray: {
                        if (!value.is_array()) {
                            problem(d.file, Place::of(d), where.text() + ": expected an array of references");
                            break;
                        }
                        refs_.clear();
                        for (std::size_t i = 0; i < value.size(); ++i) {
                            Object* o = nullptr;
                            check_ref(d, *f, value[i], FieldPlace{dc.type_name, key, static_cast<long>(i)},
                                      build ? &o : nullptr);
                            refs_.push_back(o);
                        }
                        if (build) f->set_refs(*target, refs_);
                        break;
                    }
                }
            }
        }
    }

    // A value of a type with no plain decoder (a prefab's animation clips), decoded by the
    // field's own decoder once per load however many instances share it, into a component
    // that the built ones copy it from.
    struct Decoded {
        std::unique_ptr<Component> holder;
        bool ok = false;
        std::string error;
    };
    const Decoded& decode_once(const ScriptType& type, const FieldInfo& f, const Value& value) {
        auto [it, added] = decoded_.try_emplace({&f, &value});
        Decoded& v = it->second;
        if (!added) return v;
        v.holder = type.create();
        try {
            f.set_value(*v.holder, value.to_json());
            v.ok = true;
        } catch (const std::exception& e) {
            v.error = e.what();
        }
        return v;
    }

    // A type's field by name, and a type by name, each looked up once per load (the names
    // point into the documents, which live as long as the builder).
    const FieldInfo* find_field(const ScriptType& type, std::string_view key) {
        const auto [it, added] = fields_.try_emplace(FieldKey{&type, key}, nullptr);
        if (added) it->second = type.field(key);
        return it->second;
    }
    const ScriptType* find_type(std::string_view name) {
        const auto [it, added] = types_.try_emplace(FieldKey{nullptr, name}, nullptr);
        if (added) it->second = Registry::find(name);
        return it->second;
    }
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

    Component* scratch(const ScriptType& type) {
        auto& s = scratch_[&type];
        if (!s) s = type.create();
        return s.get();
    }

    const SceneLoader& loader_;
    std::vector<std::string>& problems_;
    std::size_t problem_count_ = 0;
    LoadPool pool_{std::size_t{256} << 10};
    std::deque<Draft, PoolAllocator<Draft>> drafts_{PoolAllocator<Draft>(&pool_)};  // every draft of the load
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
        // Scenes are found by name and by index: a name listed twice would make the two
        // disagree (a hand-over to "the next index" landing on the same scene again).
        std::map<std::string, std::size_t> first;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto [at, fresh] = first.emplace(names[i], i);
            if (!fresh) {
                Log::errorf("{}: scene \"{}\" is listed twice (at {} and {}); the scene list is refused", file.string(),
                            names[i], at->second, i);
                return {};
            }
        }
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
        // A file full of bad aliases gets a few lines and a count, not one line each.
        constexpr int kToldAliases = 10;
        int bad = 0;
        const auto refuse = [&](const std::string& line) {
            if (++bad <= kToldAliases) Log::error(line);
        };
        for (auto it = j.at("aliases").begin(); it != j.at("aliases").end(); ++it) {
            if (!it.value().is_string()) {
                refuse(fmt::format("{}: alias \"{}\" must name a scene", file.string(), it.key()));
                continue;
            }
            const std::string target = it.value().get<std::string>();
            if (std::find(names.begin(), names.end(), it.key()) != names.end())
                refuse(fmt::format("{}: alias \"{}\" is already a listed scene", file.string(), it.key()));
            else if (std::find(names.begin(), names.end(), target) == names.end())
                refuse(fmt::format("{}: alias \"{}\" stands for \"{}\", which is not in the list", file.string(),
                                   it.key(), target));
            else
                aliases[it.key()] = target;
        }
        if (bad > kToldAliases)
            Log::errorf("{}: {} more bad aliases left out ({} in all)", file.string(), bad - kToldAliases, bad);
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
    engine.set_scene_aliases(aliases);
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

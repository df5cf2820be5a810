#include "engine/scene/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>

#include <algorithm>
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

// One node of the expanded tree: prefabs already merged in.
struct Draft {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
    std::vector<Json> components;  // each {"type": ..., fields...}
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

class Builder {
public:
    Builder(const SceneLoader& loader, std::vector<std::string>& problems) : loader_(loader), problems_(problems) {}

    void problem(const std::string& file, const std::string& path, const std::string& what) {
        problems_.push_back(fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what));
    }

    bool parse(const std::string& text, const std::string& file, Json& out) {
        try {
            out = Json::parse(text);
            return true;
        } catch (const Json::parse_error& e) {
            const auto [line, col] = line_column(text, e.byte == 0 ? 0 : e.byte - 1);
            problem(file, "", fmt::format("syntax error at line {}, column {}: {}", line, col, e.what()));
            return false;
        }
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
                    Json* same = nullptr;
                    for (auto& existing : d.components)
                        if (existing["type"] == c["type"]) {
                            same = &existing;
                            break;
                        }
                    if (same)
                        for (auto it = c.begin(); it != c.end(); ++it) (*same)[it.key()] = it.value();
                    else
                        d.components.push_back(c);
                }
            }
        }
    }

    std::unique_ptr<Draft> expand(const Json& j, const std::string& file, Draft* parent, Draft* prefab_root,
                                  std::vector<std::string>& prefab_stack) {
        auto d = std::make_unique<Draft>();
        d->parent = parent;
        d->file = file;
        d->prefab_root = prefab_root;
        if (!j.is_object()) {
            problem(file, parent ? draft_path(*parent) : "", "a node must be an object");
            return d;
        }
        std::string path_hint = (parent ? draft_path(*parent) : "") + "/" + j.value("name", std::string("?"));
        if (j.contains("prefab")) {
            if (!j["prefab"].is_string()) {
                problem(file, path_hint, "\"prefab\" must be a text");
                return d;
            }
            const std::string prefab = j["prefab"].get<std::string>();
            if (std::find(prefab_stack.begin(), prefab_stack.end(), prefab) != prefab_stack.end()) {
                std::string chain;
                for (const auto& p : prefab_stack) chain += p + " -> ";
                problem(file, path_hint, fmt::format("prefab cycle: {}{}", chain, prefab));
                return d;
            }
            const fs::path pfile = loader_.content_dir() / "prefabs" / (prefab + ".json");
            std::string text;
            if (!read_text(pfile, text)) {
                problem(file, path_hint, fmt::format("prefab \"{}\" not found ({})", prefab, pfile.string()));
                return d;
            }
            Json pj;
            if (!parse(text, pfile.string(), pj)) return d;
            prefab_stack.push_back(prefab);
            d = expand(pj, pfile.string(), parent, nullptr, prefab_stack);
            prefab_stack.pop_back();
            d->prefab_root = d.get();
            mark_prefab(*d, d.get());
            d->file = file;
        }
        const std::string before = d->name;
        apply_keys(*d, j, file, path_hint);
        if (d->name.empty()) problem(file, path_hint, "a node needs a \"name\"");
        const std::string path = draft_path(*d);
        if (j.contains("children")) {
            if (!j["children"].is_array())
                problem(file, path, "\"children\" must be an array");
            else
                for (const auto& c : j["children"])
                    d->children.push_back(expand(c, file, d.get(), d->prefab_root == d.get() ? d.get() : prefab_root,
                                                 prefab_stack));
        }
        if (j.contains("overrides")) {
            if (!j["overrides"].is_object()) {
                problem(file, path, "\"overrides\" must be an object");
            } else {
                for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
                    Draft* target = find_relative(*d, it.key());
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
        }
        return d;
    }

    static void mark_prefab(Draft& d, Draft* root) {
        for (auto& c : d.children) {
            if (!c->prefab_root || c->prefab_root == d.prefab_root) c->prefab_root = root;
            mark_prefab(*c, root);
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
            const ScriptType* t = Registry::find(target.components[i]["type"].get<std::string>());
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

    void check_and_set_fields(Draft& d, bool build) {
        for (std::size_t ci = 0; ci < d.components.size(); ++ci) {
            const Json& cj = d.components[ci];
            const std::string type_name = cj["type"].get<std::string>();
            const ScriptType* type = Registry::find(type_name);
            if (!type || !type->create) {
                if (!build) problem(d.file, draft_path(d), fmt::format("unknown component type \"{}\"", type_name));
                continue;
            }
            Component* target = build ? d.built[ci] : scratch(*type);
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                const std::string where = fmt::format("{}.{}", type_name, key);
                if (key == "enabled") {
                    if (!it.value().is_boolean())
                        problem(d.file, draft_path(d), where + ": expected true or false");
                    else if (build)
                        target->set_enabled(it.value().get<bool>());
                    continue;
                }
                const FieldInfo* f = type->field(key);
                if (!f) {
                    if (!build) problem(d.file, draft_path(d), fmt::format("{}: no such field", where));
                    continue;
                }
                switch (f->kind) {
                    case FieldKind::Value:
                        if (build && deferred_refs_) break;
                        try {
                            f->set_value(*target, it.value());
                        } catch (const std::exception& e) {
                            problem(d.file, draft_path(d), fmt::format("{}: {}", where, e.what()));
                        }
                        break;
                    case FieldKind::NodeRef:
                    case FieldKind::ComponentRef: {
                        if (build && !deferred_refs_) break;
                        Object* o = nullptr;
                        if (check_ref(d, *f, it.value(), where, build ? &o : nullptr) && build) f->set_ref(*target, o);
                        break;
                    }
                    case FieldKind::NodeRefArray:
                    case FieldKind::ComponentRefArray: {
                        if (build && !deferred_refs_) break;
                        if (!it.value().is_array()) {
                            problem(d.file, draft_path(d), where + ": expected an array of references");
                            break;
                        }
                        std::vector<Object*> objs;
                        for (std::size_t i = 0; i < it.value().size(); ++i) {
                            Object* o = nullptr;
                            check_ref(d, *f, it.value()[i], fmt::format("{}[{}]", where, i), build ? &o : nullptr);
                            objs.push_back(o);
                        }
                        if (build) f->set_refs(*target, objs);
                        break;
                    }
                }
            }
        }
        for (auto& c : d.children) check_and_set_fields(*c, build);
    }

    Component* scratch(const ScriptType& type) {
        auto& s = scratch_[type.name];
        if (!s) s = type.create();
        return s.get();
    }

    void build_nodes(Draft& d, Node* parent, Scene& scene) {
        auto node = std::make_unique<Node>(d.name);
        node->set_tag(d.tag);
        node->set_active(d.active);
        node->local_position = d.position;
        node->local_rotation = quat_from_euler_degrees(d.rotation);
        node->local_scale = d.scale;
        for (const auto& cj : d.components) {
            const ScriptType* type = Registry::find(cj["type"].get<std::string>());
            d.built.push_back(&node->add_component(type->instantiate()));
        }
        d.node = node.get();
        if (parent)
            parent->add_child(std::move(node));
        else
            scene.add_root(std::move(node));
        for (auto& c : d.children) build_nodes(*c, d.node, scene);
    }

    std::unique_ptr<Scene> run(const std::string& text, const std::string& file, const std::string& name, int index) {
        Json j;
        if (!parse(text, file, j)) return nullptr;
        if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array()) {
            problem(file, "", "a scene file needs a \"nodes\" array");
            return nullptr;
        }
        std::vector<std::string> stack;
        for (const auto& n : j["nodes"]) roots.push_back(expand(n, file, nullptr, nullptr, stack));
        if (!problems_.empty()) return nullptr;
        for (auto& r : roots) check_and_set_fields(*r, false);
        if (!problems_.empty()) return nullptr;
        auto scene = std::make_unique<Scene>(name, index);
        for (auto& r : roots) build_nodes(*r, nullptr, *scene);
        deferred_refs_ = false;
        for (auto& r : roots) check_and_set_fields(*r, true);  // values
        deferred_refs_ = true;
        for (auto& r : roots) check_and_set_fields(*r, true);  // references, once every object exists
        if (!problems_.empty()) return nullptr;
        return scene;
    }

    std::vector<std::unique_ptr<Draft>> roots;

private:
    const SceneLoader& loader_;
    std::vector<std::string>& problems_;
    std::map<std::string, std::unique_ptr<Component>> scratch_;
    bool deferred_refs_ = false;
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
    if (!problems)
        for (std::size_t i = before; i < out.size(); ++i) Log::error(out[i]);
    if (!scene && out.size() > before)
        Log::errorf("scene \"{}\" not loaded: {} problem(s) in {}", name, out.size() - before, file);
    return scene;
}

}  // namespace engine

/*
 * Keeps a tree of named nodes in which a parent owns its children, with their activity, components
 * and transforms. A tree built without an engine merely stores its state. Adding a child under a
 * node that has an engine hands the engine down, settles the activity of the new subtree and then
 * runs the awake callbacks, parents first. Later changes come through set_active or set_parent,
 * and propagate_active carries them down. World poses follow from local ones along the parent
 * chain, while dirty flags and the engine's list of moved nodes tell which matrices are stale.
 */
#include "engine/core/Node.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <map>
#include <cmath>
#include <cstring>


namespace engine {

// The product reads right to left: the turn about z comes first, then x, then y.
// euler_degrees_from_quat takes the angles apart in this same order, so the two must change
// together.
glm::quat quat_from_euler_degrees(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 euler_degrees_from_quat(const glm::quat& q) {
    // Rotation matrix R = Ry * Rx * Rz; read the angles back from its entries.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    // From about 89.74 degrees of pitch the terms with cos(x) get too small to tell y from z.
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, y and z turn about the same line, so z is set to 0 and y
        // takes the whole turn.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // Brings an angle into 0 up to 360. fmod keeps the sign, so -90 stays -90 and becomes 270;
    // 359.9996 counts as rounding noise and becomes 0.
    auto wrap = [](float deg) {
        float w = std::fmod(deg, 360.0f);
        if (w < 0) w += 360.0f;
        if (w >= 359.9995f) w = 0.0f;
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Node::Node(std::string name) : details_(std::make_unique<NodeDetails>(std::move(name))) {}
Node::~Node() {
    // The entry is blanked, not erased, because other nodes remember their own slot by index.
    // Readers of the list must therefore expect null entries.
    if (moved_slot_ >= 0 && moved_list_) (*moved_list_)[static_cast<std::size_t>(moved_slot_)] = nullptr;
    release_token(details_->token);
}

std::shared_ptr<ObjectToken>& Node::token_slot() const { return details_->token; }

Node& Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

Node& Node::child(long long i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= details_->children.size())
        content_fault(fmt::format("child index {} is out of range of node \"{}\" ({} children)", i, details_->name,
                                  details_->children.size()));
    return *details_->children[static_cast<std::size_t>(i)];
}

// Walks down one name per step, through inactive nodes too. Empty parts are skipped, so "/a//b"
// equals "a/b", and an empty path gives this node. The first child with a matching name is taken
// without turning back: with two children "a" of which the second holds "b", "a/b" gives nullptr.
Node* Node::find_child(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (const auto& ch : cur->details_->children)
            if (ch->details_->name == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

// A root gives 0 as well, so 0 alone does not show that the node has a parent.
int Node::sibling_index() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->details_->children.size(); ++i)
        if (parent_->details_->children[i].get() == this) return static_cast<int>(i);
    return 0;
}

std::string Node::path() const {
    std::string p;
    for (const Node* n = this; n; n = n->parent_) p.insert(0, "/" + n->details_->name);
    return p;
}

void Node::missing_component(const char* type) const {
    content_fault(fmt::format("node \"{}\" has no component of type {}", path(), type));
}

// --- activity and lifecycle -------------------------------------------------------------

void Node::set_tag(std::string tag) {
    details_->tag = std::move(tag);
    if (details_->engine) details_->engine->mark_tree_changed();
}

void Node::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (!details_->engine) return;
    details_->engine->mark_tree_changed();  // still being built: the engine wakes it when the scene starts
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    propagate_active(parent_active);
}

// Works out the activity from the parent's state and the node's own flag, then passes it on.
// Components hear of it when the result changed; the walk goes on to the children either way.
void Node::propagate_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        if (details_->engine) details_->engine->mark_tree_changed();
        if (!now && details_->engine)
            for (auto& c : details_->components)
                if (c->routines_ > 0) details_->engine->stop_routines_of(*c);
        // Counted by index with the size read again each time, since awake may add components and
        // so move the vector's storage.
        for (std::size_t i = 0; i < details_->components.size(); ++i) {
            Component& c = *details_->components[i];
            if (now && !c.awoken_ && details_->engine) {
                // Set before the call, so that an activation from inside awake does not run it a
                // second time.
                c.awoken_ = true;
                details_->engine->guarded(c, "awake", [&] { c.awake(); });
            }
            c.refresh_live();
            c.on_hierarchy_active_changed(now);
        }
    }
    for (std::size_t i = 0; i < details_->children.size(); ++i) details_->children[i]->propagate_active(now);
}

void Node::attach_to(Engine* engine) {
    details_->engine = engine;
    moved_list_ = engine ? &engine->moved_nodes() : nullptr;
    // The top of each subtree whose world matrix is not worked out yet joins the moved nodes.
    if (details_->engine && world_dirty_ && moved_slot_ < 0 && !(parent_ && parent_->world_dirty_)) details_->engine->queue_moved(*this);
    for (auto& ch : details_->children) ch->attach_to(engine);
}

void Node::wake_subtree() {
    // Called once the node is in a running scene. Every node's activity is known before any
    // creation runs, so a script created first already sees later nodes as active.
    mark_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    run_creation();
}

// Sets the flags without telling the components; run_creation does that afterwards.
void Node::mark_hierarchy(bool parent_active) {
    active_in_hierarchy_ = parent_active && active_self_;
    if (details_->engine) details_->engine->mark_tree_changed();
    for (auto& ch : details_->children) ch->mark_hierarchy(active_in_hierarchy_);
}

// Needs an engine on the node, since awake runs through its guard.
void Node::run_creation() {
    if (!active_in_hierarchy_) return;  // not active, or deactivated by an earlier creation
    for (std::size_t i = 0; i < details_->components.size(); ++i) {
        Component& c = *details_->components[i];
        if (c.awoken_) continue;  // already created by an activation inside an earlier creation
        c.awoken_ = true;
        details_->engine->guarded(c, "awake", [&] { c.awake(); });
        // This awake switched its own node off. The components and children left over stay
        // unawoken, and propagate_active creates them when the node is activated again.
        if (!active_in_hierarchy_) return;
        c.refresh_live();
        c.on_hierarchy_active_changed(true);
    }
    for (std::size_t i = 0; i < details_->children.size(); ++i) details_->children[i]->run_creation();
}

// Moves the node with its subtree to the end of the new parent's children, or of the scene's roots
// for nullptr. With keep_world_pose false the local values stay, so the node moves along with its
// new parent.
void Node::set_parent(Node* new_parent, bool keep_world_pose) {
    if (new_parent == parent_) return;
    for (Node* p = new_parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read while the old parent is still set, as these values come from the parent chain.
    const glm::vec3 wpos = position();
    const glm::quat wrot = rotation();
    const glm::vec3 wscale = lossy_scale();

    std::unique_ptr<Node> self;
    Scene* scene = details_->engine && details_->engine->scene() ? details_->engine->scene() : nullptr;
    if (!new_parent && !scene) return;  // outside a running scene nothing could own it as a root
    if (parent_) {
        auto& sib = parent_->details_->children;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        // From here until the node is in its new list, self is its owner; a return in between
        // would delete the node.
        self = std::move(*it);
        sib.erase(it);
        parent_->children_changed();
    } else if (scene) {
        auto& roots = scene->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == this; });
        if (it == roots.end()) return;  // not owned by the running scene
        self = std::move(*it);
        roots.erase(it);
    } else {
        return;  // a free root has no owner to take it from
    }
    parent_ = new_parent;
    transform_changed();
    if (new_parent) {
        new_parent->details_->children.push_back(std::move(self));
        new_parent->has_children_ = true;
    } else if (scene)
        scene->roots_.push_back(std::move(self));
    if (keep_world_pose) {
        set_position(wpos);
        set_rotation(wrot);
        const glm::vec3 ps = new_parent ? new_parent->lossy_scale() : glm::vec3(1.0f);
        // Divides the parent's scale out per axis: world 2 under a parent scaled -4 gives 2 / 4 *
        // -1 = -0.5. The lower bound avoids a division by zero; a parent scale of 0 gives a local
        // scale of 0.
        local_scale = wscale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
    }
    if (details_->engine) {
        details_->engine->mark_order_dirty();
        propagate_active(new_parent ? new_parent->active_in_hierarchy_ : true);
    }
}

// Takes ownership. The engine is attached before waking because the awake callbacks run through
// it; under a node without an engine nothing is woken yet.
Node& Node::add_child(std::unique_ptr<Node> child) {
    Node& c = *child;
    c.parent_ = this;
    c.transform_changed();
    details_->children.push_back(std::move(child));
    has_children_ = true;
    if (details_->engine) {
        c.attach_to(details_->engine);
        details_->engine->mark_order_dirty();
        c.wake_subtree();
    }
    return c;
}

// Repeated calls are ignored, so a node is queued once.
void Node::destroy() {
    if (details_->pending_destroy) return;
    details_->pending_destroy = true;
    if (details_->engine) details_->engine->queue_destroy(*this);
}

namespace {
// First pass: copies the subtree and records which copy belongs to which original. References are
// still the originals' here, because their targets may not be copied yet.
void clone_into(const Node& from, Node& to, std::map<const Object*, Object*>& map) {
    map[&from] = &to;
    to.set_tag(from.tag());
    to.set_active(from.active_self());
    to.local_position = from.local_position;
    to.local_rotation = from.local_rotation;
    to.local_scale = from.local_scale;
    for (const auto& c : from.components()) {
        const ScriptType* type = c->script_type();
        if (!type || !type->create) continue;  // only registered types can be copied
        auto made = type->instantiate();
        type->for_each_field([&](const FieldInfo& f) {
            if (f.copy) f.copy(*c, *made);
        });
        made->set_enabled(c->enabled());
        map[c.get()] = made.get();
        to.add_component(std::move(made));
    }
    for (const auto& ch : from.children()) clone_into(*ch, to.add_child(std::make_unique<Node>(ch->name())), map);
}
// Second pass: a reference to something inside the cloned subtree is turned to its copy, while one
// to an object outside it is kept.
void remap_refs(Node& n, const std::map<const Object*, Object*>& map) {
    for (const auto& c : n.components())
        c->script_type()->for_each_field([&](const FieldInfo& f) {
            if (f.remap)
                f.remap(*c, [&](Object* o) {
                    auto it = map.find(o);
                    return it == map.end() ? o : it->second;
                });
        });
    for (const auto& ch : n.children()) remap_refs(*ch, map);
}
}  // namespace

// The copy has no parent and no engine, so no awake runs until it is added to a running tree. The
// persistent flag is not copied.
std::unique_ptr<Node> Node::clone() const {
    auto copy = std::make_unique<Node>(details_->name);
    std::map<const Object*, Object*> map;
    clone_into(*this, *copy, map);
    remap_refs(*copy, map);
    return copy;
}

void Node::mark_persistent() {
    if (parent_) detach();
    details_->persistent = true;
}

// Under an active node with an engine, awake runs inside this call, after the component is linked
// and stored. Otherwise it waits for run_creation or propagate_active.
Component& Node::add_component(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.node_ = this;
    if (!c.type_) {
        c.type_ = Registry::find(std::type_index(typeid(c)));
        if (c.type_) c.type_->bind_field_names(c);
    }
    details_->components.push_back(std::move(component));
    if (details_->engine) {
        details_->engine->mark_order_dirty();
        if (active_in_hierarchy_) {
            c.awoken_ = true;
            details_->engine->guarded(c, "awake", [&] { c.awake(); });
            c.refresh_live();
            c.on_hierarchy_active_changed(true);
        }
    }
    return c;
}

// --- transform ----------------------------------------------------------------------------

glm::mat4 Node::local_matrix() const {
    // Translation * rotation * scale, written out: the rotation's columns scaled, then the offset.
    const glm::mat3 r = glm::mat3_cast(local_rotation.value());
    const glm::vec3& s = local_scale;
    return {glm::vec4(r[0] * s.x, 0.0f), glm::vec4(r[1] * s.y, 0.0f), glm::vec4(r[2] * s.z, 0.0f),
            glm::vec4(local_position.value(), 1.0f)};
}

void MovedNodes::grow() {
    const std::uint32_t capacity = capacity_ ? capacity_ * 2 : 256;
    auto nodes = std::make_unique<Node*[]>(capacity);
    // Entries keep their positions, so the slots that nodes remember stay valid.
    std::copy(begin(), end(), nodes.get());
    nodes_ = std::move(nodes);
    capacity_ = capacity;
}

void Node::mark_children_dirty() {
    for (auto& ch : details_->children)
        if (!ch->world_dirty_) {
            ch->world_dirty_ = true;
            if (ch->has_children_) ch->mark_children_dirty();
        }
}

glm::vec3 Node::position() const { return parent_ ? glm::vec3(world_matrix()[3]) : local_position.value(); }

void Node::set_position(const glm::vec3& world) {
    // The parent's matrix must be invertible. Example: under a parent at x = 1 with scale 2, world
    // x = 5 becomes local (5 - 1) / 2 = 2.
    local_position = parent_ ? glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Node::rotation() const { return parent_ ? parent_->rotation() * local_rotation : local_rotation.value(); }

void Node::set_rotation(const glm::quat& world) {
    // Solves parent * local = world for local; normalizing keeps rounding errors from building up.
    local_rotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

// Multiplies per axis and ignores rotations in between, so it is inexact for a turned child under
// an unevenly scaled parent.
glm::vec3 Node::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale : local_scale.value(); }

glm::vec3 Node::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::up() const { return rotation() * glm::vec3(0, 1, 0); }

// The step follows the node's own axes but is measured in world units, as no scale is applied.
void Node::translate(const glm::vec3& local_delta) { set_position(position() + rotation() * local_delta); }

// Multiplying on the right turns the node about its own axes, not the parent's.
void Node::rotate(const glm::vec3& degrees) { local_rotation = glm::normalize(local_rotation * quat_from_euler_degrees(degrees)); }

void Node::look_at(const glm::vec3& target) {
    const glm::vec3 dir = target - position();
    // A target at the node's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    // The left-handed form points +z at the target, which is what forward() returns.
    set_rotation(glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0)));
}

}  // namespace engine

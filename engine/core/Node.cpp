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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace engine {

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
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        float w = std::fmod(deg, 360.0f);
        if (w < 0) w += 360.0f;
        if (w >= 359.9995f) w = 0.0f;
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() {
    if (moved_slot_ >= 0 && moved_list_) (*moved_list_)[static_cast<std::size_t>(moved_slot_)] = nullptr;
}

Node& Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

Node& Node::child(long long i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= children_.size())
        content_fault(fmt::format("child index {} is out of range of node \"{}\" ({} children)", i, name_,
                                  children_.size()));
    return *children_[static_cast<std::size_t>(i)];
}

Node* Node::find_child(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (const auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

int Node::sibling_index() const {
    if (!parent_) return 0;
    for (std::size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

std::string Node::path() const {
    std::string p;
    for (const Node* n = this; n; n = n->parent_) p.insert(0, "/" + n->name_);
    return p;
}

void Node::missing_component(const char* type) const {
    content_fault(fmt::format("node \"{}\" has no component of type {}", path(), type));
}

// --- activity and lifecycle -------------------------------------------------------------

void Node::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (!engine_) return;  // still being built: the engine wakes it when the scene starts
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    propagate_active(parent_active);
}

void Node::propagate_active(bool parent_active) {
    const bool now = parent_active && active_self_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        if (!now && engine_)
            for (auto& c : components_)
                if (c->routines_ > 0) engine_->stop_routines_of(*c);
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now && !c.awoken_ && engine_) {
                c.awoken_ = true;
                engine_->guarded(c, "awake", [&] { c.awake(); });
            }
            c.refresh_live();
            c.on_hierarchy_active_changed(now);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_active(now);
}

void Node::attach_to(Engine* engine) {
    engine_ = engine;
    moved_list_ = engine ? &engine->moved_nodes() : nullptr;
    // The top of each subtree whose world matrix is not worked out yet joins the moved nodes.
    if (engine_ && world_dirty_ && moved_slot_ < 0 && !(parent_ && parent_->world_dirty_)) engine_->queue_moved(*this);
    for (auto& ch : children_) ch->attach_to(engine);
}

void Node::wake_subtree() {
    // Called once the node is in a running scene. Every node's activity is known before any
    // creation runs, so a script created first already sees later nodes as active.
    mark_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    run_creation();
}

void Node::mark_hierarchy(bool parent_active) {
    active_in_hierarchy_ = parent_active && active_self_;
    for (auto& ch : children_) ch->mark_hierarchy(active_in_hierarchy_);
}

void Node::run_creation() {
    if (!active_in_hierarchy_) return;  // not active, or deactivated by an earlier creation
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.awoken_) continue;  // already created by an activation inside an earlier creation
        c.awoken_ = true;
        engine_->guarded(c, "awake", [&] { c.awake(); });
        if (!active_in_hierarchy_) return;
        c.refresh_live();
        c.on_hierarchy_active_changed(true);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->run_creation();
}

void Node::set_parent(Node* new_parent, bool keep_world_pose) {
    if (new_parent == parent_) return;
    for (Node* p = new_parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    const glm::vec3 wpos = position();
    const glm::quat wrot = rotation();
    const glm::vec3 wscale = lossy_scale();

    std::unique_ptr<Node> self;
    Scene* scene = engine_ && engine_->scene() ? engine_->scene() : nullptr;
    if (!new_parent && !scene) return;  // outside a running scene nothing could own it as a root
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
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
        new_parent->children_.push_back(std::move(self));
        new_parent->has_children_ = true;
    } else if (scene)
        scene->roots_.push_back(std::move(self));
    if (keep_world_pose) {
        set_position(wpos);
        set_rotation(wrot);
        const glm::vec3 ps = new_parent ? new_parent->lossy_scale() : glm::vec3(1.0f);
        local_scale = wscale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
    }
    if (engine_) {
        engine_->mark_order_dirty();
        propagate_active(new_parent ? new_parent->active_in_hierarchy_ : true);
    }
}

Node& Node::add_child(std::unique_ptr<Node> child) {
    Node& c = *child;
    c.parent_ = this;
    c.transform_changed();
    children_.push_back(std::move(child));
    has_children_ = true;
    if (engine_) {
        c.attach_to(engine_);
        engine_->mark_order_dirty();
        c.wake_subtree();
    }
    return c;
}

void Node::destroy() {
    if (pending_destroy_) return;
    pending_destroy_ = true;
    if (engine_) engine_->queue_destroy(*this);
}

namespace {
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

std::unique_ptr<Node> Node::clone() const {
    auto copy = std::make_unique<Node>(name_);
    std::map<const Object*, Object*> map;
    clone_into(*this, *copy, map);
    remap_refs(*copy, map);
    return copy;
}

void Node::mark_persistent() {
    if (parent_) detach();
    persistent_ = true;
}

Component& Node::add_component(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.node_ = this;
    if (!c.type_) {
        c.type_ = Registry::find(std::type_index(typeid(c)));
        if (c.type_) c.type_->bind_field_names(c);
    }
    components_.push_back(std::move(component));
    if (engine_) {
        engine_->mark_order_dirty();
        if (active_in_hierarchy_) {
            c.awoken_ = true;
            engine_->guarded(c, "awake", [&] { c.awake(); });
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

namespace {
// Four floats in one register: the world matrix is worked out four lanes at a time.
typedef float Lanes __attribute__((vector_size(16)));
static_assert(sizeof(glm::vec4) == sizeof(Lanes) && sizeof(glm::mat4) == 4 * sizeof(Lanes));
static_assert(sizeof(TransformValue<glm::vec3>) >= sizeof(Lanes), "a local vector is read as four lanes");
typedef std::int32_t IntLanes __attribute__((vector_size(16)));
// Sixteen bytes from p.
inline Lanes load_lanes(const void* p) {
    Lanes l;
    std::memcpy(&l, p, sizeof l);
    return l;
}
// A local vector (three floats) with 0 in the fourth lane: the bytes behind the vector are
// padding, and arithmetic on whatever they hold (a denormal, say) can be slow.
inline Lanes load_vec3(const glm::vec3& v) {
    return reinterpret_cast<Lanes>(reinterpret_cast<IntLanes>(load_lanes(&v)) & IntLanes{-1, -1, -1, 0});
}
template <int I>
inline Lanes broadcast(Lanes v) {
    return __builtin_shufflevector(v, v, I, I, I, I);
}
template <int A, int B, int C>
inline Lanes pick(Lanes v) {
    return __builtin_shufflevector(v, v, A, B, C, 3);
}
const glm::mat4 kIdentity(1.0f);

// The local matrix (translation * rotation * scale) in four vectors: its diagonal, its other
// rotation entries in two vectors, and the offset. With R[row][column] times scale[column]:
// diag = (R00, R11, R22), plus = (R02, R10, R21), minus = (R20, R01, R12).
struct LocalParts {
    Lanes diag, plus, minus, offset;
};
inline LocalParts local_parts(const glm::quat& rotation, const glm::vec3& position, const glm::vec3& scale) {
    const Lanes q = load_lanes(&rotation);  // x y z w
    const Lanes q2 = q + q;
    const Lanes sq = q * q2;                                   // 2xx 2yy 2zz
    const Lanes cross = pick<0, 0, 1>(q) * pick<2, 1, 2>(q2);  // 2xz 2xy 2yz
    const Lanes turn = broadcast<3>(q) * pick<1, 2, 0>(q2);    // 2wy 2wz 2wx
    const Lanes s = load_vec3(scale);
    return {(Lanes{1.0f, 1.0f, 1.0f, 0.0f} - pick<1, 0, 0>(sq) - pick<2, 2, 1>(sq)) * s,
            (cross + turn) * pick<2, 0, 1>(s), (cross - turn) * s, load_vec3(position)};
}

// world = parent * local, written into out. The local matrix is affine, so its last row adds
// only the parent's offset, and the result stays affine.
void compose_world(const glm::quat& rotation, const glm::vec3& position, const glm::vec3& scale,
                   const glm::mat4& parent, glm::mat4& out) {
    const LocalParts l = local_parts(rotation, position, scale);
    const Lanes p0 = load_lanes(&parent[0]), p1 = load_lanes(&parent[1]), p2 = load_lanes(&parent[2]),
                p3 = load_lanes(&parent[3]);
    // Column c: the parent's first three columns weighted by local column c.
    const Lanes c0 = p0 * broadcast<0>(l.diag) + p1 * broadcast<1>(l.plus) + p2 * broadcast<0>(l.minus);
    const Lanes c1 = p0 * broadcast<1>(l.minus) + p1 * broadcast<1>(l.diag) + p2 * broadcast<2>(l.plus);
    const Lanes c2 = p0 * broadcast<0>(l.plus) + p1 * broadcast<2>(l.minus) + p2 * broadcast<2>(l.diag);
    const Lanes c3 = p0 * broadcast<0>(l.offset) + p1 * broadcast<1>(l.offset) + p2 * broadcast<2>(l.offset) + p3;
    std::memcpy(static_cast<void*>(&out[0]), &c0, sizeof c0);
    std::memcpy(static_cast<void*>(&out[1]), &c1, sizeof c1);
    std::memcpy(static_cast<void*>(&out[2]), &c2, sizeof c2);
    std::memcpy(static_cast<void*>(&out[3]), &c3, sizeof c3);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define AT_WIDE_COMPOSE 1
// The zero-masked forms with every lane kept: the plain ones start from an unset register,
// which GCC's warnings take for a fault.
constexpr __mmask16 kAllLanes = 0xFFFF;
__attribute__((target("avx512f"))) inline __m512 broadcast4(const float* p) {
    return _mm512_maskz_broadcast_f32x4(kAllLanes, _mm_loadu_ps(p));
}
__attribute__((target("avx512f"))) inline __m512 permute(__m512 v, __m512i index) {
    return _mm512_maskz_permutexvar_ps(kAllLanes, index, v);
}
__attribute__((target("avx512f"))) inline __m512 permute_in_groups(__m512 v, __m512i index) {
    return _mm512_maskz_permutevar_ps(kAllLanes, v, index);
}
// compose_world on the whole matrix at once, in sixteen lanes, for processors that have
// them. The same arithmetic in the same order, so the same bits (this file is built without
// fusing a multiply and an add into one rounding); negating and adding -0 are exact.
__attribute__((target("avx512f"))) inline void compose_world_wide(const glm::quat& rotation,
                                                                  const glm::vec3& position,
                                                                  const glm::vec3& scale, const glm::mat4& parent,
                                                                  glm::mat4& out) {
    // Lanes 0-3 become diag, 4-7 plus, 8-11 minus, 12-15 the offset: each lane is
    // (k + u1 * v1 + u2 * v2) * s with u, v taken from q, -q and 2q.
    const __m512 q = broadcast4(&rotation.x);
    const __m512 q2 = _mm512_add_ps(q, q);
    const __m512 minus_q =
        _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(q), _mm512_set1_epi32(INT32_MIN)));
    // Indices into (q, -q): x y z w are 0 1 2 3 in every group of q, 16 17 18 19 of -q.
    const __m512 u1 = _mm512_permutex2var_ps(q, _mm512_setr_epi32(17, 16, 16, 16, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0), minus_q);
    const __m512 v1 = permute_in_groups(q2, _mm512_setr_epi32(1, 0, 0, 0, 2, 1, 2, 0, 2, 1, 2, 0, 0, 0, 0, 0));
    const __m512 u2 = _mm512_permutex2var_ps(q, _mm512_setr_epi32(18, 18, 17, 16, 3, 3, 3, 3, 19, 19, 19, 19, 0, 0, 0, 0), minus_q);
    const __m512 v2 = permute_in_groups(q2, _mm512_setr_epi32(2, 2, 1, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0));
    const __m512 k = _mm512_setr_ps(1, 1, 1, 0, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0, 0, 0, 0);
    // The scale's padding lane is never picked.
    const __m512 s = permute_in_groups(broadcast4(&scale.x),
                                          _mm512_setr_epi32(0, 1, 2, 0, 2, 0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 0));
    __m512 parts = _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(k, _mm512_mul_ps(u1, v1)), _mm512_mul_ps(u2, v2)), s);
    parts = _mm512_mask_broadcast_f32x4(parts, 0xF000, _mm_loadu_ps(&position.x));
    // Row r of the local matrix, each entry four times: the weights of parent column r.
    const __m512 row0 = permute(parts, _mm512_setr_epi32(0, 0, 0, 0, 9, 9, 9, 9, 4, 4, 4, 4, 12, 12, 12, 12));
    const __m512 row1 = permute(parts, _mm512_setr_epi32(5, 5, 5, 5, 1, 1, 1, 1, 10, 10, 10, 10, 13, 13, 13, 13));
    const __m512 row2 = permute(parts, _mm512_setr_epi32(8, 8, 8, 8, 6, 6, 6, 6, 2, 2, 2, 2, 14, 14, 14, 14));
    const float* p = &parent[0][0];
    const __m512 p0 = broadcast4(p), p1 = broadcast4(p + 4),
                 p2 = broadcast4(p + 8);
    __m512 w = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(p0, row0), _mm512_mul_ps(p1, row1)), _mm512_mul_ps(p2, row2));
    w = _mm512_mask_add_ps(w, 0xF000, w, broadcast4(p + 12));  // the parent's offset
    _mm512_storeu_ps(&out[0][0], w);
}
#endif
}  // namespace

void Node::refresh_world() const {
    const glm::mat4* parent = &kIdentity;
    if (parent_) {
        if (parent_->world_dirty_) parent_->refresh_world();
        parent = &parent_->world_;
    }
    compose_world(local_rotation, local_position, local_scale, *parent, world_);
    world_dirty_ = false;
}

void Node::update_world_subtree() {
    world_matrix();
    for (auto& ch : children_)
        if (ch->world_dirty_ || ch->has_children_) ch->update_world_subtree();
}

void MovedNodes::grow() {
    const std::uint32_t capacity = capacity_ ? capacity_ * 2 : 256;
    auto nodes = std::make_unique<Node*[]>(capacity);
    std::copy(begin(), end(), nodes.get());
    nodes_ = std::move(nodes);
    capacity_ = capacity;
}

// The pass over the moved nodes before drawing. Most moved nodes are leaves under a current
// parent: those are worked out in a tight loop, one per register width; the rest here.
struct WorldMatrixPass {
    static constexpr std::size_t kAhead = 4;  // nodes live apart in memory: ask for the next ones early

    static void prefetch(Node* const* nodes, std::size_t i, std::size_t count) {
        if (i + kAhead >= count || !nodes[i + kAhead]) return;
        // The transform lines: the local values first, then the kept matrix.
        const char* ahead = reinterpret_cast<const char*>(nodes[i + kAhead]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
        __builtin_prefetch(ahead + 128, 1);
    }
    // Takes the node off the list; true when it is a moved leaf under a current parent.
    static bool plain_leaf(Node& n) {
        n.moved_slot_ = -1;
        if (!n.has_children_) return n.world_dirty_ && !(n.parent_ && n.parent_->world_dirty_);
        // Also when the node itself is current: a child that moved may have brought it up to
        // date first, leaving its siblings behind.
        n.update_world_subtree();
        return false;
    }
    static const glm::mat4& parent_world(const Node& n) { return n.parent_ ? n.parent_->world_ : kIdentity; }

    static void run(MovedNodes& moved) {
        Node* const* nodes = moved.begin();
        const std::size_t count = moved.size();
        for (std::size_t i = 0; i < count; ++i) {
            prefetch(nodes, i, count);
            Node* n = nodes[i];
            if (!n) continue;
            if (plain_leaf(*n)) {
                compose_world(n->local_rotation, n->local_position, n->local_scale, parent_world(*n), n->world_);
                n->world_dirty_ = false;
            } else if (n->world_dirty_) {
                n->refresh_world();  // a leaf whose parent moved too
            }
        }
        moved.clear();
    }
#ifdef AT_WIDE_COMPOSE
    __attribute__((target("avx512f"))) static void run_wide(MovedNodes& moved) {
        Node* const* nodes = moved.begin();
        const std::size_t count = moved.size();
        for (std::size_t i = 0; i < count; ++i) {
            prefetch(nodes, i, count);
            Node* n = nodes[i];
            if (!n) continue;
            if (plain_leaf(*n)) {
                compose_world_wide(n->local_rotation, n->local_position, n->local_scale, parent_world(*n), n->world_);
                n->world_dirty_ = false;
            } else if (n->world_dirty_) {
                n->refresh_world();
            }
        }
        moved.clear();
    }
#endif
};

void Node::update_moved_world_matrices(MovedNodes& moved) {
#ifdef AT_WIDE_COMPOSE
    static const bool wide = __builtin_cpu_supports("avx512f");
    if (wide) return WorldMatrixPass::run_wide(moved);
#endif
    WorldMatrixPass::run(moved);
}

void Node::mark_children_dirty() {
    for (auto& ch : children_)
        if (!ch->world_dirty_) {
            ch->world_dirty_ = true;
            if (ch->has_children_) ch->mark_children_dirty();
        }
}

glm::vec3 Node::position() const { return parent_ ? glm::vec3(world_matrix()[3]) : local_position.value(); }

void Node::set_position(const glm::vec3& world) {
    local_position = parent_ ? glm::vec3(glm::inverse(parent_->world_matrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Node::rotation() const { return parent_ ? parent_->rotation() * local_rotation : local_rotation.value(); }

void Node::set_rotation(const glm::quat& world) {
    local_rotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

glm::vec3 Node::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale : local_scale.value(); }

glm::vec3 Node::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Node::translate(const glm::vec3& local_delta) { set_position(position() + rotation() * local_delta); }

void Node::rotate(const glm::vec3& degrees) { local_rotation = glm::normalize(local_rotation * quat_from_euler_degrees(degrees)); }

void Node::look_at(const glm::vec3& target) {
    const glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    set_rotation(glm::quatLookAtLH(glm::normalize(dir), glm::vec3(0, 1, 0)));
}

}  // namespace engine

/*
 * Mirrors nodes, bodies and colliders into a Bullet world and reports what touches. Registration
 * makes a slot and sets dirty flags; flush() later settles ownership, shapes and order, before a
 * step or a query. A step picks up script changes, flushes, pushes node poses and forces in,
 * simulates between the participants' two callbacks, pulls poses out, and compares the touching
 * pairs with the last step's to send messages. Slots live on the heap and point at each other, so
 * links must be cut before a slot is freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BulletSlots.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayCallback.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/StepParticipant.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

using physics_detail::BodySlot;
using physics_detail::ColliderSlot;
using physics_detail::ObjectOwner;
using physics_detail::Pose;
using physics_detail::to_bt;
using physics_detail::to_glm;

namespace {

constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
// Bullet pairs two objects when each one's group is in the other's mask. Leaving the static group
// out means static colliders are not tested against each other.
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kAllMask = btBroadphaseProxy::AllFilter;
// A kinematic jump longer than this in one step is a teleport: no velocity, nothing pushed.
constexpr float kTeleportDistance = 1.0f;
// Bullet treats mass 0 as immovable, so a dynamic body needs a positive floor.
constexpr float kMinMass = 1e-4f;

// Gives the same key whichever way round the ids come: 7 and 3 both give 3 in the high half and 7
// in the low half. Pairs and touches are sorted and matched by it.
std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

int node_depth(const Node& n) {
    int d = 0;
    for (const Node* p = n.parent(); p; p = p->parent()) ++d;
    return d;
}

bool being_destroyed(const Node& n) {
    for (const Node* p = &n; p; p = p->parent())
        if (p->pending_destroy()) return true;
    return false;
}

// Counts root itself as under root, so ignoring a node in a raycast covers what sits on that node
// too.
bool is_under(const Node* n, const Node* root) {
    for (; n; n = n->parent())
        if (n == root) return true;
    return false;
}

// Bullet damping is a fraction lost per second; drag is per-step loss drag * dt of the velocity.
float damping_from_drag(float drag, float dt) {
    if (drag <= 0.0f) return 0.0f;
    // Bullet scales velocity by (1 - damping)^dt each step, and this makes that factor 1 / (1 +
    // drag * dt). Drag 1 at dt 0.02 gives a damping of about 0.63 and a factor of about 0.98 per
    // step.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// The collider's shape offset by its center, relative to the body pose.
Pose relative_pose(const Pose& body, const Pose& node) {
    // The inverse rotation brings the offset into the body's own axes. Renormalizing keeps
    // rounding from leaving a quaternion that is not of unit length.
    const glm::quat inv = glm::inverse(body.rotation);
    return {inv * (node.position - body.position), glm::normalize(inv * node.rotation)};
}

btTransform offset_transform(const Pose& p, const Collider& c, const glm::vec3& scale) {
    // The center is scaled first and rotated second: (1, 0, 0) at scale 2 on a node turned 90
    // degrees about Y lands at (0, 0, -2) from the node's origin.
    return btTransform(to_bt(p.rotation), to_bt(p.position + p.rotation * (c.center * scale)));
}

void set_kinematic_flags(btRigidBody& b) {
    // A mass of 0 raises Bullet's static flag, so this has to run after the mass is set; it swaps
    // that flag for the kinematic one.
    b.setCollisionFlags((b.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
}

// Moves a kinematic object; a long jump also resets its previous pose so it carries no velocity.
void move_kinematic(btRigidBody& b, const btTransform& t) {
    // Measured before the new pose overwrites the old one. Bullet derives a kinematic object's
    // velocity from its interpolation pose and its world pose, so 0.3 m in a step of 0.02 s pushes
    // at 15 m/s, while a jump of 2 m has both poses set alike and pushes nothing. Turning on the
    // spot does not count as a jump.
    const bool teleport = (t.getOrigin() - b.getWorldTransform().getOrigin()).length() > kTeleportDistance;
    b.setWorldTransform(t);
    if (teleport) b.setInterpolationWorldTransform(t);
}

// What one collider contributes to a message, copied out of its slot so that it can still be used
// once the slot is gone.
struct Side {
    Collider* collider = nullptr;
    Node* node = nullptr;
    Node* body_node = nullptr;  // nullptr when static or the same node
    Rigidbody* rigidbody = nullptr;
    glm::vec3 velocity{0.0f};
};

enum class Kind { Enter, Stay, Exit };

// Solid pairs produce Enter alone; Stay and Exit are for triggers. The point stays zero for an
// Exit.
struct Event {
    Kind kind;
    std::uint64_t key;
    bool trigger;
    Side a, b;
    glm::vec3 point{0.0f};
};

Side side_of(const ColliderSlot& s) {
    Side side;
    side.collider = s.collider;
    side.node = &s.collider->node();
    if (s.body) {
        side.rigidbody = s.body->rb;
        Node* bn = &s.body->rb->node();
        // Left null when the collider sits on the body's own node, or that node would get each
        // message twice.
        if (bn != side.node) side.body_node = bn;
        // The velocity from before the solver ran; afterwards the impact has already changed it.
        side.velocity = s.body->pre_velocity;
    }
    return side;
}

// The collider's own node hears first, then its body's node. skip_destroyed leaves out receivers
// that are themselves going away, along with an ancestor or alone.
void send_trigger(const Side& to, Engine::Message m, Collider& other, bool skip_destroyed) {
    for (Node* n : {to.node, to.body_node}) {
        if (!n || (skip_destroyed && being_destroyed(*n))) continue;
        if (Engine* e = n->engine()) e->send_trigger(*n, m, other);
    }
}

void send_collision(const Side& to, const Side& other, const glm::vec3& point) {
    Collision c;
    c.collider = other.collider;
    c.node = other.rigidbody ? &other.rigidbody->node() : other.node;
    c.rigidbody = other.rigidbody;
    c.point = point;
    // The sign depends on the receiver: a ball falling at 5 m/s onto a static floor sees (0, -5,
    // 0), and the floor sees (0, 5, 0).
    c.relative_velocity = to.velocity - other.velocity;
    for (Node* n : {to.node, to.body_node}) {
        if (!n) continue;
        if (Engine* e = n->engine()) e->send_collision_enter(*n, c);
    }
}

Engine::Message message_of(Kind k) {
    switch (k) {
        case Kind::Enter: return Engine::Message::TriggerEnter;
        case Kind::Stay: return Engine::Message::TriggerStay;
        case Kind::Exit: break;
    }
    return Engine::Message::TriggerExit;
}

// Reads world poses and scales during one pass over the colliders, remembering the last two
// parents' world transforms: siblings share them, and deep level trees would otherwise
// rebuild the whole chain per collider. Same arithmetic as Node::position() / rotation() /
// lossy_scale(), so the values are identical. Valid only while no node moves.
class PoseReader {
public:
    Pose pose(const Node& n) {
        const Node* p = n.parent();
        if (!p) return {n.local_position, n.local_rotation};
        const Slot& s = slot(*p);
        return {glm::vec3(s.matrix * glm::vec4(n.local_position, 1.0f)), s.rotation * n.local_rotation};
    }
    glm::vec3 scale(const Node& n) {
        const Node* p = n.parent();
        // The sign is dropped, so a mirrored node with scale -2 gets the same shape as one with
        // scale 2.
        return glm::abs(p ? slot(*p).scale * n.local_scale : n.local_scale.value());
    }

private:
    struct Slot {
        const Node* node = nullptr;
        glm::mat4 matrix{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    // A cache of two entries keyed by parent address. last_ marks the entry used most recently,
    // and a miss overwrites the other one, so alternating between a body's parent and a member's
    // parent keeps hitting. The returned reference lasts until its entry is reused.
    const Slot& slot(const Node& p) {
        for (int i = 0; i < 2; ++i)
            if (slots_[i].node == &p) {
                last_ = i;
                return slots_[i];
            }
        last_ ^= 1;
        Slot& s = slots_[last_];
        s.node = &p;
        s.matrix = p.world_matrix();
        s.rotation = p.rotation();
        s.scale = p.lossy_scale();
        return s;
    }
    Slot slots_[2];
    int last_ = 0;
};

// One-off reads through the same arithmetic, so cached poses compare equal.
Pose node_pose(const Node& n) { return PoseReader().pose(n); }
glm::vec3 abs_scale(const Node& n) { return PoseReader().scale(n); }

// Ray query that skips triggers (unless asked) and objects under a node.
struct RayCallback : physics_detail::ClosestRay {
    RayCallback(const btVector3& from, const btVector3& to) : ClosestRay(from, to) {}
    bool hit_triggers = false;
    const Node* ignore = nullptr;

    bool accepts(const btCollisionObject& obj) const override {
        // Triggers are recognised by the no-contact-response flag that make_standalone gives them.
        if (!hit_triggers && !obj.hasContactResponse()) return false;
        const auto* owner = static_cast<const ObjectOwner*>(obj.getUserPointer());
        if (!owner) return false;
        if (ignore) {
            // A solid member is judged by its body's node, since Bullet sees the whole compound as
            // one object. Ignoring a child node therefore does not hide the solid collider it adds
            // to a body above it.
            const Node* n = owner->body ? &owner->body->rb->node() : &owner->collider->collider->node();
            if (is_under(n, ignore)) return false;
        }
        return true;
    }
};

// --- the world ---------------------------------------------------------------------------------

// Bullet's default pools hold 4,096 contact manifolds and collision algorithms (about 4.4 MiB
// per world); a level of ours has a handful of touching pairs at a time. Past these, Bullet
// allocates more on demand.
btDefaultCollisionConstructionInfo collision_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// Member order matters twice. The world is declared after the dispatcher, broadphase and solver it
// refers to, so it is destroyed before them. The slots come after the world and are destroyed
// before it, which is why the destructor first takes their objects out.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{collision_pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<BodySlot>> bodies;  // parents before children once sorted
    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<StepParticipant*> participants;
    // Ids rise with registration and are not handed out again on removal, so a new collider does
    // not inherit the touching pairs of an old one.
    std::uint32_t next_id = 1;
    // Set when ownership of colliders may have changed; flush() then resolves every collider
    // again.
    bool structure_dirty = false;
    // Set when a body's depth may have changed; flush() then sorts the bodies again.
    bool order_dirty = false;
    std::uint64_t steps = 0;

    struct Pair {
        std::uint64_t key;
        ColliderSlot* a;
        ColliderSlot* b;
        bool trigger;
    };
    std::vector<Pair> pairs;  // touching after the last step, sorted by key

    struct Touch {
        std::uint64_t key;
        ColliderSlot* a;
        ColliderSlot* b;
        glm::vec3 point;
    };
    std::vector<Touch> touches;  // scratch
    std::vector<Pair> next_pairs;  // scratch

    Impl() {
        world.setGravity(btVector3(0, -kGravity, 0));
        // Bullet then refreshes bounds only for active objects. A static collider that moves would
        // keep its old bounds, which is one reason push_poses makes it kinematic and keeps it
        // awake.
        world.setForceUpdateAllAabbs(false);
    }

    // Clears the back pointers as well, so components that outlive the world find world_ null and
    // do not call into it when they are disabled or destroyed.
    ~Impl() {
        for (auto& c : colliders) {
            if (c->object) world.removeRigidBody(c->object.get());
            c->collider->world_ = nullptr;
            c->collider->slot_ = nullptr;
        }
        for (auto& b : bodies) {
            if (b->in_world) world.removeRigidBody(b->body.get());
            b->rb->world_ = nullptr;
            b->rb->slot_ = nullptr;
        }
    }

    // --- settings -----------------------------------------------------------------------------

    static unsigned freeze_bits(const Rigidbody& rb) {
        // Rotation takes bits 0 to 2 and position bits 3 to 5, in x, y, z order: freezing rotation
        // X and position Z gives 33. apply_settings tests the same masks.
        return (rb.freeze_rotation_x ? 1u : 0u) | (rb.freeze_rotation_y ? 2u : 0u) | (rb.freeze_rotation_z ? 4u : 0u) |
               (rb.freeze_position_x ? 8u : 0u) | (rb.freeze_position_y ? 16u : 0u) |
               (rb.freeze_position_z ? 32u : 0u);
    }

    bool settings_changed(const BodySlot& b) const {
        const Rigidbody& rb = *b.rb;
        // Mass is compared after the floor is applied, as it was stored; otherwise a mass of 0
        // would look changed on every step.
        return !b.configured || rb.is_kinematic != b.kinematic || std::max(rb.mass, kMinMass) != b.mass ||
               rb.drag != b.drag || rb.angular_drag != b.angular_drag || rb.use_gravity != b.use_gravity ||
               freeze_bits(rb) != b.freeze;
    }

    // Applies mass, kinematic flag, damping, constraints and gravity to the Bullet body.
    void apply_settings(BodySlot& b) {
        const Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Both are read before the stored values are overwritten; the end of the method needs them
        // to tell a switch from the first setup.
        const bool was_kinematic = b.kinematic;
        const bool first = !b.configured;
        b.kinematic = rb.is_kinematic;
        b.mass = std::max(rb.mass, kMinMass);
        b.drag = rb.drag;
        b.angular_drag = rb.angular_drag;
        b.use_gravity = rb.use_gravity;
        b.freeze = freeze_bits(rb);
        b.configured = true;
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            set_kinematic_flags(body);
        } else {
            btVector3 inertia(0, 0, 0);
            // An empty shape gives no useful inertia, so a body without solid members borrows that
            // of a solid ball, 2/5 * m * r * r: mass 2 gets 0.2 about each axis.
            if (b.shape && b.shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
                b.shape->calculateLocalInertia(b.mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (0.4f * b.mass * 0.25f);  // a ball of 0.5 m
            body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                                 btCollisionObject::CF_STATIC_OBJECT));
            body.setMassProps(b.mass, inertia);
        }
        body.updateInertiaTensor();
        body.setDamping(damping_from_drag(b.drag, 0.02f), damping_from_drag(b.angular_drag, 0.02f));
        body.setAngularFactor(btVector3(b.freeze & 1u ? 0 : 1, b.freeze & 2u ? 0 : 1, b.freeze & 4u ? 0 : 1));
        body.setLinearFactor(btVector3(b.freeze & 8u ? 0 : 1, b.freeze & 16u ? 0 : 1, b.freeze & 32u ? 0 : 1));
        // Bullet filters forces by the factors but not velocities set directly.
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        // Follows setMassProps because Bullet stores gravity as a force computed from the current
        // mass. The flag keeps addRigidBody from giving the world's gravity back to a body that
        // opted out.
        if (b.use_gravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        // The first setup is left out so that velocities handed over by add_body survive.
        if (!first && was_kinematic != b.kinematic) {
            // Switching between kinematic and dynamic starts from rest.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
    }

    void add_body_to_world(BodySlot& b) {
        // Bullet takes the collision group when a body is added, so changing between kinematic and
        // dynamic means removing and adding it again.
        if (b.in_world) world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), b.kinematic ? kKinematicGroup : kDynamicGroup, kAllMask);
        // Keeps the body from falling asleep, so poses and forces set later act without a wake-up
        // call.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.in_world = true;
    }

    // Rebuilds the compound shape from the solid members and puts the body (back) into the world.
    void rebuild_body(BodySlot& b) {
        // Taken out before its shape changes, so Bullet drops the contacts and pairs cached for
        // the old shape.
        if (b.in_world) {
            world.removeRigidBody(b.body.get());
            b.in_world = false;
        }
        // Holds the old compound alive until the body points at the new one.
        std::unique_ptr<btCollisionShape> old = std::move(b.shape);
        const Pose body_pose = node_pose(b.rb->node());
        if (b.members.empty()) {
            b.shape = std::make_unique<btEmptyShape>();
        } else {
            // The compound refers to the members' shapes without owning them, so each ColliderSlot
            // must keep its shape for as long as it is a child here.
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
            for (std::size_t i = 0; i < b.members.size(); ++i) {
                ColliderSlot& m = *b.members[i];
                m.cached = relative_pose(body_pose, node_pose(m.collider->node()));
                compound->addChildShape(offset_transform(m.cached, *m.collider, m.scale), m.shape.get());
                // Child index and position in members must agree: pick() uses the index Bullet
                // reports to find the collider. Removing a member shifts the later ones, and this
                // loop numbers them afresh.
                m.child_index = static_cast<int>(i);
            }
            b.shape = std::move(compound);
        }
        b.body->setCollisionShape(b.shape.get());
        // Comes after the shape is set, since the inertia is computed from it, and before adding,
        // since the group depends on the kinematic flag stored there.
        apply_settings(b);
        add_body_to_world(b);
        b.needs_rebuild = false;
    }

    // --- colliders ------------------------------------------------------------------------------

    BodySlot* resolve_body(const Collider& c) const {
        // A Rigidbody that is not registered here is passed over, so its colliders go to the next
        // registered body further up, or become static.
        for (Node* n = &c.node(); n; n = n->parent())
            if (auto* rb = n->find<Rigidbody>(); rb && rb->slot_) return rb->slot_;
        return nullptr;
    }

    std::uint64_t shape_key(const Collider& c, const glm::vec3& scale) const {
        // Extends the shape's own digest with center and scale. The center is not part of the
        // shape but is baked into its placement, so moving it has to trigger a new placement too.
        std::uint64_t h = c.shape_hash();
        for (float v : {c.center.x, c.center.y, c.center.z, scale.x, scale.y, scale.z}) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return h;
    }

    void make_standalone(ColliderSlot& s) {
        btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, s.shape.get());
        s.object = std::make_unique<btRigidBody>(ci);
        btRigidBody& o = *s.object;
        o.setUserPointer(&s.owner);
        s.cached = node_pose(s.collider->node());
        const btTransform t = offset_transform(s.cached, *s.collider, s.scale);
        // Both poses are set, so the object starts without a velocity derived from the origin.
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
        if (s.trigger) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // A collider with a body gets here only as a trigger. It has to follow that body, so it
        // cannot be static.
        const bool kinematic = s.body || s.moved;
        if (kinematic) {
            set_kinematic_flags(o);
            world.addRigidBody(&o, kKinematicGroup, kAllMask);
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            world.addRigidBody(&o, kStaticGroup, kStaticMask);
        }
        // Without this a trigger would collide with the very body that carries it. Each side keeps
        // its own ignore list, so both are told.
        if (s.body) {
            o.setIgnoreCollisionCheck(s.body->body.get(), true);
            s.body->body->setIgnoreCollisionCheck(&o, true);
        }
    }

    void place(ColliderSlot& s) {
        // Needs s.shape to exist already. Solid colliders of a body only join its member list here
        // and reach Bullet at the next rebuild; the others get an object of their own at once.
        if (s.body && !s.trigger) {
            s.body->members.push_back(&s);
            s.member = true;
            s.body->needs_rebuild = true;
        } else {
            make_standalone(s);
        }
        s.placed = true;
    }

    // Takes the collider out of Bullet. A body losing a member is rebuilt at once unless it goes too.
    void unplace(ColliderSlot& s, bool rebuild_now) {
        if (!s.placed) return;
        if (s.member) {
            auto& m = s.body->members;
            m.erase(std::remove(m.begin(), m.end(), &s), m.end());
            s.member = false;
            s.child_index = -1;
            // Pass true when the shape or slot is about to be freed, since the compound still
            // refers to that shape. With false the shape must live until the body is rebuilt or
            // removed.
            if (rebuild_now)
                rebuild_body(*s.body);
            else
                s.body->needs_rebuild = true;
        } else if (s.object) {
            // The body's ignore list holds a raw pointer to this object, so the entry goes before
            // the object does.
            if (s.body) s.body->body->setIgnoreCollisionCheck(s.object.get(), false);
            world.removeRigidBody(s.object.get());
            s.object.reset();
        }
        s.placed = false;
    }

    // Records each node with its current parent, up to the body's node or the root. check_changes
    // compares these links to notice reparenting anywhere along the way.
    void build_chain(ColliderSlot& s) {
        s.chain.clear();
        const Node* stop = s.body ? &s.body->rb->node() : nullptr;
        for (const Node* n = &s.collider->node(); n; n = n->parent()) {
            s.chain.emplace_back(n, n->parent());
            if (n == stop) break;
        }
    }

    // Settles which body each collider belongs to, builds shapes and rebuilds bodies.
    void flush() {
        if (structure_dirty) {
            structure_dirty = false;
            for (auto& up : colliders) {
                ColliderSlot& s = *up;
                BodySlot* nb = resolve_body(*s.collider);
                // Uses the old s.body, so it has to come before the assignment. The shape is kept,
                // which is why the rebuild can wait for the loop below.
                if (s.placed && nb != s.body) unplace(s, false);
                s.body = nb;
                // A placed collider keeps the flag it was placed with; changing that goes through
                // check_changes and a fresh registration.
                if (!s.placed) s.trigger = s.collider->is_trigger;
                build_chain(s);
                if (!s.shape) {
                    s.scale = abs_scale(s.collider->node());
                    s.key = shape_key(*s.collider, s.scale);
                    s.shape = s.collider->make_shape(s.scale);
                }
                if (!s.placed) place(s);
            }
        }
        for (auto& b : bodies)
            if (b->needs_rebuild) rebuild_body(*b);
        if (order_dirty) {
            order_dirty = false;
            for (auto& b : bodies) {
                // The parent is stored with the depth so that push_poses can notice a later
                // reparenting.
                b->depth = node_depth(b->rb->node());
                b->parent = b->rb->node().parent();
            }
            std::stable_sort(bodies.begin(), bodies.end(),
                             [](const auto& x, const auto& y) { return x->depth < y->depth; });
        }
    }

    // Finds changes scripts made since the last step: reparented nodes, new shape values,
    // trigger flags. Returns colliders whose trigger flag changed (re-added by the caller).
    void check_changes(std::vector<Collider*>& retrigger) {
        PoseReader reader;
        for (auto& up : colliders) {
            ColliderSlot& s = *up;
            if (s.collider->is_trigger != s.trigger && s.placed) {
                // Only collected here, because removing a collider would alter the list this loop
                // walks.
                retrigger.push_back(s.collider);
                continue;
            }
            for (const auto& [n, p] : s.chain)
                if (n->parent() != p) {
                    structure_dirty = true;
                    order_dirty = true;
                    break;
                }
            // Not flushed yet: flush() will build the shape from the current values.
            if (!s.shape) continue;
            const glm::vec3 scale = reader.scale(s.collider->node());
            const std::uint64_t key = shape_key(*s.collider, scale);
            // Slot and id survive a new shape, so a trigger pair that still touches carries on as
            // Stay instead of sending Exit and Enter.
            if (key != s.key) {
                // A member leaves its body's compound at once, so the old shape can go.
                unplace(s, true);
                s.scale = scale;
                s.key = key;
                s.shape = s.collider->make_shape(scale);
                place(s);
            }
        }
        for (auto& b : bodies)
            if (b->configured && settings_changed(*b)) {
                // Compared before apply_settings overwrites the stored flag.
                const bool kinematic_changed = b->rb->is_kinematic != b->kinematic;
                apply_settings(*b);
                if (kinematic_changed && b->in_world) add_body_to_world(*b);
            }
    }

    // --- pose sync ------------------------------------------------------------------------------

    void push_poses() {
        PoseReader reader;
        for (auto& up : bodies) {
            BodySlot& b = *up;
            Rigidbody& rb = *b.rb;
            btRigidBody& body = *b.body;
            const Pose now = reader.pose(rb.node());
            if (rb.node().parent() != b.parent) order_dirty = true;  // pull parents before children
            b.moved_by_target = false;
            if (b.kinematic) {
                if (rb.move_position_ || rb.move_rotation_) {
                    // A missing half is filled from the node, so a position-only move keeps the
                    // rotation. The cached pose is left alone, because pull_poses writes the
                    // target to the node and refreshes it after the step.
                    b.target = {rb.move_position_.value_or(now.position), rb.move_rotation_.value_or(now.rotation)};
                    b.moved_by_target = true;
                    move_kinematic(body, to_bt(b.target));
                } else if (now != b.cached) {
                    move_kinematic(body, to_bt(now));
                    b.cached = now;
                }
            } else {
                Pose put = now;
                // pull_poses stored the pose it wrote, so a difference means something else has
                // moved the node since. The body jumps there and keeps its velocity.
                bool teleport = now != b.cached;
                if (rb.move_position_) put.position = *rb.move_position_, teleport = true;
                if (rb.move_rotation_) put.rotation = *rb.move_rotation_, teleport = true;
                if (teleport) {
                    const btTransform t = to_bt(put);
                    body.setWorldTransform(t);
                    body.setInterpolationWorldTransform(t);
                }
                if (rb.pending_force_ != glm::vec3(0.0f)) body.applyCentralForce(to_bt(rb.pending_force_));
                if (rb.pending_torque_ != glm::vec3(0.0f)) body.applyTorque(to_bt(rb.pending_torque_));
            }
            // Cleared for kinematic bodies as well, so forces given to one are dropped and do not
            // burst out when it turns dynamic.
            rb.pending_force_ = rb.pending_torque_ = glm::vec3(0.0f);
            rb.move_position_.reset();
            rb.move_rotation_.reset();
            // Taken before the solver runs, for the relative velocity in collision messages.
            b.pre_velocity = to_glm(body.getLinearVelocity());
        }
        for (auto& up : colliders) {
            ColliderSlot& s = *up;
            if (!s.placed) continue;
            if (s.member) {
                const Node& n = s.collider->node();
                const Node& bn = s.body->rb->node();
                // On the body's own node the relative pose cannot change.
                if (&n == &bn) continue;
                const Pose rel = relative_pose(reader.pose(bn), reader.pose(n));
                if (rel != s.cached) {
                    s.cached = rel;
                    // Updating the child in place avoids a full rebuild; the last argument
                    // refreshes the compound's bounds.
                    static_cast<btCompoundShape*>(s.body->shape.get())
                        ->updateChildTransform(s.child_index, offset_transform(rel, *s.collider, s.scale), true);
                }
                continue;
            }
            const Pose now = reader.pose(s.collider->node());
            if (now == s.cached) continue;
            s.cached = now;
            const btTransform t = offset_transform(now, *s.collider, s.scale);
            if (!s.body && !s.moved) {
                // Scripts move this static collider: from now on it is kinematic, so it meets
                // static colliders and triggers too.
                s.moved = true;
                // Removed and added again to change its group and mask. Both poses are set, so
                // this first move carries no velocity; later moves go through move_kinematic and
                // do push.
                world.removeRigidBody(s.object.get());
                set_kinematic_flags(*s.object);
                s.object->setWorldTransform(t);
                s.object->setInterpolationWorldTransform(t);
                world.addRigidBody(s.object.get(), kKinematicGroup, kAllMask);
                s.object->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                move_kinematic(*s.object, t);
            }
        }
    }

    // Walks bodies in depth order: a child's world pose is stored relative to its parent, so the
    // parent must be in its final place first. A kinematic body without a target is skipped, since
    // its node leads and the body follows.
    void pull_poses() {
        for (auto& up : bodies) {
            BodySlot& b = *up;
            Node& n = b.rb->node();
            if (!b.kinematic) {
                const Pose p = physics_detail::to_pose(b.body->getWorldTransform());
                n.set_position(p.position);
                n.set_rotation(glm::normalize(p.rotation));
            } else if (b.moved_by_target) {
                n.set_position(b.target.position);
                n.set_rotation(b.target.rotation);
            } else {
                continue;
            }
            // Read back from the node instead of copying the value written, since the trip through
            // local space can round it. A mismatch would look like a script's move in the next
            // push_poses.
            b.cached = node_pose(n);
        }
    }

    // --- contacts -----------------------------------------------------------------------------

    static ColliderSlot* pick(const ObjectOwner* owner, int index) {
        // The index is a compound child index and means nothing for a standalone collider. With an
        // index out of range, a body with a single member still resolves to it, while one with
        // several gives nullptr and the contact is dropped.
        if (owner->collider) return owner->collider;
        const auto& m = owner->body->members;
        if (index >= 0 && static_cast<std::size_t>(index) < m.size()) return m[static_cast<std::size_t>(index)];
        return m.size() == 1 ? m[0] : nullptr;
    }

    // Colliders of one body do not touch each other. A trigger pair needs a body or a script-moved
    // collider on either side; a solid pair needs a dynamic body. So a kinematic platform against
    // a static wall reports nothing, but passing through a trigger it does.
    static bool qualifies(const ColliderSlot& a, const ColliderSlot& b) {
        if (&a == &b || (a.body && a.body == b.body)) return false;
        if (a.trigger || b.trigger) return a.body || b.body || a.moved || b.moved;
        return (a.body && !a.body->kinematic) || (b.body && !b.body->kinematic);
    }

    void gather_touches() {
        touches.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const auto* o0 = static_cast<const ObjectOwner*>(m->getBody0()->getUserPointer());
            const auto* o1 = static_cast<const ObjectOwner*>(m->getBody1()->getUserPointer());
            if (!o0 || !o1) continue;
            const bool single = o0->collider && o1->collider;  // every point names the same pair
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                // Bullet keeps points for surfaces that are near but still apart; those beyond the
                // limit are no touch.
                if (pt.getDistance() > kTouchDistance) continue;
                ColliderSlot* a = pick(o0, pt.m_index0);
                ColliderSlot* b = pick(o1, pt.m_index1);
                if (!a || !b || !qualifies(*a, *b)) continue;
                // The lower id becomes a, so the collider registered earlier is on the same side
                // every step.
                if (a->id > b->id) std::swap(a, b);
                const glm::vec3 point = to_glm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                touches.push_back({pair_key(a->id, b->id), a, b, point});
                // A manifold with a compound can cover several collider pairs, so there all its
                // points are looked at.
                if (single) break;
            }
        }
        // Being stable, the sort leaves the first point found at the front of each group of equal
        // keys, and that is the one unique keeps.
        std::stable_sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
        touches.erase(std::unique(touches.begin(), touches.end(),
                                  [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                      touches.end());
    }

    // Compares this step's touches with the last step's and lists the messages to send.
    std::vector<Event> diff_pairs() {
        // Merges two lists sorted by key. With trigger pairs 1 and 2 before and touches 2 and 3
        // now, it yields Exit for 1, Stay for 2 and Enter for 3.
        std::vector<Event> events;
        next_pairs.clear();
        std::size_t i = 0, j = 0;
        while (i < pairs.size() || j < touches.size()) {
            if (j >= touches.size() || (i < pairs.size() && pairs[i].key < touches[j].key)) {
                const Pair& p = pairs[i++];
                // A solid pair that parts is dropped without a message.
                if (p.trigger) events.push_back({Kind::Exit, p.key, true, side_of(*p.a), side_of(*p.b), {}});
                continue;
            }
            const Touch& t = touches[j++];
            const bool trigger = t.a->trigger || t.b->trigger;
            const bool kept = i < pairs.size() && pairs[i].key == t.key;
            if (kept) ++i;
            next_pairs.push_back({t.key, t.a, t.b, trigger});
            if (kept && !trigger) continue;  // a lasting solid contact sends nothing
            events.push_back({kept ? Kind::Stay : Kind::Enter, t.key, trigger, side_of(*t.a), side_of(*t.b), t.point});
        }
        // Done before anything is delivered, so has_pair() answers for this step while messages go
        // out.
        pairs.swap(next_pairs);
        return events;
    }

    bool has_pair(std::uint64_t key) const {
        // Relies on pairs being sorted; remove_collider erases from it without disturbing the
        // order.
        auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const Pair& p, std::uint64_t k) { return p.key < k; });
        return it != pairs.end() && it->key == key;
    }

    void deliver(const std::vector<Event>& events) {
        for (const Event& e : events) {
            // A collider switched off by an earlier message has already sent its exits.
            if (e.kind != Kind::Exit && !has_pair(e.key)) continue;
            if (e.trigger) {
                send_trigger(e.a, message_of(e.kind), *e.b.collider, false);
                send_trigger(e.b, message_of(e.kind), *e.a.collider, false);
            } else {
                send_collision(e.a, e.b, e.point);
                send_collision(e.b, e.a, e.point);
            }
        }
    }
};

// --- public face -----------------------------------------------------------------------------

Node& RaycastHit::node() const { return collider->node(); }
Rigidbody* RaycastHit::rigidbody() const { return collider->attached_rigidbody(); }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    // Participants let go first, while the Bullet world and its bodies still exist.
    for (StepParticipant* p : impl_->participants) p->detach_world();
    impl_->participants.clear();
}

std::uint64_t PhysicsWorld::step_count() const { return impl_->steps; }
std::size_t PhysicsWorld::touching_pair_count() const { return impl_->pairs.size(); }
std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::collider_count() const { return impl_->colliders.size(); }
btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() { return impl_->world; }

btRigidBody* PhysicsWorld::bullet_body(const Rigidbody& body) {
    if (!body.slot_) return nullptr;
    // A body registered since the last step has no shape and is not in the world until this runs.
    impl_->flush();
    return body.slot_->in_world ? body.slot_->body.get() : nullptr;
}

void PhysicsWorld::physics_step(double step) {
    Impl& w = *impl_;
    const float dt = static_cast<float>(step);
    ++w.steps;
    std::vector<Collider*> retrigger;
    w.check_changes(retrigger);
    for (Collider* c : retrigger) {
        // Sends the exits and gives the collider a new id, so it can enter again in its new role.
        // An exit handler may switch the collider off, hence the check before adding it back.
        remove_collider(*c, Removal::Normal);
        if (c->is_active_and_enabled()) add_collider(*c);
    }
    w.flush();
    w.push_poses();
    // A copy, so callbacks may change the list without upsetting the loops. Both loops use it: a
    // participant added in before_step gets its first call in the next step.
    const std::vector<StepParticipant*> participants = w.participants;
    for (StepParticipant* p : participants) p->before_step(*this, dt);
    // With 0 substeps Bullet advances by exactly dt in one go and does not interpolate, so the
    // poses read next are the simulated ones.
    w.world.stepSimulation(dt, 0);
    w.pull_poses();
    for (StepParticipant* p : participants) p->after_step(*this, dt);
    w.gather_touches();
    // Comes last, so message handlers see nodes already at their new poses.
    w.deliver(w.diff_pairs());
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float max_distance, bool hit_triggers, const Node* ignore) {
    const float len = glm::length(direction);
    if (len < 1e-6f || max_distance <= 0.0f) return std::nullopt;
    // Brings in new colliders and bodies, but does not push poses: an object whose node moved
    // since the last step is still tested where Bullet has it.
    impl_->flush();
    const glm::vec3 end = origin + direction / len * max_distance;
    RayCallback cb(to_bt(origin), to_bt(end));
    cb.hit_triggers = hit_triggers;
    cb.ignore = ignore;
    impl_->world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return std::nullopt;
    const auto* owner = static_cast<const ObjectOwner*>(cb.m_collisionObject->getUserPointer());
    ColliderSlot* s = owner ? Impl::pick(owner, cb.child) : nullptr;
    if (!s) return std::nullopt;
    RaycastHit hit;
    hit.collider = s->collider;
    hit.point = to_glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
    // The direction was normalized, so this is a length in world units: a fraction of 0.25 over 40
    // gives 10.
    hit.distance = cb.m_closestHitFraction * max_distance;
    return hit;
}

// --- registration ------------------------------------------------------------------------------

void PhysicsWorld::add_collider(Collider& c) {
    if (c.slot_) return;
    auto s = std::make_unique<ColliderSlot>();
    s->collider = &c;
    s->id = impl_->next_id++;
    s->trigger = c.is_trigger;
    // The address goes to Bullet as part of the user pointer. It stays valid as the list grows,
    // because the list holds pointers to slots.
    s->owner.collider = s.get();
    c.world_ = this;
    c.slot_ = s.get();
    impl_->colliders.push_back(std::move(s));
    // No Bullet object exists yet; flush() finds the body and builds the shape.
    impl_->structure_dirty = true;
}

void PhysicsWorld::remove_collider(Collider& c, Removal how) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    Impl& w = *impl_;
    // Exits for the trigger pairs it was in, gathered before anything goes.
    std::vector<std::pair<Side, Side>> exits;  // (own side, other side)
    // Solid pairs must go as well, since a pair holds raw slot pointers, but they send nothing.
    std::erase_if(w.pairs, [&](const Impl::Pair& p) {
        if (p.a != s && p.b != s) return false;
        if (p.trigger) exits.emplace_back(side_of(*s), side_of(p.a == s ? *p.b : *p.a));
        return true;
    });
    // Rebuilds the body at once because the erase below frees the slot together with its shape.
    w.unplace(*s, true);
    c.world_ = nullptr;
    c.slot_ = nullptr;
    std::erase_if(w.colliders, [&](const auto& up) { return up.get() == s; });
    if (how == Removal::Silent) return;
    // Sent once the collider is fully unregistered, from the copied sides. Normal tells both
    // sides; Destroy tells just the other one.
    for (const auto& [own, other] : exits) {
        send_trigger(other, Engine::Message::TriggerExit, c, true);
        if (how == Removal::Normal) send_trigger(own, Engine::Message::TriggerExit, *other.collider, false);
    }
}

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (rb.slot_) return;
    auto b = std::make_unique<BodySlot>();
    b->rb = &rb;
    b->owner.body = b.get();
    // Starts with no mass and no shape; the slot's needs_rebuild flag makes flush() supply both.
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, nullptr);
    b->body = std::make_unique<btRigidBody>(ci);
    b->body->setUserPointer(&b->owner);
    b->cached = node_pose(rb.node());
    const btTransform t = to_bt(b->cached);
    b->body->setWorldTransform(t);
    b->body->setInterpolationWorldTransform(t);
    // Velocities set while the body was unregistered take effect now.
    b->body->setLinearVelocity(to_bt(rb.pending_velocity_));
    b->body->setAngularVelocity(to_bt(rb.pending_angular_velocity_));
    rb.world_ = this;
    rb.slot_ = b.get();
    impl_->bodies.push_back(std::move(b));
    // Colliders at or below this node may have been static or part of a body further up, so
    // ownership is settled anew.
    impl_->structure_dirty = true;
    impl_->order_dirty = true;
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    BodySlot* b = rb.slot_;
    if (!b) return;
    Impl& w = *impl_;
    // Participants can drop what they hold on the body while it still exists.
    for (StepParticipant* p : w.participants) p->body_removed(*b->body);
    for (auto& c : w.colliders)
        if (c->body == b) {
            // Runs while the body is alive, because unplace edits its member and ignore lists. No
            // rebuild is needed for a body that is leaving.
            w.unplace(*c, false);
            c->body = nullptr;
        }
    if (b->in_world) w.world.removeRigidBody(b->body.get());
    // Saved on the component, so a body that is registered again carries on at the same velocity.
    rb.pending_velocity_ = to_glm(b->body->getLinearVelocity());
    rb.pending_angular_velocity_ = to_glm(b->body->getAngularVelocity());
    rb.world_ = nullptr;
    rb.slot_ = nullptr;
    std::erase_if(w.bodies, [&](const auto& up) { return up.get() == b; });
    // The freed colliders are unplaced until flush() gives them to a body further up or makes them
    // static.
    w.structure_dirty = true;
}

void PhysicsWorld::add_participant(StepParticipant& p) {
    // Adding a participant twice has no effect, so it gets one call of each kind per step.
    if (std::find(impl_->participants.begin(), impl_->participants.end(), &p) == impl_->participants.end())
        impl_->participants.push_back(&p);
}

void PhysicsWorld::remove_participant(StepParticipant& p) { std::erase(impl_->participants, &p); }

}  // namespace engine

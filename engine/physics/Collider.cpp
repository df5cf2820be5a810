#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

bool Collision::compare_tag(std::string_view tag) const { return node && node->compare_tag(tag); }

Collider::~Collider() {
    if (world_) world_->remove_collider(*this, PhysicsWorld::Removal::Silent);
}

Rigidbody* Collider::attached_rigidbody() const {
    for (Node* n = &node(); n; n = n->parent())
        if (auto* rb = n->find<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::on_enable() {
    if (Engine* e = node().engine()) e->system<PhysicsWorld>().add_collider(*this);
}

void Collider::on_disable() {
    if (!world_) return;
    // Still enabled on an active node: the node is being destroyed. Destroying a node sends
    // the exits to the other side; ending the scene sends none.
    PhysicsWorld::Removal how = PhysicsWorld::Removal::Normal;
    if (enabled() && node().active_in_hierarchy()) {
        how = PhysicsWorld::Removal::Silent;
        for (const Node* n = &node(); n; n = n->parent())
            if (n->pending_destroy()) how = PhysicsWorld::Removal::Destroy;
    }
    world_->remove_collider(*this, how);
}

AT_REGISTER(Collider, s) {
    s.field("center", &Collider::center);
    s.field("is_trigger", &Collider::is_trigger);
}

}  // namespace engine

// The memory of nodes: blocks of sizeof(Node) (two cache lines) aligned to cache lines, from a
// pool that lays nodes made one after another side by side (engine/core/BlockPool.h).
#include "engine/core/BlockPool.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// Never destroyed: nodes held by other statics may go after this file's statics.
BlockPool& pool() {
    static BlockPool* p = new BlockPool(sizeof(Node), alignof(Node));
    return *p;
}

}  // namespace

void* Node::operator new(std::size_t size) {
    if (!BlockPool::enabled() || size != sizeof(Node)) return ::operator new(size, std::align_val_t(alignof(Node)));
    return pool().take();
}
void* Node::operator new(std::size_t size, std::align_val_t) { return Node::operator new(size); }
void Node::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!BlockPool::enabled() || size != sizeof(Node)) return ::operator delete(p, std::align_val_t(alignof(Node)));
    pool().give_back(p);
}
void Node::operator delete(void* p, std::size_t size, std::align_val_t) noexcept { Node::operator delete(p, size); }

}  // namespace engine

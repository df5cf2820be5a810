// The memory of components: one pool per size class of 16 bytes up to 512 bytes (every script
// of the game), so the components of a frame's update list lie in the order they were made and
// the list's walk reads memory in order; bigger ones come from the ordinary heap.
#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"

#include <array>
#include <memory>

namespace engine {
namespace {

constexpr std::size_t kStep = 16, kLargest = 512, kClasses = kLargest / kStep;

std::size_t class_of(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

// Never destroyed: components held by other statics may go after this file's statics.
BlockPool& pool(std::size_t size) {
    static auto* pools = [] {
        auto* made = new std::array<std::unique_ptr<BlockPool>, kClasses>;
        for (std::size_t i = 0; i < kClasses; ++i) (*made)[i] = std::make_unique<BlockPool>((i + 1) * kStep, kStep);
        return made;
    }();
    return *(*pools)[class_of(size)];
}

bool pooled(std::size_t size) { return BlockPool::enabled() && size > 0 && size <= kLargest; }

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!pooled(size)) return ::operator new(size);
    return pool(size).take();
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!pooled(size)) return ::operator delete(p);
    pool(size).give_back(p);
}

}  // namespace engine

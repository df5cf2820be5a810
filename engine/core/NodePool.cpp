// The memory of nodes: blocks of sizeof(Node) (two cache lines), carved in order from chunks
// aligned to cache lines, so nodes made one after another (a scene file read from top to
// bottom) lie one after another, and a freed block serves the next node made. Chunks are
// kept for the next scene; a level's nodes take a few hundred kilobytes.
#include "engine/core/Node.h"

#include <cstdlib>
#include <mutex>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <vector>

// Under AddressSanitizer every node gets memory of its own, so a use after free still shows.
#if defined(__SANITIZE_ADDRESS__)
#define AT_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AT_NODE_POOL 0
#endif
#endif
#ifndef AT_NODE_POOL
#define AT_NODE_POOL 1
#endif

namespace engine {
namespace {

constexpr std::size_t kBlock = sizeof(Node);
constexpr std::size_t kBlocksPerChunk = 512;  // 64 KiB
static_assert(kBlock % alignof(Node) == 0);

struct FreeBlock {
    FreeBlock* next;
};

class NodePool {
public:
    void* take() {
        std::lock_guard lock(mutex_);
        if (free_) {
            FreeBlock* b = free_;
            free_ = b->next;
            return b;
        }
        if (next_ == end_) new_chunk();
        void* b = next_;
        next_ += kBlock;
        return b;
    }
    void give_back(void* p) {
        std::lock_guard lock(mutex_);
        free_ = new (p) FreeBlock{free_};
    }

private:
    // Small chunks while the nodes fit in a few megabytes (every level of the game); past that,
    // chunks of one huge page each where the system offers them, so a scene of 100,000 nodes
    // does not miss the address cache on every node.
    void new_chunk() {
        std::size_t bytes = kBlock * kBlocksPerChunk;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        if (chunks_.size() * bytes >= 2 * kHuge) bytes = kHuge;
        next_ = static_cast<char*>(std::aligned_alloc(bytes == kHuge ? kHuge : alignof(Node), bytes));
        if (next_ && bytes == kHuge) madvise(next_, bytes, MADV_HUGEPAGE);
#else
        next_ = static_cast<char*>(std::aligned_alloc(alignof(Node), bytes));
#endif
        if (!next_) throw std::bad_alloc();
        chunks_.push_back(next_);
        end_ = next_ + bytes;
    }

    std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<char*> chunks_;  // kept for the life of the process
};

// Never destroyed: nodes held by other statics may go after this file's statics.
NodePool& pool() {
    static NodePool* p = new NodePool;
    return *p;
}

}  // namespace

void* Node::operator new(std::size_t size) {
    if (!AT_NODE_POOL || size != kBlock) return ::operator new(size, std::align_val_t(alignof(Node)));
    return pool().take();
}
void* Node::operator new(std::size_t size, std::align_val_t) { return Node::operator new(size); }
void Node::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!AT_NODE_POOL || size != kBlock) return ::operator delete(p, std::align_val_t(alignof(Node)));
    pool().give_back(p);
}
void Node::operator delete(void* p, std::size_t size, std::align_val_t) noexcept { Node::operator delete(p, size); }

}  // namespace engine

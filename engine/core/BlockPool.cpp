/*
 * Hands out fixed-size blocks under one mutex. take() reuses the block freed last, else cuts the
 * next from the current chunk, calling new_chunk() when too little is left.
 */
#include "engine/core/BlockPool.h"

#include <cstdlib>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

namespace {
constexpr std::size_t kSmallChunk = 64 * 1024;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = std::size_t{2} << 20;  // only where huge pages can be asked for
#endif
}  // namespace

BlockPool::~BlockPool() {
    for (char* c : chunks_) std::free(c);
}

void* BlockPool::take() {
    std::lock_guard lock(mutex_);
    if (free_) {
        FreeBlock* b = free_;
        free_ = b->next;
        return b;
    }
    // Before the first chunk both pointers are null, so the difference is 0 and a chunk is made.
    if (static_cast<std::size_t>(end_ - next_) < block_) new_chunk();
    void* b = next_;
    next_ += block_;
    return b;
}

void BlockPool::give_back(void* p) {
    std::lock_guard lock(mutex_);
    // The link is stored inside the freed block itself, so a block must be able to hold a pointer.
    free_ = new (p) FreeBlock{free_};
}

void BlockPool::new_chunk() {
    std::size_t bytes = kSmallChunk;
    std::size_t align = align_;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes_ >= 2 * kHugePage) bytes = align = kHugePage;
#endif
    // Blocks of 48 bytes aligned to 16 turn 65536 into 65568, exactly 1366 blocks.
    bytes = (bytes + block_ - 1) / block_ * block_;  // whole blocks
    bytes = (bytes + align - 1) / align * align;     // as aligned_alloc asks
    next_ = static_cast<char*>(std::aligned_alloc(align, bytes));
    if (!next_) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (align == kHugePage) madvise(next_, bytes, MADV_HUGEPAGE);
#endif
    chunks_.push_back(next_);
    end_ = next_ + bytes;
    bytes_ += bytes;
}

}  // namespace engine

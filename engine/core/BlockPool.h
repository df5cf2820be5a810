#pragma once
// Memory for many objects of one size: blocks carved in order from chunks, so objects made one
// after another (a scene file read from top to bottom) lie one after another, and a freed block
// serves the next object made. Chunks are kept for the life of the process. Small chunks while
// the pool holds a few megabytes (every level of the game); past that, chunks of one huge page
// each where the system offers them, so a scene of 100,000 objects does not miss the address
// cache on every one. Safe to use from several threads.
#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class BlockPool {
public:
    // block: the size of each block, a multiple of align; align: a power of two up to 4096.
    BlockPool(std::size_t block, std::size_t align) : block_(block), align_(align) {}
    // Frees the chunks: every block must have been given back (the pools of nodes and components
    // are never destroyed).
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* take();
    void give_back(void* p);
    std::size_t block_size() const { return block_; }

    // False under AddressSanitizer: there every object gets memory of its own, so that a use
    // after free still shows.
    static constexpr bool enabled() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

private:
    void new_chunk();
    struct FreeBlock {
        FreeBlock* next;
    };
    const std::size_t block_;
    const std::size_t align_;
    std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t bytes_ = 0;  // in all chunks
    std::vector<char*> chunks_;
};

}  // namespace engine

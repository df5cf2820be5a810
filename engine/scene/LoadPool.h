#pragma once
// Memory for the containers a scene load builds and drops together: taken in growing blocks,
// never given back one by one, freed all at once with the pool. (The web toolchain's standard
// library has no <memory_resource>, so this stands in for a monotonic buffer resource.)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace engine {

class LoadPool {
public:
    explicit LoadPool(std::size_t first_block) : next_block_(std::max<std::size_t>(first_block, 1024)) {}
    LoadPool(const LoadPool&) = delete;
    LoadPool& operator=(const LoadPool&) = delete;

    void* allocate(std::size_t bytes, std::size_t align) {
        std::size_t pad = (align - reinterpret_cast<std::uintptr_t>(free_) % align) % align;
        if (!free_ || pad + bytes > left_) {
            const std::size_t size = std::max(next_block_, bytes + align);
            blocks_.push_back(std::make_unique<std::byte[]>(size));
            free_ = blocks_.back().get();
            left_ = size;
            next_block_ = size * 2;
            pad = (align - reinterpret_cast<std::uintptr_t>(free_) % align) % align;
        }
        std::byte* at = free_ + pad;
        free_ = at + bytes;
        left_ -= pad + bytes;
        return at;
    }

private:
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t next_block_;
};

// A standard allocator over a LoadPool: deallocation is a no-op, the pool frees everything.
template <class T>
class PoolAllocator {
public:
    using value_type = T;
    // Converts from the pool, as a pointer to a memory resource does.
    PoolAllocator(LoadPool* pool) noexcept : pool_(pool) {}  // NOLINT(google-explicit-constructor)
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool()) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(pool_->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) noexcept {}
    LoadPool* pool() const noexcept { return pool_; }

    template <class U>
    bool operator==(const PoolAllocator<U>& other) const noexcept { return pool_ == other.pool(); }

private:
    LoadPool* pool_;
};

template <class T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine

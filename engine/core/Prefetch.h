#pragma once
// Asking the memory system early for an object the next iterations of a loop will touch.
// Worth it only where a benchmark shows it: running the behaviours of a frame of 5,000 nodes
// (bench_core) takes about a tenth longer without it; the world-matrix pass gains nothing.
// A no-op on compilers without the builtin.
namespace engine {

template <typename T>
inline void prefetch_to_read(const T* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

template <typename T>
inline void prefetch_to_write(T* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p, 1);
#else
    (void)p;
#endif
}

}  // namespace engine

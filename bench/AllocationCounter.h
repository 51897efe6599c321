#pragma once
// The benchmarks' count of native heap use: included by one source of a benchmark program, it
// replaces the global operator new and delete with ones that count every allocation and keep the
// live and peak bytes. Lua's own heap (the C allocator) is not counted.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace AllocationCounter {
inline std::atomic<long long> allocations{0};
inline std::atomic<long long> liveBytes{0};
inline std::atomic<long long> peakBytes{0};

// Allocations so far; differences of two readings count the allocations in between.
inline long long Count() {
    return allocations.load(std::memory_order_relaxed);
}
inline long long Live() {
    return liveBytes.load(std::memory_order_relaxed);
}
inline long long Peak() {
    return peakBytes.load(std::memory_order_relaxed);
}
// The peak starts again from what is live now.
inline void ResetPeak() {
    peakBytes.store(liveBytes.load());
}

inline void* Track(void* p) {
    if (!p) throw std::bad_alloc();
    allocations.fetch_add(1, std::memory_order_relaxed);
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}
inline void Untrack(void* p) {
    if (p) liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace AllocationCounter

void* operator new(std::size_t n) {
    return AllocationCounter::Track(std::malloc(n ? n : 1));
}
void* operator new[](std::size_t n) {
    return AllocationCounter::Track(std::malloc(n ? n : 1));
}
void operator delete(void* p) noexcept {
    AllocationCounter::Untrack(p);
}
void operator delete[](void* p) noexcept {
    AllocationCounter::Untrack(p);
}
void operator delete(void* p, std::size_t) noexcept {
    AllocationCounter::Untrack(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    AllocationCounter::Untrack(p);
}

#pragma once
// The one call through which the resource layer writes file bytes. Tests give the disk a size
// here, so the full-disk paths run on every machine rather than only where a small file system
// can be mounted.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace Saroq::DiskWrite {

// Bytes the disk still takes; negative: no limit (the normal case).
inline std::atomic<int64_t> spaceLeftForTests{-1};

// As std::fwrite of `count` bytes; past the test limit it writes what fits and fails with ENOSPC.
inline size_t Write(const void* data, size_t count, std::FILE* f) {
    int64_t left = spaceLeftForTests.load();
    size_t fits = count;
    while (left >= 0) {
        fits = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(count)));
        if (spaceLeftForTests.compare_exchange_weak(left, left - static_cast<int64_t>(fits))) break;
    }
    const size_t n = fits == 0 ? 0 : std::fwrite(data, 1, fits, f);
    if (n < count && fits < count) errno = ENOSPC;
    return n;
}

}  // namespace Saroq::DiskWrite

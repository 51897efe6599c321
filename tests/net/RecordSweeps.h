#pragma once
// The bad-input sweeps every record reader gets: each prefix of a valid body, and random bytes.
// A reader never goes past the bytes it was given.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "tests/net/RecordsTestUtil.h"

namespace recordtest {

// Past `dense` bytes only every seventh prefix and the last 64 are read (for the bodies of tens
// of kilobytes, where every prefix would cost the square of the size).
inline void ExpectPrefixesReadWithin(const char* name, void (*read)(ByteStreamBuff&), const B& body,
                                     size_t dense = SIZE_MAX) {
    for (size_t n = 0; n <= body.size(); ++n) {
        if (n > dense && n % 7 != 0 && n + 64 < body.size()) continue;
        B prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
        ReadSteamBuff reader(MakeBytes(prefix));
        read(reader);
        ASSERT_LE(reader.ReadPosition(), static_cast<int32_t>(n)) << name << " prefix " << n;
    }
}

inline void ExpectRandomBytesReadWithin(const char* name, void (*read)(ByteStreamBuff&), std::mt19937& rng,
                                        int rounds, int32_t maxSize) {
    for (int round = 0; round < rounds; ++round) {
        B body(rng() % static_cast<uint32_t>(maxSize));
        for (auto& b : body) b = static_cast<uint8_t>(rng());
        ReadSteamBuff reader(MakeBytes(body));
        read(reader);
        ASSERT_LE(reader.ReadPosition(), static_cast<int32_t>(body.size())) << name;
    }
}

}  // namespace recordtest

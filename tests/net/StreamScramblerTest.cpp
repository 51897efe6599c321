/*
 * Pins down an in-place transform that xors each byte with the plain byte before it, the first
 * with a key the caller holds. One test spells the rule out on three bytes; the other compares
 * split calls with a byte-at-a-time model. The key goes in by reference and comes back as the last
 * plain byte, which lets the next call continue the stream.
 */
#include "net/StreamScrambler.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> Reference(const std::vector<uint8_t>& plain, uint8_t key) {
    std::vector<uint8_t> out(plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        out[i] = plain[i] ^ key;
        key = plain[i];
    }
    return out;
}

TEST(StreamScrambler, EachByteIsXoredWithThePlainByteBefore) {
    const uint8_t s = 0x5C;
    std::vector<uint8_t> data = {0x10, 0x22, 0x37};
    uint8_t key = s;
    StreamScrambler::Scramble(data.data(), data.size(), key);
    // With the start key 0x5C the bytes become 0x4C, 0x32 and 0x15; the key ends as the plain
    // 0x37, not the scrambled 0x15.
    EXPECT_EQ(data, (std::vector<uint8_t>{0x10 ^ s, 0x22 ^ 0x10, 0x37 ^ 0x22}));
    EXPECT_EQ(key, 0x37);
    uint8_t rkey = s;
    StreamScrambler::Unscramble(data.data(), data.size(), rkey);
    EXPECT_EQ(data, (std::vector<uint8_t>{0x10, 0x22, 0x37}));
    EXPECT_EQ(rkey, 0x37);
}

// The block paths must agree with the byte rule for every length and every split point, since a
// stream arrives in reads of any size and the keys carry over between them.
TEST(StreamScrambler, BlockPathsMatchTheByteRuleAcrossSplits) {
    std::mt19937 rng(7);
    for (size_t len : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 1000u}) {
        std::vector<uint8_t> plain(len);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());
        const uint8_t start = static_cast<uint8_t>(rng());
        auto expect = Reference(plain, start);
        // Up to length 33 each split is tried, 0 and len included, so one of the two calls gets no
        // bytes; length 100 uses 0, 13, up to 91.
        for (size_t split = 0; split <= len; split += (len > 40 ? 13 : 1)) {
            std::vector<uint8_t> wire = plain;
            uint8_t k = start;
            StreamScrambler::Scramble(wire.data(), split, k);
            StreamScrambler::Scramble(wire.data() + split, len - split, k);
            ASSERT_EQ(wire, expect) << "len " << len << " split " << split;
            uint8_t rk = start;
            // Unscrambling cuts at the mirrored point: 33 bytes scrambled as 1 + 32 are read back
            // as 32 + 1.
            StreamScrambler::Unscramble(wire.data(), len - split, rk);
            StreamScrambler::Unscramble(wire.data() + (len - split), split, rk);
            ASSERT_EQ(wire, plain) << "len " << len << " split " << split;
            ASSERT_EQ(k, rk);
        }
    }
}

}  // namespace

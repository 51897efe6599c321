#include "net/StreamScrambler.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void StreamScrambler::Scramble(uint8_t* data, size_t count, uint8_t& key) {
    size_t i = 0;
#if defined(__SSE2__)
    // wire[i] = plain[i] ^ plain[i-1]: the block XOR the block shifted by one byte, with the last
    // plain byte of the previous block shifted in.
    __m128i prev = _mm_slli_si128(_mm_cvtsi32_si128(key), 15);
    for (; i + 16 <= count; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i shifted = _mm_or_si128(_mm_slli_si128(x, 1), _mm_srli_si128(prev, 15));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_xor_si128(x, shifted));
        prev = x;
    }
    key = static_cast<uint8_t>(_mm_cvtsi128_si32(_mm_srli_si128(prev, 15)));
#endif
    for (; i < count; ++i) {
        uint8_t plain = data[i];
        data[i] = plain ^ key;
        key = plain;
    }
}

void StreamScrambler::Unscramble(uint8_t* data, size_t count, uint8_t& key) {
    size_t i = 0;
#if defined(__SSE2__)
    // plain[i] = key ^ wire[0] ^ ... ^ wire[i]: a prefix XOR inside each block (four shift steps),
    // then the running key broadcast over the block. The broadcast of the next key is the current
    // broadcast XOR the broadcast of the block's last prefix byte, so the only serial step per
    // block is one XOR.
    __m128i carry = _mm_set1_epi8(static_cast<char>(key));
    for (; i + 16 <= count; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 1));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 2));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 4));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 8));
        // Broadcast byte 15 of the prefix.
        __m128i top = _mm_unpackhi_epi8(x, x);  // bytes 8..15 doubled
        top = _mm_shufflehi_epi16(top, 0xFF);   // word 7 (byte 15 twice) in words 4..7
        top = _mm_unpackhi_epi64(top, top);     // everywhere
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_xor_si128(x, carry));
        carry = _mm_xor_si128(carry, top);
    }
    key = static_cast<uint8_t>(_mm_cvtsi128_si32(carry));
#endif
    for (; i < count; ++i) {
        uint8_t plain = data[i] ^ key;
        data[i] = plain;
        key = plain;
    }
}

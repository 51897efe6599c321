/*
 * Hashes a string with MD5 in one pass and returns 32 lowercase hex digits, high nibble first:
 * byte 0x0f gives "0f".
 */
#pragma once
#include <nettle/md5.h>

#include <string>

inline std::string Md5Hex(const std::string& data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    uint8_t d[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, d);
    static const char* h = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += h[b >> 4];
        s += h[b & 15];
    }
    return s;
}

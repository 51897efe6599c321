/*
 * Encrypts and decrypts byte ranges in CBC mode with nettle and frames the cipher text with length
 * fields. Choosing a method creates a blank Algorithm, so the vector and the key have to be loaded
 * after it, which is the order that Set follows. Encrypt and Decrypt are const: they build the
 * cipher context and copy the vector for each call, so one call does not influence the next.
 */
#include "core/CryptoHelper.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>
#include <stdexcept>

// State of the chosen cipher. DES uses just the first 8 bytes of both arrays. The two flags let
// Encrypt and Decrypt refuse to run on the zeros that the arrays start with.
struct CryptoHelper::Algorithm {
    bool des = false;
    uint8_t key[16] = {};
    uint8_t iv[16] = {};
    bool hasKey = false, hasIv = false;
    size_t Block() const { return des ? DES_BLOCK_SIZE : AES_BLOCK_SIZE; }
};

CryptoHelper::CryptoHelper(CryptoMethod method, HeaderType headerType, std::string_view iv,
                           std::string_view key) {
    _enable = true;
    Set(method, headerType, iv, key);
}

// Defaulted here and not in the header because unique_ptr needs the complete Algorithm type to
// delete it.
CryptoHelper::~CryptoHelper() = default;

void CryptoHelper::Set(CryptoMethod method, HeaderType headerType, std::string_view iv,
                       std::string_view key) {
    // Comes first because it replaces _algorithm; a key or vector loaded before it would be lost.
    SetCryptoMethod(method);
    SetIV(iv);
    SetKey(key);
    _headerType = headerType;
    _headerOffset = static_cast<int32_t>(headerType);
    _headerOffsetX2 = 2 * _headerOffset;
}

void CryptoHelper::SetCryptoMethod(CryptoMethod method) {
    if (method == CryptoMethod::DES) {
        InitDES();
    } else if (method == CryptoMethod::AES) {
        InitAES();
    } else {
        // With any other value no cipher is left: SetIV and SetKey then just store their text, and
        // Encrypt and Decrypt throw while enabled.
        _algorithm.reset();
    }
    _cryptoMethod = method;
}

void CryptoHelper::InitAES() {
    _algorithm = std::make_unique<Algorithm>();
    _algorithm->des = false;
    _blockSize = 128;
}

void CryptoHelper::InitDES() {
    _algorithm = std::make_unique<Algorithm>();
    _algorithm->des = true;
    _blockSize = 64;
}

CryptoHelper::Bytes CryptoHelper::ParseHexString(std::string_view hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("ParseHexString: odd length");
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("ParseHexString: not a hexadecimal character");
    };
    Bytes out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return out;
}

void CryptoHelper::SetIV(std::string_view hexString) {
    if (hexString.empty()) return;
    _IV = std::string(hexString);
    if (!_algorithm) return;
    // One hex digit holds 4 bits, so this is 128 / 4 = 32 digits for AES and 64 / 4 = 16 for DES.
    // Text beyond them stays in _IV but is not used.
    const size_t chars = static_cast<size_t>(_blockSize) / 4;
    if (hexString.size() < chars) throw std::invalid_argument("SetIV: vector text too short");
    Bytes b = ParseHexString(hexString.substr(0, chars));
    std::memcpy(_algorithm->iv, b.data(), b.size());
    _algorithm->hasIv = true;
}

void CryptoHelper::SetKey(std::string_view hexString) {
    if (hexString.empty()) return;
    _KEY = std::string(hexString);
    if (!_algorithm) return;
    // The same count serves for the key, because in both ciphers used here key and block are
    // equally long: 16 bytes for AES-128, 8 for DES.
    const size_t chars = static_cast<size_t>(_blockSize) / 4;
    if (hexString.size() < chars) throw std::invalid_argument("SetKey: key text too short");
    Bytes b = ParseHexString(hexString.substr(0, chars));
    if (_algorithm->des) {
        des_ctx probe;
        // nettle reports a weak DES key by returning 0. Testing on a throwaway context here lets
        // Encrypt and Decrypt ignore that result later.
        if (!des_set_key(&probe, b.data())) throw std::invalid_argument("SetKey: weak DES key");
    }
    std::memcpy(_algorithm->key, b.data(), b.size());
    _algorithm->hasKey = true;
}

namespace {

void CheckRange(const CryptoHelper::Bytes& in, int32_t offset, int32_t count) {
    // Negative values are turned down before the casts, which would make them huge; adding as
    // size_t keeps the sum from overflowing int32_t.
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > in.size())
        throw std::invalid_argument("CryptoHelper: offset and count outside the data");
}

// Exact nettle_cipher_func signatures, so no function pointer is called through a cast type.
void DesEncrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), n, dst, src);
}
void DesDecrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), n, dst, src);
}
void Aes128Encrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
    aes128_encrypt(static_cast<const aes128_ctx*>(ctx), n, dst, src);
}
void Aes128Decrypt(const void* ctx, size_t n, uint8_t* dst, const uint8_t* src) {
    aes128_decrypt(static_cast<const aes128_ctx*>(ctx), n, dst, src);
}

// Fills from the last byte backwards, lowest byte first: width 2 and v 34 give the hex bytes 00
// 22.
void PutBigEndian(uint8_t* p, int width, uint32_t v) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(v & 0xFF);
        v >>= 8;
    }
}

}  // namespace

CryptoHelper::Bytes CryptoHelper::Encrypt(const Bytes& inData, int32_t offset, int32_t count,
                                          bool writeHeader) const {
    if (!_enable) return inData;
    if (!_algorithm || !_algorithm->hasKey || !_algorithm->hasIv)
        throw std::runtime_error("CryptoHelper: cipher, key or vector not set");
    CheckRange(inData, offset, count);
    const size_t block = _algorithm->Block();
    // Rounds up to whole blocks: 20 bytes become (20 + 15) / 16 * 16 = 32 with AES and 24 with
    // DES, while 0 stays 0. The zeros that out is created with serve as the fill.
    const size_t clen = (static_cast<size_t>(count) + block - 1) / block * block;
    const size_t w = static_cast<size_t>(_headerOffset);
    const size_t head = writeHeader ? 2 * w : w;
    Bytes out(head + clen, 0);
    if (count > 0) std::memcpy(out.data() + head, inData.data() + offset, static_cast<size_t>(count));
    uint8_t iv[16];
    // cbc_encrypt overwrites its vector as it goes, so it is given a copy.
    std::memcpy(iv, _algorithm->iv, block);
    uint8_t* c = out.data() + head;
    if (_algorithm->des) {
        des_ctx ctx;
        des_set_key(&ctx, _algorithm->key);
        cbc_encrypt(&ctx, &DesEncrypt, block, iv, clen, c, c);
    } else {
        aes128_ctx ctx;
        aes128_set_encrypt_key(&ctx, _algorithm->key);
        cbc_encrypt(&ctx, &Aes128Encrypt, block, iv, clen, c, c);
    }
    const uint32_t total = static_cast<uint32_t>(inData.size());
    if (writeHeader) {
        // The outer field counts the inner field and the blocks, not itself: with SHORT and 32
        // cipher bytes it holds 34.
        PutBigEndian(out.data(), static_cast<int>(w), static_cast<uint32_t>(w + clen));
        PutBigEndian(out.data() + w, static_cast<int>(w), total);
    } else {
        PutBigEndian(out.data(), static_cast<int>(w), total);
    }
    return out;
}

CryptoHelper::Bytes CryptoHelper::Decrypt(const Bytes& inData, int32_t offset, int32_t count) const {
    if (!_enable) return inData;
    if (!_algorithm || !_algorithm->hasKey || !_algorithm->hasIv)
        throw std::runtime_error("CryptoHelper: cipher, key or vector not set");
    CheckRange(inData, offset, count);
    const size_t w = static_cast<size_t>(_headerOffset);
    if (static_cast<size_t>(count) < w)
        throw std::invalid_argument("CryptoHelper: data shorter than its header");
    const uint8_t* p = inData.data() + offset;
    uint32_t len = 0;
    for (size_t i = 0; i < w; ++i) len = (len << 8) | p[i];
    const size_t block = _algorithm->Block();
    const size_t clen = static_cast<size_t>(count) - w;
    if (clen % block != 0)
        throw std::invalid_argument("CryptoHelper: cipher text is not a whole number of blocks");
    Bytes plain(p + w, p + w + clen);
    uint8_t iv[16];
    std::memcpy(iv, _algorithm->iv, block);
    if (clen > 0) {
        if (_algorithm->des) {
            des_ctx ctx;
            des_set_key(&ctx, _algorithm->key);
            cbc_decrypt(&ctx, &DesDecrypt, block, iv, clen, plain.data(), plain.data());
        } else {
            aes128_ctx ctx;
            aes128_set_decrypt_key(&ctx, _algorithm->key);
            cbc_decrypt(&ctx, &Aes128Decrypt, block, iv, clen, plain.data(), plain.data());
        }
    }
    // Without this test resize would lengthen the result with zeros for a length beyond the data.
    if (len > plain.size())
        throw std::runtime_error("CryptoHelper: length header exceeds the deciphered data");
    // Drops the zero fill: 32 deciphered bytes with a stored length of 20 leave 20.
    plain.resize(len);
    return plain;
}

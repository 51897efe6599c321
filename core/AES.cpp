/*
 * Turns text or bytes into Base64-wrapped AES-256 cipher text and back, each 16-byte block
 * enciphered on its own. Encrypting pads, enciphers and then encodes; decrypting undoes these
 * steps in reverse and throws std::invalid_argument where one fails. Both directions share one
 * pair of key schedules, built on first use and kept until Reset, so a changed key setting takes
 * effect only after that.
 */
#include "core/AES.h"

#include <nettle/aes.h>
#include <nettle/base64.h>

#include <memory>
#include <stdexcept>

#include "core/CoreSettings.h"

namespace {

struct Transforms {
    aes256_ctx encryptor;
    aes256_ctx decryptor;
};

std::unique_ptr<Transforms>& Shared() {
    static std::unique_ptr<Transforms> t;
    return t;
}

// The lead byte gives the length, each following byte adds six bits, and the finished code point
// is then range-checked. Empty input passes.
bool ValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes C0 and C1 get length 0, so overlong two-byte forms are already refused here.
        int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past the Unicode range: E0 80 80 decodes
        // to 0, below 0x800, and fails.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

std::string Encipher(std::string_view plain) {
    AES::Init();
    // The filling is 1 to 16 bytes, never none: 5 bytes gain eleven bytes of value 11, and 16
    // bytes gain a whole block. Decipher can therefore read the last byte as a count.
    const size_t pad = AES_BLOCK_SIZE - plain.size() % AES_BLOCK_SIZE;
    std::string buf(plain);
    buf.append(pad, static_cast<char>(pad));
    auto* b = reinterpret_cast<uint8_t*>(buf.data());
    aes256_encrypt(&Shared()->encryptor, buf.size(), b, b);
    return buf;
}

std::string Decipher(std::string_view cipher) {
    AES::Init();
    if (cipher.empty() || cipher.size() % AES_BLOCK_SIZE != 0)
        throw std::invalid_argument("AES: cipher text is not a whole number of blocks");
    std::string buf(cipher);
    auto* b = reinterpret_cast<uint8_t*>(buf.data());
    aes256_decrypt(&Shared()->decryptor, buf.size(), b, b);
    const unsigned pad = static_cast<unsigned char>(buf.back());
    // This range check must come before the loop: a pad of at most one block keeps the subtraction
    // from wrapping below zero.
    if (pad == 0 || pad > AES_BLOCK_SIZE) throw std::invalid_argument("AES: padding is invalid");
    for (size_t i = buf.size() - pad; i < buf.size(); ++i)
        if (static_cast<unsigned char>(buf[i]) != pad) throw std::invalid_argument("AES: padding is invalid");
    buf.resize(buf.size() - pad);
    return buf;
}

}  // namespace

void AES::Init() {
    if (Shared()) return;
    const std::string& key = CoreSettings::AesKey();
    if (key.size() != AES256_KEY_SIZE) throw std::invalid_argument("AES: key must be 32 bytes");
    auto t = std::make_unique<Transforms>();
    aes256_set_encrypt_key(&t->encryptor, reinterpret_cast<const uint8_t*>(key.data()));
    aes256_set_decrypt_key(&t->decryptor, reinterpret_cast<const uint8_t*>(key.data()));
    // Published only when both schedules are set, so a bad key leaves the pair empty and the next
    // call tries again.
    Shared() = std::move(t);
}

void AES::Reset() {
    Shared().reset();
}

std::string AES::Base64Encode(std::string_view bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

std::string AES::Base64Decode(std::string_view text) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    size_t len = out.size();
    // The final check catches text that ends inside a group, such as "QUI" without its "=".
    if (!base64_decode_update(&ctx, &len, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        throw std::invalid_argument("AES: invalid Base64 text");
    out.resize(len);
    return out;
}

std::string AES::AESEncrypt(std::string_view text) {
    return Base64Encode(Encipher(text));
}

std::string AES::AESDecrypt(std::string_view text) {
    std::string plain = Decipher(Base64Decode(text));
    if (!ValidUtf8(plain)) throw std::invalid_argument("AES: deciphered bytes are not UTF-8 text");
    return plain;
}

std::vector<uint8_t> AES::AESEncrypt(const std::vector<uint8_t>& bytes) {
    std::string b64 =
        Base64Encode(Encipher(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    return std::vector<uint8_t>(b64.begin(), b64.end());
}

// The UTF-8 check covers the Base64 input, not the result, so binary content comes back unchanged.
std::vector<uint8_t> AES::AESDecrypt(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.begin(), bytes.end());
    if (!ValidUtf8(text)) throw std::invalid_argument("AES: Base64 bytes are not UTF-8 text");
    std::string plain = Decipher(Base64Decode(text));
    return std::vector<uint8_t>(plain.begin(), plain.end());
}

#pragma once
// Text cipher offered to the scripts: AES-256 in ECB mode with PKCS #7 filling, keyed with the
// UTF-8 bytes of CoreSettings::AesKey(), carried as Base64 text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class AES {
public:
    static void Init();
    // Forgets the keyed cipher; the next call runs Init again.
    static void Reset();

    // All four throw std::invalid_argument on bad Base64, a cipher text that is not whole
    // blocks, bad filling or a result that is not UTF-8 text.
    static std::string AESEncrypt(std::string_view text);
    static std::string AESDecrypt(std::string_view text);
    static std::vector<uint8_t> AESEncrypt(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> AESDecrypt(const std::vector<uint8_t>& bytes);

    static std::string Base64Encode(std::string_view bytes);
    static std::string Base64Decode(std::string_view text);  // throws std::invalid_argument
};

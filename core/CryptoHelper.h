#pragma once
// Block-cipher helper offered to the scripts: AES-128 or DES in CBC mode with zero-filled last
// block, and a 2- or 4-byte big-endian length header in front of the cipher text. The header
// layout is a stored format and is kept byte for byte.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CryptoHelper {
public:
    enum class CryptoMethod : int32_t { AES = 0, DES = 1 };
    enum class HeaderType : int32_t { SHORT = 2, INT = 4 };

    using Bytes = std::vector<uint8_t>;

    CryptoHelper(CryptoMethod method, HeaderType headerType, std::string_view iv, std::string_view key);
    ~CryptoHelper();
    CryptoHelper(const CryptoHelper&) = delete;
    CryptoHelper& operator=(const CryptoHelper&) = delete;

    void Set(CryptoMethod method, HeaderType headerType, std::string_view iv, std::string_view key);
    void SetCryptoMethod(CryptoMethod method);
    void InitAES();
    void InitDES();
    // Both throw std::invalid_argument for a text shorter than the block's hex length or not hex.
    void SetIV(std::string_view hexString);
    void SetKey(std::string_view hexString);

    // ceil(length / 2) bytes; throws std::invalid_argument on odd length or a non-hex character.
    static Bytes ParseHexString(std::string_view hexString);

    // Each returns its input itself when disabled (so the result may alias `inData`).
    // Throw std::invalid_argument / std::runtime_error on bad ranges, lengths or cipher state.
    Bytes Encrypt(const Bytes& inData, int32_t offset, int32_t count, bool writeHeader) const;
    Bytes Decrypt(const Bytes& inData, int32_t offset, int32_t count) const;

    bool _enable = true;
    CryptoMethod _cryptoMethod = CryptoMethod::AES;
    HeaderType _headerType = HeaderType::SHORT;
    std::string _IV;
    std::string _KEY;
    int32_t _blockSize = 0;
    int32_t _headerOffset = 0;
    int32_t _headerOffsetX2 = 0;

private:
    struct Algorithm;
    std::unique_ptr<Algorithm> _algorithm;
};

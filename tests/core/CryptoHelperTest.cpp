/*
 * Exercises two ciphers: a helper that enciphers byte ranges under AES or DES and puts length
 * headers ahead of the result, and a text cipher that returns base64 and takes its key from the
 * core settings. The helper tests go from round trips to exact header bytes, published answers and
 * refused input. The text tests do the same for ECB, where a whole block of filling is added even
 * to text that already fits. Tests that change the key setting save the old key first and put it
 * back at the end.
 */
#include "core/CryptoHelper.h"

#include <gtest/gtest.h>

#include "core/AES.h"
#include "core/CoreSettings.h"

namespace {

const char* kIv = "000102030405060708090a0b0c0d0e0f";
const char* kKey = "2b7e151628aed2a6abf7158809cf4f3c";

// Fills n bytes with 1, 8, 15 and so on, modulo 256. Two calls with the same n give equal arrays,
// so a test can build the expected value afresh. The first zero byte would fall at index 73,
// beyond the longest array used here (48), so the data cannot be mistaken for zero filling.
CryptoHelper::Bytes Seq(size_t n) {
    CryptoHelper::Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

TEST(CryptoHelper, ShortHeaderRoundTrip) {
    CryptoHelper c(CryptoHelper::CryptoMethod::AES, CryptoHelper::HeaderType::SHORT, kIv, kKey);
    auto plain = Seq(20);
    auto enc = c.Encrypt(plain, 0, 20, false);
    // 20 bytes round up to two AES blocks, 32, after a 2-byte header. The header stores 20 (0x14)
    // high byte first, and Decrypt uses it to return 20 bytes instead of 32.
    ASSERT_EQ(enc.size(), 2u + 32u);
    EXPECT_EQ(enc[0], 0x00);
    EXPECT_EQ(enc[1], 0x14);
    EXPECT_EQ(c.Decrypt(enc, 0, static_cast<int32_t>(enc.size())), plain);
}

TEST(CryptoHelper, HeaderPairLayout) {
    CryptoHelper c(CryptoHelper::CryptoMethod::AES, CryptoHelper::HeaderType::INT, kIv, kKey);
    // With the last argument true, two headers are written. The first counts everything after
    // itself, 4 + 32 = 36 (0x24), and the second holds the plain length, 20 (0x14).
    auto enc = c.Encrypt(Seq(20), 0, 20, true);
    ASSERT_EQ(enc.size(), 4u + 4u + 32u);
    EXPECT_EQ((CryptoHelper::Bytes(enc.begin(), enc.begin() + 8)),
              (CryptoHelper::Bytes{0, 0, 0, 0x24, 0, 0, 0, 0x14}));
    // The pair form deciphers by starting one header later.
    EXPECT_EQ(c.Decrypt(enc, 4, static_cast<int32_t>(enc.size()) - 4), Seq(20));
}

TEST(CryptoHelper, KnownAnswerAndBlockSizes) {
    // AES-128-CBC, first block of the NIST SP 800-38A example.
    CryptoHelper c(CryptoHelper::CryptoMethod::AES, CryptoHelper::HeaderType::SHORT, kIv, kKey);
    auto plain = CryptoHelper::ParseHexString("6bc1bee22e409f96e93d7e117393172a");
    auto enc = c.Encrypt(plain, 0, 16, false);
    ASSERT_EQ(enc.size(), 2u + 16u);  // an exact multiple gets no extra block
    // The iterators skip the two header bytes, so only the cipher text is compared.
    EXPECT_EQ(CryptoHelper::Bytes(enc.begin() + 2, enc.end()),
              CryptoHelper::ParseHexString("7649abac8119b246cee98e9b12e9197d"));

    // Every length class, under both ciphers; the length header counts the whole array.
    for (auto method : {CryptoHelper::CryptoMethod::AES, CryptoHelper::CryptoMethod::DES}) {
        // Both ciphers get the same 16-byte key and IV, while the DES known answer below passes 8
        // bytes of each, so DES has to accept either length.
        CryptoHelper h(method, CryptoHelper::HeaderType::SHORT, kIv, kKey);
        const size_t block = method == CryptoHelper::CryptoMethod::AES ? 16 : 8;
        for (size_t n : {size_t{0}, size_t{1}, block - 1, block, block + 1, 3 * block}) {
            SCOPED_TRACE(n);
            auto p = Seq(n);
            auto e = h.Encrypt(p, 0, static_cast<int32_t>(n), false);
            // The integer division rounds n up to whole blocks. For AES, n = 17 gives (17 + 15) /
            // 16 * 16 = 32, so 34 bytes in all; n = 0 gives 0, which leaves the header alone.
            EXPECT_EQ(e.size(), 2 + (n + block - 1) / block * block);
            EXPECT_EQ(h.Decrypt(e, 0, static_cast<int32_t>(e.size())), p);
        }
    }
}

TEST(CryptoHelper, DesCbcKnownAnswer) {
    // The DES CBC example of FIPS 81: "Now is the time for all " under key 0123456789abcdef.
    CryptoHelper c(CryptoHelper::CryptoMethod::DES, CryptoHelper::HeaderType::SHORT, "1234567890abcdef",
                   "0123456789abcdef");
    const std::string text = "Now is the time for all ";
    const CryptoHelper::Bytes plain(text.begin(), text.end());
    // The text is 24 characters, exactly three DES blocks, so no filling takes part in the
    // expected cipher text.
    auto enc = c.Encrypt(plain, 0, static_cast<int32_t>(plain.size()), false);
    ASSERT_EQ(enc.size(), 2u + 24u);
    EXPECT_EQ(CryptoHelper::Bytes(enc.begin() + 2, enc.end()),
              CryptoHelper::ParseHexString("e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"));
    EXPECT_EQ(c.Decrypt(enc, 0, static_cast<int32_t>(enc.size())), plain);
}

TEST(CryptoHelper, OffsetAndCountPickTheBytes) {
    CryptoHelper c(CryptoHelper::CryptoMethod::DES, CryptoHelper::HeaderType::SHORT, kIv, kKey);
    auto data = Seq(10);
    // Takes the five bytes at indices 2 to 6, which fill up to one DES block of 8.
    auto enc = c.Encrypt(data, 2, 5, false);
    ASSERT_EQ(enc.size(), 2u + 8u);
    // The header holds the whole array's length (10), more than the 8 deciphered bytes.
    EXPECT_EQ(enc[1], 10);
    EXPECT_THROW(c.Decrypt(enc, 0, static_cast<int32_t>(enc.size())), std::runtime_error);
    // Offset 8 plus count 5 ends at 13, past the 10 bytes there are, so the range is refused.
    ASSERT_THROW(c.Encrypt(data, 8, 5, false), std::invalid_argument);
}

TEST(CryptoHelper, DisabledReturnsTheInput) {
    CryptoHelper c(CryptoHelper::CryptoMethod::AES, CryptoHelper::HeaderType::SHORT, kIv, kKey);
    c._enable = false;
    auto data = Seq(5);
    // The pair flag is set, yet no header appears: when disabled, the data comes back exactly as
    // given.
    EXPECT_EQ(c.Encrypt(data, 0, 5, true), data);
    EXPECT_EQ(c.Decrypt(data, 0, 5), data);
}

TEST(CryptoHelper, BadInputFails) {
    CryptoHelper c(CryptoHelper::CryptoMethod::AES, CryptoHelper::HeaderType::SHORT, kIv, kKey);
    EXPECT_THROW(c.Decrypt(Seq(2 + 15), 0, 17), std::invalid_argument);  // not whole blocks
    EXPECT_THROW(c.Decrypt(Seq(1), 0, 1), std::invalid_argument);        // shorter than the header
    // Four bytes give the header 00 04 and one 16-byte block. Changing the high byte to 0x7F makes
    // the claimed length 0x7F04, or 32516. That is a runtime_error, while malformed arguments
    // raise invalid_argument.
    auto enc = c.Encrypt(Seq(4), 0, 4, false);
    enc[0] = 0x7F;  // length above the deciphered data
    EXPECT_THROW(c.Decrypt(enc, 0, static_cast<int32_t>(enc.size())), std::runtime_error);
    // An odd number of digits cannot form whole bytes, and the next case has characters that are
    // not hex digits.
    EXPECT_THROW(CryptoHelper::ParseHexString("abc"), std::invalid_argument);
    EXPECT_THROW(CryptoHelper::ParseHexString("zz"), std::invalid_argument);
    EXPECT_THROW(c.SetKey("00112233"), std::invalid_argument);
    EXPECT_EQ(CryptoHelper::ParseHexString("0aFf"), (CryptoHelper::Bytes{0x0A, 0xFF}));
    EXPECT_THROW(CryptoHelper(CryptoHelper::CryptoMethod::DES, CryptoHelper::HeaderType::SHORT, kIv,
                              "0101010101010101"),
                 std::invalid_argument);  // a known weak DES key
}

TEST(AES, TextRoundTripAndForms) {
    const std::string text = "你好, world";
    std::string b64 = AES::AESEncrypt(text);
    EXPECT_EQ(b64.size() % 4, 0u);
    EXPECT_EQ(AES::AESDecrypt(b64), text);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The byte form also returns base64 characters, not raw cipher bytes, which is why it can be
    // compared with the string form.
    auto enc = AES::AESEncrypt(bytes);
    EXPECT_EQ(std::string(enc.begin(), enc.end()), b64);  // ECB: same key, same text, same result
    EXPECT_EQ(AES::AESDecrypt(enc), bytes);
    // An empty text still gets one full block of filling.
    EXPECT_EQ(AES::Base64Decode(AES::AESEncrypt("")).size(), 16u);
    EXPECT_EQ(AES::AESDecrypt(AES::AESEncrypt("")), "");
}

TEST(AES, Aes256EcbKnownAnswer) {
    // FIPS-197 appendix C.3: key 00 01 .. 1f (all ASCII, so a valid setting).
    const std::string saved = CoreSettings::AesKey();
    // The first key byte is 0, so the key has to travel as a std::string with its length; read as
    // a C string it would be empty.
    std::string key(32, '\0');
    for (int i = 0; i < 32; ++i) key[static_cast<size_t>(i)] = static_cast<char>(i);
    ASSERT_TRUE(CoreSettings::SetAesKey(key));
    const auto block = CryptoHelper::ParseHexString("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> twice(block.begin(), block.end());
    twice.insert(twice.end(), block.begin(), block.end());
    auto b64 = AES::AESEncrypt(twice);
    const std::string raw = AES::Base64Decode(std::string(b64.begin(), b64.end()));
    ASSERT_EQ(raw.size(), 48u);  // two blocks and a whole block of filling
    const auto expected = CryptoHelper::ParseHexString("8ea2b7ca516745bfeafc49904b496089");
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + 16), expected);
    // ECB: the same block enciphers the same wherever it stands.
    EXPECT_EQ(std::vector<uint8_t>(raw.begin() + 16, raw.begin() + 32), expected);
    EXPECT_EQ(AES::AESDecrypt(b64), twice);
    // The setting is reached through static calls, so the saved key is put back for tests that run
    // later.
    ASSERT_TRUE(CoreSettings::SetAesKey(saved));
}

TEST(AES, BadInputFails) {
    EXPECT_THROW(AES::AESDecrypt("not base64!"), std::invalid_argument);
    // Valid base64, but it decodes to 5 bytes, which is not a whole block. The empty text after it
    // fails too, because even an empty message enciphers to 16 bytes.
    EXPECT_THROW(AES::AESDecrypt(AES::Base64Encode("short")), std::invalid_argument);
    EXPECT_THROW(AES::AESDecrypt(""), std::invalid_argument);
    std::string junk(16, 'x');  // deciphers to bytes whose filling is wrong
    EXPECT_THROW(AES::AESDecrypt(AES::Base64Encode(junk)), std::invalid_argument);
}

TEST(AES, KeyIsASetting) {
    const std::string oldKey = CoreSettings::AesKey();
    std::string a = AES::AESEncrypt("secret");
    EXPECT_FALSE(CoreSettings::SetAesKey("short"));
    ASSERT_TRUE(CoreSettings::SetAesKey("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(AES::AESEncrypt("secret"), a);
    ASSERT_TRUE(CoreSettings::SetAesKey(oldKey));
    // ECB has no IV, so going back to the old key gives exactly the earlier cipher text.
    EXPECT_EQ(AES::AESEncrypt("secret"), a);
}

}  // namespace

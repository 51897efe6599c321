#pragma once
// Primitive readers of the model formats. Every read is tested against the length of the bytes
// and advances the running position by its width; a read past the end raises XFileReadError.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model_format/XFileError.h"

namespace XFILE {

using XBytes = std::span<const uint8_t>;

class CXfileTool {
public:
    // Divisors of the quantised bone keys.
    static constexpr float FMAXFLOAT_WORD = 255.0f;
    static constexpr float MAX_PRESISION = 32767.0f;
    static constexpr float FMAXFLOAT_WORD_SCALE = 1023.0f;

    // Raises unless `count` bytes are left at `position`.
    static void Require(XBytes bytes, uint32_t position, uint64_t count) {
        if (position > bytes.size() || count > bytes.size() - position) ThrowPastEnd(bytes, position, count);
    }
    // Raises unless `count` records of at least `minBytesEach` bytes can still follow: run before
    // anything is allocated for a count read from the file.
    static void CheckCount(XBytes bytes, uint32_t position, uint64_t count, uint64_t minBytesEach,
                           const char* what);
    [[noreturn]] static void Fail(const std::string& message);

    // 1 to 4 bytes, least significant first.
    static uint32_t byteArray2UInt32(const uint8_t* b, std::size_t n) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < n && i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
        return v;
    }

    static uint32_t getUInt32(XBytes bytes, uint32_t& position) {
        Require(bytes, position, 4);
        uint32_t v = byteArray2UInt32(bytes.data() + position, 4);
        position += 4;
        return v;
    }
    // Reads without advancing.
    static uint32_t getUInt32At(XBytes bytes, uint32_t position) { return getUInt32(bytes, position); }
    static int32_t getInt32(XBytes bytes, uint32_t& position) {
        return static_cast<int32_t>(getUInt32(bytes, position));
    }
    static uint16_t getUInt16(XBytes bytes, uint32_t& position) {
        Require(bytes, position, 2);
        auto v = static_cast<uint16_t>(byteArray2UInt32(bytes.data() + position, 2));
        position += 2;
        return v;
    }
    static int16_t getInt16(XBytes bytes, uint32_t& position) {
        return static_cast<int16_t>(getUInt16(bytes, position));
    }
    static uint8_t getByte(XBytes bytes, uint32_t& position) {
        Require(bytes, position, 1);
        return bytes[position++];
    }
    static bool getBool(XBytes bytes, uint32_t& position) { return getByte(bytes, position) != 0; }
    static float getFloat(XBytes bytes, uint32_t& position) {
        return std::bit_cast<float>(getUInt32(bytes, position));
    }
    // Three floats in x, y, z order into any vector-like record.
    template <class V>
    static void getXYZ(XBytes bytes, uint32_t& position, V& v) {
        v.x = getFloat(bytes, position);
        v.y = getFloat(bytes, position);
        v.z = getFloat(bytes, position);
    }
    // Counted string: u32 length n, then n bytes and a terminating zero (n = 0: nothing follows
    // and the string is absent, held as empty). The raw bytes are answered, without the zero.
    static std::string GetStringToByte(XBytes bytes, uint32_t& position);
    // n raw bytes.
    static std::string getBytes(XBytes bytes, uint32_t& position, uint32_t n);
    static void skip(XBytes bytes, uint32_t& position, uint32_t n) {
        Require(bytes, position, n);
        position += n;
    }

    // Whether the ASCII text of `bytes` contains `text`.
    static bool S2BEquals(std::string_view text, std::string_view bytes);
    static bool byteEquals0(uint8_t b) { return b == 0; }
    static bool byteEqualsNot0(uint8_t b) { return b != 0; }
    // Text of raw bytes as ASCII: bytes above 127 become '?'.
    static std::string AsciiText(std::string_view bytes);
    // The bytes before the first zero.
    static std::string_view CutAtNul(std::string_view bytes);

    // Packed text: answers the unpacked bytes, or a copy of the argument when it is not packed
    // text or cannot be unpacked. The caller's bytes are never changed.
    static std::vector<uint8_t> CheckFileCompressRelay(XBytes bytes);

    enum class PackedTextStatus { Unpacked, NotPackedText, BadHeaderSize, InflateFailed };
    struct PackedTextResult {
        PackedTextStatus status;
        std::vector<uint8_t> bytes;  // the answer CheckFileCompressRelay gives
        std::string error;           // why inflation failed
    };
    // The same with the reason, for tools that must tell the cases apart.
    static PackedTextResult UnpackPackedText(XBytes bytes);

private:
    [[noreturn]] static void ThrowPastEnd(XBytes bytes, uint32_t position, uint64_t count);
};

}  // namespace XFILE

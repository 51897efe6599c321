/*
 * Holds the out-of-line half of the primitive readers: error raising, count checks, strings and
 * the unpacking of packed text. Readers take the position by reference and move it only after
 * their bounds check has passed, and failures go through Fail, which throws XFileReadError.
 * UnpackPackedText differs in that it catches the inflate error and answers with a status and a
 * copy of the input.
 */
#include "model_format/XfileTool.h"

#include "model_format/XFileSettings.h"
#include "model_format/Xfile.h"

namespace XFILE {

void CXfileTool::ThrowPastEnd(XBytes bytes, uint32_t position, uint64_t count) {
    Fail("read of " + std::to_string(count) + " bytes at offset " + std::to_string(position) +
         " runs past the end of the data (" + std::to_string(bytes.size()) + " bytes)");
}

void CXfileTool::Fail(const std::string& message) {
    throw XFileReadError(message);
}

// Divides the bytes left instead of multiplying the count, so a huge count cannot overflow. With
// 100 bytes left and 21 bytes each, 4 records pass and 5 raise. A count of 0 passes, even with the
// position past the end.
void CXfileTool::CheckCount(XBytes bytes, uint32_t position, uint64_t count, uint64_t minBytesEach,
                            const char* what) {
    uint64_t left = position <= bytes.size() ? bytes.size() - position : 0;
    if (minBytesEach == 0) minBytesEach = 1;
    if (count > left / minBytesEach) {
        Fail(std::string(what) + " count " + std::to_string(count) + " at offset " +
             std::to_string(position) + " needs at least " + std::to_string(minBytesEach) +
             " bytes each, but only " + std::to_string(left) + " bytes are left");
    }
}

// A string of length 5 moves the position by 10: 4 for the length, 5 for the text and 1 for the
// terminator, whose value is not checked. Length 0 moves it by 4 only.
std::string CXfileTool::GetStringToByte(XBytes bytes, uint32_t& position) {
    uint32_t start = position;
    uint32_t n = getUInt32(bytes, position);
    if (n == 0) return {};
    // The sum is made in 64 bits, so a length of 0xFFFFFFFF does not wrap to 0 and pass.
    if (position > bytes.size() || uint64_t(n) + 1 > bytes.size() - position) {
        Fail("string of " + std::to_string(n) + " bytes at offset " + std::to_string(start) +
             " runs past the end of the data (" + std::to_string(bytes.size()) + " bytes)");
    }
    std::string s(reinterpret_cast<const char*>(bytes.data()) + position, n);
    position += n + 1;
    return s;
}

std::string CXfileTool::getBytes(XBytes bytes, uint32_t& position, uint32_t n) {
    Require(bytes, position, n);
    std::string s(reinterpret_cast<const char*>(bytes.data()) + position, n);
    position += n;
    return s;
}

// A substring search, not an equality test: an empty `text` matches everything.
bool CXfileTool::S2BEquals(std::string_view text, std::string_view bytes) {
    return AsciiText(bytes).find(text) != std::string::npos;
}

std::string CXfileTool::AsciiText(std::string_view bytes) {
    std::string s(bytes);
    for (char& c : s)
        if (static_cast<unsigned char>(c) > 127) c = '?';
    return s;
}

// The answer is a view into the caller's bytes and is valid only as long as they are.
std::string_view CXfileTool::CutAtNul(std::string_view bytes) {
    auto n = bytes.find('\0');
    return n == std::string_view::npos ? bytes : bytes.substr(0, n);
}

CXfileTool::PackedTextResult CXfileTool::UnpackPackedText(XBytes bytes) {
    auto copy = [&] { return std::vector<uint8_t>(bytes.begin(), bytes.end()); };
    if (bytes.size() < 3 || bytes[0] != 0x4D || bytes[1] != 0x50 || bytes[2] != 0x3A)
        return {PackedTextStatus::NotPackedText, copy(), {}};
    // Too short for the 12-byte header: nothing to unpack.
    if (bytes.size() < 12) return {PackedTextStatus::BadHeaderSize, copy(), {}};
    // The size only has to be positive; it is not compared with the length of the unpacked data.
    auto size = static_cast<int32_t>(byteArray2UInt32(bytes.data() + 4, 4));
    if (size <= 0) return {PackedTextStatus::BadHeaderSize, copy(), {}};

    // Unscramble into our own copy: the caller's buffer stays as it was.
    std::vector<uint8_t> work = copy();
    const std::string key = XFileSettings::PackedTextKey();
    // The key repeats every 32 bytes and must hold at least that many. The 12 header bytes stay
    // unchanged.
    for (std::size_t i = 0; i + 12 < work.size(); ++i) work[12 + i] ^= static_cast<uint8_t>(key[i % 32]);
    try {
        // Offset 14 is the 12-byte header plus the two-byte zlib header. Input of exactly 12 bytes
        // gives a step size of 0 and so counts as unpacked, with an empty result.
        return {PackedTextStatus::Unpacked,
                CXfile::UnZipData(work, 14, static_cast<int32_t>(work.size() - 12)),
                {}};
    } catch (const XFileReadError& e) {
        // What cannot be unpacked is answered as it came, like any other input that is not
        // packed text: the half-unscrambled copy is of use to nobody.
        return {PackedTextStatus::InflateFailed, copy(), e.what()};
    }
}

std::vector<uint8_t> CXfileTool::CheckFileCompressRelay(XBytes bytes) {
    return UnpackPackedText(bytes).bytes;
}

}  // namespace XFILE

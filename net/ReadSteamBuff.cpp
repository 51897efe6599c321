/*
 * Implements a forward-only reader over a received body: each read checks the bytes left, decodes
 * at the current position and moves it on. Text and block reads go through Read_Bytes, which
 * copies the bytes out, and text is then converted to UTF-8 and stripped of zero characters at
 * both ends. Lengths come from the caller or from a prefix on the wire, two or four bytes wide
 * depending on the method.
 */
#include "net/ReadSteamBuff.h"

#include <cstring>
#include <stdexcept>

#include "core/ClassObjPool.h"
#include "net/NetText.h"

namespace {

// Copies the bytes because the position may not be aligned for F. The value takes the host's byte
// order, and the caller must have checked that enough bytes remain.
template <class F>
F FromBits(const Bytes& b, size_t at) {
    F f;
    std::memcpy(&f, b.data() + at, sizeof f);
    return f;
}
}  // namespace

ReadSteamBuff* ReadSteamBuff::Get() {
    return ClassObjPool<ReadSteamBuff>::Get();
}

size_t ReadSteamBuff::PoolSize() {
    auto* pool = ClassObjPool<ReadSteamBuff>::instance;
    return pool ? pool->pool.size() : 0;
}

// A null body leaves the current one in place. The read position is not touched here; Reset and
// ResetData are what set it to zero.
void ReadSteamBuff::InitByteStreamBuff(BytesPtr bytes) {
    if (!bytes) return;
    _bytes = std::move(bytes);
    count = static_cast<int32_t>(_bytes->size());
}

void ReadSteamBuff::Reset() {
    if (_bytes) _readLen = 0;
}

void ReadSteamBuff::Close() {
    ByteStreamBuff::Close();
}

void ReadSteamBuff::ResetData() {
    ByteStreamBuff::ResetData();
    _bytes.reset();
    _readLen = 0;
    // With a count of zero, later reads fail their bounds check before they reach the null body
    // pointer.
    count = 0;
}

uint8_t ReadSteamBuff::Read_Byte() {
    return ReadLE<uint8_t>();
}
int8_t ReadSteamBuff::Read_SByte() {
    return ReadLE<int8_t>();
}
int16_t ReadSteamBuff::Read_Short() {
    return ReadLE<int16_t>();
}
uint16_t ReadSteamBuff::Read_uShort() {
    return ReadLE<uint16_t>();
}
int32_t ReadSteamBuff::Read_Int() {
    return ReadLE<int32_t>();
}
uint32_t ReadSteamBuff::Read_uInt() {
    return ReadLE<uint32_t>();
}
int64_t ReadSteamBuff::Read_Long() {
    return ReadLE<int64_t>();
}
uint64_t ReadSteamBuff::Read_uLong() {
    return ReadLE<uint64_t>();
}

bool ReadSteamBuff::Read_Bool() {
    if (_readLen + 1 > count) return false;
    return (*_bytes)[_readLen++] != 0;
}

std::optional<Bytes> ReadSteamBuff::Read_Bytes(int32_t len) {
    // The sum is made in 64 bits, so a length such as 2147483647 taken from the wire cannot
    // overflow past the check. Zero and negative lengths also give no block.
    if (len <= 0 || _readLen + static_cast<int64_t>(len) > count) return std::nullopt;
    Bytes out(_bytes->begin() + _readLen, _bytes->begin() + _readLen + len);
    _readLen += len;
    return out;
}

std::optional<Bytes> ReadSteamBuff::Read_Bytes() {
    // The four length bytes stay consumed even when the block does not fit.
    return Read_Bytes(Read_Int());
}

float ReadSteamBuff::Read_Float() {
    if (_readLen + 4 > count) return 0.0f;
    float f = FromBits<float>(*_bytes, static_cast<size_t>(_readLen));
    _readLen += 4;
    return f;
}

float ReadSteamBuff::Read_FloatKorX() {
    return Read_Float();
}

double ReadSteamBuff::Read_Double() {
    auto block = Read_Bytes();
    if (!block) return 0.0;
    // Only a block of 1 to 7 bytes throws; an absent one gives 0.0.
    if (block->size() < 8) throw std::out_of_range("Read_Double: block shorter than 8 bytes");
    flip(*block);
    return FromBits<double>(*block, 0);
}

double ReadSteamBuff::Read_DoubleKor() {
    // Eight raw bytes without a length prefix, unlike Read_Double, so a block that is present
    // always has the full size.
    auto block = Read_Bytes(8);
    if (!block) return 0.0;
    flip(*block);
    return FromBits<double>(*block, 0);
}

std::string ReadSteamBuff::Read_UTF8StringKor() {
    return Read_UTF8StringKor(Read_Short());
}
std::string ReadSteamBuff::Read_UniCodeStringKor() {
    return Read_UniCodeStringKor(Read_Short());
}
std::string ReadSteamBuff::Read_GB2312StringKor() {
    return Read_GB2312StringKor(Read_Short());
}

std::string ReadSteamBuff::Read_UTF8StringKor(int32_t len) {
    auto block = Read_Bytes(len);
    if (!block) return {};
    return NetText::TrimNul(std::string(block->begin(), block->end()));
}

std::string ReadSteamBuff::Read_UniCodeStringKor(int32_t len) {
    auto block = Read_Bytes(len);
    if (!block) return {};
    // Trimming must follow decoding: "A" is 41 00 in UTF-16LE, and trimming the raw bytes would
    // cut the character in half.
    return NetText::TrimNul(
        NetText::FromUtf16(std::string_view(reinterpret_cast<const char*>(block->data()), block->size())));
}

std::string ReadSteamBuff::Read_GB2312StringKor(int32_t len) {
    auto block = Read_Bytes(len);
    if (!block) return {};
    return NetText::TrimNul(
        NetText::FromGb2312(std::string_view(reinterpret_cast<const char*>(block->data()), block->size())));
}

std::string ReadSteamBuff::Read_UTF8String(int32_t len) {
    // A length of 0 means that a four-byte length precedes the text.
    auto block = len != 0 ? Read_Bytes(len) : Read_Bytes();
    if (!block) return {};
    return NetText::TrimNul(std::string(block->begin(), block->end()));
}

std::string ReadSteamBuff::Read_UniCodeString() {
    auto block = Read_Bytes();
    if (!block) return {};
    return NetText::TrimNul(
        NetText::FromUtf16(std::string_view(reinterpret_cast<const char*>(block->data()), block->size())));
}

bool ReadSteamBuff::Read_Data(std::optional<Bytes>& bytes, int32_t n) {
    // The result is true even when nothing was read; the caller has to test the optional.
    bytes = Read_Bytes(n);
    return true;
}

bool ReadSteamBuff::GetBool() {
    if (_readLen >= count) return false;
    return Read_Bool();
}

namespace {
constexpr int32_t kMaxTextLength = 32766;
}

std::string ReadSteamBuff::GetString(int32_t length) {
    if (length == 0) {
        length = GetInt16();
        if (length == 0) return {};
    }
    // A refused text is not skipped, so the position stays just behind any length prefix read
    // above. A negative length passes this test and ends as an empty text in Read_Bytes.
    if (length > count - _readLen || length > kMaxTextLength) return {};
    return Read_GB2312StringKor(length);
}

std::string ReadSteamBuff::GetUTF8String(int32_t length) {
    if (length == 0) {
        length = GetInt16();
        if (length == 0) return {};
    }
    if (length > count - _readLen || length > kMaxTextLength) return {};
    // The length is never 0 here, so Read_UTF8String does not look for a second prefix.
    return Read_UTF8String(length);
}

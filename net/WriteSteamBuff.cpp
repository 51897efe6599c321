/*
 * Builds a message body by appending encoded fields to one growing byte vector. A buffer accepts
 * writes only between OnInit and ResetData; outside that span RequireStream throws. Integers go
 * out low byte first through Put, raw bytes through Append, and the text writers differ in their
 * length prefix, terminator and encoding.
 */
#include "net/WriteSteamBuff.h"

#include <cstring>
#include <stdexcept>

#include "core/ClassObjPool.h"
#include "net/NetText.h"

WriteSteamBuff* WriteSteamBuff::Get() {
    return ClassObjPool<WriteSteamBuff>::Get();
}

size_t WriteSteamBuff::PoolSize() {
    auto* pool = ClassObjPool<WriteSteamBuff>::instance;
    // Reads the instance pointer directly, so asking for the size before a pool exists gives 0.
    return pool ? pool->pool.size() : 0;
}

void WriteSteamBuff::OnInit() {
    ResetData();
    stream = Bytes();
    hasStream_ = true;
}

void WriteSteamBuff::ResetData() {
    ByteStreamBuff::ResetData();
    // Swapping with a temporary gives the memory back, which clear() would not, so a large message
    // does not keep its storage after the reset.
    Bytes().swap(stream);
    hasStream_ = false;
}

BytesPtr WriteSteamBuff::ToArray() {
    if (!hasStream_) return nullptr;
    // The caller gets a snapshot: later writes or a reset do not change it. An open buffer without
    // writes gives an empty array, not null.
    return std::make_shared<const Bytes>(stream);
}

void WriteSteamBuff::RequireStream() const {
    if (!hasStream_) throw std::logic_error("write on a closed message buffer");
}

void WriteSteamBuff::Append(const uint8_t* p, size_t n) {
    RequireStream();
    stream.insert(stream.end(), p, p + n);
}

void WriteSteamBuff::Write_Byte(uint8_t v) {
    Put(v);
}
void WriteSteamBuff::Write_Bytes(const Bytes& bytes) {
    Append(bytes.data(), bytes.size());
}

void WriteSteamBuff::Write_Bytes(const Bytes& bytes, int32_t index, int32_t n) {
    // Both values are known to be non-negative before the casts, and the sum is formed in size_t
    // so it cannot overflow int32_t. An index equal to the size passes when n is 0.
    if (index < 0 || n < 0 || static_cast<size_t>(index) + static_cast<size_t>(n) > bytes.size())
        throw std::out_of_range("Write_Bytes: range outside the array");
    Append(bytes.data() + index, static_cast<size_t>(n));
}

void WriteSteamBuff::Write_BytesWithLength(const Bytes& bytes) {
    Put(static_cast<int32_t>(bytes.size()));
    Append(bytes.data(), bytes.size());
}

void WriteSteamBuff::Write_Float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put(bits);
}

void WriteSteamBuff::Write_FloatKor(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // High byte first, the reverse of Write_Float: 1.0f (0x3F800000) becomes 3F 80 00 00 here and
    // 00 00 80 3F there.
    uint8_t b[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
    Append(b, 4);
}

void WriteSteamBuff::Write_Double(double v) {
    RequireStream();
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // The length prefix goes out low byte first, but the eight value bytes follow high byte first:
    // 1.0 gives 08 00 00 00, then 3F F0 and six zero bytes.
    Put<int32_t>(8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * (7 - i)));
    Append(b, 8);
}

void WriteSteamBuff::WriteKorText(const std::string& encoded) {
    RequireStream();
    // The 16-bit prefix counts encoded bytes plus the single zero byte at the end: "abc" gives 04
    // 00 61 62 63 00.
    Put(static_cast<uint16_t>(encoded.size() + 1));
    Append(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size());
    Put<uint8_t>(0);
}

void WriteSteamBuff::Write_UTF8StringKor(const std::string& text) {
    WriteKorText(text);
}
void WriteSteamBuff::Write_UniCodeStringKor(const std::string& text) {
    WriteKorText(NetText::ToUtf16(text));
}

void WriteSteamBuff::Write_UTF8String(const std::string& text) {
    RequireStream();
    Put(static_cast<int32_t>(text.size()));
    Append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void WriteSteamBuff::Write_UniCodeString(const std::string& text) {
    RequireStream();
    std::string u = NetText::ToUtf16(text);
    Put(static_cast<int32_t>(u.size()));
    Append(reinterpret_cast<const uint8_t*>(u.data()), u.size());
}

void WriteSteamBuff::AddString(const std::string& text, uint32_t size) {
    RequireStream();
    std::string gb = NetText::ToGb2312(text);
    // Width 0 selects the prefixed, zero-terminated form; other widths write a fixed field without
    // a prefix.
    if (size == 0) {
        WriteKorText(gb);
        return;
    }
    // With width 8, a 5-byte text is followed by 3 filler bytes from fulldatas(), and a 10-byte
    // text is cut to its first 8.
    size_t k = std::min<size_t>(gb.size(), size);
    Append(reinterpret_cast<const uint8_t*>(gb.data()), k);
    size_t pad = size - k;
    if (pad > fulldatas().size())
        throw std::length_error("AddString: width exceeds the text by more than 4096 bytes");
    Append(fulldatas().data(), pad);
}

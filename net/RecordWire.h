#pragma once
// Message records are declared once, in wire order, with GC_WIRE(field, ...): that one list
// drives the reader (ReadFromByteStreamBuff), the writer (WriteToByteStreamBuff, for the
// messages the client builds and for tests), the body size (WireSize) and the packed size of the
// header-carrying records (PackedSize: a bool counts 4 bytes there, as in the legacy codec).
//
// Field kinds: the fixed-width integers, bool, float (little-endian), std::string (a GB2312 text
// with a 2-byte length that counts a trailing 00), Block(member, n) (exactly n bytes, absent when
// they do not fit), Text(member, n) (a GB2312 text in exactly n bytes, zero-padded; "" when the
// n bytes do not fit), std::array of any kind (every element, no count), Base<T>(*this) (the fields
// of a base record) and any record with its own reader (read in place). Records with counts,
// sentinels or conditional tails write their own ReadFromByteStreamBuff.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "net/ByteStreamBuff.h"
#include "net/NetBytes.h"

namespace RecordWire {

// A fixed block of n bytes on the wire, held as an optional array.
struct BlockRef {
    std::optional<Bytes>& bytes;
    int32_t size;
};
inline BlockRef Block(std::optional<Bytes>& bytes, int32_t size) {
    return {bytes, size};
}

// A fixed text of n bytes on the wire, held as UTF-8 text.
struct TextRef {
    std::string& text;
    int32_t size;
};
inline TextRef Text(std::string& text, int32_t size) {
    return {text, size};
}

// The fields of a base record, read without its (possibly virtual) reader.
template <class T>
struct BaseRef {
    T& record;
};
template <class T, class D>
BaseRef<T> Base(D& derived) {
    return {static_cast<T&>(derived)};
}

template <class T>
concept HasWire = requires(T& t, int& v) {
    t.Wire(v);
};

// A fixed text field of n bytes: the GB2312 form of the text, cut to n bytes where a character
// would not fit whole, zero-padded.
Bytes FixedText(const std::string& utf8, size_t n);

// Bytes left to read in a buffer (0 for a writer).
int32_t BytesLeft(ByteStreamBuff& b);
// The text form of the wire: 2-byte length (bytes + 1), the GB2312 bytes, one 00.
void WriteText(ByteStreamBuff& b, const std::string& utf8);
int32_t TextSize(const std::string& utf8);

struct Reader {
    ByteStreamBuff& b;
    template <class... F>
    void operator()(F&&... f) {
        (Field(std::forward<F>(f)), ...);
    }
    void Field(uint8_t& v) { v = b.Read_Byte(); }
    void Field(int8_t& v) { v = b.Read_SByte(); }
    void Field(uint16_t& v) { v = b.Read_uShort(); }
    void Field(int16_t& v) { v = b.Read_Short(); }
    void Field(uint32_t& v) { v = b.Read_uInt(); }
    void Field(int32_t& v) { v = b.Read_Int(); }
    void Field(uint64_t& v) { v = b.Read_uLong(); }
    void Field(int64_t& v) { v = b.Read_Long(); }
    void Field(bool& v) { v = b.Read_Bool(); }
    void Field(float& v) { v = b.Read_FloatKorX(); }
    void Field(std::string& v) { v = b.Read_GB2312StringKor(); }
    void Field(BlockRef r) { r.bytes = b.Read_Bytes(r.size); }
    void Field(TextRef r) { r.text = b.Read_GB2312StringKor(r.size); }
    template <class T, size_t N>
    void Field(std::array<T, N>& a) {
        for (auto& e : a) Field(e);
    }
    template <class T>
    void Field(BaseRef<T> r) {
        r.record.T::Wire(*this);
    }
    template <class T>
    requires requires(T& t, ByteStreamBuff& buf) { t.ReadFromByteStreamBuff(buf); }
    void Field(T& rec) { rec.ReadFromByteStreamBuff(b); }
};

struct Writer {
    ByteStreamBuff& b;
    template <class... F>
    void operator()(F&&... f) {
        (Field(std::forward<F>(f)), ...);
    }
    void Field(uint8_t& v) { b.AddUInt8(v); }
    void Field(int8_t& v) { b.AddInt8(v); }
    void Field(uint16_t& v) { b.AddUInt16(v); }
    void Field(int16_t& v) { b.AddInt16(v); }
    void Field(uint32_t& v) { b.AddUInt32(v); }
    void Field(int32_t& v) { b.AddInt32(v); }
    void Field(uint64_t& v) { b.AddUInt64(v); }
    void Field(int64_t& v) { b.AddInt64(v); }
    void Field(bool& v) { b.AddBool(v ? 1 : 0); }
    void Field(float& v) { b.AddFloat(v); }
    void Field(std::string& v) { WriteText(b, v); }
    void Field(BlockRef r);
    void Field(TextRef r);
    template <class T, size_t N>
    void Field(std::array<T, N>& a) {
        for (auto& e : a) Field(e);
    }
    template <class T>
    void Field(BaseRef<T> r) {
        r.record.T::Wire(*this);
    }
    template <class T>
    requires requires(T& t, ByteStreamBuff& buf) { t.WriteToByteStreamBuff(buf); }
    void Field(T& rec) { rec.WriteToByteStreamBuff(b); }
};

// Body bytes of a record as the writer writes it; `packed` counts a bool as 4 bytes.
struct Sizer {
    bool packed = false;
    int32_t size = 0;
    bool variable = false;  // a text: the size is that of the texts held
    template <class... F>
    void operator()(F&&... f) {
        (Field(std::forward<F>(f)), ...);
    }
    template <class T>
    requires std::is_arithmetic_v<T>
    void Field(T&) { size += std::is_same_v<T, bool> && packed ? 4 : static_cast<int32_t>(sizeof(T)); }
    void Field(std::string& v) {
        size += TextSize(v);
        variable = true;
    }
    void Field(BlockRef r) { size += r.size; }
    void Field(TextRef r) { size += r.size; }
    template <class T, size_t N>
    void Field(std::array<T, N>& a) {
        for (auto& e : a) Field(e);
    }
    template <class T>
    void Field(BaseRef<T> r) {
        r.record.T::Wire(*this);
    }
    template <class T>
    requires HasWire<T>
    void Field(T& rec) { rec.Wire(*this); }
    template <class T>
    requires(!HasWire<T> && requires(T & t) { t.WireSize(); }) void Field(T& rec) { size += rec.WireSize(); }
};

}  // namespace RecordWire

// Declares the record's wire list and the reader, writer and sizes it drives.
#define GC_WIRE_LIST(...)                           \
    template <class V>                              \
    void Wire(V& v) {                               \
        using namespace RecordWire;                 \
        v(__VA_ARGS__);                             \
    }                                               \
    void WriteToByteStreamBuff(ByteStreamBuff& b) { \
        RecordWire::Writer w{b};                    \
        Wire(w);                                    \
    }                                               \
    int32_t WireSize() {                            \
        RecordWire::Sizer s;                        \
        Wire(s);                                    \
        return s.size;                              \
    }                                               \
    bool WireIsFixed() {                            \
        RecordWire::Sizer s;                        \
        Wire(s);                                    \
        return !s.variable;                         \
    }                                               \
    int32_t PackedSize() {                          \
        RecordWire::Sizer s{true};                  \
        Wire(s);                                    \
        return MsgHeader::Size + s.size;            \
    }

// A header-carrying record: its creation sets the type and the packed size.
#define GC_HEADER_RECORD(Class, Type)                         \
    Class() {                                                 \
        header.uType = Type;                                  \
        header.uLength = static_cast<uint32_t>(PackedSize()); \
    }

// A header-carrying record without fields: the header alone.
#define GC_EMPTY_RECORD(Class, Type)  \
    class Class : public Msg {        \
    public:                           \
        GC_HEADER_RECORD(Class, Type) \
        GC_WIRE()                     \
    };

#define GC_WIRE(...)                                 \
    GC_WIRE_LIST(__VA_ARGS__)                        \
    void ReadFromByteStreamBuff(ByteStreamBuff& b) { \
        RecordWire::Reader r{b};                     \
        Wire(r);                                     \
    }

// The same with a virtual reader (records that a subclass or caller overrides).
#define GC_WIRE_VIRTUAL(...)                                 \
    GC_WIRE_LIST(__VA_ARGS__)                                \
    virtual void ReadFromByteStreamBuff(ByteStreamBuff& b) { \
        RecordWire::Reader r{b};                             \
        Wire(r);                                             \
    }

// The same overriding a base record's virtual reader.
#define GC_WIRE_OVERRIDE(...)                                 \
    GC_WIRE_LIST(__VA_ARGS__)                                 \
    void ReadFromByteStreamBuff(ByteStreamBuff& b) override { \
        RecordWire::Reader r{b};                              \
        Wire(r);                                              \
    }

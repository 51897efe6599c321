/*
 * Declares the growing write buffer, in which the fixed-size integer writers all reduce to the Put
 * template. The Write_ and Add names are two sets of entry points onto the same stream and can be
 * mixed freely; bytes land in call order. The stream and its open flag change together in OnInit
 * and ResetData.
 */
#pragma once
// Write side of the message buffer: appends body fields in wire order.
#include "net/ByteStreamBuff.h"

class WriteSteamBuff final : public ByteStreamBuff {
public:
    WriteSteamBuff() = default;

    // Taken from the pool; taking runs OnInit (a fresh empty stream).
    static WriteSteamBuff* Get();
    static size_t PoolSize();

    void OnInit() override;
    BytesPtr ToArray() override;
    void ResetData() override;
    // Bytes written so far, without copying (nullptr without a stream).
    const Bytes* Data() const { return hasStream_ ? &stream : nullptr; }

    void Write_Byte(uint8_t v) override;
    void Write_Bytes(const Bytes& bytes) override;
    void Write_Bytes(const Bytes& bytes, int32_t index, int32_t count) override;
    void Write_BytesWithLength(const Bytes& bytes) override;
    void Write_Int(int32_t v) override { Put(v); }
    void Write_uInt(uint32_t v) override { Put(v); }
    void Write_Short(int16_t v) override { Put(v); }
    void Write_uShort(uint16_t v) override { Put(v); }
    void Write_Long(int64_t v) override { Put(v); }
    void Write_uLong(uint64_t v) override { Put(v); }
    // Normalised to one byte, 1 or 0, unlike AddBool, which sends the byte it is given.
    void Write_Bool(bool v) override { Put<uint8_t>(v ? 1 : 0); }
    void Write_FloatKor(float v) override;
    void Write_Float(float v) override;
    void Write_Double(double v) override;
    void Write_UTF8StringKor(const std::string& text) override;
    void Write_UniCodeStringKor(const std::string& text) override;
    void Write_UTF8String(const std::string& text) override;
    void Write_UniCodeString(const std::string& text) override;
    void AddUInt8(uint8_t v) override { Put(v); }
    void AddInt8(int8_t v) override { Put(v); }
    void AddUInt16(uint16_t v) override { Put(v); }
    void AddInt16(int16_t v) override { Put(v); }
    void AddUInt32(uint32_t v) override { Put(v); }
    void AddInt32(int32_t v) override { Put(v); }
    void AddUInt64(uint64_t v) override { Put(v); }
    void AddInt64(int64_t v) override { Put(v); }
    void AddBool(uint8_t v) override { Put(v); }
    void AddFloat(float v) override { Write_Float(v); }
    void AddString(const std::string& text, uint32_t size) override;
    // Shares AddString's path, which already converts to GB2312.
    void AddGB2312String(const std::string& text, uint32_t size) override { AddString(text, size); }

private:
    void RequireStream() const;
    void Append(const uint8_t* p, size_t n);
    template <class T>
    void Put(T v) {
        RequireStream();
        using U = std::make_unsigned_t<T>;
        // Shifting the unsigned form keeps the sign bit from spreading. Floats and bool must be
        // turned into an integer type before they get here.
        U u = static_cast<U>(v);
        uint8_t b[sizeof(T)];
        // Low byte first whatever the host's byte order: int16_t -2 is 0xFFFE and goes out as FE
        // FF.
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
        stream.insert(stream.end(), b, b + sizeof(T));
    }
    void WriteKorText(const std::string& encoded);

    Bytes stream;
    // Tells an open but empty stream from a closed one. It starts false, so a directly constructed
    // buffer rejects writes until OnInit has run.
    bool hasStream_ = false;
};

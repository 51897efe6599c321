/*
 * Declares a cursor over a shared byte array, kept as the body, its size and the index of the next
 * byte. Integer reads share one template, and most of the Get methods forward to a Read
 * counterpart, so changing a Read method alters both families. Reads move the position without a
 * lock, so concurrent use of one reader needs outside synchronization.
 */
#pragma once
// Read side of the message buffer: wraps a received body without copying it. A read that does
// not fit in the rest of the body yields the type's zero and leaves the position unchanged.
#include "net/ByteStreamBuff.h"

class ReadSteamBuff final : public ByteStreamBuff {
public:
    // Made directly (no pool, no id): the receive thread's temporary readers.
    ReadSteamBuff() = default;
    explicit ReadSteamBuff(BytesPtr bytes) { InitByteStreamBuff(std::move(bytes)); }

    // Taken from the pool; taking runs OnInit.
    static ReadSteamBuff* Get();
    static size_t PoolSize();

    int32_t ReadPosition() const { return _readLen; }

    // RecordWire::BytesLeft casts to ReadSteamBuff on the strength of this answer, so another
    // class returning true would break that cast.
    bool IsReader() const override { return true; }
    int32_t GetDataCount() override { return count; }
    void InitByteStreamBuff(BytesPtr bytes) override;
    using ByteStreamBuff::InitByteStreamBuff;  // the header form (message type)
    // Hands out the whole body whatever the position, and shares it instead of copying.
    BytesPtr ToArray() override { return _bytes; }
    void Reset() override;
    void Close() override;
    void ResetData() override;

    uint8_t Read_Byte() override;
    int8_t Read_SByte() override;
    std::optional<Bytes> Read_Bytes() override;
    std::optional<Bytes> Read_Bytes(int32_t len) override;
    int32_t Read_Int() override;
    uint32_t Read_uInt() override;
    int16_t Read_Short() override;
    uint16_t Read_uShort() override;
    int64_t Read_Long() override;
    uint64_t Read_uLong() override;
    bool Read_Bool() override;
    float Read_Float() override;
    float Read_FloatKorX() override;
    double Read_Double() override;
    double Read_DoubleKor() override;
    std::string Read_UTF8StringKor() override;
    std::string Read_UTF8StringKor(int32_t len) override;
    std::string Read_UniCodeStringKor() override;
    std::string Read_UniCodeStringKor(int32_t len) override;
    std::string Read_GB2312StringKor() override;
    std::string Read_GB2312StringKor(int32_t len) override;
    std::string Read_UTF8String(int32_t len) override;
    std::string Read_UniCodeString() override;
    bool Read_Data(std::optional<Bytes>& bytes, int32_t count) override;
    using ByteStreamBuff::Read_Data;
    bool GetBool() override;
    uint8_t GetUInt8() override { return Read_Byte(); }
    int8_t GetInt8() override { return Read_SByte(); }
    int16_t GetInt16() override { return Read_Short(); }
    uint16_t GetUInt16() override { return Read_uShort(); }
    int32_t GetInt32() override { return Read_Int(); }
    uint32_t GetUInt32() override { return Read_uInt(); }
    float GetFloat() override { return Read_FloatKorX(); }
    int64_t GetInt64() override { return Read_Long(); }
    uint64_t GetUInt64() override { return Read_uLong(); }
    std::string GetString(int32_t length) override;
    std::string GetUTF8String(int32_t length) override;

private:
    template <class T>
    T ReadLE() {
        // With 3 bytes left, a 4-byte read gives 0 and a following 2-byte read still succeeds.
        if (_readLen + static_cast<int32_t>(sizeof(T)) > count) return T{};
        const uint8_t* p = _bytes->data() + _readLen;
        std::make_unsigned_t<T> v = 0;
        // Builds the value from the low byte up, whatever the host's byte order: 34 12 becomes
        // 0x1234. Unsigned arithmetic avoids sign extension, and the final cast turns FF FF into
        // -1 for int16_t.
        for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
        _readLen += static_cast<int32_t>(sizeof(T));
        return static_cast<T>(v);
    }

    int32_t _readLen = 0;
    BytesPtr _bytes;
    // Size of the body taken when it was set, and 0 without one. Reads are checked against this
    // number and not the array itself, so the array must not shrink while it is held.
    int32_t count = 0;
};

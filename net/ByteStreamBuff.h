/*
 * Gives readers and writers one base class, so code that holds a plain buffer pointer can call a
 * read or a write without knowing which it has; in the base these do nothing or return zero or
 * empty values. The Create functions take a buffer from its pool and register it when an id is
 * free, and the scripts then find it by that id. Close undoes this: it takes the buffer out of the
 * registry, frees the id and returns the object to its pool. The header record is made by the
 * first header setter, and the header getters answer 0 until then.
 */
#pragma once
// The pooled message buffer: header record, attached protocol-buffers record, typed reads and
// writes (given meaning by the reader and writer subclasses) and the registry of buffer ids
// through which the scripts reach buffers.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "core/PooledClassObject.h"
#include "net/Msg.h"
#include "net/NetBytes.h"

namespace google::protobuf {
class MessageLite;
}

class ReadSteamBuff;
class WriteSteamBuff;

class ByteStreamBuff : public PooledClassObject {
public:
    ~ByteStreamBuff() override;
    // The registry tracks a buffer by address, so a copy would carry an id that leads to another
    // object.
    ByteStreamBuff(const ByteStreamBuff&) = delete;
    ByteStreamBuff& operator=(const ByteStreamBuff&) = delete;

    // Dropped by ResetData, so code that needs the record after the close must hold its own shared
    // pointer.
    std::shared_ptr<google::protobuf::MessageLite> protodata;
    // 0 while unregistered, which is also the case for a working buffer made when no id was free.
    // This is not the header's uID.
    uint32_t globalID = 0;
    std::unique_ptr<Msg> msg;  // created on first use, kept across uses

    // The shared zero block that pads fixed-width text fields.
    static const std::array<uint8_t, 4096>& fulldatas();

    void OnRelease() override;
    void OnInit() override;
    // Resting in its pool (closed): a further close does nothing.
    bool IsInPool() const { return holder != nullptr && usingSeq == 0; }

    virtual int32_t GetDataCount() { return 0; }
    // CreateReadStreamBuff calls this last, once the buffer has its id, to hand over the received
    // bytes.
    virtual void InitByteStreamBuff(BytesPtr bytes) {}
    virtual BytesPtr ToArray() { return nullptr; }
    virtual void Reset() {}
    // Unregisters before releasing, and frees the id only if the registry still maps it to this
    // buffer. The pointer must not be used afterwards, as the pool may hand the same object out
    // again.
    virtual void Close();
    // Forgets globalID but leaves the registry slot alone, so Close must empty the slot before it
    // releases the buffer. Both pool hooks, OnInit and OnRelease, run this.
    virtual void ResetData();

    // Reads (meaningful on a reader; defaults on a writer).
    virtual uint8_t Read_Byte() { return 0; }
    virtual int8_t Read_SByte() { return 0; }
    // The optional separates no result from an array of length zero.
    virtual std::optional<Bytes> Read_Bytes() { return std::nullopt; }
    virtual std::optional<Bytes> Read_Bytes(int32_t len) { return std::nullopt; }
    virtual int32_t Read_Int() { return 0; }
    virtual uint32_t Read_uInt() { return 0; }
    virtual int16_t Read_Short() { return 0; }
    virtual uint16_t Read_uShort() { return 0; }
    virtual int64_t Read_Long() { return 0; }
    virtual uint64_t Read_uLong() { return 0; }
    virtual bool Read_Bool() { return false; }
    virtual float Read_Float() { return 0.0f; }
    virtual float Read_FloatKorX() { return 0.0f; }
    virtual double Read_Double() { return 0.0; }
    virtual double Read_DoubleKor() { return 0.0; }
    virtual std::string Read_UTF8StringKor() { return {}; }
    virtual std::string Read_UTF8StringKor(int32_t len) { return {}; }
    virtual std::string Read_UniCodeStringKor() { return {}; }
    virtual std::string Read_UniCodeStringKor(int32_t len) { return {}; }
    virtual std::string Read_GB2312StringKor() { return {}; }
    virtual std::string Read_GB2312StringKor(int32_t len) { return {}; }
    virtual std::string Read_UTF8String(int32_t len) { return {}; }
    virtual std::string Read_UniCodeString() { return {}; }
    // Empties the caller's array first, so old bytes cannot be taken for a result.
    virtual bool Read_Data(std::optional<Bytes>& bytes, int32_t count) {
        bytes.reset();
        return false;
    }
    virtual bool GetBool() { return false; }
    virtual uint8_t GetUInt8() { return 0; }
    virtual int8_t GetInt8() { return 0; }
    virtual int16_t GetInt16() { return 0; }
    virtual uint16_t GetUInt16() { return 0; }
    virtual int32_t GetInt32() { return 0; }
    virtual uint32_t GetUInt32() { return 0; }
    virtual float GetFloat() { return 0.0f; }
    virtual int64_t GetInt64() { return 0; }
    virtual uint64_t GetUInt64() { return 0; }
    virtual std::string GetString(int32_t length) { return {}; }
    virtual std::string GetUTF8String(int32_t length) { return {}; }

    // Generic read: the value's type picks the read (see ReadSteamBuff). A type without a read
    // (a single character, a record) reads nothing and reports false.
    template <class T>
    bool Read_Data(T& value);
    // Gates the generic Read_Data: a subclass with working reads must answer true here, or the
    // template returns false without calling them.
    virtual bool IsReader() const { return false; }

    // Writes (meaningful on a writer; no-ops on a reader).
    virtual void Write_Byte(uint8_t v) {}
    virtual void Write_Bytes(const Bytes& bytes) {}
    virtual void Write_Bytes(const Bytes& bytes, int32_t index, int32_t count) {}
    virtual void Write_BytesWithLength(const Bytes& bytes) {}
    virtual void Write_Int(int32_t v) {}
    virtual void Write_uInt(uint32_t v) {}
    virtual void Write_Short(int16_t v) {}
    virtual void Write_uShort(uint16_t v) {}
    virtual void Write_Long(int64_t v) {}
    virtual void Write_uLong(uint64_t v) {}
    virtual void Write_Bool(bool v) {}
    virtual void Write_FloatKor(float v) {}
    virtual void Write_Float(float v) {}
    virtual void Write_Double(double v) {}
    virtual void Write_UTF8StringKor(const std::string& text) {}
    virtual void Write_UniCodeStringKor(const std::string& text) {}
    virtual void Write_UTF8String(const std::string& text) {}
    virtual void Write_UniCodeString(const std::string& text) {}
    virtual void AddUInt8(uint8_t v) {}
    virtual void AddInt8(int8_t v) {}
    virtual void AddUInt16(uint16_t v) {}
    virtual void AddInt16(int16_t v) {}
    virtual void AddUInt32(uint32_t v) {}
    virtual void AddInt32(int32_t v) {}
    virtual void AddUInt64(uint64_t v) {}
    virtual void AddInt64(int64_t v) {}
    virtual void AddBool(uint8_t v) {}
    virtual void AddFloat(float v) {}
    virtual void AddString(const std::string& text, uint32_t size) {}
    virtual void AddGB2312String(const std::string& text, uint32_t size) {}

    // Header.
    void AddMsgHeader(int32_t type);
    // Shares its name with the virtual that takes bytes. A subclass that overrides only that one
    // hides this overload for calls made through the subclass type, unless it adds a
    // using-declaration.
    void InitByteStreamBuff(int32_t type) { AddMsgHeader(type); }
    // Makes the record only when there is none, so header fields already set are kept.
    void InitMsg();
    // Sets the role id in the header, not globalID. AddMsgHeader overwrites it with the current
    // role, so call this after it.
    void SetID(uint32_t id);
    // Keeps the low 16 bits only: 65,537 would be stored as 1.
    void SetType(int32_t type);
    void SetLineID(uint8_t line);
    uint32_t GetID() const { return msg ? msg->header.uID : 0; }
    int32_t GetMsgType() const { return msg ? msg->header.uType : 0; }
    uint8_t GetLineID() const { return msg ? msg->header.uLine : 0; }
    // Reverses the array on a little-endian host (the byte-reversed wire forms).
    static Bytes& flip(Bytes& bytes);

    // Registry of buffer ids (1 to 65,534).
    static WriteSteamBuff* CreateByteStreamBuff();
    static WriteSteamBuff* CreateByteStreamBuff(int32_t type);
    // If the registry still holds an older buffer under the new id, that buffer's globalID is
    // zeroed before it is closed, so its Close cannot free the id now in use here.
    static ReadSteamBuff* CreateReadStreamBuff(BytesPtr bytes);
    // Null for 0 or an unregistered id. The pointer is borrowed and the lock is gone on return, so
    // it is good only until the buffer is closed.
    static ByteStreamBuff* GetByteStreamBuff(uint32_t id);
    // Forgets the buffers without closing them; their holders still must. If buffer A had id 5 and
    // B is given 5 after the clear, A's Close finds B in the slot and leaves both slot and id
    // alone.
    static void ClearAllByteSteamBuff();
    static size_t RegisteredCount();

protected:
    ByteStreamBuff() = default;
};

// The branch is chosen at compile time from the exact type. A float goes through Read_FloatKorX
// and a string through Read_GB2312StringKor, so the sender must use the matching forms. When the
// result is false, value is left untouched.
template <class T>
bool ByteStreamBuff::Read_Data(T& value) {
    if (!IsReader()) return false;
    if constexpr (std::is_same_v<T, uint8_t>) {
        value = Read_Byte();
    } else if constexpr (std::is_same_v<T, int8_t>) {
        value = Read_SByte();
    } else if constexpr (std::is_same_v<T, int16_t>) {
        value = Read_Short();
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        value = Read_uShort();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        value = Read_Int();
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        value = Read_uInt();
    } else if constexpr (std::is_same_v<T, int64_t>) {
        value = Read_Long();
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        value = Read_uLong();
    } else if constexpr (std::is_same_v<T, float>) {
        value = Read_FloatKorX();
    } else if constexpr (std::is_same_v<T, bool>) {
        value = Read_Bool();
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = Read_GB2312StringKor();
    } else {
        // In C++ char is a distinct type from int8_t and uint8_t, so it ends up here; so does
        // double, which has to be read through Read_Double.
        return false;  // char and everything else: nothing read
    }
    // True means that a read was chosen for the type, not that enough bytes were left: the typed
    // reads return only a value.
    return true;
}

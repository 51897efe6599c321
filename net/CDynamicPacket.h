#pragma once
// The legacy packet codec: a cursor that reads or writes typed little-endian values over one byte
// array, with a sticky error flag. Only the header serialisation of Msg is written against it;
// the live message traffic uses the stream buffers. Text here is GBK.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "net/Msg.h"

class CSnapShotSingleBuf;

class CDynamicPacket {
public:
    enum Op : int { OP_NONE = 0, OP_READ = 1, OP_WRITE = 2 };
    // A value whose held type picks the typed operation (monostate: no value).
    using Attr = std::variant<std::monostate, uint8_t, int8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
                              uint64_t, float, bool, std::string, std::vector<int32_t>>;

    // Empty: everything 0 or none.
    CDynamicPacket() = default;
    // Over a record: reading limits to its header length minus 11, otherwise to 11.
    explicit CDynamicPacket(std::shared_ptr<MsgDynamic> msg, int op = OP_READ);
    // Over a new record of the given type: limit 65,536 when reading, its buffer's length when writing.
    CDynamicPacket(uint16_t type, int op);
    // Over the caller's array, which must outlive the packet.
    CDynamicPacket(uint8_t* array, uint32_t size, int op = OP_WRITE);
    virtual ~CDynamicPacket() = default;
    CDynamicPacket(const CDynamicPacket&) = delete;
    CDynamicPacket& operator=(const CDynamicPacket&) = delete;

    void Reset(uint8_t* array, uint32_t size, int op);
    virtual void Dispose();

    // Raw transfer.
    bool ReadData(uint8_t* out, uint32_t len);
    bool WriteData(const uint8_t* bytes, uint32_t len);
    // Copies len bytes at the position without moving; the caller keeps len within the data.
    void ReadBytes(uint8_t* out, uint32_t len) const;
    bool WritePacket(const CDynamicPacket& other);
    void Clone(const CDynamicPacket& other);

    // Typed values (little-endian; bool read as any non-zero byte).
    template <class T>
    bool Read(T& value);
    template <class T>
    bool Write(const T& value);
    bool Read(std::string& text);
    bool Write(const std::string& text);
    bool Read(std::vector<int32_t>& list) { return ReadList(list); }
    bool Read(std::vector<uint32_t>& list) { return ReadList(list); }
    bool Write(const std::vector<int32_t>& list) { return WriteList(list); }
    bool Write(const std::vector<uint32_t>& list) { return WriteList(list); }

    bool ReadAttr(Attr& value);
    bool WriteAttr(const Attr& value);

    // Reads into the value when reading, writes it otherwise.
    template <class T>
    bool Serialize(T& value) {
        return IsReading() ? Read(value) : Write(value);
    }
    bool Serialize(uint8_t* bytes, uint32_t size) {
        return IsReading() ? ReadData(bytes, size) : WriteData(bytes, size);
    }
    bool Serialize(std::vector<uint8_t>& bytes) {
        return Serialize(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    bool SerializeString(std::string& text) { return Serialize(text); }
    bool SerialiizeUIntList(std::vector<uint32_t>& list) { return Serialize(list); }
    // Keys only: reading adds a new empty record per key; the records themselves are not written.
    bool SerializeDic(std::map<uint32_t, CSnapShotSingleBuf>& map);
    bool SerializeDynamic() { return false; }

    MsgDynamic* GetMsg() const { return m_pMsg.get(); }
    uint8_t* GetByteData() const { return m_pByteData; }
    uint32_t GetByteDataSize() const { return IsReading() ? m_nMaxByte : m_nCurByte; }
    bool IsReading() const { return m_nOp == OP_READ; }
    bool IsWriting() const { return m_nOp == OP_WRITE; }
    bool IsError() const { return m_bError; }
    uint32_t GetCurPos() const { return m_nCurByte; }
    void SetCurPos(uint32_t pos) { m_nCurByte = pos; }
    void SetOp(int op) { m_nOp = op; }
    void RecaluMsgLength();

    int m_nOp = OP_NONE;
    bool m_bError = false;
    std::shared_ptr<MsgDynamic> m_pMsg;
    uint8_t* m_pByteData = nullptr;
    uint32_t m_nCurByte = 0;
    uint32_t m_nMaxByte = 0;

private:
    bool Fits(uint32_t len) const {
        return static_cast<uint64_t>(m_nCurByte) + len <= m_nMaxByte && m_pByteData;
    }
    template <class T>
    bool ReadList(std::vector<T>& list);
    template <class T>
    bool WriteList(const std::vector<T>& list);
};

template <class T>
bool CDynamicPacket::Read(T& value) {
    static_assert(std::is_arithmetic_v<T>);
    if (!Fits(sizeof(T))) {
        m_bError = true;
        return false;
    }
    if constexpr (std::is_same_v<T, bool>) {
        value = m_pByteData[m_nCurByte] != 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        std::memcpy(&value, m_pByteData + m_nCurByte, sizeof(T));
    } else {
        std::make_unsigned_t<T> v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::make_unsigned_t<T>>(m_pByteData[m_nCurByte + i]) << (8 * i);
        value = static_cast<T>(v);
    }
    m_nCurByte += sizeof(T);
    return true;
}

template <class T>
bool CDynamicPacket::Write(const T& value) {
    static_assert(std::is_arithmetic_v<T>);
    uint8_t raw[sizeof(T)];
    if constexpr (std::is_same_v<T, bool>) {
        raw[0] = value ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        std::memcpy(raw, &value, sizeof(T));
    } else {
        auto v = static_cast<std::make_unsigned_t<T>>(value);
        for (size_t i = 0; i < sizeof(T); ++i) raw[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return WriteData(raw, sizeof(T));
}

// The class-wide header packer and unpacker, and the converter.
class MsgPacker {
public:
    // A new array of len bytes with the header written at its start (as far as it fits).
    static std::vector<uint8_t> PackMsgHeader(uint32_t len, const Msg& msg);
    static CDynamicPacket& writer();
};

class MsgUnpacker {
public:
    // A new record whose header is read from the first 11 bytes.
    static std::unique_ptr<Msg> UnpackMsgHeader(uint32_t len, const uint8_t* bytes);
    // An attribute read from the unpacker's current array.
    static bool ReadAttr(CDynamicPacket::Attr& value) { return reader().ReadAttr(value); }
    static CDynamicPacket& reader();
};

class MsgConvter {
public:
    static std::string getTypeStr(int /*type*/) { return "Msg"; }
    static bool DoUnpack() { return false; }
};

class CBinData {
public:
    static constexpr uint32_t MAX_BIN_LEN = 1048576;
    std::vector<uint8_t> m_str;
    void FromStr(const std::vector<uint8_t>& bytes) { m_str = bytes; }
    const std::vector<uint8_t>& ToStr() const { return m_str; }
};

struct VECTOR3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    void SetVECTOR3(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }
};

struct _ResultDataAttr {
    uint32_t m_attr_id = 0;
    uint32_t m_attr_data = 0;
};

#pragma once
// The 11-byte message header record that every message buffer and every header-carrying message
// record owns.
#include <array>
#include <cstdint>
#include <memory>

class CDynamicPacket;

class MsgCommonHeader {
public:
    uint32_t uLength = 0;  // header form length of the legacy codec, header included
};

class MsgHeader : public MsgCommonHeader {
public:
    static constexpr int Size = 11;  // 4 + 4 + 2 + 1
    uint32_t uID = 0;
    uint16_t uType = 0;
    uint8_t uLine = 0;
};

class Msg {
public:
    Msg() = default;
    virtual ~Msg() = default;
    Msg(const Msg&) = default;
    Msg& operator=(const Msg&) = default;

    MsgHeader header;

    uint16_t GetType() const { return header.uType; }
    uint32_t GetLength() const { return header.uLength; }
    // Passes uLength, uID, uType and uLine (11 bytes) through the legacy packet, which writes or
    // reads them according to its direction.
    void Serialize(CDynamicPacket& packet);
};

// Record of the legacy packet codec: a header plus a 65,536-byte body area.
class MsgDynamic : public Msg {
public:
    static constexpr int kBufferSize = 65536;
    explicit MsgDynamic(uint16_t type = 0) : szBuffer(std::make_unique<std::array<uint8_t, kBufferSize>>()) {
        header.uType = type;
        header.uLength = MsgHeader::Size;
        header.uLine = 0;
    }
    std::unique_ptr<std::array<uint8_t, kBufferSize>> szBuffer;
    // Owns nothing outside itself.
    void Dispose() {}
};

#pragma once
// Reassembly of the received byte stream into frames of an 11-byte header and a body.
#include <cstdint>
#include <vector>

#include "net/sSocketData.h"

class DataBuffer {
public:
    // `minBuffLen` of 0 or less becomes 1,024. `maxFrameLength` bounds a frame's total length:
    // a header announcing more (or less than the header itself) breaks the stream.
    explicit DataBuffer(int32_t minBuffLen, int32_t maxFrameLength = INT32_MAX);

    void AddBuffer(const uint8_t* bytes, int32_t count);
    // Parses the header at the front when none is parsed and enough bytes are held.
    void UpdateDataLength();
    // Cuts the frame at the front into `record`; false while it is not complete (or the stream
    // is broken, see IsBroken).
    bool GetData(sSocketData& record);
    // True once a header with a total length below 11 or above the cap was parsed: no frame can
    // be cut any more and the connection must end.
    bool IsBroken() const { return _broken; }

    int32_t HeldBytes() const { return _curBuffPosition; }
    int32_t Capacity() const { return static_cast<int32_t>(_buff.size()); }

private:
    int32_t _minBuffLen;
    int32_t _maxFrameLength;
    std::vector<uint8_t> _buff;
    int32_t _start = 0;            // unconsumed bytes begin here (kept at the front lazily)
    int32_t _curBuffPosition = 0;  // number of unconsumed bytes
    int32_t _buffLength = 0;       // parsed header: total length, 0 when none is parsed
    int32_t _dataLength = 0;
    uint32_t _id = 0;
    int32_t _line = 0;
    uint16_t _protocalType = 0;
    bool _broken = false;
};

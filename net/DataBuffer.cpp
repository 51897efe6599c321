/*
 * Collects received bytes in one growable buffer and cuts complete frames off its front. AddBuffer
 * appends behind the unconsumed bytes, which are the _curBuffPosition bytes from _start. GetData
 * parses the front header once, keeps the result until the whole frame is held, then copies the
 * frame out. One AddBuffer can complete several frames, so GetData is to be repeated until it
 * returns false. Nothing here locks.
 */
#include "net/DataBuffer.h"

#include <algorithm>
#include <cstring>

namespace {
// Little-endian on any host: the bytes 11, 0, 0, 0 give 11.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// A buffer that grew for one large frame goes back to its minimum once it is empty again.
constexpr int32_t kShrinkAbove = 64 * 1024;
}  // namespace

DataBuffer::DataBuffer(int32_t minBuffLen, int32_t maxFrameLength)
    : _minBuffLen(minBuffLen <= 0 ? 1024 : minBuffLen),
      _maxFrameLength(maxFrameLength),
      _buff(static_cast<size_t>(_minBuffLen)) {}

void DataBuffer::AddBuffer(const uint8_t* bytes, int32_t count) {
    if (count <= 0) return;
    int32_t capacity = Capacity();
    if (capacity - _start - _curBuffPosition < count) {
        // Moving the data to the front can be enough: with capacity 1024, _start 1000 and 20 bytes
        // held, 4 bytes fit behind them but 1004 fit after the move.
        if (capacity - _curBuffPosition >= count) {
            std::memmove(_buff.data(), _buff.data() + _start, static_cast<size_t>(_curBuffPosition));
        } else {
            // Grow once for the whole frame when its header is already held, else geometrically,
            // so a large frame arriving in pieces is not copied again with every piece.
            int64_t need = int64_t(_curBuffPosition) + count;
            int64_t size = std::max<int64_t>(need, int64_t(capacity) * 2);
            if (_curBuffPosition >= NetConstants::HEAD_LEN) {
                const int64_t total = ReadU32(_buff.data() + _start);
                if (total >= NetConstants::HEAD_LEN && total <= _maxFrameLength) size = std::max(need, total);
            }
            // Caps the doubling at the largest frame but never goes below need, so the copies that
            // follow fit.
            size = std::min<int64_t>(size, std::max<int64_t>(need, _maxFrameLength));
            std::vector<uint8_t> grown(static_cast<size_t>(size));
            std::memcpy(grown.data(), _buff.data() + _start, static_cast<size_t>(_curBuffPosition));
            _buff.swap(grown);
        }
        _start = 0;
    }
    std::memcpy(_buff.data() + _start + _curBuffPosition, bytes, static_cast<size_t>(count));
    _curBuffPosition += count;
}

void DataBuffer::UpdateDataLength() {
    if (_buffLength != 0 || _broken || _curBuffPosition < NetConstants::HEAD_LEN) return;
    const uint8_t* p = _buff.data() + _start;
    int32_t total = static_cast<int32_t>(ReadU32(p));
    // A length above INT32_MAX turns negative in the cast and is caught by the lower bound.
    if (total < NetConstants::HEAD_LEN || total > _maxFrameLength) {
        _broken = true;
        return;
    }
    _buffLength = total;
    _id = ReadU32(p + 4);
    _protocalType = static_cast<uint16_t>(p[8] | p[9] << 8);
    _line = p[10];
    _dataLength = total - NetConstants::HEAD_LEN;
}

bool DataBuffer::GetData(sSocketData& record) {
    record = sSocketData{};
    if (_buffLength == 0) UpdateDataLength();
    if (_buffLength == 0 || _curBuffPosition < _buffLength) return false;
    const uint8_t* p = _buff.data() + _start;
    record._buffLength = _buffLength;
    record._dataLength = _dataLength;
    record._id = _id;
    record._line = _line;
    record._protocallType = _protocalType;
    FrameHead head;
    std::memcpy(head.data(), p, head.size());
    record._head = head;
    // The body is copied, so the record stays valid when the buffer is later moved, replaced or
    // overwritten.
    record._data = std::make_shared<const Bytes>(p + NetConstants::HEAD_LEN, p + _buffLength);
    _start += _buffLength;
    _curBuffPosition -= _buffLength;
    if (_curBuffPosition == 0) {
        _start = 0;
        if (Capacity() > kShrinkAbove) std::vector<uint8_t>(static_cast<size_t>(_minBuffLen)).swap(_buff);
    }
    // Zero means no header is parsed, which makes the next GetData read the following frame's
    // header.
    _buffLength = 0;
    _dataLength = 0;
    _id = 0;
    _line = 0;
    _protocalType = 0;
    return true;
}

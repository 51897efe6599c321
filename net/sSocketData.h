#pragma once
// One cut frame, and one message as it waits in the hub's queue.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "net/NetBytes.h"
#include "net/NetConstants.h"

namespace google::protobuf {
class MessageLite;
}

using FrameHead = std::array<uint8_t, NetConstants::HEAD_LEN>;

struct sSocketData {
    std::optional<FrameHead> _head;  // the 11 header bytes of a received frame; none on sends
    BytesPtr _data;                  // the body; none for an empty send
    int32_t _protocallType = 0;
    int32_t _buffLength = 0;  // total length, header included
    int32_t _dataLength = 0;
    uint32_t _id = 0;
    int32_t _line = 0;  // only the low byte travels
};

struct sEvent_NetMessageData {
    int32_t _eventType = 0;
    BytesPtr _eventData;
    std::optional<FrameHead> _headData;
    std::shared_ptr<google::protobuf::MessageLite> _proto;  // decoded on the battle receive thread
};

#pragma once
// Heartbeat and time-sync records.
#include <cstdint>

#include "net/Msg.h"
#include "net/RecordWire.h"
#include "net/enumProtocalCommand.h"

class MsgSmcAckPing {
public:
    uint32_t uClientLogicReqTime = 0;
    uint32_t uClientNetworkReqTime = 0;
    uint32_t uServerNetworkReqTime = 0;
    uint32_t uServerLogicTime = 0;
    uint32_t uServerNetworkAckTime = 0;
    uint32_t uClientNetworkAckTime = 0;  // overwritten with the local receive stamp
    GC_WIRE(uClientLogicReqTime, uClientNetworkReqTime, uServerNetworkReqTime, uServerLogicTime,
            uServerNetworkAckTime, uClientNetworkAckTime)
};

// The layout of the heartbeat request (packed size 27).
class MsgCmsReqPing : public Msg {
public:
    MsgCmsReqPing() {
        header.uType = MSG_CMS_REQ_PING;
        header.uLength = static_cast<uint32_t>(PackedSize());
    }
    uint32_t uLastPing = 0;
    uint32_t uClientLogicReqTime = 0;
    uint32_t uClientNetworkReqTime = 0;
    uint32_t uServerNetworkReqTime = 0;
    GC_WIRE(uLastPing, uClientLogicReqTime, uClientNetworkReqTime, uServerNetworkReqTime)
};

// Both directions: the server's correction in ms, or the client's server-time estimate.
class MsgSynchronisedTime {
public:
    uint64_t uTime = 0;
    GC_WIRE(uTime)
};

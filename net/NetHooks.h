#pragma once
// Calls from the connections into parts that are built on top of them (the battle link request,
// the replay recorder, the decoders of protocol-buffers bodies). Each is installed by its owner
// at start-up; an empty hook does nothing.
#include <functional>
#include <memory>

#include "net/sSocketData.h"

class ReadSteamBuff;

struct NetHooks {
    // Sends the battle link request once the battle socket has reconnected (connect thread).
    static inline std::function<void()> ReqLinkBattleServer;
    // Replay recorder, called on the battle receive thread for every cut frame.
    static inline std::function<bool(int type)> CheckMsgIDIsValid;
    static inline std::function<void(const sSocketData&)> RecodeGameStateMassage;
    // Reads the wrapper record of a skill reply (11005, 11042), status notice (11007) or skill
    // pre-fire (11033) from the body and returns its decoded protocol-buffers record.
    static inline std::function<std::shared_ptr<google::protobuf::MessageLite>(int type, ReadSteamBuff&)>
        DecodeBattleProto;
};

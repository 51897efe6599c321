// Typed reads of the message buffers the hub hands to the scripts, by buffer id.
#include <string>

#include "core/Logger.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "net/ByteStreamBuff.h"
#include "net/StreamBuffType.h"

namespace Saroq {

// Only looks the buffer up and reads nothing from it. The typed reads below return a default
// without logging when the id is unknown, so a script that must tell a missing buffer from a real
// zero asks here first.
bool LuaCallCoreUtil::IsMsgDirContainsKey(uint32_t id) {
    if (ByteStreamBuff::GetByteStreamBuff(id) != nullptr) return true;
    Logger::Log("GetStreamBuffData msgDir not containskey key:" + std::to_string(id));
    return false;
}

// A result of 0 can mean a missing buffer, a type that is not handled, or a real zero; only the
// unhandled type is logged. int64_t covers the full range of the 8, 16 and 32-bit types, signed or
// not, so one return type serves them.
int64_t LuaCallCoreUtil::GetDataNumberByType(uint32_t id, int32_t type) {
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    if (b == nullptr) return 0;
    switch (static_cast<StreamBuffType>(type)) {
        case StreamBuffType::UInt8:
            return b->GetUInt8();
        case StreamBuffType::Int8:
            return b->GetInt8();
        case StreamBuffType::UInt16:
            return b->GetUInt16();
        case StreamBuffType::Int16:
            return b->GetInt16();
        case StreamBuffType::UInt32:
            return b->GetUInt32();
        case StreamBuffType::Int32:
            return b->GetInt32();
        case StreamBuffType::Int64:
            return b->GetInt64();
        case StreamBuffType::ID:
            return b->GetID();
        default:
            // 64-bit unsigned, bool, float and the texts have their own operations.
            Logger::Log("GetDataByType type not contains in Number Type:" + std::to_string(type));
            // No getter has run on this path, so the data is still there to be read with the right
            // type.
            return 0;
    }
}

// A missing buffer gives an empty text, while a type that is not a text type gives the literal
// "error" and a log line. The length goes to the buffer unchanged.
std::string LuaCallCoreUtil::GetDataStringByType(uint32_t id, int32_t type, int32_t length) {
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    if (b == nullptr) return {};
    switch (static_cast<StreamBuffType>(type)) {
        case StreamBuffType::String:
            return b->GetString(length);
        case StreamBuffType::UTF8String:
            return b->GetUTF8String(length);
        default:
            Logger::Log("GetDataByType type not contains in String Type:" + std::to_string(type));
            return "error";
    }
}

float LuaCallCoreUtil::GetDataFlootByType(uint32_t id) {
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    return b ? b->GetFloat() : 0.0f;
}

// Kept apart from GetDataNumberByType because a value of 2^63 or more does not fit in its int64_t
// result.
uint64_t LuaCallCoreUtil::GetDataULongByType(uint32_t id) {
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    return b ? b->GetUInt64() : 0;
}

bool LuaCallCoreUtil::GetDataBoolByType(uint32_t id) {
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    return b ? b->GetBool() : false;
}

// No value means the buffer is missing, which stays distinct from a read that yields zero bytes.
std::optional<Bytes> LuaCallCoreUtil::GetDataBytesByType(uint32_t id, int32_t type, int32_t length) {
    (void)type;  // not looked at: the length says how many bytes
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    if (b == nullptr) return std::nullopt;
    return b->Read_Bytes(length);
}

void LuaCallCoreUtil::GetByteStreamBuffValue_MSG_BULLET_SYNCPOS(uint32_t id, uint32_t& headId, float& value1,
                                                                float& value2) {
    // Cleared first so that a missing buffer leaves three zeros and not the caller's old values.
    headId = 0;
    value1 = 0;
    value2 = 0;
    ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
    if (b == nullptr) return;
    // The reads must stay in this order, id first and then the two floats, since they take
    // consecutive values from the same buffer.
    headId = b->GetID();
    value1 = b->GetFloat();
    value2 = b->GetFloat();
}

}  // namespace Saroq

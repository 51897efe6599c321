/*
 * Turns a skill message body into a decoded protocol-buffers record. The message type picks a
 * wrapper and a record class; the wrapper takes the length and payload from the reader, and the
 * payload then goes to the deserialiser.
 */
#include "net/MsgSkillRecords.h"

#include "core/Tool.h"
#include "net/NetHooks.h"
#include "net/ReadSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"

namespace {
template <class Wrapper, class Record>
std::shared_ptr<google::protobuf::MessageLite> Decode(ReadSteamBuff& reader) {
    Wrapper wrapper;
    wrapper.ReadFromByteStreamBuff(reader);
    // Without a payload the result is null, not a record with default values.
    if (!wrapper.szBuffer) return nullptr;
    return Tool::ProtoBuf_Deserialize<Record>(&*wrapper.szBuffer);
}
}  // namespace

std::shared_ptr<google::protobuf::MessageLite> DecodeBattleProto(int type, ReadSteamBuff& reader) {
    switch (type) {
        // Both types share one layout, so one wrapper serves them.
        case MSG_SKILL_REPLY:
        case MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY:
            return Decode<MsgSkillReply, SkillMsg::SSkillReply>(reader);
        case MSG_SKILL_NOTIFYSTATUS:
            return Decode<MsgStatusNotice, SkillMsg::SStatusNotice>(reader);
        case MSG_SKILL_S2C_PREFIRE:
            return Decode<MsgSkillPreFire, SkillMsg::SSkillPreFire>(reader);
        default:
            return nullptr;
    }
}

void InstallBattleProtoDecoder() {
    // A decoder that is already on the hook stays in place.
    if (!NetHooks::DecodeBattleProto) NetHooks::DecodeBattleProto = &DecodeBattleProto;
}

#pragma once
// The battle server's skill and status traffic: skill replies go to the skill sequencer, which
// queues the units' timed actions; status notices become status records on the units; pre-fires
// and their breaks reach the units' pre-fire control; a skill cut removes queued actions, the
// pre-fire effect and a running dash; damage numbers, the main role's replies and the skill
// changes caused by its statuses are reported to the scripts. It also sends the main role's
// skill-apply request. Keeps no state.
//
// Handlers run on the main thread inside the hub's dispatch; the hub closes their buffers. A
// handler whose unit is missing, of the wrong class, or whose record is absent or cut short stops
// without effect (a cut-short record is logged once).
#include <cstdint>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;
namespace SkillMsg {
class SSkillReply;
class SStatusNotice;
}  // namespace SkillMsg

namespace Saroq {

// clang-format off
#define BATTLE_SKILL_OPS(X) \
    X(ctor) X(addObsever) X(CallBack_EquipSkillResult) X(CallBack_SkillReply) \
    X(CallBack_NotifyColdDownState) X(CallBack_NotifyStatus) X(CallBack_SkillCut) X(CallBack_SkillPreFire) \
    X(CallBack_SkillPreFireBreak) X(CallBack_AddParameter) X(CallBack_DelParameter) \
    X(CallBack_CleanParameter) X(CallBack_NotifySummonerSkill) X(CallBack_MonsterSkillPreFire) \
    X(CallBack_MonsterSkillReply) X(CallBack_ShowDamage) X(CallBack_SyncSkill) \
    X(CallBack_NotifyAthBattleInfo) X(CallBack_ChoiceSummonerSkillAck) X(CallBack_ChangeDecorationView) \
    X(CallBack_SkillLearnAck) X(CallBack_SkillStartCD) X(CallBack_SkillUpdateCD) X(NotifyStatus) \
    X(NeedRemoveResistanceType) X(SkillApply) X(SerializerSkillMsg)
// clang-format on

class BattleCommonSkillManager : public SignleBase<BattleCommonSkillManager> {
public:
#define BATTLE_SKILL_OP_ENUM(n) k##n,
    enum Op { BATTLE_SKILL_OPS(BATTLE_SKILL_OP_ENUM) kOpCount };
#undef BATTLE_SKILL_OP_ENUM
#define BATTLE_SKILL_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"Saroq.BattleCommonSkillManager",
                                                    BATTLE_SKILL_OPS(BATTLE_SKILL_OP_NAME)};
#undef BATTLE_SKILL_OP_NAME

    // Status state types of a notice.
    enum StatusType : uint32_t { eStatus_Start = 0, eStatus_Update = 1, eStatus_Finish = 2, eStatus_Cut = 3 };
    enum eCutOffReason : uint8_t {
        eCut_Move = 0,
        eCut_Attack = 1,
        eCut_BeAttacked = 2,
        eCut_BeKilled = 3,
        eCut_Forbid = 4
    };
    enum eResistanceType : uint32_t {
        eResistance_CannotAttack = 2,
        eResistance_CannotCast = 4,
        eResistance_CannotMove = 8,
        eResistance_SpeedDown = 16,
        eResistance_Taunt = 128,
    };

    // Registers every skill and status message, then binds them.
    void addObsever() override;

    void CallBack_EquipSkillResult(ByteStreamBuff* buffer);
    void CallBack_SkillReply(ByteStreamBuff* buffer);
    // Reads the record and keeps nothing.
    void CallBack_NotifyColdDownState(ByteStreamBuff* buffer);
    void CallBack_NotifyStatus(ByteStreamBuff* buffer);
    void CallBack_SkillCut(ByteStreamBuff* buffer);
    void CallBack_SkillPreFire(ByteStreamBuff* buffer);
    void CallBack_SkillPreFireBreak(ByteStreamBuff* buffer);
    void CallBack_AddParameter(ByteStreamBuff* buffer);
    void CallBack_DelParameter(ByteStreamBuff* buffer);
    void CallBack_CleanParameter(ByteStreamBuff* buffer);
    void CallBack_NotifySummonerSkill(ByteStreamBuff* buffer);
    void CallBack_MonsterSkillPreFire(ByteStreamBuff* buffer);
    void CallBack_MonsterSkillReply(ByteStreamBuff* buffer);
    void CallBack_ShowDamage(ByteStreamBuff* buffer);
    void CallBack_SyncSkill(ByteStreamBuff* buffer);
    void CallBack_NotifyAthBattleInfo(ByteStreamBuff* buffer);
    void CallBack_ChoiceSummonerSkillAck(ByteStreamBuff* buffer);
    void CallBack_ChangeDecorationView(ByteStreamBuff* buffer);
    // Registered for no message.
    void CallBack_SkillLearnAck(ByteStreamBuff* buffer);
    void CallBack_SkillStartCD(ByteStreamBuff* buffer);
    void CallBack_SkillUpdateCD(ByteStreamBuff* buffer);

    // Applies one status notice to unit `targetId` (the notice's source defaults to the target).
    void NotifyStatus(SkillMsg::SStatusNotice notice, uint32_t targetId);
    // Whether a harmful status with effect-type mask `mask` is fully resisted by `flags`.
    bool NeedRemoveResistanceType(int32_t mask, uint32_t flags);
    // The main role's skill-apply request on the battle connection (`targetid` is not sent).
    void SkillApply(uint32_t targetid, int32_t nFinalSkillID, float targetx, float targety, float dirx,
                    float diry);
    // Applies a reply's hit and mana points and damage numbers without queuing actions.
    void SerializerSkillMsg(const SkillMsg::SSkillReply& reply);

private:
    friend class SignleBase<BattleCommonSkillManager>;
    BattleCommonSkillManager();
};

}  // namespace Saroq

#pragma once
// The battle server's movement messages and the main role's move requests. The handlers turn
// server paths, corrections, teleports, dash syncs and facings into calls on each unit's path
// follower and facing; positions arrive in hundredths of a world unit.
#include <cstdint>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;
class ClientCharacter;
class MsgNotifyPlayerMoveList;

namespace Saroq {

class BattleCommonMoveManager : public SignleBase<BattleCommonMoveManager> {
public:
    // Registers every movement message of the battle server, then binds them.
    void addObsever() override;

    // Handlers: each takes the hub's read buffer (header id = the unit unless a body field names
    // it); the hub closes the buffer. A message for an unregistered unit changes nothing.
    void CallBack_UnPlayerMovingToPos(ByteStreamBuff* buffer);
    void CallBack_UnPlayerMovingVerifyPos(ByteStreamBuff* buffer);
    void CallBack_PlayerVerifyPos(ByteStreamBuff* buffer);
    void CallBack_AIMovingStatus(ByteStreamBuff* buffer);
    void CallBack_PlayerStopAck(ByteStreamBuff* buffer);
    void CallBack_NotifyPlayerStop(ByteStreamBuff* buffer);
    void CallBack_PlayerResetMove(ByteStreamBuff* buffer);
    void CallBack_PlayerInstantMove(ByteStreamBuff* buffer);
    void CallBack_NotifyPlayerMoveList(ByteStreamBuff* buffer);
    // The own role's path as a replay carries it; ignored unread outside a replay.
    void CallBack_NotifyPlayerMoveListSelf(ByteStreamBuff* buffer);
    void CallBack_MsgStopMove(ByteStreamBuff* buffer);
    void CallBack_ResetMoveData(ByteStreamBuff* buffer);
    void CallBack_SetFighterPos(ByteStreamBuff* buffer);
    void CallBack_OnMsgChangeDir(ByteStreamBuff* buffer);
    void CallBack_OnAssaultSyncPos(ByteStreamBuff* buffer);
    void CallBack_onMsgChangeDirLimited(ByteStreamBuff* buffer);

    // Asks the battle server to move the main role from (xSrc, ySrc) to (xTar, yTar), ground
    // coordinates (y is world z), sent in thousandths truncated toward zero.
    static void RoleMoveToTarget(float xTar, float yTar, float xSrc, float ySrc);
    // Stops the main role here and tells the battle server where it stands and faces.
    void RoleStop();
    // Switches the client pre-move mode: when the account's go-switch flag differs from
    // `enabled`, stores it and tells the battle server (MSG_C2S_CHANGE_CLIENTPREMOVE, 1 on, 0 off).
    void SendChangePreMoveStateReq(bool enabled);

    // Readable and writable by the scripts; no operation here uses it.
    bool m_bGoSwitch = false;

    enum Op {
        kCtor,
        kSendChangePreMoveStateReq,
        kaddObsever,
        kUnPlayerMovingToPos,
        kUnPlayerMovingVerifyPos,
        kPlayerVerifyPos,
        kAIMovingStatus,
        kPlayerStopAck,
        kNotifyPlayerStop,
        kPlayerResetMove,
        kPlayerInstantMove,
        kNotifyPlayerMoveList,
        kNotifyPlayerMoveListSelf,
        kMsgStopMove,
        kResetMoveData,
        kSetFighterPos,
        kOnMsgChangeDir,
        kOnAssaultSyncPos,
        konMsgChangeDirLimited,
        kRoleMoveToTarget,
        kRoleStop,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.BattleCommonMoveManager",
                                          ".ctor",
                                          "SendChangePreMoveStateReq",
                                          "addObsever",
                                          "CallBack_UnPlayerMovingToPos",
                                          "CallBack_UnPlayerMovingVerifyPos",
                                          "CallBack_PlayerVerifyPos",
                                          "CallBack_AIMovingStatus",
                                          "CallBack_PlayerStopAck",
                                          "CallBack_NotifyPlayerStop",
                                          "CallBack_PlayerResetMove",
                                          "CallBack_PlayerInstantMove",
                                          "CallBack_NotifyPlayerMoveList",
                                          "CallBack_NotifyPlayerMoveListSelf",
                                          "CallBack_MsgStopMove",
                                          "CallBack_ResetMoveData",
                                          "CallBack_SetFighterPos",
                                          "CallBack_OnMsgChangeDir",
                                          "CallBack_OnAssaultSyncPos",
                                          "CallBack_onMsgChangeDirLimited",
                                          "RoleMoveToTarget",
                                          "RoleStop"};

private:
    friend class SignleBase<BattleCommonMoveManager>;
    BattleCommonMoveManager();
    // The three calls a server path makes on the unit's follower: reset, sync toward the list's
    // start (the server's position of the unit), then the points.
    static void ApplyMoveList(ClientCharacter& unit, const MsgNotifyPlayerMoveList& list);
};

}  // namespace Saroq

#pragma once
// The path follower every battle unit holds: the base follower plus the intake of whole server
// move lists, the dropping of client-pre steps before each pushed point, a reset mark and the
// main role's move-to request.
#include <cstdint>

#include "battle/VGameMoveCtrl.h"

class MsgNotifyPlayerMoveList;

namespace Saroq {

// The main role's move synchronisation method.
enum ClientMoveType : int32_t {
    RMS_CLIENT_PRE_MOVE = 1,
    RMS_CLIENT_WAIT_ACK = 2,
};

class VGamePlayerMoveCtrl : public VGameMoveCtrl {
public:
    explicit VGamePlayerMoveCtrl(ClientCharacter* player);

    void InitMoveCtrl() override;
    void OnResetMove(ClientCharacter* unit) override;
    void PushMoveTo(ClientCharacter* unit, Vector3 vPos, bool bResetTime, Vector2 vPosNow) override;
    float GetMoveRate(ClientCharacter* unit) override;
    bool GetNextStep(ClientCharacter* unit) override;
    bool ApplyVerify(ClientCharacter* unit) override;

    // Pushes the first min(stSize, 32) target points (hundredths) with the list's position as the
    // server's current position.
    void Push_MoveList(ClientCharacter* unit, const MsgNotifyPlayerMoveList& pList);
    void TryMoveTo(float xTar, float yTar, float xSrc, float ySrc);
    void OnSimulatePushMovePoint(ClientCharacter* unit, Vector3 vMovePoint);
    static bool IsRoleMoveSyncType(ClientMoveType iType);
    void SendAndMove();
    void OnVerified();

    enum Op {
        kCtor,
        kInitMoveCtrl,
        kOnResetMove,
        kPushMoveTo,
        kGetMoveRate,
        kGetNextStep,
        kApplyVerify,
        kPush_MoveList,
        kTryMoveTo,
        kOnSimulatePushMovePoint,
        kIsRoleMoveSyncType,
        kSendAndMove,
        kOnVerified,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.VGamePlayerMoveCtrl",
                                          ".ctor",
                                          "InitMoveCtrl",
                                          "OnResetMove",
                                          "PushMoveTo",
                                          "GetMoveRate",
                                          "GetNextStep",
                                          "ApplyVerify",
                                          "Push_MoveList",
                                          "TryMoveTo",
                                          "OnSimulatePushMovePoint",
                                          "IsRoleMoveSyncType",
                                          "SendAndMove",
                                          "OnVerified"};

    static inline int32_t g_iRoleMoveSyncMethod = RMS_CLIENT_WAIT_ACK;

    Vector2 m_vPosTar;
    bool m_bValidTar = false;
    uint32_t m_dwLastUpdate = 0;
    ValueQueue<Vector2> m_listPosPending;
    bool m_bLastReseted = false;
};

}  // namespace Saroq

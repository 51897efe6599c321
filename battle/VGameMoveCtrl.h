#pragma once
// A battle unit's path follower: walks the unit along the points the battle server sends, pulls
// it toward a simulated server position by scaling its speed, applies the server's position
// corrections and teleports, and keeps the unit's height as dash height + death offset + leap
// height. It owns the unit's dash and leap managers. Ground points are (x, y) values standing for
// world (x, z); times are milliseconds unless a field says otherwise.
#include <cstdint>

#include "core/PooledPart.h"
#include "battle/AssaultMgr.h"
#include "battle/SStep.h"
#include "battle/SkipMgr.h"
#include "battle/VGameMoveCoreCtrl.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

struct SPlayerVerify {
    float xDir = 0;
    float yDir = 0;
};

class VGameMoveCtrl : public PooledPart {
public:
    explicit VGameMoveCtrl(ClientCharacter* player);
    virtual ~VGameMoveCtrl() = default;
    VGameMoveCtrl(const VGameMoveCtrl&) = delete;
    VGameMoveCtrl& operator=(const VGameMoveCtrl&) = delete;

    // Virtual operations, in slot order.
    // Resets every movement state (pool take and release, death).
    virtual void InitMoveCtrl();
    // Drops the queue and the transition; the applied path keeps its points until the next push.
    virtual void OnResetMove(ClientCharacter* unit);
    // Appends one world target (its y is ignored); vPosNow is the server's ground position.
    virtual void PushMoveTo(ClientCharacter* unit, Vector3 vPos, bool bResetTime, Vector2 vPosNow);
    virtual float GetMoveRate(ClientCharacter* unit);
    virtual bool GetNextStep(ClientCharacter* unit);
    virtual bool ApplyVerify(ClientCharacter* unit);

    // Per frame.
    // This frame's steps; true while the unit is still moving after it.
    bool ApplyMoving(ClientCharacter* unit);
    void UpdateHeight(ClientCharacter* unit);
    bool IsMoving();
    bool IsAssaultMoving();
    void SetIsAssaultMoving(bool b);
    // A replacement may answer none; the callers then skip the manager's work.
    AssaultMgr* GetAssaultMgr();
    SkipMgr* GetSkipMgr();

    // Path input.
    void OnGetMoveServerSyncPos(ClientCharacter* unit, float x, float y);
    void ChangeMoveTar(ClientCharacter* unit, Vector3 vPos, bool bResetTime);
    // Clears the paths; answers where the unit stops.
    Vector3 StopMove(ClientCharacter* unit);
    bool StopMoveBySafeRule();
    void OnInstantMove(ClientCharacter* unit, Vector3 vPos, bool bUpdateCamera);
    void PushPlayerVerify(ClientCharacter* unit, Vector3 vPos, float xDir, float yDir, bool bChange);
    void OnPreSearchPath(ClientCharacter* unit);
    void OnSkillPrefireDir(float xDir, float yDir);
    void ClearPlayerVerify();
    bool IsInPlayerVerify();
    void ClearClientPreStep();

    // Dash and leap pass-through.
    void VerifyAssaultPos(ClientCharacter* unit, float x, float y, float z, bool server_end);
    bool JumpTo(Vector3 from, Vector3 to, float fConsumeTime, float fHeight, float fSpeed);
    bool HoverTo(Vector3 from, Vector3 to, float time, uint32_t type, float scale);
    void ImmediateFinishSkip();

    // Queries and small operations.
    double MoveGetGameFrameTime();
    double GetGameFrameDeltaTime();
    Vector3 GetPlayerPos(ClientCharacter* unit);
    void SetPlayerPosXY(ClientCharacter* unit, Vector3 vPos);
    void SetPlayerPosZ(ClientCharacter* unit, float posZ);
    bool Player_CanApplyMoving(ClientCharacter* unit);
    void CaluMoveDir(ClientCharacter* unit, Vector3 vDir);
    void ResetTransition();
    void InitNewStep(ClientCharacter* unit);
    bool ApplyNormal(ClientCharacter* unit);
    bool ApplyPlayerVerify(ClientCharacter* unit);
    bool ApplyClientPre(ClientCharacter* unit);
    bool ApplyInstantMove(ClientCharacter* unit, Vector3 vPos);
    float GetEvaluateOffset(ClientCharacter* unit);
    float UpdateRateFactor(float fOffset, float speed);

    // Kept for script replacements; nothing native calls them.
    void UpdateLastMoveTime();
    void UpdateClientStartPos(float x, float y);
    void PushClientPre(Vector3 vPos);
    bool CheckWaitRot(ClientCharacter* unit);
    bool UpdateWaitRot(ClientCharacter* unit);
    float GetMoveDir();
    float GetTransitionFactor();

    enum Op {
        kCtor,
        kInitMoveCtrl,
        kOnResetMove,
        kPushMoveTo,
        kGetMoveRate,
        kGetNextStep,
        kApplyVerify,
        kApplyMoving,
        kUpdateHeight,
        kIsMoving,
        kIsAssaultMoving,
        kSetIsAssaultMoving,
        kGetAssaultMgr,
        kGetSkipMgr,
        kOnGetMoveServerSyncPos,
        kChangeMoveTar,
        kStopMove,
        kStopMoveBySafeRule,
        kOnInstantMove,
        kPushPlayerVerify,
        kOnPreSearchPath,
        kOnSkillPrefireDir,
        kClearPlayerVerify,
        kIsInPlayerVerify,
        kClearClientPreStep,
        kVerifyAssaultPos,
        kJumpTo,
        kHoverTo,
        kImmediateFinishSkip,
        kMoveGetGameFrameTime,
        kGetGameFrameDeltaTime,
        kGetPlayerPos,
        kSetPlayerPosXY,
        kSetPlayerPosZ,
        kPlayer_CanApplyMoving,
        kCaluMoveDir,
        kResetTransition,
        kInitNewStep,
        kApplyNormal,
        kApplyPlayerVerify,
        kApplyClientPre,
        kApplyInstantMove,
        kGetEvaluateOffset,
        kUpdateRateFactor,
        kUpdateLastMoveTime,
        kUpdateClientStartPos,
        kPushClientPre,
        kCheckWaitRot,
        kUpdateWaitRot,
        kGetMoveDir,
        kGetTransitionFactor,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.VGameMoveCtrl",
                                          ".ctor",
                                          "InitMoveCtrl",
                                          "OnResetMove",
                                          "PushMoveTo",
                                          "GetMoveRate",
                                          "GetNextStep",
                                          "ApplyVerify",
                                          "ApplyMoving",
                                          "UpdateHeight",
                                          "IsMoving",
                                          "IsAssaultMoving",
                                          "SetIsAssaultMoving",
                                          "GetAssaultMgr",
                                          "GetSkipMgr",
                                          "OnGetMoveServerSyncPos",
                                          "ChangeMoveTar",
                                          "StopMove",
                                          "StopMoveBySafeRule",
                                          "OnInstantMove",
                                          "PushPlayerVerify",
                                          "OnPreSearchPath",
                                          "OnSkillPrefireDir",
                                          "ClearPlayerVerify",
                                          "IsInPlayerVerify",
                                          "ClearClientPreStep",
                                          "VerifyAssaultPos",
                                          "JumpTo",
                                          "HoverTo",
                                          "ImmediateFinishSkip",
                                          "MoveGetGameFrameTime",
                                          "GetGameFrameDeltaTime",
                                          "GetPlayerPos",
                                          "SetPlayerPosXY",
                                          "SetPlayerPosZ",
                                          "Player_CanApplyMoving",
                                          "CaluMoveDir",
                                          "ResetTransition",
                                          "InitNewStep",
                                          "ApplyNormal",
                                          "ApplyPlayerVerify",
                                          "ApplyClientPre",
                                          "ApplyInstantMove",
                                          "GetEvaluateOffset",
                                          "UpdateRateFactor",
                                          "UpdateLastMoveTime",
                                          "UpdateClientStartPos",
                                          "PushClientPre",
                                          "CheckWaitRot",
                                          "UpdateWaitRot",
                                          "GetMoveDir",
                                          "GetTransitionFactor"};

    // Server-sync distance above which the unit is teleported.
    static inline float fForceInstantDis = 4.0f;

    StepList m_listMove;
    StepList m_lstFullMoveList;
    SStep m_curStep;
    SPlayerVerify m_playerVerify;
    double m_fVerifyRestTime = 0;
    double m_fRestFrame = 0;
    double m_fClientPreBegin = 0;
    Vector3 m_vStepStartPos;
    float m_fMoveRest = 0;
    float m_fMoveDir = 0;
    bool m_bInstantMoveUpdateCamera = false;
    VGameMoveCoreCtrl m_client;
    VGameMoveCoreCtrl m_evaluate;
    AssaultMgr m_sAssaultMgr;
    SkipMgr m_skipMgr;
    ClientCharacter* m_player = nullptr;
    bool m_bIsAssaultMoving = false;
    bool m_bNeedTransition = false;
    bool m_bNeedWaitRot = true;
    uint32_t m_dwLastResetTime = 0;
    int32_t m_nTotalApplied = 0;
    double m_totalMoveApplied = 0;
    float m_fMoveRateFactor = 1.0f;
    double m_dwWaitRotEnd = 0;
    double m_dwLastUpdateWaitRot = 0;
    bool g_bUpdateCamera = false;
    float g_fPlayerRotateSpeed = 50.265484f;
    int64_t assaultStartTime = 0;
    int64_t assaultEndTime = 0;
    Vector3 assaultEndPos;

protected:
    // The frame stamp as the 32-bit reset time: toward zero, saturated to [0, 4294967295].
    static uint32_t SaturatedStamp(double stamp);
    // A point may clear the applied path only some time after the last reset.
    bool ResetTimePassed();
};

}  // namespace Saroq

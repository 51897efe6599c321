#pragma once
// The client steering state of one unit: its steering state (stop, move, dash), the way and
// target of its last move order, its keep-moving flag, the attack target of the player's last
// order and the server move-control grant asked for an out-of-range skill. Every unit owns one;
// only the main role's is driven.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/CSearchPath.h"
#include "core/PooledPart.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

class AssaultMgr;

enum enumMoveStateType : int32_t {
    eMoveType_Stop = 0,
    eMoveType_Move = 1,
    eMoveType_Assault = 2,
    eMoveType_Rectify = 3,
};

class MoveManager : public PooledPart {
public:
    MoveManager();
    MoveManager(const MoveManager&) = delete;
    MoveManager& operator=(const MoveManager&) = delete;

    void Clear();
    enumMoveStateType GetMoveType();
    void SetMoveType(enumMoveStateType state);
    bool IsMoving();
    // Whether the unit may start moving now; a refusal stops the steering and empties the way.
    bool IsCanMove(ClientCharacter* unit);
    bool IsResponseMove();
    bool CanSearchNewMove(ClientCharacter* unit);
    // The move order toward world (xTar, z = yTar): the straight line when it is clear, else a
    // short detour from the path search; the unit starts walking at once and the way goes to the
    // battle server. 1 when a request was sent, 0 when the order was refused or needs no move.
    int32_t TryMoveTo(ClientCharacter* unit, float xTar, float yTar);
    // Gives the way of the last order (m_path, toward m_vTarPos) to the unit's own path follower
    // so it starts walking at once, and sends it to the battle server. The coordinates are not
    // used.
    void MsgPlayerMoveListReq(ClientCharacter* unit, float xTar, float yTar);
    // Only for the unit under the player's control.
    void StopMove(ClientCharacter* unit, Vector3 pos);
    void StopMoving(ClientCharacter* unit, Vector3 pos);
    void SetMoveList(ClientCharacter* unit, uint64_t time, Vector2 start, Vector2 end, int32_t size,
                     const std::vector<Vector2>& path);
    // The server's reset of the unit's client steering.
    void ResetMoveData(ClientCharacter* unit);
    bool SetSkillTime(ClientCharacter* unit, uint16_t skillID, uint32_t targetID);
    // Hands the approach to an out-of-range target of a common attack (or a UI mode 12 skill) to
    // the battle server for a time that grows with the distance.
    void ProcessSkillReq(ClientCharacter* unit, uint16_t skillID, uint32_t targetID);
    void SetAttackID(int64_t id);
    void SetNoMaskState(bool b);
    void SetTarPos(Vector2 v);
    void SetCurPos(Vector2 v);
    void SetStartPos(Vector2 v);
    void SetRectifyPos(Vector2 v);
    Vector2 GetStartPos();
    Vector2 GetTarPos();
    void SetMoveDistRest(float v);
    void SetKeepMoving(bool b);
    bool GetKeepMoving();
    void SetLastMove(double v);
    void SetTarX(uint16_t v);
    void SetTarY(uint16_t v);
    uint16_t GetTarX();
    uint16_t GetTarY();
    void SetTarZero();
    AssaultMgr* GetAssaultMgr();
    void SetAssaultMgr(ClientCharacter* unit);
    // Per frame for the unit under the player's control; a hook for replacements.
    void Update();

    static constexpr uint32_t kNoTarget = 0xFFFFFFFF;
    static constexpr int kMoveListReqType = 27120;
    static constexpr int32_t kUiModeServerApproach = 12;

    std::unique_ptr<CSearchPath> m_pSerachPath;
    std::vector<Vector2> m_path;
    Vector2 m_vPos;
    Vector2 m_vStartPos;
    Vector2 m_vTarPos;
    Vector2 m_vRectifyPos;
    float m_fMoveDistRest = 0;
    double m_fLastMove = 0;
    enumMoveStateType m_iMoveType = eMoveType_Stop;
    AssaultMgr* m_sAssaultMgr = nullptr;  // no operation fills it
    bool m_bKeepMoving = false;
    uint32_t m_uAttackID = 0;
    uint16_t m_uTarX = 0;
    uint16_t m_uTarY = 0;
    bool isNoMask = false;
    uint32_t INVALID_CHAR_ID = 0;
    // Reset by Clear; read by no operation.
    Vector2 m_vSpeedPos;
    float m_fSpeedOffset = 0;
    float m_fMoveDir = 0;
    uint32_t m_dwPingDelay = 0;
    uint32_t m_uAttackTime = 0;
    uint32_t m_uLogTime = 0;
    uint32_t m_uRewordID = 0;
    uint32_t m_uSkillID = 0;
    uint32_t m_uGapTime = 0;
    float m_fGapDistance = 0;

    enum Op {
        kCtor,
        kClear,
        kGetMoveType,
        kSetMoveType,
        kIsMoving,
        kIsCanMove,
        kIsResponseMove,
        kCanSearchNewMove,
        kMsgPlayerMoveListReq,
        kStopMove,
        kStopMoving,
        kSetMoveList,
        kResetMoveData,
        kSetSkillTime,
        kProcessSkillReq,
        kSetAttackID,
        kSetNoMaskState,
        kSetTarPos,
        kSetCurPos,
        kSetStartPos,
        kSetRectifyPos,
        kGetStartPos,
        kGetTarPos,
        kSetMoveDistRest,
        kSetKeepMoving,
        kGetKeepMoving,
        kSetLastMove,
        kSetTarX,
        kSetTarY,
        kGetTarX,
        kGetTarY,
        kSetTarZero,
        kGetAssaultMgr,
        kSetAssaultMgr,
        kUpdate,
        kTryMoveTo,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.MoveManager",
                                          ".ctor",
                                          "Clear",
                                          "GetMoveType",
                                          "SetMoveType",
                                          "IsMoving",
                                          "IsCanMove",
                                          "IsResponseMove",
                                          "CanSearchNewMove",
                                          "MsgPlayerMoveListReq",
                                          "StopMove",
                                          "StopMoving",
                                          "SetMoveList",
                                          "ResetMoveData",
                                          "SetSkillTime",
                                          "ProcessSkillReq",
                                          "SetAttackID",
                                          "SetNoMaskState",
                                          "SetTarPos",
                                          "SetCurPos",
                                          "SetStartPos",
                                          "SetRectifyPos",
                                          "GetStartPos",
                                          "GetTarPos",
                                          "SetMoveDistRest",
                                          "SetKeepMoving",
                                          "GetKeepMoving",
                                          "SetLastMove",
                                          "SetTarX",
                                          "SetTarY",
                                          "GetTarX",
                                          "GetTarY",
                                          "SetTarZero",
                                          "GetAssaultMgr",
                                          "SetAssaultMgr",
                                          "Update",
                                          "TryMoveTo"};
};

}  // namespace Saroq

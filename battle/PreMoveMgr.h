#pragma once
// Who moves the main role in client-steering mode: the client (while there is move input) or the
// battle server (for a short grant after an out-of-range skill order, and while the role is
// feared, confused or forced to attack). Each change of client control is told to the battle
// server. It also holds the role still for a short time before a skill is cast.
// Times are game-clock milliseconds (TimeManager.m_fAccTime).
//
// The move joystick is registered by the scripts and held weakly: a joystick whose object was
// destroyed reads as none, so the stick then reads (0, 0).
#include <cstdint>

#include "core/SignleBase.h"
#include "engine/Object.h"
#include "lua/LuaPatch.h"

class ClientCharacter;
class TouchJoystick;

namespace Saroq {

class PreMoveMgr : public SignleBase<PreMoveMgr> {
public:
    // The main role's status that stands for keyboard movement.
    static constexpr int32_t kKeyboardMoveStatus = 18569;
    // Special flags under which the server moves the role (force attack, confused, feared).
    static constexpr uint32_t kServerControlFlags = 589952;
    // Axis change (sum of both) that ends a server-control grant.
    static constexpr float kGrantStickTolerance = 0.1f;

    // A null joystick is ignored.
    void SetJoystickObj(TouchJoystick* joy);
    void ClearJoystickObj();
    TouchJoystick* GetJoystickObj();
    // Per frame, for the main role in client-steering mode.
    void Update(float deltatime) override;
    void UpdateMoveControlState();
    bool IsMoveInClientControl();
    bool IsInServerMoveControl();
    bool HasMoveInput();
    bool HasJoystickMoveInput();
    bool HasKeyboardMoveInput();
    void GetLeftStickDir(float& x, float& y);
    // Hands the role's approach to the server until now + time, a stick move above the tolerance
    // or the target's end, whichever comes first.
    void GiveServerMoveControlRight(uint32_t uDstID, float time);
    void ClearServerMoveControlRight();
    bool SMCCheckTargetValid();
    void SetMoveControlStart();
    void OnMoveControlStart();
    void OnMoveControlEnd();
    void SendClientMoveControlReq(bool open);
    bool PreMove_CanMove(ClientCharacter* unit);
    bool CanMove();
    void PreCastSkill(ClientCharacter* unit, uint16_t uSkillID);
    bool IsSkillNeedPreStop(ClientCharacter* unit, uint16_t uSkillID);
    float GetPrefireTime(uint16_t uSkillID);
    void OnDoSkill(uint32_t uSkillID);
    double GetGameFrameTime();
    void OnApplicationQuit() override;

    double m_skillCastPreStopTimeout = 0;
    int32_t m_skillID = 0;
    bool m_bClientMoveControl = false;
    uint32_t m_smcLockTarget = 0;
    float m_serverControlRightOverTime = 0;
    float m_fSCInputX = 0;
    float m_fSCInputY = 0;
    WeakRef<TouchJoystick> m_Joystick;
    static constexpr int32_t MIN_CAST_PRESTOP_TIMEOUT = 50;

    enum Op {
        kCtor,
        kUpdate,
        kUpdateMoveControlState,
        kIsMoveInClientControl,
        kIsInServerMoveControl,
        kHasMoveInput,
        kHasJoystickMoveInput,
        kHasKeyboardMoveInput,
        kGetLeftStickDir,
        kGiveServerMoveControlRight,
        kClearServerMoveControlRight,
        kSMCCheckTargetValid,
        kSetMoveControlStart,
        kOnMoveControlStart,
        kOnMoveControlEnd,
        kSendClientMoveControlReq,
        kPreMove_CanMove,
        kCanMove,
        kPreCastSkill,
        kIsSkillNeedPreStop,
        kGetPrefireTime,
        kOnDoSkill,
        kGetGameFrameTime,
        kOnApplicationQuit,
        kSetJoystickObj,
        kClearJoystickObj,
        kGetJoystickObj,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.PreMoveMgr",
                                          ".ctor",
                                          "Update",
                                          "UpdateMoveControlState",
                                          "IsMoveInClientControl",
                                          "IsInServerMoveControl",
                                          "HasMoveInput",
                                          "HasJoystickMoveInput",
                                          "HasKeyboardMoveInput",
                                          "GetLeftStickDir",
                                          "GiveServerMoveControlRight",
                                          "ClearServerMoveControlRight",
                                          "SMCCheckTargetValid",
                                          "SetMoveControlStart",
                                          "OnMoveControlStart",
                                          "OnMoveControlEnd",
                                          "SendClientMoveControlReq",
                                          "PreMove_CanMove",
                                          "CanMove",
                                          "PreCastSkill",
                                          "IsSkillNeedPreStop",
                                          "GetPrefireTime",
                                          "OnDoSkill",
                                          "GetGameFrameTime",
                                          "OnApplicationQuit",
                                          "SetJoystickObj",
                                          "ClearJoystickObj",
                                          "GetJoystickObj"};

private:
    friend class SignleBase<PreMoveMgr>;
    PreMoveMgr();
};

}  // namespace Saroq

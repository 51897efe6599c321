#pragma once
// A unit's dash: a straight ground move toward a destination at the skill's speed, optionally on
// a ballistic height arc, blocked by the walk grid unless it may pass, pulled toward the positions
// the server reports meanwhile, and finished at the destination or the server's end position.
// It also integrates the unit's height offset under gravity every frame, dash or not. Dash mode
// itself is a flag of the path follower. Times here are seconds.
#include <cstdint>

#include "core/PooledPart.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

class AssaultMgr : public PooledPart {
public:
    explicit AssaultMgr(ClientCharacter* player);

    // Set-up.
    void setSkillLevelInfo(uint32_t skillID, uint32_t skillLevel);
    void setAssaultDest(Vector3 dest);
    void setAssaultHeight(float h);
    void setAssaultSpeed(float s);
    void setAssaultAccer(float a);
    void setStartPercent(float p);
    void setThroughMask(bool b);
    bool getThroughMask();
    void setHitMaskKeepStatus(bool b);
    bool getHitMaskKeepStatus();
    void SetAssaultDelayTime(float t);

    // Per frame. True when the dash finished in this frame.
    bool updateAssault();
    void updateHeight(ClientCharacter* unit);

    // Server reports and ends.
    void OnGetAssaultServerSyncPos(Vector2 pos, bool bEnd);
    void finishAssault(Vector3 serverPos);
    void cut();
    uint16_t getSkillID();
    void resetAssaultData(bool bReset);
    void ResetHeightOffset();

    // Steps of the algorithms.
    void _updateDatas();
    bool isDirectMove();
    float GetEvaluateOffset();
    float UpdateRateFactor(float fOffset, float speed);
    void _onAssaultCut();
    void _clearPathFind();

    // Kept for script replacements; nothing native calls them.
    void SetHolder(ClientCharacter* unit);
    float getAssaultSpeed();
    float getAssaultDist();
    void setAssaultDist(float d);
    uint16_t getSkillLevel();
    float GetDistance2Fighter(float fPosX, float fPosY, ClientCharacter* unit);

    enum Op {
        kCtor,
        ksetSkillLevelInfo,
        ksetAssaultDest,
        ksetAssaultHeight,
        ksetAssaultSpeed,
        ksetAssaultAccer,
        ksetStartPercent,
        ksetThroughMask,
        kgetThroughMask,
        ksetHitMaskKeepStatus,
        kgetHitMaskKeepStatus,
        kSetAssaultDelayTime,
        kupdateAssault,
        kupdateHeight,
        kOnGetAssaultServerSyncPos,
        kfinishAssault,
        kcut,
        kgetSkillID,
        kresetAssaultData,
        kResetHeightOffset,
        k_updateDatas,
        kisDirectMove,
        kGetEvaluateOffset,
        kUpdateRateFactor,
        k_onAssaultCut,
        k_clearPathFind,
        kSetHolder,
        kgetAssaultSpeed,
        kgetAssaultDist,
        ksetAssaultDist,
        kgetSkillLevel,
        kGetDistance2Fighter,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.AssaultMgr",     ".ctor",
                                          "setSkillLevelInfo",    "setAssaultDest",
                                          "setAssaultHeight",     "setAssaultSpeed",
                                          "setAssaultAccer",      "setStartPercent",
                                          "setThroughMask",       "getThroughMask",
                                          "setHitMaskKeepStatus", "getHitMaskKeepStatus",
                                          "SetAssaultDelayTime",  "updateAssault",
                                          "updateHeight",         "OnGetAssaultServerSyncPos",
                                          "finishAssault",        "cut",
                                          "getSkillID",           "resetAssaultData",
                                          "ResetHeightOffset",    "_updateDatas",
                                          "isDirectMove",         "GetEvaluateOffset",
                                          "UpdateRateFactor",     "_onAssaultCut",
                                          "_clearPathFind",       "SetHolder",
                                          "getAssaultSpeed",      "getAssaultDist",
                                          "setAssaultDist",       "getSkillLevel",
                                          "GetDistance2Fighter"};

    // When true, finishing a dash keeps the vertical speed (the unit continues its arc).
    static inline bool bPlanB = false;

    bool m_bDirty = false;
    float m_fSpeed = 0;
    float m_fAccer = 0;
    float m_fDist = 0;
    float m_fGravity = -15.8f;
    float m_fHeight = 0;
    float m_fStartPercent = 0;
    float m_fAssaultTime = 0;
    float m_fJumpSpeed = 0;
    float m_fHeightOffset = 0;
    float m_fTimePassed = 0;
    bool m_bInitiative = false;
    Vector3 m_v3Dest;
    Vector3 m_v3Src;
    Vector3 m_v3CurPos;
    Vector2 m_v2Dir;
    bool m_bPassivity = false;
    ClientCharacter* m_pHostFighter = nullptr;
    uint16_t m_uSkillLevel = 0;
    uint16_t m_uSkillID = 0;
    uint16_t m_uJumpPRI = 0;
    bool m_bThroughMask = false;
    bool m_bHitMaskKeepStatus = false;
    float delayFinishTime = 0.06f;
    Vector3 assaultStartPos;
    Vector3 assaultDir;
    Vector2 serverPos;
    bool m_bNeedTransition = false;
    float m_fMoveRateFactor = 1.0f;
};

}  // namespace Saroq

#pragma once
// Entries of a unit's timed action queue and their two payloads, all pooled. A taken entry always
// holds one payload of each kind; queueing swaps in the payload the caller filled.
#include <cstdint>
#include <memory>
#include <string>

#include "core/PooledClassObject.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace SkillMsg {
class SSkillReply;
}
class CActionQueue;

enum enumAction : int16_t {
    A_INTONATE = 0,
    Act_BeAttacked = 1,
    Act_SkillAction = 2,
};

enum eSkillActionType : int32_t {
    eSkillActionType_PreFire = 0,
    eSkillActionType_Fire = 1,
};

// Skill-action payload: what the caster does.
class SSkillAction : public PooledClassObject {
public:
    uint32_t unTargetID = 0;    // 0xFFFFFFFF: none, or removed by a skill cut
    float x = 0, y = 0, z = 0;  // caster ground position: world x in x, world z in y
    uint64_t dwSpeicalActionFlag = 0;
    uint16_t usSkillActionSpeed = 0;
    eSkillActionType eActionType = eSkillActionType_Fire;
    bool bHasPreFire = false;
    uint32_t unSkillID = 0;
    uint32_t unSkillLevel = 0;
    Vector3 vHitVel;
    float fJumpHeight = 0;
    Vector3 vSkillPos;  // world x in x, world z in y
    Vector2 vSkillDir;  // the reply's source point (world x, world z)
    float fFlySpeed = 0;
    uint32_t uiFlyTime = 0;
    float fDownAcceleration = 0;
    uint32_t dwTraceDelayTime = 0;
    uint32_t dwTraceDeadDelayTime = 0;
    uint32_t dwHitPointTime = 0;
    std::shared_ptr<SkillMsg::SSkillReply> stSkillReply;  // shared with every holder, not copied
    uint8_t uiTargetIndex = 0;
    bool bSkipPlayAction = false;
    uint64_t dwSpeicalActionTime = 0;
    bool bPlayedAnim = false;

    static SSkillAction* Get();
    void Destory();
    void Reset();

    uint32_t GetTargetID() const { return unTargetID; }
    uint64_t GetActionFlag() const { return dwSpeicalActionFlag; }
    uint16_t GetSkillActionSpeed() const { return usSkillActionSpeed; }

    void OnInit() override { Reset(); }
    void OnRelease() override { Reset(); }
};

// Be-attacked payload: how a target reacts to a hit.
class SBeAttacked : public PooledClassObject {
public:
    bool bShowNum = false;
    int32_t nDamage = 0;
    uint8_t ucEffectFlag = 0;
    uint64_t dwSpeicalActionFlag = 0;
    uint32_t AttackPlayerID = 0;
    uint32_t TargetPlayerID = 0;
    uint32_t SkillID = 0;
    uint32_t SkillLevel = 0;
    uint32_t uEffectID = 0;   // flying effect the hit waits for; 0 none
    uint32_t uDelayTime = 0;  // flight time (ms) of the projectile the hit waits for; 0 none
    float fHitFeedPosX = 0, fHitFeedPosY = 0, fHitFeedPosZ = 0;
    float fJumpHeight = 0;
    float fAssaultSpeed = 0;
    float fFactor = 0;
    bool bPlayHitSound = false;

    static SBeAttacked* Get();
    void Destory();
    void Reset();

    uint8_t GetEffectFlag() const { return ucEffectFlag; }
    uint32_t GetAttackPlayer() const { return AttackPlayerID; }
    uint32_t GetTargetPlayer() const { return TargetPlayerID; }
    uint32_t GetSkillID() const { return SkillID; }
    uint32_t GetSkillLevel() const { return SkillLevel; }

    void OnInit() override { Reset(); }
    void OnRelease() override { Reset(); }
};

// One queued entry. It owns its two payloads: taking an entry takes a fresh one of each, releasing
// it returns both.
class SAction : public PooledClassObject {
public:
    int16_t stType = A_INTONATE;
    bool bSkip = false;           // dropped as soon as it reaches the head (set by the scripts)
    bool bFromClient = false;     // hit caused by a pre-fire action
    uint32_t dwSerialNo = 0;      // game clock (ms) when made
    uint32_t dwPushTime = 0;      // game clock (ms) of the latest append
    uint32_t dwBeginRunTime = 0;  // game clock (ms) from which it is due
    uint64_t uiSkillReplyId = 0;
    std::string strActionName;
    std::string strEffectPath;
    std::string strTraceEffectPath;
    std::string strTargetEffectPath;
    std::string strSelectPointEffect;
    SBeAttacked* beattackedinfo = nullptr;
    SSkillAction* skillactioninfo = nullptr;

    static SAction* Get();
    void Destory();

    int16_t GetType() const { return stType; }
    bool IsSkip() const { return bSkip; }
    uint32_t GetSerialNo() const { return dwSerialNo; }
    uint32_t GetBeginRunTime() const { return dwBeginRunTime; }
    const std::string& GetActionName() const { return strActionName; }
    const std::string& GetEffectPath() const { return strEffectPath; }
    SBeAttacked* GetAttackInfo() const { return beattackedinfo; }
    SSkillAction* GetSkillInfo() const { return skillactioninfo; }

    // Puts `info` in place of the held skill payload, which goes back to its pool.
    void SetSkillInfo(SSkillAction* info);
    // Puts `info` in place of the held be-attacked payload, which goes back to its pool.
    void SetAttackInfo(SBeAttacked* info);

    void OnInit() override;
    // Also takes the entry out of the queue that still holds it, so no queue ever keeps an entry
    // that is back in its pool.
    void OnRelease() override;

private:
    friend class CActionQueue;
    void ResetFields();

    CActionQueue* m_queue = nullptr;  // the queue holding the entry, if any
};

#pragma once
// One unit's skill wind-up (pre-fire): which skill winds up, whether the unit counts as attacking,
// when that times out, the action picked for it and its effect. Every unit owns one, made with the
// unit object and cleared when the unit is taken from its pool and when it is released.
//
// The attacking flag is what the rest of the battle reads: while it is set the client steering
// does not move the unit and the unit does not switch to its idle or run action. The skill
// sequencer begins the wind-up; a fire of the wound-up skill, a timeout, a break, death, a dash
// cut, a steering reset and the removal of a queued action end it. The skill id stays set after
// the wind-up ends, until the next Clear.
//
// Times are game-clock milliseconds as unsigned 32-bit values. Every operation begins with its
// replacement-slot test. Main thread only.
#include <cstdint>
#include <string>

#include "core/PooledPart.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

// clang-format off
#define SKILL_PRE_FIRE_CTRL_OPS(X) \
    X(BeginPreFire) X(SetTargetID) X(GetTargetID) X(CheckPreFireTimeout) X(RecodePreFireTime) \
    X(BreakPreFire) X(setIsAttacking) X(getIsAttacking) X(GetCurSkillID) X(GetCurSkillLevel) \
    X(IsInPreFire) X(SetPreFireEffectID) X(GetPreFireEffectID) X(GetGameFrameTime) X(SkillHit) \
    X(FinishPreFire) X(PreFireOnHitPoint) X(PlayTraceEffect) X(ResetPreFireEffectID) X(ClientBreak) \
    X(Clear)
// clang-format on

class CSkillPreFireCtrl : public PooledPart {
public:
#define SKILL_PRE_FIRE_OP_ENUM(n) k##n,
    enum Op { SKILL_PRE_FIRE_CTRL_OPS(SKILL_PRE_FIRE_OP_ENUM) kOpCount };
#undef SKILL_PRE_FIRE_OP_ENUM
#define SKILL_PRE_FIRE_OP_NAME(n) #n,
    static inline LuaPatchTableOf<kOpCount> s_patch{"CSkillPreFireCtrl",
                                                    SKILL_PRE_FIRE_CTRL_OPS(SKILL_PRE_FIRE_OP_NAME)};
#undef SKILL_PRE_FIRE_OP_NAME

    explicit CSkillPreFireCtrl(ClientCharacter* unit);
    CSkillPreFireCtrl(const CSkillPreFireCtrl&) = delete;
    CSkillPreFireCtrl& operator=(const CSkillPreFireCtrl&) = delete;

    // Starts a wind-up of the skill at that level; nothing when either game-data row is missing.
    void BeginPreFire(ClientCharacter* unit, uint32_t uSkillID, uint32_t uSkillLevel, uint32_t uiPreFireTime);
    void SetTargetID(uint32_t id);
    uint32_t GetTargetID();
    // Ends the attacking state once its time is up.
    void CheckPreFireTimeout();
    // A common attack's timeout restarts when its wind-up action plays, for its shake time + 200 ms.
    void RecodePreFireTime();
    // The server broke the wind-up: back to run or idle, the wind-up effect goes, not attacking.
    void BreakPreFire(ClientCharacter* unit);
    void setIsAttacking(bool attacking);
    bool getIsAttacking();
    uint32_t GetCurSkillID();
    uint32_t GetCurSkillLevel();
    bool IsInPreFire();
    void SetPreFireEffectID(uint32_t id);
    uint32_t GetPreFireEffectID();
    // The game clock as unsigned 32-bit milliseconds (toward zero; wraps like the clock).
    uint32_t GetGameFrameTime();
    // A script's hit notice: no longer attacking.
    void SkillHit(ClientCharacter* unit, uint16_t uSkillID);
    // Empty hooks for the scripts' replacements.
    void FinishPreFire();
    void PreFireOnHitPoint();
    void PlayTraceEffect();
    void ResetPreFireEffectID();
    void ClientBreak();
    // Skill id, effect ids, common-attack mark and every flag back to none.
    void Clear();

    const std::string& GetActionName() const {
        return m_strActionName;
    }

    ClientCharacter* m_pPlayer = nullptr;
    uint32_t m_uSkillID = 0;
    uint32_t m_uSkillLevel = 0;
    uint32_t m_iPreFireEffectID = 0;
    uint32_t m_iTraceEffectID = 0;
    uint32_t m_uPreFireStartTime = 0;
    uint32_t m_uPreFireTime = 0;
    uint32_t m_uAnimTime = 0;
    std::string m_strActionName;
    uint32_t m_uTargetID = 0;
    bool m_bWaitForPlay = false;
    bool m_bEffectPlayed = false;
    bool m_bHit = false;
    bool m_bBreak = false;
    bool m_bIsAttacking = false;
    uint32_t uPreFireTimes = 0;
    bool bCommonAttack = false;
    float fSnakeTime = 0;
};

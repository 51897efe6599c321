#pragma once
// The statuses (buffs and debuffs) the server has put on one unit: their records in order of
// addition, the special-flag word that movement, facing, transparency and the scripts test, and
// the expiry of timed statuses. One per unit object, kept across the unit's pool cycles.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/PooledPart.h"
#include "lua/LuaPatch.h"
#include "units/SPlayerStatusDataOfClient.h"

class ClientCharacter;
class CSnapShotBufferData;
struct StatusData;

// Status special flags; a status row lists flag numbers n, each meaning bit 1 << n.
enum eStatusSpecialFlag : uint32_t {
    eStatus_None = 0x1,
    eStatus_Fixed = 0x2,
    eStatus_Silence = 0x4,
    eStatus_Hide = 0x8,
    eStatus_NoAttack = 0x10,
    eStatus_Invincibility = 0x20,
    eStatus_Invincibility_ForGM = 0x40,
    eStatus_ForceAttack = 0x80,
    eStatus_Break_Status = 0x100,
    eStatus_DoubleAttack = 0x200,
    eStatus_NoCallBack = 0x400,
    eStatus_Avail = 0x800,
    eStatus_Harm = 0x1000,
    eStatus_Immunity = 0x2000,
    eStatus_Protect = 0x4000,
    eStatus_NoLockTarget = 0x8000,
    eStatus_Confused = 0x10000,
    eStatus_ImmunityAttributeChange = 0x20000,
    eStatus_IgnoreDynamicBlock = 0x40000,
    eStatus_BeFear = 0x80000,
    eStatus_Silence_Cut_Skill = 0x100000,
    eStatus_SplitShot = 0x200000,
    eStatus_IgnorePlayerSkill = 0x400000,
    eStatus_IgnoreBullet = 0x800000,
    eStatus_Translucent = 0x1000000,
    eStatus_Control = 0x2000000,
    eStatus_BeControl = 0x4000000,
    eStatus_Ghost = 0x8000000,
    eStatus_BreakHide = 0x10000000,
    eStatus_Slow = 0x20000000,
    eStatus_QTE = 0x40000000,
    eStatus_Floating = 0x80000000,
};

// One status icon for the interface.
struct UIStatusData {
    using LuaHeldStrongly = void;  // a script's list may be the only holder of its entries
    uint32_t ID = 0;
    int32_t nStatusID = 0;
    int16_t sLevel = 0;
    uint8_t uiOverlap = 0;
    uint64_t dwStartTime = 0;
    uint64_t nDurationTime = 0;
};

class PlayerStatusMgr : public PooledPart {
public:
    enum eResistanceType : uint32_t {
        eResistance_None = 0,
        eResistance_CannotAttack = 2,
        eResistance_CannotCast = 4,
        eResistance_CannotMove = 8,
        eResistance_SpeedDown = 16,
        eResistance_Taunt = 128,
    };
    // Client-effect ids of a status row (the record keeps the bit set of 1 << id).
    enum StatusClientEffect : int32_t {
        Status_Effect_FlashScreen = 2,
        Status_Effect_Scale = 6,
        Status_Effect_IdleAnimate = 8,
        Status_Effect_NoRunAnimate = 9,
        Status_Effect_NoRendering = 10,
        Status_Effect_Alpha = 14,
        Status_Effect_SwitchRunAnimate = 15,
        Status_Effect_SwitchIdleAnimate = 16,
        Status_Effect_StopAnimate = 17,
    };
    // Where a status row places its effects.
    enum StatusClientEffectParent : int32_t {
        SCEP_Source = 0,
        SCEP_Target = 1,
        SCEP_SourceToTarget = 2,
        SCEP_TargetToScource = 3,
        SCEP_Both = 4,
        SCEP_Max = 5,
    };

    enum Op {
        kCtor,
        kAddStatus,
        kRemoveStatus,
        kOnUpdate,
        kClear,
        kClearStatusEffect,
        kHaveStatus,
        kHasStatus,
        kHaveStatus_sStatusLevel,
        kGetStatusLevel,
        kGetStatusOverLap,
        kHaveStatusClientEffect,
        kGetStatusByClientEffect,
        kHaveSpecialEffect,
        kHaveSpecialEffect_uFlags,
        kGetStatusLeftTimePercent,
        kGetPlayerVisibleBuff,
        kGetMasterProfessionByID,
        kNeedRemoveResistanceType,
        kGetParentPlayer,
        kIsStatusDataDirt,
        kSetStatusDataDirt,
        kDebugStatusInfo,
        kGetClientEffect,
        kHasClientEffect,
        kSetBindSoundEvent,
        kLuaRemoveStatus,
        kGetIcons,
        kRefreshStatusEffect,
        kDisposeClientEffect,
        kSwitchStatus,
        kGetStatusSwitchAction,
        kSwitchRunStep,
        kRefreshBuffState,
    };
    static inline LuaPatchTableOf s_patch{"PlayerStatusMgr",
                                          ".ctor",
                                          "AddStatus",
                                          "RemoveStatus",
                                          "OnUpdate",
                                          "Clear",
                                          "ClearStatusEffect",
                                          "HaveStatus",
                                          "HasStatus",
                                          "HaveStatus_sStatusLevel",
                                          "GetStatusLevel",
                                          "GetStatusOverLap",
                                          "HaveStatusClientEffect",
                                          "GetStatusByClientEffect",
                                          "HaveSpecialEffect",
                                          "HaveSpecialEffect_uFlags",
                                          "GetStatusLeftTimePercent",
                                          "GetPlayerVisibleBuff",
                                          "GetMasterProfessionByID",
                                          "NeedRemoveResistanceType",
                                          "getParentPlayer",
                                          "IsStatusDataDirt",
                                          "SetStatusDataDirt",
                                          "DebugStatusInfo",
                                          "GetClientEffect",
                                          "HasClientEffect",
                                          "SetBindSoundEvent",
                                          "LuaRemoveStatus",
                                          "GetIcons",
                                          "RefreshStatusEffect",
                                          "DisposeClientEffect",
                                          "SwitchStatus",
                                          "GetStatusSwitchAction",
                                          "SwitchRunStep",
                                          "RefreshBuffState"};

    explicit PlayerStatusMgr(ClientCharacter* parent);
    PlayerStatusMgr(const PlayerStatusMgr&) = delete;
    PlayerStatusMgr& operator=(const PlayerStatusMgr&) = delete;
    // Destroys the records still kept, without telling the scripts.
    ~PlayerStatusMgr();

    // Both take ownership of the record handed in (kept, or destroyed).
    bool AddStatus(SPlayerStatusDataOfClient* statusdata);
    bool RemoveStatus(SPlayerStatusDataOfClient* statusData);
    // Expiry, once per unit frame: a timed status ends once more than its duration has passed on
    // the 32-bit game clock; a start still ahead of the clock counts as nothing passed.
    void OnUpdate();
    // Drop every status (the scripts are told of each); the flag maps and word are emptied.
    void Clear();
    void ClearStatusEffect();

    // Statuses of a sight snapshot: each entry whose status has a row becomes a record added here,
    // in the snapshot's order.
    void AddSnapshotStatuses(const CSnapShotBufferData& buffers);

    bool HaveStatus(int32_t nStatusID);
    bool HasStatus(int32_t nStatusID);
    bool HaveStatus(int32_t nStatusID, int16_t sStatusLevel);
    // Level of the first record of the id, else 0.
    int16_t GetStatusLevel(int32_t nStatusID);
    // Stack count of the first record of that id and level, else 0.
    uint8_t GetStatusOverLap(int32_t nStatusID, int16_t sStatusLevel);
    // Status id of the first record whose client effects include `nEffect`, else 0.
    int32_t HaveStatusClientEffect(int32_t nEffect);
    SPlayerStatusDataOfClient* GetStatusByClientEffect(int32_t nEffect);
    // Whether any of the bits is in the special-flag word.
    bool HaveSpecialEffect(uint32_t uFlag);
    bool HaveSpecialEffect(uint64_t uFlags);
    // Elapsed share of the first record of the id; -1e9 when there is none, 0 for a status
    // without a duration.
    float GetStatusLeftTimePercent(int32_t nStatusID);
    // One entry per present record whose row shows an icon, in list order.
    std::vector<UIStatusData> GetPlayerVisibleBuff();
    // Profession of a registered unit; 0 for id 0 or a unit not registered.
    uint32_t GetMasterProfessionByID(uint32_t uMasterID);
    bool NeedRemoveResistanceType(uint32_t uEffect, uint32_t uRemoveEffectFlag);
    ClientCharacter* getParentPlayer();
    bool IsStatusDataDirt();
    void SetStatusDataDirt(bool bDirt);
    // One error line with the unit id and its status ids.
    void DebugStatusInfo();

    // The bit set of a list of client-effect ids; whether id `eEffect` is in a set. Ids count
    // modulo 32 in both.
    static int32_t GetClientEffect(const std::vector<int32_t>& iClientEffects);
    static bool HasClientEffect(int32_t nClientEffect, int32_t eEffect);

    // ---- looks of the statuses (units/PlayerStatusMgrEffects.cpp) ----
    // Re-creates the status effect of the first present record of the id from its start.
    void RefreshStatusEffect(int32_t nStatusID);
    // Undoes the client effects of a bit set on the owning unit.
    void DisposeClientEffect(int32_t iClientEffect);
    // Applies (true) or takes back (false) the idle and run substitutions of a status on unit `id`.
    void SwitchStatus(uint32_t id, bool isswitch, int32_t statusid, int16_t level);
    // The animation that replaces `strActionName` under the unit's present statuses.
    std::string GetStatusSwitchAction(ClientCharacter* role, const std::string& strActionName);
    // Applies or takes back a status run step on unit `id`.
    void SwitchRunStep(uint32_t id, float step, bool isswitch);
    // The owning unit's secondary-motion state follows its statuses.
    void RefreshBuffState(int32_t nStatusID, bool isAdd);
    // ---- end of looks ----

    // Hooks without a body of their own, for the hot-patch script to fill.
    void SetBindSoundEvent(SPlayerStatusDataOfClient* status, int32_t soundEvent);
    void LuaRemoveStatus(uint32_t uPlayerID, int32_t uStatusID, int16_t uStatusLevel, uint32_t nEffectID,
                         int32_t pSoundEvent);
    int32_t GetIcons(const std::vector<std::string>& vPaths);

    const std::vector<SPlayerStatusDataOfClient*>& Statuses() const { return m_vecPlayerStatus; }
    uint32_t SpecialFlag() const { return m_uSpecialFlag; }
    const std::map<uint32_t, int32_t>& SpecialFlagCounts() const { return m_mapSpecialFlags; }
    const std::map<int32_t, uint32_t>& SpecialFlagsByStatusID() const { return m_mapSpecialFlagsByStatusID; }

private:
    friend class SPlayerStatusDataOfClient;
    // A record destroyed from outside leaves the list (nothing else changes).
    void ForgetRecord(SPlayerStatusDataOfClient* data);
    SPlayerStatusDataOfClient* Take(size_t index);
    void RecomputeSpecialFlag();
    // Client effects 10 and 14 of a new status (on) or of one being removed (off).
    void ApplyShowEffects(const StatusData& row, int32_t bits, bool on);
    // Client effects 6 and 8 of a new status.
    void ApplyScaleAndIdleEffects(int32_t bits);
    // The status animation of a new status (units/PlayerStatusMgrAnimations.cpp).
    void PlayStatusAnimation(const StatusData& row, int32_t statusID, uint32_t effectBits,
                             uint32_t resistance, int32_t clientEffects);
    // The unit's run action when it moves, else its idle action.
    static void PlayRunOrIdle(ClientCharacter& unit);
    static const StatusData* RowOf(const SPlayerStatusDataOfClient* data);

    // ---- status effects (units/PlayerStatusMgrStatusEffects.cpp) ----
    // What a row says of its effects, copied (a script reached on the way may replace the table).
    struct StatusEffectLook {
        std::string effect;     // shown while the status lasts
        std::string endEffect;  // left when it ends
        int32_t parent = 0;     // StatusClientEffectParent
        int32_t prepare = 0;    // keep time x count
        int32_t statusID = 0;   // the row's status id
    };
    static StatusEffectLook LookOf(const StatusData& row);
    // The effect file the scripts choose for the source's skin; empty when they do not answer.
    std::string StatusEffectName(ClientCharacter* source, const SPlayerStatusDataOfClient& data,
                                 const std::string& name, int32_t rowStatusID, bool statusEffect);
    // The status effect by the row's placement; 0 when none is shown (or it waits for a relive).
    uint32_t CreateStatusEffect(SPlayerStatusDataOfClient& data, const StatusEffectLook& look,
                                uint32_t passedTime, bool forRefresh);
    // An effect on the owning unit while it is dead is created when it lives again.
    void WaitForRelive(SPlayerStatusDataOfClient& data, const StatusEffectLook& look, uint32_t passedTime,
                       bool forRefresh);
    void CreateEndEffect(const SPlayerStatusDataOfClient& data, const StatusEffectLook& look);
    // Lets the record's status effect play out and forgets it.
    static void EndStatusEffect(SPlayerStatusDataOfClient& data);
    // ---- end of status effects ----
    static uint32_t Now();

    std::vector<SPlayerStatusDataOfClient*> m_vecPlayerStatus;
    bool m_bStatusDataDirt = false;
    uint32_t m_uSpecialFlag = 0;
    std::map<uint32_t, int32_t> m_mapSpecialFlags;            // flag bit -> count
    std::map<int32_t, uint32_t> m_mapSpecialFlagsByStatusID;  // status id -> mask
    ClientCharacter* m_pParentPlayer = nullptr;
    std::map<int32_t, int32_t> m_mapnSkillLevelIDByStatusID{{23357, 3342}};
};

/*
 * Keeps the list of statuses on one unit, with the flag word, effects, move speed and script calls
 * that follow from it. AddStatus refreshes a matching record or lists a new one, OnUpdate hands
 * expired ones to RemoveStatus, and Clear empties the list. Records are pooled; one in the list
 * belongs to it and names this manager in m_holder. Script calls can destroy records or change the
 * list, so removals unlist a record before the scripts hear of it, and PooledRef tells afterwards
 * whether it still exists.
 */
#include "units/PlayerStatusMgr.h"

#include <algorithm>
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/Logger.h"
#include "core/PooledRef.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "lua/LuaObject.h"
#include "net/CSnapShotRecords.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/UnitTally.h"

namespace {

constexpr int kMoveSpeedAttr = 17;  // CharAttr_MoveSpeed

// Flag numbers are taken modulo 32 the way a shift count is.
uint32_t FlagBit(int32_t n) {
    // The mask also keeps the shift defined: 33 gives bit 1 (value 2) and -1 gives bit 31.
    return 1u << (static_cast<uint32_t>(n) & 31u);
}

// Milliseconds the status has run on the 32-bit game clock (which may have wrapped since it
// started). A start still ahead of the clock, as a notice with more time left than the status's
// full duration gives, has not begun to run: read as a plain unsigned difference it would be
// billions of milliseconds and the status would expire the moment it arrived.
uint32_t ElapsedSince(uint32_t now, uint64_t start) {
    // The signed difference survives a wrap: start 0xFFFFFFF0 and now 0x10 give 32. A start 500
    // ahead of the clock gives -500, answered as 0.
    const auto passed = static_cast<int32_t>(now - static_cast<uint32_t>(start));
    return passed < 0 ? 0u : static_cast<uint32_t>(passed);
}

}  // namespace

// Rows are keyed by id and level together. The answer can be null, and the pointer should not be
// kept across a script call, since the scripts may replace the table behind it.
const StatusData* PlayerStatusMgr::RowOf(const SPlayerStatusDataOfClient* data) {
    return Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicStatusListData(data->nStatusID,
                                                                                     data->sLevel);
}

PlayerStatusMgr::PlayerStatusMgr(ClientCharacter* parent) : m_pParentPlayer(parent) {
    SetPartOwner(parent);
    // The patch runs after the built-in setup, not instead of it, so a script sees the parent
    // already set.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

// Destroys what is still listed without a script call of its own, unlike Clear.
PlayerStatusMgr::~PlayerStatusMgr() {
    while (!m_vecPlayerStatus.empty()) {
        SPlayerStatusDataOfClient* data = Take(m_vecPlayerStatus.size() - 1);
        SPlayerStatusDataOfClient::DestoryPlayerStatusData(data);
    }
}

uint32_t PlayerStatusMgr::Now() {
    return TimeManager::Instance()->m_uAccTime;
}

// Passes ownership to the caller, who must destroy the record. The index must be below the list
// size. Clearing m_holder marks the record as belonging to no list.
SPlayerStatusDataOfClient* PlayerStatusMgr::Take(size_t index) {
    SPlayerStatusDataOfClient* data = m_vecPlayerStatus[index];
    m_vecPlayerStatus.erase(m_vecPlayerStatus.begin() + static_cast<std::ptrdiff_t>(index));
    data->m_holder = nullptr;
    return data;
}

// Unlists a record without destroying it; one that is not in the list just loses its holder mark.
void PlayerStatusMgr::ForgetRecord(SPlayerStatusDataOfClient* data) {
    auto it = std::find(m_vecPlayerStatus.begin(), m_vecPlayerStatus.end(), data);
    if (it != m_vecPlayerStatus.end()) m_vecPlayerStatus.erase(it);
    data->m_holder = nullptr;
}

// Rebuilt from all masks instead of clearing single bits, so a bit two status ids share stays up
// until both lose it: masks 0x5 and 0x4 give 0x5, and emptying the first leaves 0x4.
void PlayerStatusMgr::RecomputeSpecialFlag() {
    uint32_t word = 0;
    for (const auto& [id, mask] : m_mapSpecialFlagsByStatusID) word |= mask;
    m_uSpecialFlag = word;
}

// The caller gives the record up: it is listed, merged into the present one and destroyed, or
// destroyed for lack of a row or a parent. Only a record held by another manager stays the
// caller's. False does not mean that nothing changed, because a refresh that keeps its timing
// still updates the overlap.
bool PlayerStatusMgr::AddStatus(SPlayerStatusDataOfClient* statusdata) {
    PATCH_SLOT_R(bool, kAddStatus, statusdata);
    if (statusdata == nullptr) return false;
    if (statusdata->m_holder != nullptr && statusdata->m_holder != this) {
        // Kept by another unit's manager: one list per record, or a destroy would leave the other
        // holding a record back in its pool.
        Logger::LogError("PlayerStatusMgr.AddStatus: status record {0} belongs to another unit",
                         statusdata->ID);
        return false;
    }
    const StatusData* row = RowOf(statusdata);
    if (row == nullptr || m_pParentPlayer == nullptr) {
        SPlayerStatusDataOfClient::DestoryPlayerStatusData(statusdata);
        return false;
    }

    SPlayerStatusDataOfClient* present = nullptr;
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus) {
        // Id, level and source must all match, so the same status from a second source, or at
        // another level, gets a record of its own.
        if (s->nStatusID == statusdata->nStatusID && s->sLevel == statusdata->sLevel &&
            s->uiSourcePlayerID == statusdata->uiSourcePlayerID) {
            present = s;
            break;
        }
    }

    if (present != nullptr) {
        // A refresh of the same status from the same source.
        m_bStatusDataDirt = true;
        present->sLevel = statusdata->sLevel;
        // The overlap count is replaced, not added to.
        present->uiOverlap = statusdata->uiOverlap;
        // A duration of 0 overwrites the timing only when the row sets nIsHoldOn. Otherwise a
        // status running for 5000 ms keeps its start and its 5000, the scripts get the refresh
        // event, and the answer is false.
        const bool retime = row->nIsHoldOn != 0 || statusdata->nDurationTime != 0;
        if (retime) {
            present->dwStartTime = statusdata->dwStartTime;
            present->nDurationTime = statusdata->nDurationTime;
        }
        // A retimed status with overlap 0 or 1 and no bForceRefrash sends no event here, while
        // overlap 2 does. The elapsed time is worked out after the new start is stored, so it
        // belongs to the new run.
        if (!retime || statusdata->uiOverlap > 1 || row->bForceRefrash) {
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eRefreshBuffState,
                                                present->nStatusID, true, present->uiTagetPlayerID,
                                                present->ID, ElapsedSince(Now(), present->dwStartTime));
        }
        // The same record handed in again is the present one: it stays.
        if (statusdata != present) SPlayerStatusDataOfClient::DestoryPlayerStatusData(statusdata);
        if (!retime) return false;
        present->isExist = true;
        RefreshBuffState(present->nStatusID, true);
        return true;
    }

    // A new status. Its row is copied: the scripts reached below may replace the table it lives in.
    const StatusData ownRow = *row;
    row = &ownRow;
    SPlayerStatusDataOfClient* data = statusdata;
    // Reads null once the record goes back to its pool; the raw pointer alone would not show that.
    const PooledRef<SPlayerStatusDataOfClient> alive(data);
    data->isExist = true;
    const uint32_t now = Now();
    // Read once, so the effect and the script call further down get the same elapsed time.
    const uint32_t passed = ElapsedSince(now, data->dwStartTime);
    // Only the row's own bits, for the animation call: types 1 and 3 give 0xA. The shared maps
    // change later, once the record has survived the effect and animation calls, so an early
    // return leaves them untouched.
    uint32_t effectBits = 0;
    for (int32_t n : row->strEffectType) effectBits |= FlagBit(n);

    const StatusEffectLook look = LookOf(*row);
    const uint32_t effect = CreateStatusEffect(*data, look, passed, false);
    if (alive.get() != data) {
        // The scripts destroyed the record meanwhile: nobody would end its effect.
        if (effect != 0) CEffectManager::Instance()->DeleteEffect(effect);
        return false;
    }
    data->_effect = effect;
    PlayStatusAnimation(*row, data->nStatusID, effectBits, data->uResistanceType,
                        Saroq::DataConfigManager::GetClientEffect(row));
    if (alive.get() != data) return false;  // its record went back with its effect

    // Masks are kept per status id, not per record; a new id starts from 0. The count rises once
    // for each listed type, while setting a mask bit twice changes nothing.
    uint32_t& mask = m_mapSpecialFlagsByStatusID[data->nStatusID];
    for (int32_t n : row->strEffectType) {
        const uint32_t bit = FlagBit(n);
        ++m_mapSpecialFlags[bit];
        mask |= bit;
    }
    RecomputeSpecialFlag();

    data->nClientEffect = Saroq::DataConfigManager::GetClientEffect(row);
    // These copies, like holderID and overlap below, serve the steps after the script call, when
    // the record may already be back in its pool.
    const int32_t clientEffects = data->nClientEffect;
    ApplyShowEffects(*row, clientEffects, true);
    const int32_t statusID = data->nStatusID;
    const int16_t level = data->sLevel;
    const bool moveSpeed = Saroq::DataConfigManager::IsHasValueChange(row, kMoveSpeedAttr);
    const int percent = Saroq::DataConfigManager::GetValueChangePercent(row, kMoveSpeedAttr);
    const int transform = Saroq::DataConfigManager::GetValueChangeTransform(row, kMoveSpeedAttr);

    // Listed and marked as held before the scripts are told, so their queries find the status and
    // they can remove it from inside the call. Take and ForgetRecord null m_holder, which is how
    // the check after the call notices a removal.
    m_vecPlayerStatus.push_back(data);
    ++UnitTally::statusesShown;
    data->m_holder = this;
    const uint32_t holderID = data->uiTagetPlayerID;
    const uint8_t overlap = data->uiOverlap;
    int32_t sound = 0;
    const bool answered = CSharpCallLuaUtil::FunLuaFuncation(
        eGameLUAInteractionType::eAddStatus, sound, data->ID, data->nStatusID, data->sLevel,
        data->uiSourcePlayerID, holderID, passed, data->dwStartTime, data->nDurationTime, overlap);
    // The scripts may have removed the status meanwhile; a record back in its pool gets nothing.
    if (answered && data->m_holder == this) data->pBindSoundEvent = sound;

    SwitchStatus(holderID, true, statusID, level);
    SwitchRunStep(holderID, row->nChangeRunStep, true);
    if (moveSpeed) {
        ClientCharacterManager* units = ClientCharacterManager::Instance();
        ClientCharacter* holder = units->GetClientCharacter(holderID);
        // An id that resolves to no unit falls back to the one registered under INVALID_CHAR_ID;
        // with neither, the speed change is dropped.
        if (holder == nullptr) holder = units->GetClientCharacter(ClientCharacterManager::INVALID_CHAR_ID);
        if (holder != nullptr)
            holder->UpdateStatusMoveSpeed(static_cast<float>(percent), static_cast<float>(transform),
                                          overlap);
    }
    ApplyScaleAndIdleEffects(clientEffects);
    RefreshBuffState(statusID, true);
    return true;
}

// The caller gives up any record that is not null, even when a missing row makes the answer false.
// The listed record is looked up by status id alone, so it may differ from the one handed in; both
// are then destroyed.
bool PlayerStatusMgr::RemoveStatus(SPlayerStatusDataOfClient* statusData) {
    PATCH_SLOT_R(bool, kRemoveStatus, statusData);
    if (statusData == nullptr) return false;
    const StatusData* row = RowOf(statusData);
    if (row == nullptr) {
        SPlayerStatusDataOfClient::DestoryPlayerStatusData(statusData);
        return false;
    }
    // Copied before the scripts are reached, since neither the row nor the handed record is sure
    // to outlive those calls.
    const int32_t statusID = statusData->nStatusID;
    const int16_t level = statusData->sLevel;
    const uint32_t holderID = statusData->uiTagetPlayerID;
    const float runStep = row->nChangeRunStep;
    const StatusEffectLook look = LookOf(*row);

    // An index equal to the list size means nothing listed has this id. The flags, buff state and
    // run step are still updated, and the handed record is still destroyed.
    size_t index = m_vecPlayerStatus.size();
    for (size_t i = 0; i < m_vecPlayerStatus.size(); ++i) {
        if (m_vecPlayerStatus[i]->nStatusID == statusID) {
            index = i;
            break;
        }
    }

    // Done before the removal event, so flag queries from the scripts no longer count this id.
    // Bits that other ids hold stay up in the word.
    auto maskIt = m_mapSpecialFlagsByStatusID.find(statusID);
    for (int32_t n : row->strEffectType) {
        const uint32_t bit = FlagBit(n);
        if (m_mapSpecialFlags.count(bit) != 0 && maskIt != m_mapSpecialFlagsByStatusID.end())
            maskIt->second &= ~bit;
    }
    RecomputeSpecialFlag();

    const int32_t rowEffects = Saroq::DataConfigManager::GetClientEffect(row);
    // The scripts told below may destroy either record: only one still in its use is destroyed.
    const PooledRef<SPlayerStatusDataOfClient> handed(statusData);
    if (index < m_vecPlayerStatus.size()) {
        SPlayerStatusDataOfClient* present = Take(index);
        const PooledRef<SPlayerStatusDataOfClient> kept(present);
        present->isExist = false;
        ApplyShowEffects(*row, present->nClientEffect, false);
        // Taken out before the scripts hear of it, so they never see it half removed.
        CSharpCallLuaUtil::CallLuaFuncation(
            eGameLUAInteractionType::eRemoveStatus, present->uiTagetPlayerID, present->ID, present->nStatusID,
            present->sLevel, present->uiSourcePlayerID, present->_effect, present->pBindSoundEvent);
        // The end effect is made while the record is intact, before its running effect is ended.
        // The second test is needed because a record destroyed during CreateEndEffect may already
        // be in use for another status.
        if (kept.get() == present) {
            CreateEndEffect(*present, look);
            if (kept.get() == present) EndStatusEffect(*present);
        }
        DisposeClientEffect(rowEffects);
        m_bStatusDataDirt = true;
        // When the listed and the handed record are one and the same, the destroy is left to the
        // last step, so it happens once.
        if (present != statusData && kept.get() == present)
            SPlayerStatusDataOfClient::DestoryPlayerStatusData(present);
    }
    RefreshBuffState(statusID, false);
    SwitchStatus(holderID, false, statusID, level);
    SwitchRunStep(holderID, runStep, false);
    if (SPlayerStatusDataOfClient* h = handed.get()) SPlayerStatusDataOfClient::DestoryPlayerStatusData(h);
    return true;
}

void PlayerStatusMgr::OnUpdate() {
    PATCH_SLOT(kOnUpdate);
    // One reading of the clock judges the whole list.
    const uint32_t now = Now();
    // Last to first. A removal may take other records too (the first of the same status id) and
    // the scripts may change the list, so every step checks the index again.
    for (size_t i = m_vecPlayerStatus.size(); i-- > 0;) {
        // With four records, if the removal at index 3 takes two, index 2 is past the end and is
        // skipped, and the walk goes on at 1.
        if (i >= m_vecPlayerStatus.size()) continue;
        SPlayerStatusDataOfClient* data = m_vecPlayerStatus[i];
        // Duration 0 means no expiry. The limit itself still counts as running: a 3000 ms status
        // stays at 3000 and goes at 3001.
        if (data->nDurationTime == 0 || ElapsedSince(now, data->dwStartTime) <= data->nDurationTime) continue;

        const StatusData* row = RowOf(data);
        // Only expiry applies these pairs; a direct RemoveStatus does not. A pair (12, 3) calls
        // SetCurrentSkillID(12, 3), and one starting with 0 is skipped.
        if (row != nullptr && !row->strSkillChangeCut.sPArrs.empty()) {
            for (const BaseABInt& pair : row->strSkillChangeCut.sPArrs)
                if (pair.a != 0 && m_pParentPlayer != nullptr)
                    m_pParentPlayer->SetCurrentSkillID(static_cast<uint32_t>(pair.a),
                                                       static_cast<uint32_t>(pair.b));
            // RemoveStatus clears the same mask bits again below, which changes nothing. The test
            // on the count keeps it from dropping below zero.
            auto maskIt = m_mapSpecialFlagsByStatusID.find(data->nStatusID);
            for (int32_t n : row->strEffectType) {
                const uint32_t bit = FlagBit(n);
                if (maskIt != m_mapSpecialFlagsByStatusID.end()) maskIt->second &= ~bit;
                auto count = m_mapSpecialFlags.find(bit);
                if (count != m_mapSpecialFlags.end() && count->second > 0) --count->second;
            }
            RecomputeSpecialFlag();
        }
        // The full set goes to DisposeClientEffect before the bit is dropped; RemoveStatus then
        // reads the reduced set from the record. The constant is a bit number, hence the shift.
        DisposeClientEffect(data->nClientEffect);
        data->nClientEffect &= ~(1 << Status_Effect_NoRunAnimate);
        LuaRemoveStatus(m_pParentPlayer ? m_pParentPlayer->ID() : 0, data->nStatusID, data->sLevel, 0,
                        data->pBindSoundEvent);
        // Destroys the record, so data must not be used after this.
        RemoveStatus(data);
    }
}

// Does its own teardown instead of calling RemoveStatus, so no end effect is made and no buff
// state or run step is switched here. The list is tested anew each round, so a status the scripts
// add meanwhile is cleared too.
void PlayerStatusMgr::Clear() {
    PATCH_SLOT(kClear);
    // One record at a time from the back, each out of the list before the scripts hear of it.
    while (!m_vecPlayerStatus.empty()) {
        SPlayerStatusDataOfClient* data = Take(m_vecPlayerStatus.size() - 1);
        const PooledRef<SPlayerStatusDataOfClient> kept(data);
        data->isExist = false;
        // A raising script ends the clear, but the record already out of the list is destroyed
        // first (the others stay listed); one the scripts destroyed themselves is left alone.
        try {
            DisposeClientEffect(data->nClientEffect);
            data->nClientEffect &= ~(1 << Status_Effect_NoRunAnimate);
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eRemoveStatus, data->uiTagetPlayerID,
                                                data->ID, data->nStatusID, data->sLevel,
                                                data->uiSourcePlayerID, data->_effect, data->pBindSoundEvent);
            LuaRemoveStatus(m_pParentPlayer ? m_pParentPlayer->ID() : 0, data->nStatusID, data->sLevel, 0,
                            data->pBindSoundEvent);
        } catch (...) {
            if (kept.get() == data) SPlayerStatusDataOfClient::DestoryPlayerStatusData(data);
            throw;
        }
        if (kept.get() != data) continue;
        EndStatusEffect(*data);
        SPlayerStatusDataOfClient::DestoryPlayerStatusData(data);
    }
    // Wiped only after the loop, so scripts called from it still see the old flag word. If one of
    // them raises, the flags stay along with the records still listed.
    m_mapSpecialFlags.clear();
    m_mapSpecialFlagsByStatusID.clear();
    m_uSpecialFlag = 0;
}

// Does the same as Clear: the records go too, not just their effects.
void PlayerStatusMgr::ClearStatusEffect() {
    PATCH_SLOT(kClearStatusEffect);
    Clear();
}

// AddStatus takes over each record made; entries that yield none are skipped. The list is not
// cleared first, so a status already present with the same id, level and source is refreshed.
void PlayerStatusMgr::AddSnapshotStatuses(const CSnapShotBufferData& buffers) {
    if (m_pParentPlayer == nullptr) return;
    const uint32_t unitID = m_pParentPlayer->ID();
    for (const auto& [statusID, entry] : buffers.m_mapBuffer)
        if (SPlayerStatusDataOfClient* data =
                SPlayerStatusDataOfClient::CreateFromSnapshot(statusID, entry, unitID))
            AddStatus(data);
}

bool PlayerStatusMgr::HaveStatus(int32_t nStatusID) {
    PATCH_SLOT_R(bool, kHaveStatus, nStatusID);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID) return true;
    return false;
}

// Same test as HaveStatus with an id alone, but with its own patch slot, so scripts can replace
// one without the other.
bool PlayerStatusMgr::HasStatus(int32_t nStatusID) {
    PATCH_SLOT_R(bool, kHasStatus, nStatusID);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID) return true;
    return false;
}

bool PlayerStatusMgr::HaveStatus(int32_t nStatusID, int16_t sStatusLevel) {
    PATCH_SLOT_R(bool, kHaveStatus_sStatusLevel, nStatusID, sStatusLevel);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID && s->sLevel == sStatusLevel) return true;
    return false;
}

// With several levels of one id listed, the earliest added answers. 0 stands for no such status.
int16_t PlayerStatusMgr::GetStatusLevel(int32_t nStatusID) {
    PATCH_SLOT_R(int16_t, kGetStatusLevel, nStatusID);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID) return s->sLevel;
    return 0;
}

// The source is not compared: if two sources gave the same status and level, the first listed
// answers.
uint8_t PlayerStatusMgr::GetStatusOverLap(int32_t nStatusID, int16_t sStatusLevel) {
    PATCH_SLOT_R(uint8_t, kGetStatusOverLap, nStatusID, sStatusLevel);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID && s->sLevel == sStatusLevel) return s->uiOverlap;
    return 0;
}

// Answers the status id, not a yes or no, with 0 for none. nEffect is a bit number, so 3 tests
// 0x8.
int32_t PlayerStatusMgr::HaveStatusClientEffect(int32_t nEffect) {
    PATCH_SLOT_R(int32_t, kHaveStatusClientEffect, nEffect);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (HasClientEffect(s->nClientEffect, nEffect)) return s->nStatusID;
    return 0;
}

// The list keeps ownership; the pointer holds only until the status is removed.
SPlayerStatusDataOfClient* PlayerStatusMgr::GetStatusByClientEffect(int32_t nEffect) {
    PATCH_SLOT_R(SPlayerStatusDataOfClient*, kGetStatusByClientEffect, nEffect);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (HasClientEffect(s->nClientEffect, nEffect)) return s;
    return nullptr;
}

// Takes a mask, not a bit number, and one common bit is enough: word 0x6 against 0x3 is true
// through 0x2.
bool PlayerStatusMgr::HaveSpecialEffect(uint32_t uFlag) {
    PATCH_SLOT_R(bool, kHaveSpecialEffect, uFlag);
    return (m_uSpecialFlag & uFlag) != 0;
}

// The word has 32 bits, so bits 32 and up of uFlags never match.
bool PlayerStatusMgr::HaveSpecialEffect(uint64_t uFlags) {
    PATCH_SLOT_R(bool, kHaveSpecialEffect_uFlags, uFlags);
    return (static_cast<uint64_t>(m_uSpecialFlag) & uFlags) != 0;
}

// Answers the share already used, as a fraction: 1500 of 6000 ms gives 0.25. It can pass 1 until
// OnUpdate removes the status. A missing status gives -1e9, which no real share can equal.
float PlayerStatusMgr::GetStatusLeftTimePercent(int32_t nStatusID) {
    PATCH_SLOT_R(float, kGetStatusLeftTimePercent, nStatusID);
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus) {
        if (s->nStatusID != nStatusID) continue;
        // A status without a duration has no share of it used up.
        if (s->nDurationTime == 0) return 0.0f;
        return static_cast<float>(ElapsedSince(Now(), s->dwStartTime)) / static_cast<float>(s->nDurationTime);
    }
    return -1e9f;
}

std::vector<UIStatusData> PlayerStatusMgr::GetPlayerVisibleBuff() {
    std::vector<UIStatusData> out;
    if (s_patch.IsPatched(kGetPlayerVisibleBuff)) [[unlikely]] {
        // The patch answers with pointers; their contents are copied and nulls dropped, so both
        // paths return values that outlive the records.
        for (UIStatusData* d : s_patch.Invoke<std::vector<UIStatusData*>>(kGetPlayerVisibleBuff, this))
            if (d) out.push_back(*d);
        return out;
    }
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus) {
        const StatusData* row = RowOf(s);
        if (row == nullptr || row->bShowIcon <= 0) continue;
        out.push_back({s->ID, s->nStatusID, s->sLevel, s->uiOverlap, s->dwStartTime, s->nDurationTime});
    }
    return out;
}

uint32_t PlayerStatusMgr::GetMasterProfessionByID(uint32_t uMasterID) {
    PATCH_SLOT_R(uint32_t, kGetMasterProfessionByID, uMasterID);
    if (uMasterID == 0) return 0;
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientCharacter(uMasterID);
    return unit ? unit->GetProfession() : 0;
}

// True only when the effect is harmful, carries at least one control, and the flags cover each
// control it carries. Harm with silence and slow needs both eResistance_CannotCast and
// eResistance_SpeedDown; with the first alone, the slow test answers false.
bool PlayerStatusMgr::NeedRemoveResistanceType(uint32_t uEffect, uint32_t uRemoveEffectFlag) {
    PATCH_SLOT_R(bool, kNeedRemoveResistanceType, uEffect, uRemoveEffectFlag);
    if ((uEffect & eStatus_Harm) == 0) return false;
    constexpr uint32_t kControls = eStatus_Fixed | eStatus_Silence | eStatus_NoAttack | eStatus_ForceAttack |
                                   eStatus_BeFear | eStatus_Slow;
    if ((uEffect & kControls) == 0) return false;
    // All bits of r must be present, which matters for the combined mask below, where one of the
    // three would not do.
    auto resists = [uRemoveEffectFlag](uint32_t r) { return (uRemoveEffectFlag & r) == r; };
    if ((uEffect & eStatus_NoAttack) && !resists(eResistance_CannotAttack)) return false;
    if ((uEffect & eStatus_Silence) && !resists(eResistance_CannotCast)) return false;
    if ((uEffect & eStatus_Fixed) && !resists(eResistance_CannotMove)) return false;
    if ((uEffect & eStatus_Slow) && !resists(eResistance_SpeedDown)) return false;
    // Forced attack and fear are covered either by the three resistances together or by
    // eResistance_Taunt alone.
    if (uEffect & (eStatus_ForceAttack | eStatus_BeFear)) {
        const bool all = resists(eResistance_CannotAttack | eResistance_CannotCast | eResistance_CannotMove);
        if (!all && !resists(eResistance_Taunt)) return false;
    }
    return true;
}

ClientCharacter* PlayerStatusMgr::getParentPlayer() {
    PATCH_SLOT_R(ClientCharacter*, kGetParentPlayer);
    return m_pParentPlayer;
}

// Reading does not lower the mark; the reader does that through SetStatusDataDirt(false).
bool PlayerStatusMgr::IsStatusDataDirt() {
    PATCH_SLOT_R(bool, kIsStatusDataDirt);
    return m_bStatusDataDirt;
}

void PlayerStatusMgr::SetStatusDataDirt(bool bDirt) {
    PATCH_SLOT(kSetStatusDataDirt, bDirt);
    m_bStatusDataDirt = bDirt;
}

void PlayerStatusMgr::DebugStatusInfo() {
    PATCH_SLOT(kDebugStatusInfo);
    std::string buffs;
    // Each id brings its own leading comma: 101 and 205 print as ",101,205".
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus) {
        buffs += ',';
        buffs += std::to_string(s->nStatusID);
    }
    Logger::LogError("当前角色id:{0},buffs:{1}", m_pParentPlayer ? m_pParentPlayer->ID() : 0u, buffs);
}

// Builds the set that HasClientEffect tests: ids 1, 3 and 33 give 0xA, since 33 folds onto bit 1.
int32_t PlayerStatusMgr::GetClientEffect(const std::vector<int32_t>& iClientEffects) {
    if (s_patch.IsPatched(kGetClientEffect)) [[unlikely]]
        return s_patch.Invoke<int32_t>(kGetClientEffect, iClientEffects);
    uint32_t bits = 0;
    for (int32_t id : iClientEffects) bits |= FlagBit(id);
    return static_cast<int32_t>(bits);
}

bool PlayerStatusMgr::HasClientEffect(int32_t nClientEffect, int32_t eEffect) {
    if (s_patch.IsPatched(kHasClientEffect)) [[unlikely]]
        return s_patch.Invoke<bool>(kHasClientEffect, nClientEffect, eEffect);
    // Ids are taken modulo 32 as when the set was made from a row's list.
    return (static_cast<uint32_t>(nClientEffect) & FlagBit(eEffect)) != 0;
}

void PlayerStatusMgr::SetBindSoundEvent(SPlayerStatusDataOfClient* status, int32_t soundEvent) {
    PATCH_SLOT(kSetBindSoundEvent, status, soundEvent);
}

// A hook for the scripts: the body is only its patch slot, so without a patch the calls from
// OnUpdate and Clear do nothing.
void PlayerStatusMgr::LuaRemoveStatus(uint32_t uPlayerID, int32_t uStatusID, int16_t uStatusLevel,
                                      uint32_t nEffectID, int32_t pSoundEvent) {
    PATCH_SLOT(kLuaRemoveStatus, uPlayerID, uStatusID, uStatusLevel, nEffectID, pSoundEvent);
}

int32_t PlayerStatusMgr::GetIcons(const std::vector<std::string>& vPaths) {
    PATCH_SLOT_R(int32_t, kGetIcons, vPaths);
    return 0;
}

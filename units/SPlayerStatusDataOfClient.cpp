/*
 * Creates, registers, finds and destroys pooled status records. A record comes from ClassObjPool,
 * takes an id from m_idHelp and sits in m_dicCacheData until Destory, through which both
 * DestoryPlayerStatusData overloads and ClearAllData pass. CreateFromSnapshot builds one from a
 * table row and a snapshot entry, turning the time left into a start time. The map and the id
 * source are static, so records of different units share one id space.
 */
#include "units/SPlayerStatusDataOfClient.h"

#include <vector>

#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "net/CSnapShotRecords.h"
#include "units/PlayerStatusMgr.h"

SPlayerStatusDataOfClient* SPlayerStatusDataOfClient::CreatePlayerStatusData() {
    SPlayerStatusDataOfClient* data = ClassObjPool<SPlayerStatusDataOfClient>::Get();
    data->ID = m_idHelp.GetID();
    m_dicCacheData[data->ID] = data;
    return data;
}

SPlayerStatusDataOfClient* SPlayerStatusDataOfClient::GetPlayerStatusData(uint32_t id) {
    auto it = m_dicCacheData.find(id);
    return it == m_dicCacheData.end() ? nullptr : it->second;
}

void SPlayerStatusDataOfClient::DestoryPlayerStatusData(uint32_t id) {
    if (SPlayerStatusDataOfClient* data = GetPlayerStatusData(id)) data->Destory();
}

void SPlayerStatusDataOfClient::DestoryPlayerStatusData(SPlayerStatusDataOfClient* data) {
    if (data) data->Destory();
}

void SPlayerStatusDataOfClient::ClearAllData() {
    m_idHelp.Reset();
    // Taken out first: each Destory unregisters itself, which must not disturb the walk.
    std::vector<SPlayerStatusDataOfClient*> all;
    all.reserve(m_dicCacheData.size());
    for (auto& [id, data] : m_dicCacheData) all.push_back(data);
    m_dicCacheData.clear();
    for (SPlayerStatusDataOfClient* data : all) data->Destory();
}

SPlayerStatusDataOfClient* SPlayerStatusDataOfClient::CreateFromSnapshot(uint32_t nStatusID,
                                                                         const CSnapShotSingleBuf& entry,
                                                                         uint32_t unitID) {
    const StatusData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicStatusListData(
        static_cast<int>(nStatusID), entry.GetLevel());
    // Returning here, before CreatePlayerStatusData, keeps a failed lookup from using up an id or
    // leaving an unfilled record in the map.
    if (row == nullptr) return nullptr;
    // The table's keep time times its count as a 32-bit signed product (wrapping, as the table's
    // own arithmetic does), widened to 64 bits.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(row->dwStatusKeepTime) *
                                                 static_cast<uint32_t>(row->nCounts));
    const uint64_t duration = static_cast<uint64_t>(static_cast<int64_t>(product));
    const uint64_t now = TimeManager::Instance()->m_uAccTime;
    const uint64_t left = entry.GetLastTime();

    SPlayerStatusDataOfClient* data = CreatePlayerStatusData();
    data->nStatusID = static_cast<int32_t>(nStatusID);
    data->sLevel = entry.GetLevel();
    // With a duration of 5000, 3000 left and a clock of 10000, the start becomes 8000, so 2000 ms
    // count as already spent; with 6000 left it would be 10000.
    data->nDurationTime = duration;
    // Started so that exactly `left` ms remain; more time left than the whole duration starts now.
    data->dwStartTime = duration < left ? now : now - (duration - left);
    data->uiOverlap = entry.GetUiOverlap();
    data->uiSourcePlayerID = entry.GetSrcID();
    data->uiTagetPlayerID = unitID;
    return data;
}

// The order matters: holder, effect and id are dealt with while their fields still hold values,
// because OnRelease resets them when the record goes back.
void SPlayerStatusDataOfClient::Destory() {
    if (m_holder) m_holder->ForgetRecord(this);
    // The status effect plays out through its dead clips.
    if (_effect != 0)
        if (CEffectManager* effects = CEffectManager::ExistingInstance())
            effects->SetEffectInstancePlayDead(_effect);
    _effect = 0;
    if (ID != 0) {
        auto it = m_dicCacheData.find(ID);
        // ClearAllData empties the map before destroying the records, so the lookup can find
        // nothing here. The comparison spares an entry that belongs to another record under the
        // same id.
        if (it != m_dicCacheData.end() && it->second == this) m_dicCacheData.erase(it);
        m_idHelp.UnRegister(ID);
    }
    Release();
}

// This clears fields and nothing more: it neither ends an effect nor unregisters, so Destory has
// to do both before Release.
void SPlayerStatusDataOfClient::Reset() {
    ID = 0;
    nStatusID = -1;
    sLevel = -1;
    nClientEffect = 0;
    dwStartTime = 0;
    nDurationTime = 0;
    uiSourcePlayerID = 0;
    uiSrcPlayerProfession = 0;
    szSourcePlayerName.clear();
    uiTagetPlayerID = 0;
    uiOverlap = 0;
    uResistanceType = 0;
    uServerTime = 0;
    pBindSoundEvent = -1;
    _effect = 0;
    isExist = false;
    removeEffect = 0;
    m_holder = nullptr;
}

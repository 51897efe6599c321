// The effects of a unit's statuses: the effect a status shows while it lasts and the one it leaves
// when it ends, where they are placed, and a status effect waiting for its unit's relive.
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigData.h"
#include "core/DataConfigManager.h"
#include "core/PooledRef.h"
#include "effects/CEffectManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/UnitRef.h"

namespace {

// A status effect lasts until it is ended.
constexpr uint32_t kUntilEnded = 0xFFFFFF;

// The table can hold the word null as text, which counts as no effect just like an empty cell.
bool NamesStatusEffect(const std::string& name) {
    return !name.empty() && name != "null";
}

// In the end-effect column it is test.ini that stands for no effect.
bool NamesEndEffect(const std::string& name) {
    return !name.empty() && name != "test.ini";
}

// The registered unit of an id, else the placeholder.
ClientCharacter* UnitOrPlaceholder(uint32_t id) {
    ClientCharacterManager* units = ClientCharacterManager::Instance();
    ClientCharacter* unit = units->GetClientCharacter(id);
    return unit != nullptr ? unit : units->GetErrorPlayer();
}

bool IsPlaceholder(const ClientCharacter* unit) {
    return unit == nullptr || unit->IsErrorPlayer();
}

}  // namespace

// Takes everything needed from the row up front, so that later steps, including a relive callback,
// never go back to the table. A keep time of 3000 with a count of 2 gives a prepare of 6000.
PlayerStatusMgr::StatusEffectLook PlayerStatusMgr::LookOf(const StatusData& row) {
    StatusEffectLook look;
    look.effect = row.strStatusEffect;
    look.endEffect = row.strStatusEffectEnd;
    look.parent = row.nEffectParent;
    // The table's keep time times its count, as the table's own 32-bit arithmetic has it.
    look.prepare = static_cast<int32_t>(static_cast<uint32_t>(row.dwStatusKeepTime) *
                                        static_cast<uint32_t>(row.nCounts));
    look.statusID = row.nStatusID;
    return look;
}

// The script writes its choice into answer, which starts empty and stays so if the query fails. A
// null source is sent as zeros. statusEffect tells the script which kind is asked for: true for
// the lasting effect, false for the end effect.
std::string PlayerStatusMgr::StatusEffectName(ClientCharacter* source, const SPlayerStatusDataOfClient& data,
                                              const std::string& name, int32_t rowStatusID,
                                              bool statusEffect) {
    std::string answer;
    // A skin of the source may show the effect differently; a failed query creates nothing.
    const uint32_t master = source != nullptr ? GetMasterProfessionByID(source->GetMasterID()) : 0;
    CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eGetGoHomeEffect_ChangeStatusBySkinId, answer,
                                       source ? source->GetProfession() : 0u,
                                       source ? source->GetAppearance() : 0u, data.nStatusID, name,
                                       rowStatusID, master, statusEffect, source ? source->ID() : 0u);
    return answer;
}

// Returns the new effect's id without storing it: the caller must put it in data._effect or delete
// it, or nothing can end the effect later. It runs a script, so callers must check afterwards that
// the record is still theirs.
uint32_t PlayerStatusMgr::CreateStatusEffect(SPlayerStatusDataOfClient& data, const StatusEffectLook& look,
                                             uint32_t passedTime, bool forRefresh) {
    if (!NamesStatusEffect(look.effect) || m_pParentPlayer == nullptr) return 0;
    ClientCharacter* source = UnitOrPlaceholder(data.uiSourcePlayerID);
    ClientCharacter* holder = UnitOrPlaceholder(data.uiTagetPlayerID);
    // An effect between two units needs two different registered ones; a status a unit put on
    // itself has equal ids and gets none.
    const bool twoUnits =
        data.uiSourcePlayerID != data.uiTagetPlayerID && !IsPlaceholder(source) && !IsPlaceholder(holder);
    ClientCharacter* from = nullptr;
    ClientCharacter* to = nullptr;
    switch (look.parent) {
        case SCEP_Source:
            from = holder, to = source;
            break;
        case SCEP_Target:
            // Only this placement waits for a relive, and the 0 returned then means that the
            // callback will store the id itself.
            if (m_pParentPlayer->IsDead()) {
                WaitForRelive(data, look, passedTime, forRefresh);
                return 0;
            }
            from = m_pParentPlayer, to = holder;
            break;
        case SCEP_SourceToTarget:
            if (!twoUnits) return 0;
            from = source, to = holder;
            break;
        case SCEP_TargetToScource:
            if (!twoUnits) return 0;
            from = holder, to = source;
            break;
        default:
            return 0;
    }
    // Read before the script runs, because the check after it covers only from and to, not
    // m_pParentPlayer.
    const float scale = m_pParentPlayer->GetEffectScale();
    const UnitRef fromRef(from), toRef(to);
    const std::string name = StatusEffectName(source, data, look.effect, look.statusID, true);
    // The query ran a script: a unit it removed meanwhile is not used.
    if (fromRef.get() != from || toRef.get() != to) return 0;
    return CEffectManager::Instance()->CreateSkillModelEffect(name, from, scale, kUntilEnded, to,
                                                              look.prepare, 0, true, 1, passedTime, true);
}

void PlayerStatusMgr::WaitForRelive(SPlayerStatusDataOfClient& data, const StatusEffectLook& look,
                                    uint32_t passedTime, bool forRefresh) {
    const UnitRef unitRef(m_pParentPlayer);
    const PooledRef<SPlayerStatusDataOfClient> record(&data);
    const int32_t statusID = data.nStatusID;
    // The callback may run long after this call, when unit and record may have gone back to their
    // pools. So it captures checked references and copies instead of raw pointers or this, and
    // finds the manager again through the unit.
    m_pParentPlayer->SetReliveCallback([unitRef, record, look, passedTime, forRefresh, statusID] {
        ClientCharacter* unit = unitRef.get();
        SPlayerStatusDataOfClient* r = record.get();
        if (unit == nullptr || r == nullptr) return;
        PlayerStatusMgr* mgr = unit->GetStatusMgr();
        // Only a record still kept here can end the effect later: one that left shows nothing.
        if (r->m_holder != mgr || !r->isExist) return;
        if (!forRefresh && !mgr->HaveStatus(statusID)) return;
        // If the unit is dead again by now, this call registers a new wait and returns 0.
        const uint32_t id = mgr->CreateStatusEffect(*r, look, passedTime, forRefresh);
        if (id == 0) return;
        // The name query inside the call ran a script that may have removed the record; the new
        // effect would then have no owner to end it, so it is deleted here.
        if (record.get() != r || r->m_holder != mgr) {
            CEffectManager::Instance()->DeleteEffect(id);
            return;
        }
        // The record may have been given another effect during the wait; overwriting its id would
        // leave that one showing with nothing to end it.
        if (r->_effect != 0) CEffectManager::Instance()->DeleteEffect(r->_effect);
        r->_effect = id;
    });
}

// Differs from the status effect in that the id is dropped: the record may be gone by the time the
// effect plays, so nothing here ends it. Placements on one unit pass no second unit and a fly time
// of 0.
void PlayerStatusMgr::CreateEndEffect(const SPlayerStatusDataOfClient& data, const StatusEffectLook& look) {
    if (!NamesEndEffect(look.endEffect) || m_pParentPlayer == nullptr) return;
    ClientCharacter* source = UnitOrPlaceholder(data.uiSourcePlayerID);
    ClientCharacter* holder = UnitOrPlaceholder(data.uiTagetPlayerID);
    const bool twoUnits =
        data.uiSourcePlayerID != data.uiTagetPlayerID && !IsPlaceholder(source) && !IsPlaceholder(holder);
    ClientCharacter* from = nullptr;
    ClientCharacter* to = nullptr;
    uint32_t flyTime = 0;
    switch (look.parent) {
        case SCEP_Source:
            // The end effect would sit on the source itself, so an unregistered source gets none.
            if (IsPlaceholder(source)) return;
            from = source;
            break;
        case SCEP_Target:
            from = holder;
            break;
        case SCEP_SourceToTarget:
            if (!twoUnits) return;
            from = source, to = holder, flyTime = kUntilEnded;
            break;
        case SCEP_TargetToScource:
            if (!twoUnits) return;
            from = holder, to = source, flyTime = kUntilEnded;
            break;
        default:
            return;
    }
    const float scale = m_pParentPlayer->GetEffectScale();
    const UnitRef fromRef(from), toRef(to);
    const std::string name = StatusEffectName(source, data, look.endEffect, look.statusID, false);
    if (fromRef.get() != from || toRef.get() != to) return;
    CEffectManager::Instance()->CreateSkillModelEffect(name, from, scale, flyTime, to, 0, 0, true, 1, 0,
                                                       false);
}

void PlayerStatusMgr::EndStatusEffect(SPlayerStatusDataOfClient& data) {
    const uint32_t id = data._effect;
    // Cleared before the manager is asked, so a second call for the same record does nothing.
    data._effect = 0;
    if (id == 0) return;
    // Does nothing when there is no effect manager, instead of relying on one being there.
    if (CEffectManager* effects = CEffectManager::ExistingInstance()) effects->SetEffectInstancePlayDead(id);
}

void PlayerStatusMgr::RefreshStatusEffect(int32_t nStatusID) {
    PATCH_SLOT(kRefreshStatusEffect, nStatusID);
    SPlayerStatusDataOfClient* data = nullptr;
    for (SPlayerStatusDataOfClient* s : m_vecPlayerStatus)
        if (s->nStatusID == nStatusID) {
            data = s;
            break;
        }
    if (data == nullptr) return;
    const StatusData* row = RowOf(data);
    if (row == nullptr || !NamesStatusEffect(row->strStatusEffect)) return;
    const StatusEffectLook look = LookOf(*row);
    if (data->_effect != 0) CEffectManager::Instance()->DeleteEffect(data->_effect);
    // Cleared at once because the creation below can return 0, and the record would otherwise keep
    // the id of a deleted effect.
    data->_effect = 0;
    const PooledRef<SPlayerStatusDataOfClient> record(data);
    const uint32_t id = CreateStatusEffect(*data, look, 0, true);
    // Also the case of a dead unit, where the relive callback stores the id later.
    if (id == 0) return;
    // The name query ran a script that may have removed the status: its effect goes too.
    if (record.get() != data || data->m_holder != this) {
        CEffectManager::Instance()->DeleteEffect(id);
        return;
    }
    data->_effect = id;
}

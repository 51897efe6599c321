// Statuses of a unit, the client status records by record id, a unit's extra pets, and the main
// role's creation values.
#include <stdexcept>
#include <string>

#include "core/eGameLUAInteractionType.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "lua_api/StatusMainData.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientPet.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace Saroq {

namespace {

// Looks the unit up afresh for every call, since a unit may be gone by the next one. Callers must
// test the result for null.
ClientCharacter* Find(uint32_t id) {
    return ClientCharacterManager::Instance()->GetClientCharacter(id);
}

// The unit's status manager, or null without the unit or the manager.
PlayerStatusMgr* StatusesOf(uint32_t id) {
    ClientCharacter* unit = Find(id);
    return unit != nullptr ? unit->GetStatusMgr() : nullptr;
}

// The status manager of a unit that exists; a unit without one is a script error.
PlayerStatusMgr* NeedStatuses(const char* op, ClientCharacter& unit) {
    PlayerStatusMgr* mgr = unit.GetStatusMgr();
    // op is the name of the script function, so the message points at the failing call, for
    // example "DebugStatusInfo: unit 7 has no status manager".
    if (mgr == nullptr)
        throw std::runtime_error(std::string(op) + ": unit " + std::to_string(unit.ID()) +
                                 " has no status manager");
    return mgr;
}

// id names a status record here, not a unit as in Find; the two kinds of id must not be mixed.
SPlayerStatusDataOfClient* Record(uint32_t id) {
    return SPlayerStatusDataOfClient::GetPlayerStatusData(id);
}

}  // namespace

// False means either that the status is absent or that there is no unit or manager to ask.
bool LuaCallCoreUtil::GetClientCharacter_HasStatus(uint32_t id, int32_t statusID) {
    PlayerStatusMgr* mgr = StatusesOf(id);
    return mgr != nullptr && mgr->HasStatus(statusID);
}
bool LuaCallCoreUtil::GetClientCharacter_HaveSpecialEffect(uint32_t id, uint64_t uFlags) {
    PlayerStatusMgr* mgr = StatusesOf(id);
    return mgr != nullptr && mgr->HaveSpecialEffect(uFlags);
}
int32_t LuaCallCoreUtil::GetClientCharacter_GetStatusOverLap(uint32_t id, int32_t statusID,
                                                             int16_t statusLevel) {
    PlayerStatusMgr* mgr = StatusesOf(id);
    return mgr != nullptr ? mgr->GetStatusOverLap(statusID, statusLevel) : 0;
}
// Stays silent when the unit has no status manager, whereas ClearStatusEffect and DebugStatusInfo
// throw in that case.
void LuaCallCoreUtil::GetClientCharacter_RefreshStatusEffect(uint32_t id, int32_t statusID) {
    if (PlayerStatusMgr* mgr = StatusesOf(id)) mgr->RefreshStatusEffect(statusID);
}
// Three outcomes must stay distinct: no unit gives null, a unit without visible statuses gives an
// empty list, and a unit without a status manager throws.
std::optional<std::vector<std::shared_ptr<UIStatusData>>>
LuaCallCoreUtil::GetClientCharacter_GetPlayerVisibleBuff(uint32_t id) {
    ClientCharacter* unit = Find(id);
    if (unit == nullptr) return std::nullopt;
    std::vector<std::shared_ptr<UIStatusData>> out;
    for (const UIStatusData& d :
         NeedStatuses("GetClientCharacter_GetPlayerVisibleBuff", *unit)->GetPlayerVisibleBuff())
        out.push_back(std::make_shared<UIStatusData>(d));
    return out;
}
void LuaCallCoreUtil::GetClientCharacter_ClearStatusEffect(uint32_t id) {
    if (ClientCharacter* unit = Find(id))
        NeedStatuses("GetClientCharacter_ClearStatusEffect", *unit)->ClearStatusEffect();
}
void LuaCallCoreUtil::DebugStatusInfo(uint32_t id) {
    if (ClientCharacter* unit = Find(id)) NeedStatuses("DebugStatusInfo", *unit)->DebugStatusInfo();
}

// Hands out the record itself, not a copy, and null for an unknown id. The caller does not own it.
SPlayerStatusDataOfClient* LuaCallCoreUtil::GetStateData_Data(uint32_t id) {
    return Record(id);
}
// 0 is returned for an unknown record as well as for a field that holds 0; the number getters
// below share this.
int32_t LuaCallCoreUtil::GetStateData_GetStatusID(uint32_t id) {
    const SPlayerStatusDataOfClient* r = Record(id);
    return r != nullptr ? r->nStatusID : 0;
}
int32_t LuaCallCoreUtil::GetStateData_GetClientEffect(uint32_t id) {
    const SPlayerStatusDataOfClient* r = Record(id);
    return r != nullptr ? r->nClientEffect : 0;
}
// Reads _effect, which is a different field from the nClientEffect returned by
// GetStateData_GetClientEffect.
uint32_t LuaCallCoreUtil::GetStateData_GetEffectID(uint32_t id) {
    const SPlayerStatusDataOfClient* r = Record(id);
    return r != nullptr ? r->_effect : 0;
}
uint64_t LuaCallCoreUtil::GetStateData_GetStartTime(uint32_t id) {
    const SPlayerStatusDataOfClient* r = Record(id);
    return r != nullptr ? r->dwStartTime : 0;
}
// The result is never null: an unknown id gives a freshly made object with its fields untouched.
// What is filled in is a snapshot that does not follow later changes to the record.
std::shared_ptr<UIStatusData> LuaCallCoreUtil::GetStateData_UIStatusData(uint32_t id) {
    auto out = std::make_shared<UIStatusData>();
    if (const SPlayerStatusDataOfClient* r = Record(id)) {
        out->ID = r->ID;
        out->nStatusID = r->nStatusID;
        out->sLevel = r->sLevel;
        out->uiOverlap = r->uiOverlap;
        out->dwStartTime = r->dwStartTime;
        out->nDurationTime = r->nDurationTime;
    }
    return out;
}
std::shared_ptr<StatusMainData> LuaCallCoreUtil::GetStateData_StatusMainData(uint32_t id) {
    auto out = std::make_shared<StatusMainData>();
    if (const SPlayerStatusDataOfClient* r = Record(id)) {
        out->ID = r->ID;
        out->nStatusID = r->nStatusID;
        out->sLevel = r->sLevel;
        out->nClientEffect = r->nClientEffect;
        out->dwStartTime = r->dwStartTime;
        // The duration is not carried over: a record with nDurationTime 5000 shows 5000 in
        // GetStateData_UIStatusData and 0 here. The overlap count is not copied into this object
        // either.
        out->nDurationTime = 0;
        out->uiSourcePlayerID = r->uiSourcePlayerID;
        out->uiSrcPlayerProfession = r->uiSrcPlayerProfession;
        out->uiTagetPlayerID = r->uiTagetPlayerID;
    }
    return out;
}

void LuaCallCoreUtil::CreateOnePet(uint32_t id, const std::string& path, int32_t nTemplateID) {
    if (ClientCharacter* unit = Find(id)) unit->CreateOnePet(path, nTemplateID);
}
// The path alone picks the pet to remove, so a script must keep the path it gave to CreateOnePet;
// the template id is not asked for again.
void LuaCallCoreUtil::DestoryOnePet(uint32_t id, const std::string& path) {
    if (ClientCharacter* unit = Find(id)) unit->DestoryOnePet(path);
}
// The index is passed on unchecked, so its range is a matter for the unit. Null may simply mean
// that the unit was not found.
ClientPet* LuaCallCoreUtil::GetExtraPets(uint32_t id, int32_t index) {
    ClientCharacter* unit = Find(id);
    return unit != nullptr ? unit->GetExtraPets(index) : nullptr;
}
// Unlike the lookups by id, this uses the main role without a null test, so it may be called only
// once that role exists.
void LuaCallCoreUtil::LuaRequireInitRole() {
    ClientCharacterManager::Instance()->GetMainRole()->GetLuaParam(
        static_cast<int>(eGameLUAInteractionType::eCreatePlayer));
}

}  // namespace Saroq

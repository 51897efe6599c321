// Script binding of the unit statuses, status records and pets, and the value record of a
// status's main values.
#include "lua/LuaCallable.h"
#include "lua_api/LuaCallCoreUtilBindParts.h"
#include "lua_api/StatusMainData.h"
#include "units/ClientPet.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace LuaCallCoreUtilBindings {

namespace {
using U = Saroq::LuaCallCoreUtil;
}  // namespace

// Gives scripts the status and pet operations, along with the record that carries a status's main
// values. The record is registered on the environment as a class of its own, while the operations
// are added to the API class passed in by the caller.
void BindStatusClasses(LuaEnv& env) {
    using M = StatusMainData;
    // The LuaClass object is a temporary that lasts only for this statement, so all fields must be
    // chained onto it. Field names are spelled exactly as in the C++ struct, uiTagetPlayerID
    // included, and scripts depend on that spelling.
    LuaClass<M>(env, "StatusMainData")
        .Field("ID", &M::ID)
        .Field("nStatusID", &M::nStatusID)
        .Field("sLevel", &M::sLevel)
        .Field("nClientEffect", &M::nClientEffect)
        .Field("dwStartTime", &M::dwStartTime)
        .Field("nDurationTime", &M::nDurationTime)
        .Field("uiSourcePlayerID", &M::uiSourcePlayerID)
        .Field("uiSrcPlayerProfession", &M::uiSrcPlayerProfession)
        .Field("uiTagetPlayerID", &M::uiTagetPlayerID);
}

void BindStatuses(LuaClass<U>& c) {
    // GetStateData_StatusMainData and GetStateData_GetStatusID are separate entries, so a script
    // can ask for one value without handling the whole record. DestoryOnePet is the name scripts
    // must use as it stands.
    c.Static("GetClientCharacter_HasStatus", &U::GetClientCharacter_HasStatus)
        .Static("GetClientCharacter_HaveSpecialEffect", &U::GetClientCharacter_HaveSpecialEffect)
        .Static("GetClientCharacter_GetStatusOverLap", &U::GetClientCharacter_GetStatusOverLap)
        .Static("GetClientCharacter_RefreshStatusEffect", &U::GetClientCharacter_RefreshStatusEffect)
        .Static("GetClientCharacter_GetPlayerVisibleBuff", &U::GetClientCharacter_GetPlayerVisibleBuff)
        .Static("GetClientCharacter_ClearStatusEffect", &U::GetClientCharacter_ClearStatusEffect)
        .Static("DebugStatusInfo", &U::DebugStatusInfo)
        .Static("GetStateData_Data", &U::GetStateData_Data)
        .Static("GetStateData_GetStatusID", &U::GetStateData_GetStatusID)
        .Static("GetStateData_GetClientEffect", &U::GetStateData_GetClientEffect)
        .Static("GetStateData_GetEffectID", &U::GetStateData_GetEffectID)
        .Static("GetStateData_GetStartTime", &U::GetStateData_GetStartTime)
        .Static("GetStateData_UIStatusData", &U::GetStateData_UIStatusData)
        .Static("GetStateData_StatusMainData", &U::GetStateData_StatusMainData)
        .Static("CreateOnePet", &U::CreateOnePet)
        .Static("DestoryOnePet", &U::DestoryOnePet)
        .Static("GetExtraPets", &U::GetExtraPets)
        .Static("LuaRequireInitRole", &U::LuaRequireInitRole);
}

}  // namespace LuaCallCoreUtilBindings

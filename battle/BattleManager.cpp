#include "battle/BattleManager.h"

#include "lua/LuaObject.h"

#include "core/GamePoolManager.h"
#include "core/LoggerHelper.h"
#include "core/PooledClassObject.h"
#include "core/TimeManager.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

BattleManager::BattleManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void BattleManager::SetGameStartTime(uint32_t time) {
    if (s_patch.IsPatched(kSetGameStartTime)) [[unlikely]]
        return s_patch.Call(kSetGameStartTime, this, time);
    const uint32_t now = TimeManager::Instance()->GetServerTimeMillisU32();
    uBattleStartTime = now - time;
    if (now >= time) CheckGamePassTime();
}

void BattleManager::CheckGamePassTime() {
    if (s_patch.IsPatched(kCheckGamePassTime)) [[unlikely]]
        return s_patch.Call(kCheckGamePassTime, this);
    const uint32_t passed = TimeManager::Instance()->GetServerTimeMillisU32() - uBattleStartTime;
    if (passed > 4999) ClientCharacterManager::Instance();
}

void BattleManager::SetMapID(int32_t mapid) {
    if (s_patch.IsPatched(kSetMapID)) [[unlikely]]
        return s_patch.Call(kSetMapID, this, mapid);
    currentMapID = mapid;
}

bool BattleManager::IsMapNeedSlotMachine() {
    if (s_patch.IsPatched(kIsMapNeedSlotMachine)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsMapNeedSlotMachine, this);
    return currentMapID == MAP_ID_ATH_MATCH7v7 || currentMapID == MAP_ID_ATH_MATCH7v7_AI;
}

int32_t BattleManager::GetPlayerMaxEquipmentCount() {
    if (s_patch.IsPatched(kGetPlayerMaxEquipmentCount)) [[unlikely]]
        return s_patch.Invoke<int32_t>(kGetPlayerMaxEquipmentCount, this);
    return IsMapNeedSlotMachine() ? 8 : 6;
}

void BattleManager::ExitBattle() {
    if (s_patch.IsPatched(kExitBattle)) [[unlikely]]
        return s_patch.Call(kExitBattle, this);
    bConnectBattleServer.store(false);
    IsInGame.store(false);
    IsGameOver.store(false);
    GamePoolManager::Instance()->CleraAllPool();
    ClassObjPoolBase::Dispose();
    LoggerHelper::Instance()->SaveLogFile();
}

}  // namespace Saroq

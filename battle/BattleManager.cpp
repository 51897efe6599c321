/*
 * Hooks the battle's server messages up to their handlers, keeps the battle's start time and map
 * id, and takes the battle down on exit. Registration binds each message id to a member function
 * of this object, so the handlers share its state and reach units, map and camera through the
 * other managers. The start time is kept as a point on the server clock, and later checks subtract
 * it from the current server time. The exit clears the units first, then the map, effects and
 * pools they drew on.
 */
#include "battle/BattleManager.h"

#include "lua/LuaObject.h"

#include "battle/BattleCommonMoveManager.h"
#include "battle/CameraController.h"
#include "battle/GameSceneManager.h"
#include "core/GamePoolManager.h"
#include "core/LoggerHelper.h"
#include "core/PooledClassObject.h"
#include "core/TimeManager.h"
#include "effects/CEffectManager.h"
#include "effects/DynamicCullingSystem.h"
#include "engine/SceneObject.h"
#include "net/ByteStreamBuff.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientCharacterManager.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace Saroq {

BattleManager::BattleManager() {
    // The member defaults are already set here, so a patched constructor starts from start time 0
    // and map id 0.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void BattleManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    SignleBase::addObsever();
    // Starting the battle handlers starts the move handlers with them.
    BattleCommonMoveManager::Instance()->StartUp();
    using H = Callback_NetMessage_Handle;
    AddMsg(MSG_EXITMYSIGHT, H(this, &BattleManager::CallBack_ExitMySight), 0, 1);
    AddMsg(MSG_VIEWRANGECHANGED, H(this, &BattleManager::CallBack_ViewLengthChange), 0, 1);
    AddMsg(MSG_VIEWIGNORESHELTERCHANGED, H(this, &BattleManager::CallBack_ViewBlockChange), 0, 1);
    AddMsg(MSG_NPC_ENTERMYSIGHT, H(this, &BattleManager::CallBack_NpcEnterMySight), 0, 1);
    AddMsg(MSG_BULLET_CHANGEINFO, H(this, &BattleManager::CallBack_BulletChangeInfo), 0, 1);
    AddMsg(MSG_PLAYER_ENTERMYSIGHT, H(this, &BattleManager::CallBack_PlayerEnterMySight), 0, 1);
    AddMsg(MSG_BULLET_SYNCPOS, H(this, &BattleManager::CallBack_BulletSyncPos), 0, 1);
    AddMsg(MSG_BULLET_SYNCDIR, H(this, &BattleManager::CallBack_BulletSyncDir), 0, 1);
    AddMsg(MSG_SAWSOMEONEDEAD, H(this, &BattleManager::CallBack_SawSomeoneDead), 0, 1);
    AddMsg(MSG_S2C_BULLETEXPLODE_NOTIFY, H(this, &BattleManager::CallBack_NotifyBulletExplode), 0, 1);
    AddMsg(MSG_BULLET_NOTIFY_COLLIDE_COLLECT_TAR_ID,
           H(this, &BattleManager::CallBack_OnMsgBulletUpdateCollectTarID), 0, 1);
    AddMsg(MSG_S2C_DISPLAYPLAYERVIEW, H(this, &BattleManager::CallBack_DisplayPlayer), 0, 1);
    AddMsg(MSG_ADD_VIRTUAL_VIEW, H(this, &BattleManager::CallBack_AddVirtualView), 0, 1);
    AddMsg(MSG_UPDATE_VIRTUAL_VIEW, H(this, &BattleManager::CallBack_UpdateVirtualView), 0, 1);
    AddMsg(MSG_DELETE_VIRTUAL_VIEW, H(this, &BattleManager::CallBack_DelVirtualView), 0, 1);
    AddMsg(MSG_S2C_SET_MASK, H(this, &BattleManager::CallBack_SetMask), 0, 1);
    AddMsg(MSG_S2C_SET_MASK_EX, H(this, &BattleManager::CallBack_SetMaskEx), 0, 1);
    AddMsg(MSG_S2C_HERO_IN_OR_OUT_GRASS, H(this, &BattleManager::CallBack_HeroInOrOutGrass), 0, 1);
    AddMsg(MSG_S2C_GameOver, H(this, &BattleManager::CallBack_GameOver), 0, 1);
    Bind();
}

void BattleManager::SetGameStartTime(uint32_t time) {
    PATCH_SLOT(kSetGameStartTime, time);
    const uint32_t now = TimeManager::Instance()->GetServerTimeMillisU32();
    // With the server clock at 100000 and 30000 ms already run, the start is 70000. Unsigned
    // wrap-around is harmless: clock 1000 and time 3000 store 4294965296, and the later
    // subtraction still gives 3000.
    uBattleStartTime = now - time;
    // Skipped when the subtraction above has wrapped.
    if (now >= time) CheckGamePassTime();
}

void BattleManager::CheckGamePassTime() {
    PATCH_SLOT(kCheckGamePassTime);
    const uint32_t passed = TimeManager::Instance()->GetServerTimeMillisU32() - uBattleStartTime;
    if (passed > 4999) ClientCharacterManager::Instance();
}

void BattleManager::SetMapID(int32_t mapid) {
    PATCH_SLOT(kSetMapID, mapid);
    currentMapID = mapid;
}

bool BattleManager::IsMapNeedSlotMachine() {
    PATCH_SLOT_R(bool, kIsMapNeedSlotMachine);
    return currentMapID == MAP_ID_ATH_MATCH7v7 || currentMapID == MAP_ID_ATH_MATCH7v7_AI;
}

int32_t BattleManager::GetPlayerMaxEquipmentCount() {
    PATCH_SLOT_R(int32_t, kGetPlayerMaxEquipmentCount);
    // Maps 323 and 324 give 8; any other id, also the 0 held before SetMapID is called, gives 6.
    return IsMapNeedSlotMachine() ? 8 : 6;
}

void BattleManager::ExitBattle() {
    PATCH_SLOT(kExitBattle);
    bConnectBattleServer.store(false);
    ClientCharacterManager::Instance()->ClearCharacter();
    DynamicCullingSystem::Instance()->ExitBattle();
    GameSceneManager::Instance()->ExitMap();
    // Unlike the Instance() calls around it, this is a plain pointer that may be null, so the exit
    // has to work without a camera.
    if (CameraController* camera = CameraController::Instance) camera->SetFocus(0, false);
    IsInGame.store(false);
    // CallBack_GameOver raises this flag; left set, it would make the next battle look finished
    // from its start.
    IsGameOver.store(false);
    SPlayerStatusDataOfClient::ClearAllData();
    CEffectManager::Instance()->ClearAllEffect();
    // Comes after the units, map and effects are cleared, so whatever they hand back on the way
    // out is emptied too.
    GamePoolManager::Instance()->CleraAllPool();
    ClassObjPoolBase::Dispose();
    LoggerHelper::Instance()->SaveLogFile();
}

}  // namespace Saroq

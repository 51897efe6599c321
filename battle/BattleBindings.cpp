#include "battle/BattleBindings.h"

#include <string>

#include "battle/BattleCGameInterfaceManagerBindings.h"
#include "battle/BattleManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "battle/GameVideoManager.h"
#include "battle/MoveBindings.h"
#include "battle/MoveHandlerBindings.h"
#include "effects/EffectsBindings.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/ByteStreamBuff.h"

namespace BattleBindings {

void Bind(LuaEnv& env) {
    using B = Saroq::BattleManager;
    LuaClass<B>(env, "Saroq.BattleManager")
        .Static("Instance", [] { return B::Instance(); })
        .Method("SetGameStartTime", [](B& b, uint32_t t) { b.SetGameStartTime(t); })
        .Method("CheckGamePassTime", [](B& b) { b.CheckGamePassTime(); })
        .Method("SetMapID", [](B& b, int32_t id) { b.SetMapID(id); })
        .Method("IsMapNeedSlotMachine", [](B& b) { return b.IsMapNeedSlotMachine(); })
        .Method("GetPlayerMaxEquipmentCount", [](B& b) { return b.GetPlayerMaxEquipmentCount(); })
        .Method("ExitBattle", [](B& b) { b.ExitBattle(); })
        .Method("StartUp", [](B& b) { b.StartUp(); })
        // The scripts hand a message buffer by its id.
        .Method("CallBack_DisplayPlayer",
                [](B& b, uint32_t id) { b.CallBack_DisplayPlayer(ByteStreamBuff::GetByteStreamBuff(id)); })
        .Method("CallBack_ExitMySight",
                [](B& b, uint32_t id) { b.CallBack_ExitMySight(ByteStreamBuff::GetByteStreamBuff(id)); })
        .Method("CallBack_ViewBlockChange",
                [](B& b, uint32_t id) { b.CallBack_ViewBlockChange(ByteStreamBuff::GetByteStreamBuff(id)); })
        .Field("uBattleStartTime", &B::uBattleStartTime)
        .StaticProperty(
            "bConnectBattleServer", [] { return B::bConnectBattleServer.load(); },
            [](bool v) { B::bConnectBattleServer.store(v); })
        .StaticProperty(
            "IsInGame", [] { return B::IsInGame.load(); }, [](bool v) { B::IsInGame.store(v); })
        .StaticProperty(
            "IsGameOver", [] { return B::IsGameOver.load(); }, [](bool v) { B::IsGameOver.store(v); })
        .StaticProperty(
            "uSecretKey", [] { return B::uSecretKey.load(); }, [](uint32_t v) { B::uSecretKey.store(v); })
        .StaticField("szServerIPAddr", &B::szServerIPAddr)
        .StaticField("uServerPort", &B::uServerPort)
        .StaticProperty("MAP_ID_ATH_MATCH7v7", [] { return B::MAP_ID_ATH_MATCH7v7; })
        .StaticProperty("MAP_ID_ATH_MATCH7v7_AI", [] { return B::MAP_ID_ATH_MATCH7v7_AI; });

    MoveHandlerBindings::Bind(env);

    using V = Saroq::GameVideoManager;
    LuaClass<V>(env, "Saroq.GameVideoManager")
        .Static("Instance", [] { return V::Instance(); })
        .Method("GetCacheKey", [](V& v) { return v.GetCacheKey(); })
        .Method("ReadCacheData", [](V& v) { v.ReadCacheData(); })
        .Field("strCacheData", &V::strCacheData);

    BattleCGameInterfaceManagerBindings::Bind(env);
    GameSceneManagerBindings::Bind(env);
    MoveBindings::Bind(env);
    EffectsBindings::Bind(env);
}

}  // namespace BattleBindings

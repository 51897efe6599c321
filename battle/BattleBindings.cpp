#include "battle/BattleBindings.h"

#include <string>

#include "battle/BattleCGameInterfaceManagerBindings.h"
#include "battle/BattleManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "battle/GameVideoManager.h"
#include "battle/MoveBindings.h"
#include "battle/MoveHandlerBindings.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"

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
        .Field("uBattleStartTime", &B::uBattleStartTime);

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
}

}  // namespace BattleBindings

/*
 * Registers battle classes with a Lua environment so that scripts can drive them. Bind describes
 * BattleManager and GameVideoManager itself and hands the same environment to the binding modules
 * for move and skill handlers, the interface manager, the scene, movement and effects. A script
 * fetches the object through Instance and calls methods on it; a small lambda behind each method
 * passes the arguments on to native code. Flags and plain fields are not mirrored on the script
 * side: a write from a script lands in the variable that native code reads.
 */
#include "battle/BattleBindings.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleCGameInterfaceManagerBindings.h"
#include "battle/BattleManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "battle/GameVideoManager.h"
#include "battle/MoveBindings.h"
#include "battle/MoveHandlerBindings.h"
#include "battle/SkillHandlerBindings.h"
#include "effects/EffectsBindings.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "net/ByteStreamBuff.h"

namespace BattleBindings {

// A class bound in another module reaches scripts through this function only if that module's Bind
// is called here with the same env.
void Bind(LuaEnv& env) {
    using B = Saroq::BattleManager;
    // The static flags and the key are reached through load and store, so they are bound as
    // properties with a getter and a setter instead of by address like szServerIPAddr. The two map
    // ids get a getter alone, as scripts have no reason to change them. uBattleStartTime is bound
    // as a bare field: writing it stores the number without running SetGameStartTime.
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

    // These modules register their own classes, so changes to the handlers' script names belong
    // there.
    MoveHandlerBindings::Bind(env);
    SkillHandlerBindings::Bind(env);

    using V = Saroq::GameVideoManager;
    // Writing startRecodeID or bOpenAutoRecode runs the same native setter as the method of that
    // purpose, so both routes have the same effect. bDrive looks like a member to scripts but
    // ignores the object and reads or writes one static flag. bMainMsg and strCacheKey have no
    // setter, while currentIndex, passtime and the other fields are written directly with no
    // check.
    LuaClass<V>(env, "Saroq.GameVideoManager")
        .Static("Instance", [] { return V::Instance(); })
        .Method("AddLuaRecodeMsgID",
                [](V& v, std::optional<std::vector<int32_t>> ids, std::optional<std::vector<int32_t>> ids2) {
                    // Either list may be absent. The empty optional is passed on as it is, so
                    // AddLuaRecodeMsgID can tell a missing list from an empty one.
                    v.AddLuaRecodeMsgID(ids, ids2);
                })
        .Method("CheckMsgIDIsValid", [](V& v, int32_t type) { return v.CheckMsgIDIsValid(type); })
        .Method("SetAutoRecodeVideo", [](V& v, bool on) { v.SetAutoRecodeVideo(on); })
        .Method("GetAutoRecodeVideo", [](V& v) { return v.GetAutoRecodeVideo(); })
        .Method("SetStartRecodeID", [](V& v, uint32_t type) { v.SetStartRecodeID(type); })
        .Method("SetRecodeJumpTime", [](V& v, int32_t ms) { v.SetRecodeJumpTime(ms); })
        .Method("SetCacheRecodeMaxCount", [](V& v, int32_t n) { v.SetCacheRecodeMaxCount(n); })
        .Method("SaveGameStateData", [](V& v, const std::string& name) { v.SaveGameStateData(name); })
        .Method("StartWriteCacheFile", [](V& v, const std::string& name) { v.StartWriteCacheFile(name); })
        .Method("Clear", [](V& v) { v.Clear(); })
        .Method("LoadGameStateData", [](V& v, const std::string& name) { v.LoadGameStateData(name); })
        .Method("IsDrive", [](V& v) { return v.IsDrive(); })
        .Method("SetProgress", [](V& v, float f) { v.SetProgress(f); })
        .Method("GetProgress", [](V& v) { return v.GetProgress(); })
        .Method("GetAssetFilePath", [](V& v, const std::string& name) { return v.GetAssetFilePath(name); })
        .Method("GetCacheKey", [](V& v) { return v.GetCacheKey(); })
        .Method("ReadCacheData", [](V& v) { v.ReadCacheData(); })
        .Method("WriteNewCacheData", [](V& v, const std::string& name) { v.WriteNewCacheData(name); })
        .Method("WriteCacheData", [](V& v) { v.WriteCacheData(); })
        .Method("RemoveOneCacheData", [](V& v, const std::string& name) { v.RemoveOneCacheData(name); })
        .Method("IsContainsGameSesion", [](V& v, const std::string& t) { return v.IsContainsGameSesion(t); })
        .Method("OnUpdate", [](V& v, float dt) { v.OnUpdate(dt); })
        .Property(
            "startRecodeID", [](V& v) { return v.startRecodeID(); },
            [](V& v, uint32_t t) { v.SetStartRecodeID(t); })
        .Property("bMainMsg", [](V& v) { return v.bMainMsg(); })
        .Property(
            "bOpenAutoRecode", [](V& v) { return v.bOpenAutoRecode(); },
            [](V& v, bool on) { v.SetAutoRecodeVideo(on); })
        .Property(
            "bDrive", [](V&) { return V::bDrive.load(); }, [](V&, bool b) { V::bDrive.store(b); })
        .Field("currentIndex", &V::currentIndex)
        .Field("totleTime", &V::totleTime)
        .Field("passtime", &V::passtime)
        .Property(
            "jumpMsgIDs", [](V& v) { return std::vector<int32_t>(v.jumpMsgIDs.begin(), v.jumpMsgIDs.end()); },
            [](V& v, const std::vector<int32_t>& ids) {
                // Replaces the whole set; nothing is merged with the old ids. Order and duplicates
                // are lost: assigning 7, 3, 7 reads back as 3, 7. The getter builds a new list
                // each time, so a script that edits the list it got must assign it back for the
                // change to count.
                v.jumpMsgIDs = std::set<int32_t>(ids.begin(), ids.end());
            })
        .Field("jumpTime", &V::jumpTime)
        .Field("nMaxCacheCount", &V::nMaxCacheCount)
        .StaticProperty("strCacheKey", [] { return V::strCacheKey; })
        .Field("strCacheData", &V::strCacheData);

    BattleCGameInterfaceManagerBindings::Bind(env);
    GameSceneManagerBindings::Bind(env);
    MoveBindings::Bind(env);
    EffectsBindings::Bind(env);
}

}  // namespace BattleBindings

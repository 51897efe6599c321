/*
 * Makes three C++ classes reachable from Lua: the frame hub, the Lua host and the language table.
 * Register hands Bind to LuaEnv as an initialiser, and Bind describes one class after another on
 * the environment it is given, keeping no state of its own.
 */
#include "core/StartupBindings.h"

#include "core/GlobalUpdateManager.h"
#include "core/LuaGetLanguageTable.h"
#include "core/LuaManager.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"

namespace StartupBindings {

void Bind(LuaEnv& env) {
    using G = Saroq::GlobalUpdateManager;
    // The quoted names are what scripts use, so odd spellings such as ReloadManger and
    // scoketConnectFail are part of the script interface; changing one here breaks the scripts
    // that use it.
    LuaClass<G>(env, "Saroq.GlobalUpdateManager")
        .Static("Instance", [] { return G::Instance(); })
        .Method("NormalStartGame", &G::NormalStartGame)
        .Method("ReloadGame", &G::ReloadGame)
        .Method("ReloadManger", &G::ReloadManger)
        .Method("SetPause", &G::SetPause)
        .Method("GetPause", &G::GetPause)
        .Method("SetTimeScale", &G::SetTimeScale)
        .Method("GetTimeScale", &G::GetTimeScale)
        .Method("SetIsPingConnect", &G::SetIsPingConnect)
        .Method("OnApplicationLowMemory", &G::OnApplicationLowMemory)
        .Method("OnApplicationQuit", &G::OnApplicationQuit)
        .Property("DeltaTime", &G::DeltaTime)
        .Property("UscaledDeltaTime", &G::UscaledDeltaTime)
        .Field("bOpenLowUpdate", &G::bOpenLowUpdate)
        .Field("scoketConnectFail", &G::scoketConnectFail)
        .Field("timescale", &G::timescale)
        .StaticField("bUpdate", &G::bUpdate);

    // Where a lambda stands in for a member pointer, it fixes what a script can pass:
    // SafeDoString, SafeDoMainString and RecvLuaEvent take one string and give nothing back.
    LuaClass<LuaManager>(env, "LuaManager")
        .Static("Instance", [] { return LuaManager::Instance(); })
        .Method("InitLuaEnv", &LuaManager::InitLuaEnv)
        .Method("SafeDoString", [](LuaManager& m, const std::string& s) { m.SafeDoString(s); })
        .Method("SafeDoMainString", [](LuaManager& m, const std::string& s) { m.SafeDoMainString(s); })
        .Method("StartHotfix", &LuaManager::StartHotfix)
        .Method("StopHotfix", &LuaManager::StopHotfix)
        .Method("LoadScript", &LuaManager::LoadScript)
        .Method("ReloadScript", &LuaManager::ReloadScript)
        .Method("FindRefrenceByCSharp", &LuaManager::FindRefrenceByCSharp)
        .Method("RecvLuaEvent", [](LuaManager& m, const std::string& name) { m.RecvLuaEvent(name); })
        .Static("GetLuaErrorBytes", [] { return LuaManager::GetLuaErrorBytes(); })
        // The loader rewrites its path argument: the chunk name comes back after the bytes.
        .Static("CustomLoader",
                [](const std::string& path, std::string& chunkName) -> std::optional<std::string> {
                    // path is const and the loader needs a string it can change, so it works on
                    // this copy, which then carries the chunk name out.
                    chunkName = path;
                    return LuaManager::CustomLoader(chunkName);
                })
        .ReadOnlyField("HasGameStart", &LuaManager::HasGameStart)
        .ReadOnlyField("AssetbundleName", &LuaManager::AssetbundleName)
        .Field("bAutoGC", &LuaManager::bAutoGC);

    LuaClass<LuaGetLanguageTable>(env, "LuaGetLanguageTable")
        .Method("ResetText", &LuaGetLanguageTable::ResetText)
        .Field("str", &LuaGetLanguageTable::str);
}

void Register() {
    // Without this flag a second call would add the initialiser again, and the same classes would
    // be bound twice.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace StartupBindings

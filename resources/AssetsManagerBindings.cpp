#include "resources/AssetsManagerBindings.h"

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "resources/AssetsManager.h"
#include "resources/LoadSceneInfo.h"

namespace AssetsManagerBindings {

void Bind(LuaEnv& env) {
    using M = Saroq::AssetsManager;
    LuaClass<M>(env, "Saroq.AssetsManager")
        .Static("Instance", [] { return M::Instance(); })
        .Method("DeleteAssets",
                [](M& m, const std::string& p, bool force, bool unload) { m.DeleteAssets(p, force, unload); })
        .Method("DeleteUIAssets", [](M& m, const std::string& p, bool force,
                                     bool unload) { m.DeleteUIAssets(p, force, unload); })
        .Method("UnRegisterLoadAssetCallBack", [](M& m, uint32_t id) { m.UnRegisterLoadAssetCallBack(id); })
        .Method("SetAssetBundleKeepInMemory",
                [](M& m, const std::string& ab, bool keep) { m.SetAssetBundleKeepInMemory(ab, keep); })
        .Method("SetResKeepInMemory",
                [](M& m, const std::string& p, bool keep) { m.SetResKeepInMemory(p, keep); })
        .Method("IsKeepInMemory", [](M& m, const std::string& p) { return m.IsKeepInMemory(p); })
        .Method("PreLoadAssets", [](M& m, const std::string& p, bool load) { m.PreLoadAssets(p, load); })
        .Method("ClearPreLoadAsset", [](M& m) { m.ClearPreLoadAsset(); })
        .Method("IsPreLoadAssets", [](M& m, const std::string& p) { return m.IsPreLoadAssets(p); })
        .Method("GetAssetBundleName",
                [](M& m, const std::string& p) {
                    const std::string* ab = m.GetAssetBundleName(p);
                    return ab ? *ab : std::string();
                })
        .Static("AssetsPathToPathWithoutExtension",
                [](const std::string& p) { return M::AssetsPathToPathWithoutExtension(p); })
        .Method("UnLoadInvalidAsset", [](M& m) { m.UnLoadInvalidAsset(); })
        .Method("OpenAnsyncLoad", [](M& m, bool v) { m.OpenAnsyncLoad(v); })
        .Method("AddLoadError", [](M& m, const std::string& p) { m.AddLoadError(p); })
        .Method("CheckIsNecessary", [](M& m, const std::string& p) { return m.CheckIsNecessary(p); })
        .Method("ClearLoadError", [](M& m, const std::string& p) { m.ClearLoadError(p); })
        .Method("Clear", [](M& m) { m.Clear(); })
        .Method("InitShader", [](M& m) { m.InitShader(); })
        .Method("UnLoadScene", [](M& m, const std::string& s) { m.UnLoadScene(s); })
        .Method("LoadScene",
                [](M& m, const std::string& s, bool battle, std::function<void()> cb, int mode) {
                    m.LoadScene(s, battle, std::move(cb),
                                mode == 1 ? LoadSceneMode::Additive : LoadSceneMode::Single);
                })
        .Method("GetCurLoadScene_Progress", [](M& m) { return m.GetCurLoadSceneInfo()->progress(); })
        .Method("GetCurLoadScene_IsDone", [](M& m) { return m.GetCurLoadSceneInfo()->isDone; });
}

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace AssetsManagerBindings

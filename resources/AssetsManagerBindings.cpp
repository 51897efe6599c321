/*
 * Exposes the asset manager to Lua. Register hands Bind to LuaEnv as an initialiser, and Bind
 * declares the handle types, the scene types, the atlas and model-file bindings and then the
 * manager class itself. The bound lambdas hold no state: they forward to the manager and adapt
 * values on the way, so that a Lua function becomes a C++ action, a missing option takes a
 * default, an engine object is wrapped in LuaEngineObject and an absent result reads as nil.
 */
#include "resources/AssetsManagerBindings.h"

#include <optional>

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "model_format/XFileAssetManagerBindings.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManagerBindings.h"
#include "resources/LoadResultLua.h"
#include "resources/LoadSceneInfo.h"
#include "resources/ResourceBindings.h"

namespace AssetsManagerBindings {

namespace {

using M = Saroq::AssetsManager;

// A script completion (path, asset); nil gives no callback.
Saroq::LoadAssetAction AssetAction(const LuaFunction& fn) {
    // An invalid function becomes an empty action instead of a lambda around it, so code further
    // on can still tell that no callback was given.
    if (!fn.IsValid()) return nullptr;
    // The function is captured by value because the load may complete after the call from Lua has
    // returned, when the parameter reference is gone.
    return [fn](const std::string& path, Object* asset) { fn.Call(path, LuaEngineObject{asset}); };
}
Saroq::InstanceAction InstanceAction(const LuaFunction& fn) {
    // InstantiateGameobject relies on this empty value: it tests its action before calling it, and
    // skips the copy of the loaded object when there is none.
    if (!fn.IsValid()) return nullptr;
    return [fn](SceneObject* obj) { fn.Call(obj); };
}

// The optional arguments let a script stop after the function: LoadAssets(name, fn) runs with
// bCache false, priority 0 and unloadAB true. value_or replaces only a missing value, so an
// explicit false for unloadAB is passed on as false.
uint32_t LoadAssets(M& m, const std::string& name, const LuaFunction& fn, std::optional<bool> bCache,
                    std::optional<int> priority, std::optional<bool> unloadAB) {
    return m.LoadAssets(name, AssetAction(fn), bCache.value_or(false), priority.value_or(0),
                        unloadAB.value_or(true));
}
// Repeats the defaults of LoadAssets in its own body, so a default changed in one of the two must
// be changed in the other if the script calls are to stay alike.
uint32_t LoadUIAssets(M& m, const std::string& name, const LuaFunction& fn, std::optional<bool> bCache,
                      std::optional<int> priority, std::optional<bool> unloadAB) {
    return m.LoadUIAssets(name, AssetAction(fn), bCache.value_or(false), priority.value_or(0),
                          unloadAB.value_or(true));
}

// Declares what a script meets during a scene load: the mode it asks for, the engine's operation
// and the record the manager keeps about the load.
void BindScenes(LuaEnv& env) {
    LuaEnum<LoadSceneMode>(env, "LoadSceneMode")
        .Value("Single", LoadSceneMode::Single)
        .Value("Additive", LoadSceneMode::Additive);
    // The engine owns its scene loads: a script's box reads nil once the load is over and dropped.
    LuaClass<SceneLoadOperation>(env, "SceneLoadOperation")
        .Property("isDone", [](SceneLoadOperation& o) { return o.isDone(); })
        .Property("progress", [](SceneLoadOperation& o) { return o.progress(); })
        .Property(
            "allowSceneActivation", [](SceneLoadOperation& o) { return o.allowSceneActivation; },
            [](SceneLoadOperation& o, bool v) { o.allowSceneActivation = v; });
    using I = Saroq::LoadSceneInfo;
    // LoadScene resets and refills one record held by the manager instead of making a new one. A
    // script that keeps this object therefore sees the state of the latest load, which need not be
    // the one it started.
    LuaClass<I>(env, "Saroq.LoadSceneInfo")
        // nil until a scene load finds the scene's bundle: the record never holds an empty list.
        .Property(
            "dependsABName",
            [](I& i) -> std::optional<std::vector<std::string>> {
                // Both accessors translate between an empty vector and nil, so C++ code can test
                // empty() and never needs an optional.
                if (i.dependsABName.empty()) return std::nullopt;
                return i.dependsABName;
            },
            [](I& i, std::optional<std::vector<std::string>> keys) {
                // Assigning nil and assigning an empty table have the same effect: the vector ends
                // up empty and the getter then answers nil.
                i.dependsABName = keys ? std::move(*keys) : std::vector<std::string>{};
            })
        .Property("asyncOperation",
                  [](I& i) { return i.asyncOperation ? i.asyncOperation->engineOperation() : nullptr; })
        .Field("callBack", &I::callBack)
        .Field("isDone", &I::isDone)
        .Field("sceneName", &I::sceneName)
        .Property("progress", [](I& i) { return i.progress(); });
}

}  // namespace

void Bind(LuaEnv& env) {
    // The handle and scene types are declared ahead of the manager class because its methods use
    // them: LoadScene takes a LoadSceneMode, for example, and GetCurLoadSceneInfo returns the
    // scene record.
    ResourceBindings::BindLoadHandles(env);
    BindScenes(env);
    AtlasManagerBindings::Bind(env);
    XFileAssetManagerBindings::Bind(env);
    // The getter asks the handle on each read, so a script that read the asset before the load
    // finished has to read the property again afterwards.
    LuaClass<Saroq::AssetsAsyncOperation>(env, "Saroq.AssetsAsyncOperation")
        .Base<ActionAsyncOperation>()
        .Property("asset", [](Saroq::AssetsAsyncOperation& o) { return LuaEngineObject{o.asset()}; });

    // The strings below are the names scripts call. A C++ method can be renamed freely as long as
    // its string stays, while a changed string breaks the scripts that use it.
    LuaClass<M>(env, "Saroq.AssetsManager")
        .Static("Instance", [] { return M::Instance(); })
        .StaticProperty("ShaderABName", [] { return M::ShaderABName(); })
        .Method("LoadAssets", &LoadAssets)
        .Method("LoadUIAssets", &LoadUIAssets)
        .Method("LoadAssetsSync", [](M& m, const std::string& name,
                                     bool bCache) { return LuaEngineObject{m.LoadAssetsSync(name, bCache)}; })
        .Method("AsyncLoadAssets", [](M& m, const std::string& name) { return m.AsyncLoadAssets(name); })
        .Method("RegisterLoadCallBack",
                [](M& m, const LuaFunction& fn, bool cache) {
                    // In C++ the type of the action selects the RegisterLoadCallBack overload. A
                    // Lua function carries no such type, so the two overloads need two script
                    // names, and each picks its overload by the adapter it calls.
                    return m.RegisterLoadCallBack(AssetAction(fn), cache);
                })
        .Method("RegisterLoadCallBack_InstanceAction",
                [](M& m, const LuaFunction& fn, bool cache) {
                    return m.RegisterLoadCallBack(InstanceAction(fn), cache);
                })
        .Method("UnRegisterLoadAssetCallBack", [](M& m, uint32_t id) { m.UnRegisterLoadAssetCallBack(id); })
        .Method("DeleteAssets", LuaOverloads([](M& m, const std::string& p) { m.DeleteAssets(p); },
                                             [](M& m, const std::string& p, bool force, bool unload) {
                                                 // The longer form passes force and unload through;
                                                 // the form with only a path leaves both to the
                                                 // manager.
                                                 m.DeleteAssets(p, force, unload);
                                             }))
        .Method("DeleteUIAssets", [](M& m, const std::string& p, bool force,
                                     bool unload) { m.DeleteUIAssets(p, force, unload); })
        .Method("SetAssetBundleKeepInMemory",
                [](M& m, const std::string& ab, bool keep) { m.SetAssetBundleKeepInMemory(ab, keep); })
        .Method("SetResKeepInMemory",
                [](M& m, const std::string& p, bool keep) { m.SetResKeepInMemory(p, keep); })
        .Method("IsKeepInMemory", [](M& m, const std::string& p) { return m.IsKeepInMemory(p); })
        .Method("PreLoadAssets", [](M& m, const std::string& p, bool load) { m.PreLoadAssets(p, load); })
        .Method("ClearPreLoadAsset", [](M& m) { m.ClearPreLoadAsset(); })
        .Method("IsPreLoadAssets", [](M& m, const std::string& p) { return m.IsPreLoadAssets(p); })
        .Method("GetAssetBundleName",
                [](M& m, const std::string& p) -> std::optional<std::string> {
                    // A null pointer means no bundle is known for the path and reads as nil.
                    // Otherwise the string is copied out, so the script's value does not depend on
                    // the manager's storage.
                    const std::string* ab = m.GetAssetBundleName(p);
                    if (!ab) return std::nullopt;
                    return *ab;
                })
        .Method("GetAssetBundleNames",
                [](M& m, const std::string& p, bool withSelf) -> std::optional<std::vector<std::string>> {
                    std::vector<std::string> names;
                    // Failure gives nil and drops whatever was written to names, while a
                    // successful lookup that finds nothing gives an empty table, so a script can
                    // tell the two apart.
                    if (!m.GetAssetBundleNames(p, withSelf, names)) return std::nullopt;
                    return names;
                })
        .Static("AssetsPathToPathWithoutExtension",
                [](const std::string& p) { return M::AssetsPathToPathWithoutExtension(p); })
        .Method("GetShader", [](M& m, const std::string& name) { return m.GetShader(name); })
        .Method("UnLoadInvalidAsset", [](M& m) { m.UnLoadInvalidAsset(); })
        .Method("OpenAnsyncLoad", [](M& m, bool v) { m.OpenAnsyncLoad(v); })
        .Method("AddLoadError", [](M& m, const std::string& p) { m.AddLoadError(p); })
        .Method("CheckIsNecessary", [](M& m, const std::string& p) { return m.CheckIsNecessary(p); })
        .Method("ClearLoadError", [](M& m, const std::string& p) { m.ClearLoadError(p); })
        .Method("Clear", [](M& m) { m.Clear(); })
        .Method("InitShader", [](M& m) { m.InitShader(); })
        .Method("InstantiateGameobject",
                [](M& m, const std::string& name, const LuaFunction& fn, bool bCache, int priority) {
                    // bCache and priority are plain parameters here, so this binding supplies no
                    // defaults for them as LoadAssets does.
                    return m.InstantiateGameobject(name, InstanceAction(fn), bCache, priority);
                })
        .Method("InistanceXFileCallBack",
                [](M& m, SceneObject* source, uint32_t id) { m.InistanceXFileCallBack(source, id); })
        .Method("LoadScene",
                LuaOverloads([](M& m, const std::string& s, LoadSceneMode mode,
                                std::function<void()> cb) { m.LoadScene(s, mode, std::move(cb)); },
                             [](M& m, const std::string& s, bool battle, std::function<void()> cb,
                                LoadSceneMode mode) { m.LoadScene(s, battle, std::move(cb), mode); }))
        .Method("LoadBattleScene",
                [](M& m, const std::string& s, LoadSceneMode mode, std::function<void()> cb) {
                    m.LoadBattleScene(s, mode, std::move(cb));
                })
        .Method("LoadSceneCallBack", [](M& m, SceneLoadOperation& op) { m.LoadSceneCallBack(op); })
        .Method("UnLoadScene", [](M& m, const std::string& s) { m.UnLoadScene(s); })
        .Method("GetCurLoadSceneInfo", [](M& m) { return m.GetCurLoadSceneInfo(); })
        // A replacement of GetCurLoadSceneInfo may answer nil: no scene load, so nothing is
        // left to wait for (progress 1, done).
        .Method("GetCurLoadScene_Progress",
                [](M& m) {
                    Saroq::LoadSceneInfo* i = m.GetCurLoadSceneInfo();
                    return i ? i->progress() : 1.0f;
                })
        .Method("GetCurLoadScene_IsDone", [](M& m) {
            Saroq::LoadSceneInfo* i = m.GetCurLoadSceneInfo();
            return !i || i->isDone;
        });
}

void Register() {
    // Without this flag a second call would hand the initialiser to LuaEnv again, and Bind would
    // be queued twice.
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace AssetsManagerBindings

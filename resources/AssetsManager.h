/*
 * Keeps pooled, reference-counted records on two levels, bundles in loadFinish and assets in
 * m_dicResInfos, both keyed by string. A caller's function is wrapped in a callback object that
 * m_waitBaseCallBack holds under an id, while m_waitLoadResCallBack lists the ids waiting for a
 * load. The private load steps hand the requested name, the bundle name and the unload flag from
 * one to the next, because the bundle and then the asset arrive through functions called later.
 * Scene-object requests and plain asset requests share the id table and differ only in which
 * HandleCallBack they override.
 */
#pragma once
// Turns an asset path into a loaded engine object: finds the path's bundle in the path-to-bundle
// map, fetches the missing dependency bundles and the bundle through the download-and-decode
// queue, loads the asset and answers every callback waiting for the path. Counts references on
// assets and bundles and unloads them at zero unless they stay in memory or are preloaded. Also
// serves synchronous loads from bundles in memory, the shader table, instantiation, scene loads,
// the start-up asset load and a full clear for game reloads. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/IDHelper.h"
#include "core/PooledClassObject.h"
#include "core/SignleMonoBase.h"
#include "engine/AssetBundleManifest.h"
#include "engine/Routine.h"
#include "engine/SceneLoader.h"
#include "engine/Shader.h"
#include "lua/LuaPatch.h"
#include "resources/ResourceAsyncOperation.h"

// A forward declaration is enough because this header only holds the bundle through
// std::shared_ptr. Code that creates or uses a bundle needs the full type.
class AssetBundle;

namespace Saroq {

class LoadSceneInfo;

using LoadAssetAction = std::function<void(const std::string& path, Object* asset)>;
using InstanceAction = std::function<void(SceneObject* obj)>;

// A started asset load that a routine can wait on; asset() is the result once done.
class AssetsAsyncOperation : public ActionAsyncOperation {
public:
    using ActionAsyncOperation::ActionAsyncOperation;
    void Start() override;
    Object* asset() const { return m_asset.get(); }
    // The base part is disposed first, then the reference is dropped. Read asset() before calling
    // this, since afterwards the operation no longer refers to the loaded object.
    void Dispose() override {
        ActionAsyncOperation::Dispose();
        m_asset = nullptr;
    }

private:
    WeakRef<Object> m_asset;
};

// The lookup tables are public and carry no lock. Code that edits them directly must keep related
// ones in step, for example assetsDic with assetsDicOrder, or the waiting ids with their callback
// objects.
class AssetsManager : public SignleMonoBase<AssetsManager> {
    ENGINE_COMPONENT(AssetsManager)

public:
    // State of one bundle, reused through the object pool. OnInit and OnRelease both go through
    // Reset, so a field added here must be cleared there too, or a reused record would start with
    // the previous bundle's value.
    struct AssetBundleInfo : PooledClassObject {
        enum class ABType : int32_t { None = 0, Asset = 1, Scene = 2 };

        std::string sABName;
        int nReferenceCount = 0;
        // Shared ownership: letting go of this pointer destroys the bundle only if no other
        // holder, such as an entry in m_abandonedBundles, still has it.
        std::shared_ptr<AssetBundle> assetBundle;
        bool bIsDone = false;
        bool bIsKeepMemory = false;
        ABType aBType = ABType::Asset;

        static AssetBundleInfo* Get(const std::string& abName, std::shared_ptr<AssetBundle> bundle);
        void InitData(const std::string& abName, std::shared_ptr<AssetBundle> bundle);
        void OnRelease() override { Reset(); }
        void OnInit() override { Reset(); }
        // The result comes back in two parts, the object and the ok flag. LoadAssetAsync passes
        // the same pair to its callback, while LoadAssetByName gives the pointer alone.
        Object* LoadAsset(const std::string& assetName, bool& ok);
        void LoadAssetAsync(const std::string& assetName, std::function<void(Object*, bool)> callback);
        Object* LoadAssetByName(const std::string& assetName);
        std::vector<Object*> LoadAllAssets();
        // Only counts up, by one per call and without looking at bIsDone or assetBundle. Each call
        // therefore needs a matching release elsewhere, or the count stays above zero.
        void RefreshReferenceCount() { ++nReferenceCount; }
        // The flag order here is bUnload, then force, the reverse of ResInfo::UnLoadAsset. Both
        // are bool, so swapped arguments compile silently.
        void UnLoadAsset(bool bUnload, bool force);
        // Ends the use of this record by calling Release rather than deleting it. Remove pointers
        // to it, such as the one in loadFinish, because the pool may hand the same object out for
        // another bundle.
        void Destory() { Release(); }

    private:
        void Reset();
    };

    // State of one loaded asset, pooled like AssetBundleInfo and cleared by Reset at both ends of
    // its use. It keeps the bundle name next to the asset path, so the owning bundle can be found
    // from the record alone.
    struct ResInfo : PooledClassObject {
        WeakRef<Object> resObj;
        bool bIsKeepMemory = false;
        std::string resPath;
        std::string abName;
        int nReferenceCount = 0;

        static ResInfo* Get(const std::string& name, Object* obj, const std::string& abname);
        void OnRelease() override { Reset(); }
        void OnInit() override { Reset(); }
        // Counts a reference only when bcache is true: from 0, two calls with true and one with
        // false leave 2. The count rises before the object is read, so a call that returns null
        // has still been counted.
        Object* GetResObj(bool bcache) {
            if (bcache) ++nReferenceCount;
            return resObj.get();
        }
        // Passes both flags on unchanged, in the order isForce, bUnload.
        void DeleteReferenceInfo(bool isForce, bool bUnload) { UnLoadAsset(isForce, bUnload); }
        void UnLoadAsset(bool isForce, bool bUnload);

    private:
        void Reset();
    };

    // Common base that lets one table hold both kinds of callback. Both HandleCallBack overloads
    // do nothing by default and each subclass overrides one, so answering a callback with the
    // wrong overload is silently ignored.
    class BaseCallBack {
    public:
        BaseCallBack(uint32_t id, bool cache) : m_ID(id), m_bCache(cache) {}
        virtual ~BaseCallBack() = default;
        uint32_t ID() const { return m_ID; }
        bool bCache() const { return m_bCache; }
        virtual void ResetCallBack();
        virtual void HandleCallBack(SceneObject* asset) {}
        virtual void HandleCallBack(const std::string& path, Object* asset) {}

    protected:
        uint32_t m_ID;
        bool m_bCache;
    };
    class LoadAssetCallBack : public BaseCallBack {
    public:
        LoadAssetCallBack(uint32_t id, LoadAssetAction a, bool cache)
            : BaseCallBack(id, cache), action(std::move(a)) {}
        void ResetCallBack() override {
            BaseCallBack::ResetCallBack();
            // Dropping the function also frees whatever it captured. An empty std::function throws
            // std::bad_function_call when called, so action must be tested before use after a
            // reset.
            action = nullptr;
        }
        void HandleCallBack(const std::string& path, Object* asset) override;
        LoadAssetAction action;
    };
    class InstanceGameObjCallBack : public BaseCallBack {
    public:
        InstanceGameObjCallBack(uint32_t id, InstanceAction a, bool cache)
            : BaseCallBack(id, cache), action(std::move(a)) {}
        void ResetCallBack() override {
            BaseCallBack::ResetCallBack();
            action = nullptr;
        }
        // Overriding one overload hides the other by name in this class. Call through a
        // BaseCallBack pointer or reference when both forms must be reachable.
        void HandleCallBack(SceneObject* asset) override;
        InstanceAction action;
    };

    // Hot-patch replacement slots of the operations the scripts may replace.
    enum PatchOp {
        // The entries follow the order of the operation names in s_patch: kCtor is 0 and goes with
        // ".ctor", kLoadAssets is 1 and goes with "LoadAssets". Insert, remove or move an
        // operation at the same position in both lists, or later entries pair with the wrong name.
        kCtor,
        kLoadAssets,
        kLoadUIAssets,
        kLoadAssetsSync,
        kUnRegisterLoadAssetCallBack,
        kDeleteAssets,
        kDeleteUIAssets,
        kSetAssetBundleKeepInMemory,
        kSetResKeepInMemory,
        kIsKeepInMemory,
        kPreLoadAssets,
        kClearPreLoadAsset,
        kIsPreLoadAssets,
        kGetShader,
        kUnLoadInvalidAsset,
        kOpenAnsyncLoad,
        kAddLoadError,
        kCheckIsNecessary,
        kClearLoadError,
        kClear,
        kInitShader,
        kInstantiateGameobject,
        kInistanceXFileCallBack,
        kUnLoadScene,
        kInitAsste,
        // This slot is for the LoadAssetAction overload and pairs with the plain name
        // "RegisterLoadCallBack"; the next one is for the InstanceAction overload.
        kRegisterLoadCallBackAsset,
        kRegisterLoadCallBackInstance,
        kAsyncLoadAssets,
        kLoadScene,
        kLoadSceneMode,
        kLoadBattleScene,
        kLoadSceneCallBack,
        kGetCurLoadSceneInfo,
        kGetAssetBundleName,
        kGetAssetBundleNames,
        kDeleteAssetsName,
        kAssetsPathToPathWithoutExtension,
        kUnLoadAssetBundle,
        kLoadAssetBundleCallBack,
        kLoadAssetBundleCallBack_R
    };
    // Overloads carry distinct names: "RegisterLoadCallBack_InstanceAction" is the scene-object
    // form, "LoadScene_mode" the three-argument form, "DeleteAssets_fileName" the one-argument form.
    static inline LuaPatchTableOf s_patch{"Saroq.AssetsManager",
                                          ".ctor",
                                          "LoadAssets",
                                          "LoadUIAssets",
                                          "LoadAssetsSync",
                                          "UnRegisterLoadAssetCallBack",
                                          "DeleteAssets",
                                          "DeleteUIAssets",
                                          "SetAssetBundleKeepInMemory",
                                          "SetResKeepInMemory",
                                          "IsKeepInMemory",
                                          "PreLoadAssets",
                                          "ClearPreLoadAsset",
                                          "IsPreLoadAssets",
                                          "GetShader",
                                          "UnLoadInvalidAsset",
                                          "OpenAnsyncLoad",
                                          "AddLoadError",
                                          "CheckIsNecessary",
                                          "ClearLoadError",
                                          "Clear",
                                          "InitShader",
                                          "InstantiateGameobject",
                                          "InistanceXFileCallBack",
                                          "UnLoadScene",
                                          "InitAsste",
                                          "RegisterLoadCallBack",
                                          "RegisterLoadCallBack_InstanceAction",
                                          "AsyncLoadAssets",
                                          "LoadScene",
                                          "LoadScene_mode",
                                          "LoadBattleScene",
                                          "LoadSceneCallBack",
                                          "GetCurLoadSceneInfo",
                                          "GetAssetBundleName",
                                          "GetAssetBundleNames",
                                          "DeleteAssets_fileName",
                                          "AssetsPathToPathWithoutExtension",
                                          "UnLoadAssetBundle",
                                          "LoadAssetBundleCallBack",
                                          "LoadAssetBundleCallBack_R"};

    AssetsManager();
    ~AssetsManager() override;
    void Init() override;

    static std::string ShaderABName();

    // Asynchronous loads; the result is the callback's id, or 0 (see docs/bundles.md).
    uint32_t LoadAssets(const std::string& name, LoadAssetAction callback, bool bCache = false,
                        int priority = 0, bool unloadAB = true);
    uint32_t LoadUIAssets(const std::string& name, LoadAssetAction callback, bool bCache = false,
                          int priority = 0, bool unloadAB = true);
    Object* LoadAssetsSync(const std::string& name, bool bCache);
    template <class T>
    T* LoadAssetByFilePath(const std::string& abName, const std::string& filepath) {
        // Gives null both when nothing was loaded and when the object is not a T, so the caller
        // cannot tell the two apart. A failed cast does not undo the load.
        return dynamic_cast<T*>(LoadObjectByFilePath(abName, filepath));
    }
    template <class T>
    std::vector<T*> LoadAllAssetByFilePath(const std::string& abName) {
        // Holds only the objects that cast to T; nulls and other types are skipped. If a bundle
        // yields three objects and two are of type T, the result has two entries, so an index here
        // need not match the position in the full list.
        std::vector<T*> out;
        for (Object* o : LoadAllObjectsByFilePath(abName))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    Object* LoadObjectByFilePath(const std::string& abName, const std::string& filepath);
    std::vector<Object*> LoadAllObjectsByFilePath(const std::string& abName);
    std::shared_ptr<AssetsAsyncOperation> AsyncLoadAssets(const std::string& name);

    uint32_t RegisterLoadCallBack(LoadAssetAction callback, bool cache);
    // The overload is chosen by what the callable accepts: one SceneObject pointer selects this
    // form, a path and an object the other. A bare nullptr fits both and does not compile without
    // an explicit type.
    uint32_t RegisterLoadCallBack(InstanceAction callback, bool cache);
    void UnRegisterLoadAssetCallBack(uint32_t id);

    void DeleteAssets(const std::string& fileName);
    // Here isForce comes before bUnload, as in ResInfo but not as in AssetBundleInfo::UnLoadAsset.
    void DeleteAssets(const std::string& fileName, bool isForce, bool bUnload);
    void DeleteUIAssets(const std::string& fileName, bool isForce, bool bUnload);

    // Expects a bundle name, whereas SetResKeepInMemory expects an asset path. Both are plain
    // strings, so the compiler cannot catch a mix-up.
    void SetAssetBundleKeepInMemory(const std::string& abName, bool isKeep);
    void SetResKeepInMemory(const std::string& filePath, bool isKeep);
    bool IsKeepInMemory(const std::string& path) const;

    void PreLoadAssets(const std::string& assetpath, bool needload);
    void ClearPreLoadAsset();
    bool IsPreLoadAssets(const std::string& path) const;

    // The bundle of the path, or null when the map has none.
    const std::string* GetAssetBundleName(const std::string& assetName) const;
    // Null (false) when the path is not in the map.
    bool GetAssetBundleNames(const std::string& fileName, bool bIncludeSelf,
                             std::vector<std::string>& out) const;
    static std::string AssetsPathToPathWithoutExtension(const std::string& path);
    Shader* GetShader(const std::string& shadername) const;
    void UnLoadInvalidAsset();
    void OpenAnsyncLoad(bool value);
    void AddLoadError(const std::string& path);
    bool CheckIsNecessary(const std::string& path) const;
    void ClearLoadError(const std::string& path);
    void Clear();

    // Start-up load and shader set-up.
    Routine InitAsste();
    void InitShader();

    // Instantiation and scenes.
    uint32_t InstantiateGameobject(const std::string& name, InstanceAction callback, bool bCache = false,
                                   int priority = 0);
    // The id ties the source object to the request it answers, so it must be the one under which
    // the instance callback was registered.
    void InistanceXFileCallBack(SceneObject* sourceObj, uint32_t id);
    void LoadScene(const std::string& sceneName, bool isBattle, std::function<void()> loadSceneCallBack,
                   LoadSceneMode loadSceneMode);
    // Takes the mode before the callback and has no battle flag, while the four-argument form
    // takes the flag second and the mode last.
    void LoadScene(const std::string& sceneName, LoadSceneMode mode, std::function<void()> callBack);
    void LoadBattleScene(const std::string& sceneName, LoadSceneMode mode, std::function<void()> callBack);
    void LoadSceneCallBack(SceneLoadOperation& operation);
    void UnLoadScene(const std::string& sceneName);
    LoadSceneInfo* GetCurLoadSceneInfo() const;
    // The engine operation of the current scene load (its allow-activation flag), or null.
    SceneLoadOperation* CurrentSceneOperation() const;
    static std::string ScenePath(const std::string& sceneName);

    // Fields, in the documented order.
    WeakRef<AssetBundleManifest> manifest;
    // Maps an asset path to its bundle name. Iteration order of this container is unspecified, so
    // walk assetsDicOrder where the order matters.
    std::unordered_map<std::string, std::string> assetsDic;
    // Holds plain pointers to pooled records, so erasing an entry does not release its record, and
    // releasing a record does not erase its entry. Both steps are needed.
    std::unordered_map<std::string, AssetBundleInfo*> loadFinish;
    std::unordered_map<std::string, ResInfo*> m_dicResInfos;
    // Several ids can wait under one key, so a single load can answer them all: with ids 5 and 6
    // listed, both callbacks are looked up in m_waitBaseCallBack.
    std::unordered_map<std::string, std::vector<uint32_t>> m_waitLoadResCallBack;
    // An id of 0 must not reach a callback, since callers could not tell it from the 0 that
    // LoadAssets can return.
    IDHelper m_idHelper{0xFFFF};
    std::unordered_map<uint32_t, std::shared_ptr<BaseCallBack>> m_waitBaseCallBack;
    std::set<std::string> lstKeepInMemory;
    // Weak references, so an entry may outlive its scene object. Check for null before using one.
    std::vector<WeakRef<SceneObject>> cloneObjs;
    bool bOpenAnsyncLoad = true;
    std::map<std::string, WeakRef<Shader>> m_allshaders;
    std::set<std::string> m_lstPreLoadAssets;
    // GetCurLoadSceneInfo returns a plain pointer, which does not keep this record alive. Do not
    // hold on to it across scene loads.
    std::shared_ptr<LoadSceneInfo> currentSceneInfo;
    std::unordered_map<std::string, int> m_resLoadError;

    // Insertion order of assetsDic, so that walks over the map are repeatable.
    std::vector<std::string> assetsDicOrder;
    // Add paths through this method rather than writing to assetsDic directly; a path missing from
    // assetsDicOrder would be left out of ordered walks.
    void AddAssetsDic(const std::string& path, const std::string& abName);

private:
    // The bundle's dependencies from the manifest: each at most once, never the bundle itself.
    std::vector<std::string> Dependencies(const std::string& abName) const;
    void StartLoad(const std::string& name, const std::string& key, int priority, bool unloadAB);
    void BundleStep(const std::string& name, const std::string& abName, int priority, bool unloadAB);
    void LoadAssetBundleCallBack(const std::string& name, const std::string& abName,
                                 const std::string& assetName, bool unloadAB);
    // The asset and ok parameters match what AssetBundleInfo::LoadAssetAsync passes to its
    // callback; name, abName and unloadAB carry the request's context across the wait.
    void LoadAssetBundleCallBack_R(const std::string& name, const std::string& abName, Object* asset, bool ok,
                                   bool unloadAB);
    // The bundle is delivered through done, not as a return value. Code after the call must not
    // assume that the bundle is already there.
    void FetchBundle(const std::string& abName, int priority,
                     std::function<void(std::shared_ptr<AssetBundle>)> done);
    void UnLoadAssetBundle(const std::string& fileName, bool bUnload);
    void RemoveBundle(AssetBundleInfo* info);
    static std::string AssetNameInBundle(const std::string& key);
    friend struct AssetBundleInfo;
    friend struct ResInfo;

    Routine PatchedInitAsste();
    Routine InitAssteBuiltIn();
    // Holds the bundle name a replacement of GetAssetBundleName answered, for the pointer result.
    mutable std::string m_patchedBundleName;

    // The engine scene loads started by LoadScene, to hand a replacement of LoadSceneCallBack the
    // shared operation.
    std::vector<std::weak_ptr<SceneLoadOperation>> m_sceneLoads;

    uint64_t m_fetchSerial = 0;
    // Each entry shares ownership, so a bundle listed here stays alive until its entry is removed,
    // even if no AssetBundleInfo refers to it.
    std::vector<std::shared_ptr<AssetBundle>> m_abandonedBundles;
};

}  // namespace Saroq

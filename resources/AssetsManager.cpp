/*
 * Loads assets out of asset bundles and counts references so that a bundle can close after its
 * last user. A request finds its bundle through assetsDic, waits in m_waitLoadResCallBack while
 * missing dependencies and then the bundle are fetched, and ends in LoadAssetBundleCallBack_R,
 * which records the object and answers the callbacks. A ResInfo counts the users of an object, an
 * AssetBundleInfo the loads that rely on a bundle. DeleteAssets lowers the first count and, at
 * zero, UnLoadAssetBundle lowers the second for the bundle and its dependencies. assetsDic has to
 * be filled before loading.
 */
#include "resources/AssetsManager.h"
#include "lua/LuaCallable.h"
#include "lua/LuaObject.h"

#include <algorithm>

#include "core/ClassObjPool.h"
#include "core/Logger.h"
#include "core/TimeEventControl.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "resources/AtlasManager.h"
#include "resources/BundleEngineBinding.h"
#include "resources/Config.h"
#include "resources/LoadManager.h"
#include "resources/LoadResultLua.h"
#include "resources/LoadSceneInfo.h"

namespace Saroq {

namespace {
const char* const kBadIdText = "代码有严重错误！！！";

bool StartsWith(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Records.

AssetsManager::AssetBundleInfo* AssetsManager::AssetBundleInfo::Get(const std::string& abName,
                                                                    std::shared_ptr<AssetBundle> bundle) {
    // The count starts at 0; the load that asked for the bundle adds its own reference afterwards.
    // The bundle may be null after a failed fetch: the record is made all the same, and LoadAsset
    // then reports the failure.
    AssetBundleInfo* info = ClassObjPool<AssetBundleInfo>::Get();
    info->InitData(abName, std::move(bundle));
    return info;
}

void AssetsManager::AssetBundleInfo::Reset() {
    nReferenceCount = 0;
    assetBundle.reset();
    bIsDone = false;
    bIsKeepMemory = false;
    sABName.clear();
    aBType = ABType::Asset;
}

void AssetsManager::AssetBundleInfo::InitData(const std::string& abName,
                                              std::shared_ptr<AssetBundle> bundle) {
    sABName = abName;
    nReferenceCount = 0;
    assetBundle = std::move(bundle);
    aBType = StartsWith(abName, "scene/") ? ABType::Scene : ABType::Asset;
    // Picks up a keep request made before the bundle was loaded; SetAssetBundleKeepInMemory stores
    // such names in lstKeepInMemory.
    bIsKeepMemory = AssetsManager::Instance()->lstKeepInMemory.count(abName) != 0;
}

// Counts the reference before anything can fail, so a failed load still owes one release;
// LoadAssetBundleCallBack_R pays it through UnLoadAssetBundle before a retry. ok separates two
// kinds of null: a scene bundle gives null with ok true, a missing or unloaded bundle gives null
// with ok false. Whatever loadAsset returns counts as ok, a null included.
Object* AssetsManager::AssetBundleInfo::LoadAsset(const std::string& assetName, bool& ok) {
    ++nReferenceCount;
    ok = true;
    if (aBType == ABType::Scene) return nullptr;
    const std::string name = AtlasManager::GetLowAtlasAssetBundleName(assetName);
    if (!assetBundle || assetBundle->isUnloaded()) {
        Logger::LogError("load assetbundle error: assetbundleName:" + sABName + " assetname:" + name);
        ok = false;
        return nullptr;
    }
    return assetBundle->loadAsset(name);
}

void AssetsManager::AssetBundleInfo::LoadAssetAsync(const std::string& assetName,
                                                    std::function<void(Object*, bool)> callback) {
    ++nReferenceCount;
    if (aBType == ABType::Scene) {
        callback(nullptr, true);
        return;
    }
    const std::string name = AtlasManager::GetLowAtlasAssetBundleName(assetName);
    if (!assetBundle || assetBundle->isUnloaded()) {
        Logger::LogError("load assetbundle async error: assetbundleName:" + sABName + " assetname:" + name);
        callback(nullptr, false);
        return;
    }
    assetBundle->loadAssetAsync(name, [callback](Object* o) { callback(o, true); });
}

Object* AssetsManager::AssetBundleInfo::LoadAssetByName(const std::string& assetName) {
    ++nReferenceCount;
    if (aBType == ABType::Scene) return nullptr;
    if (!assetBundle || assetBundle->isUnloaded()) {
        Logger::LogError("load assetbundle error: assetbundleName:" + sABName + " assetname:" + assetName);
        return nullptr;
    }
    return assetBundle->loadAsset(assetName);
}

std::vector<Object*> AssetsManager::AssetBundleInfo::LoadAllAssets() {
    ++nReferenceCount;
    if (!assetBundle || assetBundle->isUnloaded()) {
        Logger::LogError("load assetbundle error: assetbundleName:" + sABName);
        return {};
    }
    return assetBundle->loadAllAssets();
}

// Gives back one reference and closes the bundle at zero: a count of 2 falls to 1 and returns, the
// next call reaches 0 and unloads. force skips the count but not the protection below.
// RemoveBundle hands the record back to the pool, so a pointer to it must not be used after a call
// that unloads.
void AssetsManager::AssetBundleInfo::UnLoadAsset(bool bUnload, bool force) {
    --nReferenceCount;
    if (!force && nReferenceCount > 0) return;
    // A surplus release could leave the count below zero; a protected record that stays has to
    // start again from 0.
    nReferenceCount = 0;
    AssetsManager* m = AssetsManager::Instance();
    // A kept or preloaded bundle stays listed at count 0 with its bundle open; a later unload
    // closes it once the protection is gone.
    if (bIsKeepMemory || m->m_lstPreLoadAssets.count(sABName)) return;
    if (assetBundle) assetBundle->unload(bUnload);
    assetBundle.reset();
    m->RemoveBundle(this);
}

AssetsManager::ResInfo* AssetsManager::ResInfo::Get(const std::string& name, Object* obj,
                                                    const std::string& abname) {
    ResInfo* info = ClassObjPool<ResInfo>::Get();
    info->resPath = name;
    info->resObj = obj;
    info->abName = abname;
    return info;
}

void AssetsManager::ResInfo::Reset() {
    resObj = nullptr;
    bIsKeepMemory = false;
    nReferenceCount = 0;
    resPath.clear();
    abName.clear();
}

// Lowers the count without going below 0 and, at 0 or when forced, drops the record and gives back
// the bundle references of its load. A kept resource stays even when forced.
void AssetsManager::ResInfo::UnLoadAsset(bool isForce, bool bUnload) {
    nReferenceCount = isForce ? 0 : std::max(0, nReferenceCount - 1);
    if (bIsKeepMemory || !(isForce || nReferenceCount == 0)) return;
    // Release gives the record up for reuse and Reset empties resPath, so the path is copied first
    // for the map and for UnLoadAssetBundle.
    const std::string path = resPath;
    AssetsManager* m = AssetsManager::Instance();
    auto it = m->m_dicResInfos.find(path);
    if (it != m->m_dicResInfos.end() && it->second == this) m->m_dicResInfos.erase(it);
    Release();
    m->UnLoadAssetBundle(path, bUnload);
}

// Unregistering drops the map's shared pointer to this callback, so the caller has to hold another
// one: m_ID is still written afterwards. A second call does nothing, as m_ID is 0 by then.
// isCreate is asked before Instance so that a late reset does not reach for a manager that is
// gone.
void AssetsManager::BaseCallBack::ResetCallBack() {
    if (m_ID != 0 && AssetsManager::isCreate()) AssetsManager::Instance()->UnRegisterLoadAssetCallBack(m_ID);
    m_ID = 0;
}

void AssetsManager::LoadAssetCallBack::HandleCallBack(const std::string& path, Object* asset) {
    LoadAssetAction a = action;
    if (a) a(path, asset);
    ResetCallBack();
}

void AssetsManager::InstanceGameObjCallBack::HandleCallBack(SceneObject* asset) {
    InstanceAction a = action;
    if (a) a(asset);
    ResetCallBack();
}

// The operation must be owned by a shared pointer before Start, or weak_from_this is empty and the
// answer is dropped. The answer may come inside this call, when the path is already recorded or
// unknown. Holding only a weak reference lets an operation that nobody waits for go away before
// its load ends.
void AssetsAsyncOperation::Start() {
    AssetsManager::Instance()->LoadAssets(
        path,
        [this, keep = weak_from_this()](const std::string& p, Object* asset) {
            auto self = keep.lock();
            if (!self) return;
            m_asset = asset;
            OnFinished(p, asset ? LoadValue::Made(asset, "asset") : nullptr);
        },
        false, 10, false);
}

// ---------------------------------------------------------------------------------------------
// Manager.

AssetsManager::AssetsManager() : currentSceneInfo(std::make_shared<LoadSceneInfo>()) {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}
AssetsManager::~AssetsManager() {
    // The records go back to their pools; the bundles close with their last holder.
    for (auto& [n, info] : loadFinish) info->Destory();
    for (auto& [p, r] : m_dicResInfos) r->Release();
    loadFinish.clear();
    m_dicResInfos.clear();
    if (AssetBundleManifest* m = manifest.get()) AssetBundle::holdAsset(m, false);
}

void AssetsManager::Init() {
    BundleEngineBinding::Install();
}

std::string AssetsManager::ShaderABName() {
    return "shader/shader" + Config::abExName;
}

// Only lower-cases A to Z; despite the name the extension stays: "UI/Main.Prefab" becomes
// "ui/main.prefab". assetsDic is searched in this form, so AddAssetsDic needs paths that are
// already lower case.
std::string AssetsManager::AssetsPathToPathWithoutExtension(const std::string& path) {
    if (s_patch.IsPatched(kAssetsPathToPathWithoutExtension)) [[unlikely]]
        return s_patch.Invoke<std::string>(kAssetsPathToPathWithoutExtension, path);
    std::string out = path;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A dot marks a path with an extension: "ui/main.prefab" becomes "assets/ui/main.prefab", while
// "main" stays as it is.
std::string AssetsManager::AssetNameInBundle(const std::string& key) {
    return key.find('.') == std::string::npos ? key : "assets/" + key;
}

void AssetsManager::AddAssetsDic(const std::string& path, const std::string& abName) {
    if (assetsDic.emplace(path, abName).second) assetsDicOrder.push_back(path);
}

std::vector<std::string> AssetsManager::Dependencies(const std::string& abName) const {
    std::vector<std::string> out;
    AssetBundleManifest* m = manifest.get();
    if (!m) return out;
    // A damaged manifest may list a bundle among its own dependencies (a cycle) or twice; counting
    // such a bundle twice would release it while it is still in use.
    for (std::string& d : m->getAllDependencies(abName)) {
        if (d != abName && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(std::move(d));
    }
    return out;
}

// Null means the path is unknown. The pointer leads into assetsDic, or into m_patchedBundleName,
// which the next patched call overwrites; copy the name if it has to last longer.
const std::string* AssetsManager::GetAssetBundleName(const std::string& assetName) const {
    if (s_patch.IsPatched(kGetAssetBundleName)) [[unlikely]] {
        // nil (or an empty name, which no bundle has) means the path is not in the map.
        m_patchedBundleName =
            s_patch.Invoke<std::string>(kGetAssetBundleName, const_cast<AssetsManager*>(this), assetName);
        return m_patchedBundleName.empty() ? nullptr : &m_patchedBundleName;
    }
    auto it = assetsDic.find(AssetsPathToPathWithoutExtension(assetName));
    return it == assetsDic.end() ? nullptr : &it->second;
}

bool AssetsManager::GetAssetBundleNames(const std::string& fileName, bool bIncludeSelf,
                                        std::vector<std::string>& out) const {
    out.clear();
    if (s_patch.IsPatched(kGetAssetBundleNames)) [[unlikely]] {
        // The replacement answers a list of names, or nil when the path is not in the map.
        bool found = false;
        s_patch.Query(kGetAssetBundleNames, std::tie(found, out), const_cast<AssetsManager*>(this), fileName,
                      bIncludeSelf);
        return found;
    }
    const std::string* ab = GetAssetBundleName(fileName);
    if (!ab) return false;
    if (bIncludeSelf) out.push_back(*ab);
    for (auto& d : Dependencies(*ab)) out.push_back(std::move(d));
    return true;
}

// The id ties the callback to a waiting list: LoadAssets puts it under the path, and
// LoadAssetBundleCallBack_R finds the callback by it. 0 stands for "nothing to wait for":
// LoadAssets returns it and ResetCallBack ignores it.
uint32_t AssetsManager::RegisterLoadCallBack(LoadAssetAction callback, bool cache) {
    PATCH_SLOT_R(uint32_t, kRegisterLoadCallBackAsset, callback, cache);
    uint32_t id = m_idHelper.GetID();
    if (m_waitBaseCallBack.count(id)) Logger::LogError(kBadIdText);
    m_waitBaseCallBack[id] = std::make_shared<LoadAssetCallBack>(id, std::move(callback), cache);
    return id;
}

uint32_t AssetsManager::RegisterLoadCallBack(InstanceAction callback, bool cache) {
    PATCH_SLOT_R(uint32_t, kRegisterLoadCallBackInstance, callback, cache);
    uint32_t id = m_idHelper.GetID();
    if (m_waitBaseCallBack.count(id)) Logger::LogError(kBadIdText);
    m_waitBaseCallBack[id] = std::make_shared<InstanceGameObjCallBack>(id, std::move(callback), cache);
    return id;
}

// Cancels the callback, not the load: the id may stay in m_waitLoadResCallBack, and
// LoadAssetBundleCallBack_R skips ids it no longer finds.
void AssetsManager::UnRegisterLoadAssetCallBack(uint32_t id) {
    PATCH_SLOT(kUnRegisterLoadAssetCallBack, id);
    m_waitBaseCallBack.erase(id);
    m_idHelper.UnRegister(id);
}

// Calls done with the bundle, or with null when the answer is empty or not an engine object. Once
// the manager is gone done is not called, which is why the callbacks passed in by StartLoad and
// BundleStep can capture a plain this.
void AssetsManager::FetchBundle(const std::string& abName, int priority,
                                std::function<void(std::shared_ptr<AssetBundle>)> done) {
    // A callback of its own identity per fetch: the queue merges equal callbacks of one URL.
    WeakRef<AssetsManager> self(this);
    LoadCallBack cb(this, ++m_fetchSerial, [self, done](const std::string&, const LoadObject& r) {
        if (!self) return;  // the manager is gone (tests, shutdown)
        std::shared_ptr<AssetBundle> b;
        if (r && r->kind == LoadValue::Kind::Engine)
            b = std::static_pointer_cast<AssetBundle>(r->engineObject);
        done(std::move(b));
    });
    LoadManager::Instance()->LoadAssets(Config::assetFolder() + abName, cb, priority, false, false, 0);
}

// Answers at once, and returns 0, for a path already recorded or unknown; otherwise it registers
// the callback and lets the load answer it. A returned id can be passed to
// UnRegisterLoadAssetCallBack to cancel.
uint32_t AssetsManager::LoadAssets(const std::string& name, LoadAssetAction callback, bool bCache,
                                   int priority, bool unloadAB) {
    PATCH_SLOT_R(uint32_t, kLoadAssets, name, callback, bCache, priority, unloadAB);
    if (auto it = m_dicResInfos.find(name); it != m_dicResInfos.end()) {
        Object* o = it->second->GetResObj(bCache);
        if (callback) callback(name, o);
        return 0;
    }
    const std::string key = AssetsPathToPathWithoutExtension(name);
    auto ab = assetsDic.find(key);
    if (ab == assetsDic.end()) {
        if (callback) callback(name, nullptr);
        return 0;
    }
    const uint32_t id = RegisterLoadCallBack(std::move(callback), bCache);
    // A load of this path is already under way, so the request only joins its list: three requests
    // made before it ends share one load and get three callbacks.
    if (auto w = m_waitLoadResCallBack.find(name); w != m_waitLoadResCallBack.end()) {
        w->second.push_back(id);
        return id;
    }
    // Listed before the load starts, because the steps may finish inside this call and
    // LoadAssetBundleCallBack_R ignores a path with no list.
    m_waitLoadResCallBack[name].push_back(id);
    const std::string abName = ab->second;
    if (loadFinish.count(abName)) {
        // Every present dependency is counted too, as a load that fetched it would; otherwise the
        // release of this asset could unload a dependency that another asset still uses.
        std::vector<std::string> deps = Dependencies(abName);
        if (std::all_of(deps.begin(), deps.end(),
                        [&](const std::string& d) { return loadFinish.count(d) != 0; })) {
            for (const auto& d : deps) loadFinish[d]->RefreshReferenceCount();
            LoadAssetBundleCallBack(name, abName, AssetNameInBundle(key), unloadAB);
            return 0;
        }
    }
    StartLoad(name, key, priority, unloadAB);
    return id;
}

// Steps 7 to 9 of a load: the dependencies, then the bundle, then the asset step.
void AssetsManager::StartLoad(const std::string& name, const std::string& key, int priority, bool unloadAB) {
    // The key must be in assetsDic, or operator[] would add an empty bundle name; both callers
    // check first.
    const std::string abName = assetsDic[key];
    std::vector<std::string> deps = Dependencies(abName);
    if (deps.empty()) {
        BundleStep(name, abName, priority, unloadAB);
        return;
    }
    // The counter starts at the full number of dependencies, so those found loaded in the loop
    // cannot bring it to 0 early: with three, one of them loaded, it goes from 3 to 2 in the loop
    // while two fetches are pending, and reaches 0 with the last fetch.
    auto remaining = std::make_shared<size_t>(deps.size());
    auto started = std::make_shared<bool>(false);
    auto present = [this, remaining, started, name, abName, priority, unloadAB] {
        if (--*remaining == 0 && !*started) {
            *started = true;
            BundleStep(name, abName, priority, unloadAB);
        }
    };
    for (const std::string& d : deps) {
        if (auto it = loadFinish.find(d); it != loadFinish.end()) {
            it->second->RefreshReferenceCount();
            present();
            continue;
        }
        FetchBundle(d, priority, [this, d, present](std::shared_ptr<AssetBundle> b) {
            // Another load may have stored the same dependency while this fetch ran; it then gets
            // a further reference instead of a second record.
            if (auto it = loadFinish.find(d); it != loadFinish.end()) {
                it->second->RefreshReferenceCount();
            } else {
                AssetBundleInfo* info = AssetBundleInfo::Get(d, std::move(b));
                info->nReferenceCount = 1;
                loadFinish[d] = info;
            }
            present();
        });
    }
}

// The bundle gets no reference here, unlike the dependencies: LoadAsset or LoadAssetAsync adds it
// in the next step.
void AssetsManager::BundleStep(const std::string& name, const std::string& abName, int priority,
                               bool unloadAB) {
    const std::string assetName = AssetNameInBundle(AssetsPathToPathWithoutExtension(name));
    if (loadFinish.count(abName)) {
        LoadAssetBundleCallBack(name, abName, assetName, unloadAB);
        return;
    }
    FetchBundle(abName, priority, [this, name, abName, assetName, unloadAB](std::shared_ptr<AssetBundle> b) {
        // Checked again after the fetch, so that a record another load made meanwhile, with its
        // count, is not overwritten.
        if (!loadFinish.count(abName)) loadFinish[abName] = AssetBundleInfo::Get(abName, std::move(b));
        LoadAssetBundleCallBack(name, abName, assetName, unloadAB);
    });
}

void AssetsManager::LoadAssetBundleCallBack(const std::string& name, const std::string& abName,
                                            const std::string& assetName, bool unloadAB) {
    PATCH_SLOT(kLoadAssetBundleCallBack, name, abName, assetName, unloadAB);
    auto it = loadFinish.find(abName);
    if (it == loadFinish.end()) {
        // Released while the fetch was answered (a clear in between): the load fails.
        LoadAssetBundleCallBack_R(name, abName, nullptr, false, unloadAB);
        return;
    }
    AssetBundleInfo* info = it->second;
    if (bOpenAnsyncLoad) {
        WeakRef<AssetsManager> self(this);
        info->LoadAssetAsync(assetName, [self, name, abName, unloadAB](Object* o, bool ok) {
            if (AssetsManager* m = self.get()) m->LoadAssetBundleCallBack_R(name, abName, o, ok, unloadAB);
        });
    } else {
        bool ok = false;
        Object* o = info->LoadAsset(assetName, ok);
        LoadAssetBundleCallBack_R(name, abName, o, ok, unloadAB);
    }
}

// Ends a load: it either starts the load again after a failure or records the object and answers
// the path's callbacks. A failure with no retries left takes the normal path too, so the callbacks
// are not left waiting.
void AssetsManager::LoadAssetBundleCallBack_R(const std::string& name, const std::string& abName,
                                              Object* asset, bool ok, bool unloadAB) {
    PATCH_SLOT(kLoadAssetBundleCallBack_R, name, abName, LuaEngineObject{asset}, ok, unloadAB);
    if (!m_waitLoadResCallBack.count(name)) return;  // dropped by a clear
    // CheckIsNecessary allows a retry while fewer than 4 failures are counted, so a path gets up
    // to five attempts: the first and four more.
    if (!ok && CheckIsNecessary(name)) {
        AddLoadError(name);
        // Gives back the references of the failed attempt. When that brings an unprotected record
        // with a null bundle to 0, the record leaves loadFinish and the retry fetches the bundle
        // afresh.
        UnLoadAssetBundle(name, true);
        // The retry joins the waiting list of the path and goes on from the asset name.
        const uint32_t id = RegisterLoadCallBack(LoadAssetAction([](const std::string&, Object*) {}), false);
        m_waitLoadResCallBack[name].push_back(id);
        const std::string key = AssetsPathToPathWithoutExtension(name);
        if (!assetsDic.count(key)) {
            LoadAssetBundleCallBack_R(name, abName, nullptr, true, unloadAB);
            return;
        }
        const std::string ab = assetsDic[key];
        if (loadFinish.count(ab)) {
            std::vector<std::string> deps = Dependencies(ab);
            if (std::all_of(deps.begin(), deps.end(),
                            [&](const std::string& d) { return loadFinish.count(d) != 0; })) {
                for (const auto& d : deps) loadFinish[d]->RefreshReferenceCount();
                LoadAssetBundleCallBack(name, ab, AssetNameInBundle(key), unloadAB);
                return;
            }
        }
        StartLoad(name, key, 10, unloadAB);
        return;
    }
    ClearLoadError(name);
    ResInfo* res;
    if (auto it = m_dicResInfos.find(name); it != m_dicResInfos.end()) {
        res = it->second;
    } else {
        res = ResInfo::Get(name, asset, abName);
        m_dicResInfos[name] = res;
    }
    // Without it, a callback that deletes the asset could bring the count to 0 in the middle of
    // the loop. The event below takes this reference back after 10 frames.
    ++res->nReferenceCount;  // the hold
    // Taken out before the callbacks run: a callback may ask for the same path again, and that
    // request must not touch a list being walked.
    std::vector<uint32_t> ids = std::move(m_waitLoadResCallBack[name]);
    m_waitLoadResCallBack.erase(name);
    for (uint32_t id : ids) {
        auto cb = m_waitBaseCallBack.find(id);
        if (cb == m_waitBaseCallBack.end()) continue;
        // Holds the callback alive, since HandleCallBack unregisters it and thereby drops the
        // map's pointer.
        std::shared_ptr<BaseCallBack> keep = cb->second;
        // The record may be released by an earlier callback; the object is read afresh.
        Object* o = nullptr;
        if (auto r = m_dicResInfos.find(name); r != m_dicResInfos.end())
            o = r->second->GetResObj(keep->bCache());
        keep->HandleCallBack(name, o);
    }
    WeakRef<AssetsManager> self(this);
    TimeEventControl::Instance()->AddFramesEvent(10, [self, name](uint32_t) {
        if (AssetsManager* m = self.get()) m->DeleteAssets(name);
    });
}

// Works only with what is loaded: for an unrecorded path, a bundle or dependency missing from
// loadFinish gives null before any count has changed. With bCache a new record starts with one
// use, which DeleteAssets gives back; without it no record is made and the bundle references are
// released after 10 frames.
Object* AssetsManager::LoadAssetsSync(const std::string& name, bool bCache) {
    PATCH_SLOT_R(Object*, kLoadAssetsSync, name, bCache);
    if (auto it = m_dicResInfos.find(name); it != m_dicResInfos.end()) return it->second->GetResObj(bCache);
    const std::string key = AssetsPathToPathWithoutExtension(name);
    auto ab = assetsDic.find(key);
    if (ab == assetsDic.end()) return nullptr;
    const std::string abName = ab->second;
    const std::string assetName = AssetNameInBundle(key);
    std::vector<std::string> deps = Dependencies(abName);
    for (const auto& d : deps) {
        if (!loadFinish.count(d)) return nullptr;
    }
    auto info = loadFinish.find(abName);
    if (info == loadFinish.end()) return nullptr;
    bool ok = false;
    Object* asset = info->second->LoadAsset(assetName, ok);
    for (const auto& d : deps) loadFinish[d]->RefreshReferenceCount();
    if (!bCache) {
        WeakRef<AssetsManager> self(this);
        TimeEventControl::Instance()->AddFramesEvent(10, [self, name](uint32_t) {
            if (AssetsManager* m = self.get()) m->UnLoadAssetBundle(name, true);
        });
        return asset;
    }
    ResInfo* res = ResInfo::Get(name, asset, abName);
    res->nReferenceCount = 1;
    m_dicResInfos[name] = res;
    return asset;
}

Object* AssetsManager::LoadObjectByFilePath(const std::string& abName, const std::string& filepath) {
    auto it = loadFinish.find(abName);
    if (it == loadFinish.end()) return nullptr;
    return it->second->LoadAssetByName(filepath);
}

std::vector<Object*> AssetsManager::LoadAllObjectsByFilePath(const std::string& abName) {
    auto it = loadFinish.find(abName);
    if (it == loadFinish.end()) return {};
    return it->second->LoadAllAssets();
}

std::shared_ptr<AssetsAsyncOperation> AssetsManager::AsyncLoadAssets(const std::string& name) {
    if (s_patch.IsPatched(kAsyncLoadAssets)) [[unlikely]] {
        // The replacement answers a handle (one it got from this operation) or nil; nil becomes a
        // handle that is already done with no result, so that callers waiting on it go on.
        auto op = s_patch.Invoke<std::shared_ptr<AssetsAsyncOperation>>(kAsyncLoadAssets, this, name);
        if (!op) {
            op = std::make_shared<AssetsAsyncOperation>(name);
            op->OnFinished(name, nullptr);
        }
        return op;
    }
    auto op = std::make_shared<AssetsAsyncOperation>(name);
    op->Start();
    return op;
}

void AssetsManager::DeleteAssets(const std::string& fileName) {
    PATCH_SLOT(kDeleteAssetsName, fileName);
    DeleteAssets(fileName, false, true);
}

// Does nothing unless the load type is Asynch. A path with no record still gives back one
// reference on its bundles, so calls have to match loads; a surplus call can close a bundle that
// another asset uses.
void AssetsManager::DeleteAssets(const std::string& fileName, bool isForce, bool bUnload) {
    PATCH_SLOT(kDeleteAssets, fileName, isForce, bUnload);
    if (Config::loadType() != Config::LoadType::Asynch || fileName.empty()) return;
    if (auto it = m_dicResInfos.find(fileName); it != m_dicResInfos.end()) {
        it->second->UnLoadAsset(isForce, bUnload);
        return;
    }
    UnLoadAssetBundle(fileName, bUnload);
}

// Gives back one reference on the bundle of the path and on each of its dependencies, the
// counterpart of what a load took. Each name is looked up afresh because a release can remove
// records from loadFinish.
void AssetsManager::UnLoadAssetBundle(const std::string& fileName, bool bUnload) {
    PATCH_SLOT(kUnLoadAssetBundle, fileName, bUnload);
    std::vector<std::string> names;
    if (!GetAssetBundleNames(fileName, true, names)) return;
    for (const auto& n : names) {
        if (auto it = loadFinish.find(n); it != loadFinish.end()) it->second->UnLoadAsset(bUnload, false);
    }
}

void AssetsManager::RemoveBundle(AssetBundleInfo* info) {
    for (auto it = loadFinish.begin(); it != loadFinish.end(); ++it) {
        if (it->second == info) {
            loadFinish.erase(it);
            break;
        }
    }
    info->Destory();
}

// For a bundle not loaded yet the wish to keep it is stored, and InitData applies it when the
// record is made.
void AssetsManager::SetAssetBundleKeepInMemory(const std::string& abName, bool isKeep) {
    PATCH_SLOT(kSetAssetBundleKeepInMemory, abName, isKeep);
    if (auto it = loadFinish.find(abName); it != loadFinish.end()) {
        it->second->bIsKeepMemory = isKeep;
    } else if (isKeep) {
        lstKeepInMemory.insert(abName);
    }
}

// Flags the resource only if it is loaded, but also passes the wish on to its bundle and the
// dependencies, since the asset may need those as well.
void AssetsManager::SetResKeepInMemory(const std::string& filePath, bool isKeep) {
    PATCH_SLOT(kSetResKeepInMemory, filePath, isKeep);
    if (auto it = m_dicResInfos.find(filePath); it != m_dicResInfos.end()) it->second->bIsKeepMemory = isKeep;
    std::vector<std::string> names;
    GetAssetBundleNames(filePath, true, names);
    for (const auto& n : names) SetAssetBundleKeepInMemory(n, isKeep);
}

// Puts the path and its bundle names into one set. The path stops a second preload; the bundle
// names are what AssetBundleInfo::UnLoadAsset looks up to leave a bundle open.
void AssetsManager::PreLoadAssets(const std::string& assetpath, bool needload) {
    PATCH_SLOT(kPreLoadAssets, assetpath, needload);
    if (Config::loadType() != Config::LoadType::Asynch || assetpath.empty() ||
        m_lstPreLoadAssets.count(assetpath))
        return;
    m_lstPreLoadAssets.insert(assetpath);
    std::vector<std::string> names;
    GetAssetBundleNames(assetpath, true, names);
    for (const auto& n : names) m_lstPreLoadAssets.insert(n);
    if (needload)
        LoadAssets(
            assetpath, [](const std::string&, Object*) {}, true, 5, false);
}

Shader* AssetsManager::GetShader(const std::string& shadername) const {
    if (s_patch.IsPatched(kGetShader)) [[unlikely]]
        return s_patch.Invoke<Shader*>(kGetShader, const_cast<AssetsManager*>(this), shadername);
    // An entry whose shader is gone gives null and falls through to the search by name.
    if (auto it = m_allshaders.find(shadername); it != m_allshaders.end()) {
        if (Shader* s = it->second.get()) return s;
    }
    return Shader::find(shadername);
}

void AssetsManager::UnLoadInvalidAsset() {
    PATCH_SLOT(kUnLoadInvalidAsset);
    AssetBundle::unloadUnusedAssets();
}

uint32_t AssetsManager::LoadUIAssets(const std::string& name, LoadAssetAction callback, bool bCache,
                                     int priority, bool unloadAB) {
    PATCH_SLOT_R(uint32_t, kLoadUIAssets, name, callback, bCache, priority, unloadAB);
    return LoadAssets(name, std::move(callback), bCache, priority, false);
}

void AssetsManager::DeleteUIAssets(const std::string& fileName, bool isForce, bool bUnload) {
    PATCH_SLOT(kDeleteUIAssets, fileName, isForce, bUnload);
    if (Config::loadType() != Config::LoadType::Asynch || fileName.empty()) return;
    DeleteAssets(fileName, isForce, bUnload);
}

bool AssetsManager::IsKeepInMemory(const std::string& path) const {
    if (s_patch.IsPatched(kIsKeepInMemory)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsKeepInMemory, const_cast<AssetsManager*>(this), path);
    return lstKeepInMemory.count(path) != 0;
}

// Only lifts the protection; a bundle already at count 0 stays open until the next unload reaches
// it.
void AssetsManager::ClearPreLoadAsset() {
    PATCH_SLOT(kClearPreLoadAsset);
    m_lstPreLoadAssets.clear();
}

bool AssetsManager::IsPreLoadAssets(const std::string& path) const {
    if (s_patch.IsPatched(kIsPreLoadAssets)) [[unlikely]]
        return s_patch.Invoke<bool>(kIsPreLoadAssets, const_cast<AssetsManager*>(this), path);
    return m_lstPreLoadAssets.count(path) != 0;
}

void AssetsManager::OpenAnsyncLoad(bool value) {
    PATCH_SLOT(kOpenAnsyncLoad, value);
    bOpenAnsyncLoad = value;
}

void AssetsManager::AddLoadError(const std::string& path) {
    PATCH_SLOT(kAddLoadError, path);
    ++m_resLoadError[path];
}

void AssetsManager::ClearLoadError(const std::string& path) {
    PATCH_SLOT(kClearLoadError, path);
    m_resLoadError.erase(path);
}

bool AssetsManager::CheckIsNecessary(const std::string& path) const {
    if (s_patch.IsPatched(kCheckIsNecessary)) [[unlikely]]
        return s_patch.Invoke<bool>(kCheckIsNecessary, const_cast<AssetsManager*>(this), path);
    auto it = m_resLoadError.find(path);
    return (it == m_resLoadError.end() ? 0 : it->second) < 4;
}

// Empties the manager. Protection goes first, as the unloads below would otherwise leave preloaded
// bundles alone; then clones, resource records and bundles are released, and last the maps are
// emptied. Waiting callbacks are dropped without being called, and assetsDic has to be filled
// again before the next load.
void AssetsManager::Clear() {
    PATCH_SLOT(kClear);
    for (const std::string& n : std::vector<std::string>(lstKeepInMemory.begin(), lstKeepInMemory.end()))
        SetAssetBundleKeepInMemory(n, false);
    lstKeepInMemory.clear();
    m_lstPreLoadAssets.clear();
    for (auto& o : cloneObjs) {
        if (SceneObject* s = o.get()) Object::destroy(s);
    }
    cloneObjs.clear();
    std::vector<std::string> paths;
    for (const auto& [p, r] : m_dicResInfos) paths.push_back(p);
    for (const auto& p : paths) DeleteAssets(p, true, true);
    std::vector<AssetBundleInfo*> left;
    for (const auto& [n, info] : loadFinish) left.push_back(info);
    for (AssetBundleInfo* info : left) {
        // A record may already be gone when an earlier one's release took it along.
        bool present = false;
        for (const auto& [n, i] : loadFinish) present = present || i == info;
        if (present) info->UnLoadAsset(false, true);
    }
    // A load still under way finds no list when it ends and stops in LoadAssetBundleCallBack_R.
    m_waitLoadResCallBack.clear();
    m_idHelper.Reset();
    m_waitBaseCallBack.clear();
    // Records still listed (kept in memory) are dropped; their bundles stay open, with every object
    // loaded from them, as nothing unloaded them.
    for (auto& [n, info] : loadFinish) {
        if (info->assetBundle) m_abandonedBundles.push_back(info->assetBundle);
        info->Destory();
    }
    for (auto& [p, r] : m_dicResInfos) r->Release();
    m_dicResInfos.clear();
    loadFinish.clear();
    assetsDic.clear();
    assetsDicOrder.clear();
    ClassObjPoolBase::Dispose();
    AssetBundle::unloadUnusedAssets();
}

}  // namespace Saroq

// Instantiation (with the model-file road) and scene loads of the asset manager.
#include "core/Logger.h"
#include "engine/SceneObject.h"
#include "lua/LuaCallable.h"
#include "lua/LuaObject.h"
#include "model_format/XFileAssetManager.h"
#include "resources/AssetsManager.h"
#include "resources/Config.h"
#include "resources/LoadResultLua.h"
#include "resources/LoadSceneInfo.h"

namespace Saroq {

namespace {
// The engine's scene load as the scene record sees it.
class EngineSceneOperation : public LoadSceneInfo::SceneOperation {
public:
    explicit EngineSceneOperation(std::shared_ptr<SceneLoadOperation> op) : operation(std::move(op)) {}
    float progress() const override { return operation->progress(); }
    std::shared_ptr<SceneLoadOperation> engineOperation() const override { return operation; }
    std::shared_ptr<SceneLoadOperation> operation;
    // Set by LoadScene once its handler is subscribed; LoadSceneCallBack needs it to take that
    // handler off again.
    int completionId = 0;
};
}  // namespace

// Gives null when the record has no operation, since the cast of a null pointer is null, or when
// it holds another kind of operation. The result is borrowed: LoadSceneCallBack drops the record's
// share, so do not keep the pointer beyond that.
SceneLoadOperation* AssetsManager::CurrentSceneOperation() const {
    auto* op = dynamic_cast<EngineSceneOperation*>(currentSceneInfo->asyncOperation.get());
    return op ? op->operation.get() : nullptr;
}

uint32_t AssetsManager::InstantiateGameobject(const std::string& name, InstanceAction callback, bool bCache,
                                              int priority) {
    if (s_patch.IsPatched(kInstantiateGameobject)) [[unlikely]]
        return s_patch.Invoke<uint32_t>(kInstantiateGameobject, this, name, callback, bCache, priority);
    // The model-file road: one switch, the loader's own; with it on these folders never fall back
    // to the bundles.
    if (std::string model; XFileAssetManager::Instance()->RoutesToModelFile(name, model))
        return XFileAssetManager::Instance()->LoadXFileAsset(model, std::move(callback));
    // Copies of the completion lambda share this one callback, so emptying it through one copy
    // empties it for all of them.
    auto shared = std::make_shared<InstanceAction>(std::move(callback));
    return LoadAssets(
        name,
        [shared](const std::string&, Object* asset) {
            // Taken out and cleared before it runs, so the callback fires at most once even if the
            // completion is invoked again, and its captures are released when this call ends.
            InstanceAction cb = std::move(*shared);
            *shared = nullptr;
            if (!cb) return;
            auto* tpl = dynamic_cast<SceneObject*>(asset);
            // The callback receives its own copy, never the loaded template. An asset that is null
            // or not a SceneObject is reported as nullptr, so the caller must check.
            cb(tpl ? SceneObject::copy(tpl) : nullptr);
        },
        bCache, priority, false);
}

void AssetsManager::InistanceXFileCallBack(SceneObject* sourceObj, uint32_t id) {
    if (s_patch.IsPatched(kInistanceXFileCallBack)) [[unlikely]]
        return s_patch.Call(kInistanceXFileCallBack, this, sourceObj, id);
    // An id that nobody waits on is ignored.
    auto it = m_waitBaseCallBack.find(id);
    if (it == m_waitBaseCallBack.end()) return;
    // The extra shared_ptr keeps the callback alive while it runs, even if its handler removes the
    // entry from the map.
    std::shared_ptr<BaseCallBack> cb = it->second;
    // Without a source the waiter is still answered, with null. Otherwise the copy is activated
    // and the source is left as it is.
    SceneObject* copy = nullptr;
    if (sourceObj) {
        copy = SceneObject::copy(sourceObj);
        copy->setActive(true);
    }
    cb->HandleCallBack(copy);
}

// LoadScene and UnLoadScene both build the path here, so the unload names the same asset as the
// load.
std::string AssetsManager::ScenePath(const std::string& sceneName) {
    return Config::ScenesFolder + sceneName + SceneLoader::kExtension;
}

// Works in three stages: the record is reset, LoadAssets brings in the scene's asset, and its
// completion starts the engine's load, whose own completion calls LoadSceneCallBack.
void AssetsManager::LoadScene(const std::string& sceneName, bool isBattle,
                              std::function<void()> loadSceneCallBack, LoadSceneMode loadSceneMode) {
    if (s_patch.IsPatched(kLoadScene)) [[unlikely]]
        return s_patch.Call(kLoadScene, this, sceneName, isBattle, loadSceneCallBack, loadSceneMode);
    // The record is filled before LoadAssets is called, so a completion that runs inside that call
    // already finds this scene's data.
    LoadSceneInfo& info = *currentSceneInfo;
    info.isDone = false;
    info.dependsABName.clear();
    info.callBack = std::move(loadSceneCallBack);
    info.sceneName = sceneName;
    const std::string path = ScenePath(sceneName);
    if (const std::string* ab = GetAssetBundleName(path)) {
        // The scene's own bundle comes first, then its dependencies: bundle "a" depending on "b"
        // and "c" gives the asset folder followed by "a", "b" and "c" in turn.
        std::vector<std::string> keys{Config::assetFolder() + *ab};
        for (const std::string& d : Dependencies(*ab)) keys.push_back(Config::assetFolder() + d);
        info.dependsABName = std::move(keys);
    }
    // Both completions may run after the manager is gone, so they hold it weakly and do nothing in
    // that case.
    WeakRef<AssetsManager> self(this);
    LoadAssets(
        path,
        [self, path, loadSceneMode](const std::string&, Object*) {
            AssetsManager* m = self.get();
            if (!m) return;
            LoadSceneInfo& rec = *m->currentSceneInfo;
            auto op =
                std::make_shared<EngineSceneOperation>(SceneLoader::loadSceneAsync(path, loadSceneMode));
            rec.asyncOperation = op;
            // The list holds weak pointers only; sweeping the expired ones at each new load keeps
            // it from growing.
            std::erase_if(m->m_sceneLoads, [](const auto& w) { return w.expired(); });
            m->m_sceneLoads.push_back(op->operation);
            // The handler captures the manager but not op. An operation that owned itself through
            // its handler could not be freed while subscribed.
            op->completionId = op->operation->addCompleted([self](SceneLoadOperation& o) {
                if (AssetsManager* mm = self.get()) mm->LoadSceneCallBack(o);
            });
        },
        true, 10, false);
}

void AssetsManager::LoadScene(const std::string& sceneName, LoadSceneMode mode,
                              std::function<void()> callBack) {
    if (s_patch.IsPatched(kLoadSceneMode)) [[unlikely]]
        return s_patch.Call(kLoadSceneMode, this, sceneName, mode, callBack);
    // Goes through the form with the battle flag, so a replacement installed for that one also
    // sees loads started here.
    LoadScene(sceneName, false, std::move(callBack), mode);
}

void AssetsManager::LoadBattleScene(const std::string& sceneName, LoadSceneMode mode,
                                    std::function<void()> callBack) {
    if (s_patch.IsPatched(kLoadBattleScene)) [[unlikely]]
        return s_patch.Call(kLoadBattleScene, this, sceneName, mode, callBack);
    LoadScene(sceneName, true, std::move(callBack), mode);
}

LoadSceneInfo* AssetsManager::GetCurLoadSceneInfo() const {
    if (s_patch.IsPatched(kGetCurLoadSceneInfo)) [[unlikely]]
        return s_patch.Invoke<LoadSceneInfo*>(kGetCurLoadSceneInfo, const_cast<AssetsManager*>(this));
    return currentSceneInfo.get();
}

void AssetsManager::LoadSceneCallBack(SceneLoadOperation& operation) {
    if (s_patch.IsPatched(kLoadSceneCallBack)) [[unlikely]] {
        // A load this manager started reaches the script as a shared operation, whose box reads
        // nil once the engine and the record are done with it.
        for (const auto& w : m_sceneLoads)
            if (auto op = w.lock(); op.get() == &operation) return s_patch.Call(kLoadSceneCallBack, this, op);
        return s_patch.Call(kLoadSceneCallBack, this, &operation);
    }
    LoadSceneInfo& info = *currentSceneInfo;
    // Unsubscribes first: a script may call this method before the engine completes, and the
    // handler must not finish the load a second time.
    if (auto* op = dynamic_cast<EngineSceneOperation*>(info.asyncOperation.get()))
        op->operation->removeCompleted(op->completionId);
    info.isDone = true;
    info.asyncOperation.reset();
    if (info.callBack) {
        // The callback is moved out and the field cleared before the call, because the callback
        // may itself start a scene load. LoadScene would then store a new callback here, and
        // clearing the field afterwards would erase it.
        std::function<void()> cb = std::move(info.callBack);
        info.callBack = nullptr;
        cb();
    }
}

void AssetsManager::UnLoadScene(const std::string& sceneName) {
    if (s_patch.IsPatched(kUnLoadScene)) [[unlikely]]
        return s_patch.Call(kUnLoadScene, this, sceneName);
    // Only the Asynch load type has anything to release here; under other types the call does
    // nothing.
    if (Config::loadType() == Config::LoadType::Asynch) DeleteAssets(ScenePath(sceneName), false, true);
}

}  // namespace Saroq

#pragma once
// Reusable scene objects: clones of templates loaded by path (unit models, effect instances) and
// empty temporary roots. A request gets a resting clone at once, a fresh clone of a loaded
// template, or, after an asynchronous load, a clone through its callback. Handed-back objects rest,
// hidden, under one pool object until the next request for their path. With the model-file road on,
// templates of the effect, hero and monster folders are built from model files. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/IDHelper.h"
#include "core/Singleton.h"
#include "engine/Object.h"

class SceneObject;

class GamePoolManager : public Singleton<GamePoolManager> {
public:
    using PoolCallback = std::function<void(SceneObject*)>;
    static inline const std::string TempPoolName = "Game_Temp";

    void Init() override;
    void InitTempObj();
    // The parent of resting objects, made (again) on first use.
    SceneObject* PoolObj();

    bool GetPoolItem(const std::string& path, SceneObject*& obj);
    uint32_t GetPoolItem(const std::string& path, PoolCallback onFinished, int priority);
    uint32_t GetBattlePoolItem(const std::string& path, PoolCallback onFinished) {
        return GetPoolItem(path, std::move(onFinished), 20);
    }
    void LoadAssetsCallBack(const std::string& path, SceneObject* obj);
    // A template that came through the model-file road (an active copy of the road's template,
    // or null when the path has no model).
    void ModelFileCallBack(const std::string& path, SceneObject* copy);
    uint32_t RegisterLoadCallBack(PoolCallback action);
    void UnRegisterLoadCallBack(uint32_t id);
    SceneObject* GetTempObj(const std::string& name);
    void RecycleTempObj(SceneObject* obj) { Despawn(obj, true); }
    void DespawnBattlePoolItem(SceneObject* cloneObj) { Despawn(cloneObj, false); }
    void Despawn(SceneObject* obj, bool isTempObj);
    void PreGamePool(const std::string& path);
    void CleraAllPool();

    WeakRef<SceneObject> rootObj;
    WeakRef<SceneObject> poolObj;
    WeakRef<SceneObject> tempobj;
    std::unordered_map<std::string, WeakRef<SceneObject>> dic_CachePoolManager;
    std::unordered_map<std::string, std::deque<WeakRef<SceneObject>>> dic_ObjPool;
    std::unordered_map<uint32_t, PoolCallback> dic_CallBack;
    std::unordered_map<std::string, std::vector<uint32_t>> waitLoadCacheCallBack;
    std::vector<std::string> curLoadingTask;
    // Paths whose template is a model-file copy resting under the pool object.
    std::unordered_set<std::string> modelFileTemplates;
    IDHelper m_idHelper{0xFFFF};

private:
    friend class Singleton<GamePoolManager>;
    GamePoolManager() = default;
    SceneObject* Clone(const std::string& path, SceneObject* tpl);
    bool IsLoading(const std::string& path) const;
};

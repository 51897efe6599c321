#include "core/GamePoolManager.h"

#include <algorithm>
#include <memory>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_format/XFileAssetManager.h"
#include "resources/AssetsManager.h"
#include "units/ClientCharacterManager.h"

namespace {
void HideDeep(SceneObject* obj) {
    // Without a hidden layer (renamed away) the objects keep theirs: the pool object is inactive
    // anyway, and a layer of -1 would only log an engine error per object.
    const int layer = ClientCharacterManager::GetIgnoreRenderLayer();
    if (layer < 0) return;
    obj->visitPreOrder(true, [layer](const SceneObject* o) {
        const_cast<SceneObject*>(o)->setLayer(layer);
        return true;
    });
}
}  // namespace

void GamePoolManager::Init() {
    SceneObject* root = SceneObject::create("root");
    root->setKeepAcrossLoads(true);
    root->setActive(true);
    Tool::Identity(root->transform());
    rootObj = root;
    InitTempObj();
}

void GamePoolManager::InitTempObj() {
    auto it = dic_CachePoolManager.find(TempPoolName);
    if (it != dic_CachePoolManager.end() && it->second) return;
    if (!tempobj) {
        if (!rootObj) Init();
        SceneObject* t = SceneObject::create("bat_tempobj", rootObj->transform());
        Tool::Identity(t->transform());
        tempobj = t;
    }
    dic_CachePoolManager[TempPoolName] = tempobj;
}

SceneObject* GamePoolManager::PoolObj() {
    if (SceneObject* p = poolObj.get()) return p;
    if (!rootObj) Init();
    SceneObject* p = SceneObject::create("pool", rootObj->transform());
    Tool::Identity(p->transform());
    p->setActive(false);
    HideDeep(p);
    poolObj = p;
    return p;
}

SceneObject* GamePoolManager::Clone(const std::string& path, SceneObject* tpl) {
    SceneObject* c = SceneObject::copy(tpl);
    c->setName(path);
    return c;
}

bool GamePoolManager::GetPoolItem(const std::string& path, SceneObject*& obj) {
    obj = nullptr;
    if (auto q = dic_ObjPool.find(path); q != dic_ObjPool.end()) {
        // Resting objects destroyed meanwhile (with their scene) are skipped.
        while (!q->second.empty()) {
            SceneObject* o = q->second.front().get();
            q->second.pop_front();
            if (o) {
                o->setActive(true);
                obj = o;
                return true;
            }
        }
    }
    if (auto t = dic_CachePoolManager.find(path); t != dic_CachePoolManager.end()) {
        if (SceneObject* tpl = t->second.get()) {
            obj = Clone(path, tpl);
            return true;
        }
    }
    return false;
}

bool GamePoolManager::IsLoading(const std::string& path) const {
    return std::find(curLoadingTask.begin(), curLoadingTask.end(), path) != curLoadingTask.end();
}

uint32_t GamePoolManager::GetPoolItem(const std::string& path, PoolCallback onFinished, int priority) {
    if (!onFinished) return 0;
    SceneObject* obj = nullptr;
    if (GetPoolItem(path, obj)) {
        onFinished(obj);
        return 0;
    }
    const uint32_t id = RegisterLoadCallBack(std::move(onFinished));
    waitLoadCacheCallBack[path].push_back(id);
    if (IsLoading(path)) return id;
    curLoadingTask.push_back(path);
    // With the model-file road on, templates of the effect, hero and monster folders come from model
    // files (never from the bundles), as for the asset manager's own instantiation.
    std::string model;
    if (XFileAssetManager* road = XFileAssetManager::Instance(); road->RoutesToModelFile(path, model)) {
        // A cached model answers inside the request: the caller then gets 0, as for a resting clone,
        // so it never keeps (and later cancels) an id that was already answered and freed.
        auto answered = std::make_shared<bool>(false);
        road->LoadXFileAsset(model, [path, answered](SceneObject* copy) {
            *answered = true;
            GamePoolManager::Instance()->ModelFileCallBack(path, copy);
        });
        return *answered ? 0 : id;
    }
    Saroq::AssetsManager::Instance()->LoadAssets(
        path,
        [](const std::string& p, Object* asset) {
            GamePoolManager::Instance()->LoadAssetsCallBack(p, dynamic_cast<SceneObject*>(asset));
        },
        true, priority, false);
    return id;
}

void GamePoolManager::LoadAssetsCallBack(const std::string& path, SceneObject* obj) {
    std::vector<uint32_t> ids;
    if (auto w = waitLoadCacheCallBack.find(path); w != waitLoadCacheCallBack.end()) {
        ids = std::move(w->second);
        waitLoadCacheCallBack.erase(w);
    }
    if (obj) {
        obj->setName(path);
        dic_CachePoolManager[path] = obj;
    }
    for (uint32_t id : ids) {
        auto cb = dic_CallBack.find(id);
        if (cb == dic_CallBack.end()) continue;
        PoolCallback action = std::move(cb->second);
        UnRegisterLoadCallBack(id);
        SceneObject* tpl = obj ? dic_CachePoolManager[path].get() : nullptr;
        if (action) action(tpl ? Clone(path, tpl) : nullptr);
    }
    curLoadingTask.erase(std::remove(curLoadingTask.begin(), curLoadingTask.end(), path),
                         curLoadingTask.end());
}

void GamePoolManager::ModelFileCallBack(const std::string& path, SceneObject* copy) {
    if (copy) {
        // The road's copy becomes the path's template: it rests, inactive, under the pool object
        // (destroyed with it by CleraAllPool) and every request gets a clone of it.
        copy->transform()->setParent(PoolObj()->transform(), false);
        modelFileTemplates.insert(path);
    }
    LoadAssetsCallBack(path, copy);
}

uint32_t GamePoolManager::RegisterLoadCallBack(PoolCallback action) {
    const uint32_t id = m_idHelper.GetID();
    if (dic_CallBack.count(id)) Logger::LogError("代码有严重错误！！！");
    dic_CallBack[id] = std::move(action);
    return id;
}

void GamePoolManager::UnRegisterLoadCallBack(uint32_t id) {
    dic_CallBack.erase(id);
    m_idHelper.UnRegister(id);
}

SceneObject* GamePoolManager::GetTempObj(const std::string& name) {
    SceneObject* obj = nullptr;
    if (!GetPoolItem(TempPoolName, obj) || !obj) obj = SceneObject::create(name);
    obj->setName(name);
    Tool::Identity(obj->transform());
    return obj;
}

void GamePoolManager::Despawn(SceneObject* obj, bool isTempObj) {
    if (!obj || obj->isDestroyRequested()) return;
    std::string pool = obj->name();
    if (isTempObj) {
        pool = TempPoolName;
        if (obj->transform()->childCount() > 0) {
            Object::destroy(obj);
            return;
        }
    }
    auto& queue = dic_ObjPool[pool];
    obj->transform()->setParent(PoolObj()->transform());
    HideDeep(obj);
    queue.emplace_back(obj);
}

void GamePoolManager::PreGamePool(const std::string& path) {
    if (path.empty()) return;
    if (auto t = dic_CachePoolManager.find(path); t != dic_CachePoolManager.end() && t->second) return;
    if (waitLoadCacheCallBack.count(path)) return;
    GetPoolItem(
        path, [](SceneObject* clone) { GamePoolManager::Instance()->Despawn(clone, false); }, 20);
}

void GamePoolManager::CleraAllPool() {
    if (SceneObject* p = poolObj.get()) Object::destroy(p);
    poolObj = nullptr;
    for (const auto& [id, cb] : dic_CallBack) m_idHelper.UnRegister(id);
    for (const auto& [path, tpl] : dic_CachePoolManager) {
        // Templates from model files are pool objects of their own, gone with the pool object.
        if (path.find(TempPoolName) == std::string::npos && !modelFileTemplates.count(path))
            Saroq::AssetsManager::Instance()->DeleteAssets(path, false, true);
    }
    dic_ObjPool.clear();
    dic_CachePoolManager.clear();
    modelFileTemplates.clear();
    dic_CallBack.clear();
    waitLoadCacheCallBack.clear();
    curLoadingTask.clear();
    InitTempObj();
}

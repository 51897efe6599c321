// Assets, atlases, pools, scenes, downloads, cache files and file lists for the scripts.
#include "core/GamePoolManager.h"
#include "core/Logger.h"
#include "engine/Image.h"
#include "engine/SceneLoader.h"
#include "engine/SpriteAtlas.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "lua_api/ScriptFileGate.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "resources/CacheFileHelper.h"
#include "resources/FileSystemHelper.h"
#include "resources/LoadManager.h"
#include "resources/LoadSceneInfo.h"

namespace Saroq {

namespace {

AssetsManager& Assets() {
    return *AssetsManager::Instance();
}
LoadManager& Downloads() {
    return *LoadManager::Instance();
}

}  // namespace

// The callback is taken by value and moved on, so the manager receives the function object itself
// and no further copy is made here. The same holds for LoadUIAssets, InstantiateGameobject and
// LoadScene.
uint32_t LuaCallCoreUtil::LoadAssets(const std::string& name, LoadAssetAction onFinished, bool bCache,
                                     int32_t priority) {
    return Assets().LoadAssets(name, std::move(onFinished), bCache, priority, false);
}
uint32_t LuaCallCoreUtil::LoadUIAssets(const std::string& name, LoadAssetAction onFinished, bool bCache,
                                       int32_t priority) {
    return Assets().LoadUIAssets(name, std::move(onFinished), bCache, priority, false);
}
uint32_t LuaCallCoreUtil::InstantiateGameobject(const std::string& name, InstanceAction onFinished,
                                                bool bCache, int32_t priority) {
    return Assets().InstantiateGameobject(name, std::move(onFinished), bCache, priority);
}
Object* LuaCallCoreUtil::LoadAssetsSync(const std::string& name, bool bCache) {
    return Assets().LoadAssetsSync(name, bCache);
}
void LuaCallCoreUtil::UnRegisterLoadAssetCallBack(uint32_t id) {
    Assets().UnRegisterLoadAssetCallBack(id);
}
void LuaCallCoreUtil::DeleteAssets(const std::string& fileName, bool isForce, bool bUnload) {
    Assets().DeleteAssets(fileName, isForce, bUnload);
}
void LuaCallCoreUtil::DeleteUIAssets(const std::string& fileName, bool isForce, bool bUnload) {
    Assets().DeleteUIAssets(fileName, isForce, bUnload);
}
void LuaCallCoreUtil::PreLoadAssets(const std::string& assetpath, bool needload) {
    Assets().PreLoadAssets(assetpath, needload);
}
void LuaCallCoreUtil::ClearPreLoadAsset() {
    Assets().ClearPreLoadAsset();
}
void LuaCallCoreUtil::UnLoadInvalidAsset() {
    Assets().UnLoadInvalidAsset();
}
void LuaCallCoreUtil::SetResKeepInMemory(const std::string& filePath, bool isKeep) {
    Assets().SetResKeepInMemory(filePath, isKeep);
}
void LuaCallCoreUtil::SetAssetBundleKeepInMemory(const std::string& abName, bool isKeep) {
    Assets().SetAssetBundleKeepInMemory(abName, isKeep);
}
bool LuaCallCoreUtil::CheckAssetIsExists(const std::string& path) {
    const std::string* ab = Assets().GetAssetBundleName(path);
    // Two answers mean no: a null pointer and an empty bundle name. The test looks only at the
    // name lookup and loads nothing itself, so true says that a bundle is known for the path, not
    // that the asset can be loaded from it.
    return ab != nullptr && !ab->empty();
}
// This switch belongs to the assets manager. OpenLMAnsyncLoad sets a separate one on the download
// manager, so changing one leaves the other to its own call.
void LuaCallCoreUtil::OpenAnsyncLoad(bool value) {
    Assets().OpenAnsyncLoad(value);
}
void LuaCallCoreUtil::CreateGamePool(const std::string& path) {
    GamePoolManager::Instance()->PreGamePool(path);
}

std::string LuaCallCoreUtil::AtlasManager_GetAtlasPath(const std::string& atlasName) {
    return AtlasManager::Instance()->GetAtlasPath(atlasName);
}

Sprite* LuaCallCoreUtil::AtlasManager_GetSprite(const std::string& path, const std::string& spriteName) {
    // Loads synchronously with caching off. The cast gives null both when nothing was loaded and
    // when the asset is of another type, so both cases end in the log line and a null sprite.
    if (auto* atlas = dynamic_cast<SpriteAtlas*>(Assets().LoadAssetsSync(path, false)))
        return atlas->getSprite(spriteName);
    Logger::Log("加载图集失败..." + path);
    return nullptr;
}

// Starts an atlas load and returns the id LoadAssets gives for it. The sprite is set later, in the
// completion: the asset is checked to be an atlas, the image is checked to be still there, and
// only then is the sprite looked up and assigned. If either check fails, a message is logged and
// the image is left alone.
uint32_t LuaCallCoreUtil::SetAsyncLoadSprite(const std::string& atlasName, const std::string& spriteName,
                                             Image* image) {
    // The completion record: the image is held weakly, so one destroyed while its atlas loads is
    // seen as gone instead of being written through.
    struct Record {
        std::string atlasName;
        std::string spriteName;
        WeakRef<Image> image;
    };
    // The names are copied because the caller's strings may be gone when the atlas arrives. The
    // record sits behind a shared pointer, so copying the callback shares one record instead of
    // duplicating both strings.
    auto record = std::make_shared<Record>(Record{atlasName, spriteName, WeakRef<Image>(image)});
    return Assets().LoadAssets(
        AtlasManager::Instance()->GetAtlasPath(atlasName),
        [record](const std::string&, Object* asset) {
            auto* atlas = dynamic_cast<SpriteAtlas*>(asset);
            // Covers a failed load as well as an asset that is not an atlas. Without this test the
            // sprite lookup below would go through a null pointer.
            if (atlas == nullptr) {
                Logger::Log("加载图集失败..." + record->atlasName);
                return;
            }
            // Read once at completion and not earlier, since the image can be destroyed at any
            // moment between the request and this call.
            Image* target = record->image.get();
            if (target == nullptr) {
                Logger::LogError("SetAsyncLoadSprite: the image for " + record->spriteName + " of " +
                                 record->atlasName + " was destroyed before its atlas loaded");
                return;
            }
            // The sprite's name is resolved only here, once the atlas is in hand; whatever
            // getSprite returns is passed on as it is.
            target->setSprite(atlas->getSprite(record->spriteName));
        },
        false, 10, false);
}

void LuaCallCoreUtil::LoadScene(const std::string& sceneName, bool isBattle,
                                std::function<void()> loadSceneCallBack, LoadSceneMode loadSceneMode) {
    Assets().LoadScene(sceneName, isBattle, std::move(loadSceneCallBack), loadSceneMode);
}
void LuaCallCoreUtil::UnLoadScene(const std::string& sceneName) {
    Assets().UnLoadScene(sceneName);
}
LoadSceneInfo* LuaCallCoreUtil::GetCurLoadSceneInfo() {
    return Assets().GetCurLoadSceneInfo();
}
float LuaCallCoreUtil::GetCurLoadScene_Progress() {
    LoadSceneInfo* info = GetCurLoadSceneInfo();
    // With no scene load on record the answer is 1.0, so a progress bar reading it shows a
    // finished load instead of one stuck at the start.
    return info ? info->progress() : 1.0f;
}
bool LuaCallCoreUtil::GetCurLoadScene_AllowSceneActivation() {
    LoadSceneInfo* info = GetCurLoadSceneInfo();
    // Activation counts as allowed unless a running engine operation says otherwise. No load on
    // record, a load without an async operation and an async operation without an engine one all
    // give true.
    if (info == nullptr || !info->asyncOperation) return true;
    // Held in a local shared pointer so that the operation stays alive while its flag is read.
    std::shared_ptr<SceneLoadOperation> op = info->asyncOperation->engineOperation();
    return !op || op->allowSceneActivation;
}
bool LuaCallCoreUtil::GetCurLoadScene_IsDone() {
    LoadSceneInfo* info = GetCurLoadSceneInfo();
    // No record counts as done, in line with the 1.0 and the true that the progress and activation
    // queries give in that case.
    return info == nullptr || info->isDone;
}

void LuaCallCoreUtil::LoadWebAssets(const std::string& url, const LoadCallBack& callBack, int32_t priority,
                                    bool www, bool saveAsset) {
    // The short form is the long one with a timeOut of 0, so both kinds of download take the same
    // path.
    LoadWebAssetsWithTimeOut(url, callBack, priority, www, saveAsset, 0);
}
void LuaCallCoreUtil::LoadWebAssetsWithTimeOut(const std::string& url, const LoadCallBack& callBack,
                                               int32_t priority, bool www, bool saveAsset, int32_t timeOut) {
    Downloads().LoadAssets(url, callBack, priority, www, saveAsset, timeOut);
}
// A web callback is named by its url and the callback itself, unlike an asset callback, which is
// removed by the id its load returned.
void LuaCallCoreUtil::UnRegisterLoadWebCallBack(const std::string& url, const LoadCallBack& callBack) {
    Downloads().UnRegisterLoadCallBack(url, callBack);
}
void LuaCallCoreUtil::DeleteWebAssets(const std::string& path) {
    Downloads().DeleteAssets(path);
}
void LuaCallCoreUtil::ClearAllDownloadTask() {
    Downloads().ClearAllDownloadTask();
}
uint64_t LuaCallCoreUtil::GetDownloadDataSize() {
    return Downloads().GetDownloadDataSize();
}
void LuaCallCoreUtil::SetDownloadTimeOut(float time) {
    // Sets the manager's own field; the timeOut argument of LoadWebAssetsWithTimeOut is passed
    // separately with its request.
    Downloads().timeOut = time;
}
void LuaCallCoreUtil::SetOpenABRequest(bool value) {
    Downloads().bOpenABRequest = value;
}
void LuaCallCoreUtil::SetOpenDownloadThread(bool value) {
    Downloads().bOpenDownloadThread = value;
}
void LuaCallCoreUtil::SetOpenFileInfoThread(bool value) {
    Downloads().bOpenFileInfoThread = value;
}
void LuaCallCoreUtil::SetDownloadSpeed(int32_t value) {
    Downloads().fDownloadSpeed = value;
}
void LuaCallCoreUtil::OpenLMAnsyncLoad(bool value) {
    Downloads().bOpenAnsyncLoad = value;
}

bool LuaCallCoreUtil::SaveFilebyBytes(const std::string& path, const std::shared_ptr<const Bytes>& datas) {
    // Null data is refused before the path is looked at. An empty buffer is not null: it goes on
    // and asks for a file of zero bytes.
    if (!datas) return false;
    auto target = ScriptFileGate::ConfineOrLog(path, "SaveFilebyBytes");
    if (!target) return false;
    // Writes to the path the gate handed back, never to the raw one from the script. When the gate
    // gives none, the method has already returned false and no file is touched.
    return CacheFileHelper::CreateFile(*target, datas->data(), datas->size());
}
// Follows the same gate as SaveFilebyBytes. The content is a reference and cannot be null, so an
// empty string simply goes on to be written.
bool LuaCallCoreUtil::SaveFilebyString(const std::string& path, const std::string& content) {
    auto target = ScriptFileGate::ConfineOrLog(path, "SaveFilebyString");
    if (!target) return false;
    return CacheFileHelper::CreateTextFile(*target, content);
}
bool LuaCallCoreUtil::ConversionLocalFileList(const std::string& json) {
    return FileSystemHelper::Instance()->ConversionLocalFileList(json);
}
bool LuaCallCoreUtil::ConversionServerFileList(const std::string& json) {
    return FileSystemHelper::Instance()->ConversionServerFileList(json);
}

}  // namespace Saroq

/*
 * Lets requests for one path share a single load. A request is answered from the cache, joins the
 * list already waiting for its path, or opens such a list and starts the load. When the load ends,
 * the list is taken out and its requesters are answered in order. Models pass through LoadManager
 * and the importer and are handed out as active copies of one template; textures come from
 * AssetsManager and are shared as they are. A requester is stored before its load starts, so an
 * answer that arrives at once still finds it.
 */
#include "model_format/XFileAssetManager.h"

#include <memory>

#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "resources/AssetsManager.h"
#include "resources/LoadManager.h"

namespace Saroq {

namespace {
constexpr uint64_t kLoadKey = 0x7866696c65;  // one identity per url for the load queue

// The text to remove must not be empty: an empty one is found again at the same place after each
// erase, and the loop would not end.
std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// An active copy of a template, or null for none.
SceneObject* ActiveCopy(SceneObject* tpl) {
    if (!tpl) return nullptr;
    SceneObject* copy = SceneObject::copy(tpl);
    // Templates are kept inactive, so the copy has to be switched on before a requester gets it.
    copy->setActive(true);
    return copy;
}
}  // namespace

XFileAssetManager::XFileAssetManager() = default;

bool XFileAssetManager::ModelFileFor(const std::string& name, std::string& model) {
    if (name.find("GameResources/prefabs/effect") == std::string::npos &&
        name.find("GameResources/prefabs/heroes") == std::string::npos &&
        name.find("GameResources/prefabs/monster") == std::string::npos)
        return false;
    std::string m = "xmodel/" + RemoveAll(name, "GameResources/prefabs/");
    // For example GameResources/prefabs/heroes/h1.prefab ends as xmodel/heroes/h1.x2. The search
    // resumes three characters on, just past the .x2 put in.
    for (size_t at = m.find(".prefab"); at != std::string::npos; at = m.find(".prefab", at + 3))
        m.replace(at, 7, ".x2");
    model = std::move(m);
    return true;
}

void XFileAssetManager::StartUp() {
    if (IsOpenReadXFile) XFILE::CVornPrefabManagerEngine::LoadXFileSpecialConfig(true);
}

void XFileAssetManager::OnUpdate(float deltatime) {
    Singleton::OnUpdate(deltatime);
    if (IsOpenReadXFile) XFILE::CVornPrefabManagerEngine::Update();
}

// Built on the first call and again whenever the weak reference has gone null, so ask here each
// time rather than keep the pointer.
Transform* XFileAssetManager::XFileRoot() {
    if (Transform* t = transform.get()) return t;
    SceneObject* root = SceneObject::create("XFileAssetManager");
    root->setKeepAcrossLoads(true);
    Tool::Identity(root->transform());
    transform = root->transform();
    return root->transform();
}

uint32_t XFileAssetManager::LoadXFileAsset(const std::string& path, ModelAction onFinished) {
    // A path cached as null is a hit too: onFinished gets null at once, and a file that failed is
    // not loaded again until ClearXFileAsset empties the cache.
    if (dicCacheXfiles.count(path)) {
        HandleXFileModelCallBack(path, onFinished);
        return 0;
    }
    const uint32_t id =
        AssetsManager::Instance()->RegisterLoadCallBack(InstanceAction(std::move(onFinished)), true);
    if (auto w = dic_waitLoadFile.find(path); w != dic_waitLoadFile.end()) {
        w->second.push_back(id);
        return id;
    }
    dic_waitLoadFile[path].push_back(id);
    LoadManager::Instance()->LoadAssets(
        path,
        LoadCallBack(this, kLoadKey,
                     [path](const std::string& url, const LoadObject& result) {
                         XFileAssetManager* self = XFileAssetManager::Instance();
                         if (result) {
                             SharedBytes bytes =
                                 result->kind == LoadValue::Kind::Bytes ? result->bytes : nullptr;
                             std::string baseName = path.substr(path.find_last_of('/') + 1);
                             baseName = RemoveAll(baseName, ".x2");
                             XFILE::CVornPrefabManagerEngine::StartImPort(
                                 baseName, url, bytes ? *bytes : std::vector<uint8_t>{}, true,
                                 [](const std::string& pakName, SceneObject* root) {
                                     // Requesters wait under path, so the name the importer hands
                                     // back has to be that same text for them to be found.
                                     XFileAssetManager::Instance()->LoadXFileCallBack(pakName, root);
                                 });
                         } else {
                             self->LoadXFileCallBack(path, nullptr);
                         }
                     }),
        10, false, false, 0);
    return id;
}

void XFileAssetManager::HandleXFileModelCallBack(const std::string& path, const ModelAction& onFinished) {
    if (!onFinished) return;
    auto it = dicCacheXfiles.find(path);
    if (it == dicCacheXfiles.end()) return;
    SceneObject* copy = ActiveCopy(it->second.get());
    if (copy) ++m_counts.instantiated;
    onFinished(copy);
}

void XFileAssetManager::HandleXFileModelCallBack(const std::string& path, uint32_t id) {
    auto it = dicCacheXfiles.find(path);
    if (it == dicCacheXfiles.end()) return;
    AssetsManager* am = AssetsManager::Instance();
    // The asset manager copies the template for a request it still holds.
    if (it->second && am->m_waitBaseCallBack.count(id)) ++m_counts.instantiated;
    am->InistanceXFileCallBack(it->second.get(), id);
}

void XFileAssetManager::LoadXFileCallBack(const std::string& path, SceneObject* xmodelObj) {
    // A model from xmodel/heroes/h1.x2 is named heroes/h1, the form the special config uses as its
    // key.
    if (xmodelObj) xmodelObj->setName(RemoveAll(RemoveAll(path, "xmodel/"), ".x2"));
    ++(xmodelObj ? m_counts.imported : m_counts.failed);
    // The cache is filled before anyone is answered, because HandleXFileModelCallBack looks the
    // template up there. For a path already present a new model replaces the old reference, while
    // a null result leaves it standing.
    if (auto it = dicCacheXfiles.find(path); it != dicCacheXfiles.end()) {
        Logger::LogError("XFileAssetManager 已经存在对应的XfileModel:" + path);
        if (xmodelObj) it->second = xmodelObj;
    } else {
        dicCacheXfiles.emplace(path, WeakRef<SceneObject>(xmodelObj));
    }
    if (auto w = dic_waitLoadFile.find(path); w != dic_waitLoadFile.end()) {
        // Taken out first: a requester's callback may ask for the path again.
        std::vector<uint32_t> ids = std::move(w->second);
        dic_waitLoadFile.erase(w);
        for (uint32_t id : ids) HandleXFileModelCallBack(path, id);
    }
    dic_waitLoadFile.erase(path);
}

// The kept import assets and the texture cache stay as they are, since copies already handed out
// may still use them.
void XFileAssetManager::ClearXFileAsset() {
    dic_waitLoadFile.clear();
    for (auto& [path, tpl] : dicCacheXfiles)
        if (SceneObject* o = tpl.get()) Tool::DestroyGameObject(o);
    dicCacheXfiles.clear();
}

void XFileAssetManager::LoadXFileTexture(const std::string& url, TextureAction action) {
    if (auto it = dicCacheTexture.find(url); it != dicCacheTexture.end()) {
        if (action) action(it->second.get());
        return;
    }
    if (auto w = dic_waitLoadTexture.find(url); w != dic_waitLoadTexture.end()) {
        w->second.push_back(std::move(action));
        return;
    }
    dic_waitLoadTexture[url].push_back(std::move(action));
    AssetsManager::Instance()->LoadAssets(
        url,
        [url](const std::string&, Object* asset) {
            XFileAssetManager* self = XFileAssetManager::Instance();
            // A missing asset is not cached, so a later request tries again. An asset of another
            // type is cached as null below and is not tried again.
            if (!asset) {
                Logger::LogError("XFileAssetManager 加载Xfile贴图失败" + url);
                self->LoadTextureCallBack(url, nullptr);
                return;
            }
            auto* tex = dynamic_cast<Texture2D*>(asset);
            self->dicCacheTexture[url] = tex;
            self->LoadTextureCallBack(url, tex);
        },
        true, 10, false);
}

// Does not fill the cache itself. For a loaded texture the lambda above does so first, so a
// request made from inside one of these actions is answered at once.
void XFileAssetManager::LoadTextureCallBack(const std::string& path, Texture2D* texture) {
    auto w = dic_waitLoadTexture.find(path);
    if (w == dic_waitLoadTexture.end()) return;
    // Taken out first: a callback may finish a build that requests this path again.
    std::vector<TextureAction> actions = std::move(w->second);
    dic_waitLoadTexture.erase(w);
    for (const TextureAction& a : actions)
        if (a) a(texture);
}

void XFileAssetManager::KeepImportAssets(std::vector<WeakRef<Object>> assets) {
    // Entries whose asset is already gone are dropped first, so the list does not grow with dead
    // references from import to import.
    std::erase_if(m_keptAssets, [](const WeakRef<Object>& a) { return !a; });
    for (auto& a : assets)
        if (a) m_keptAssets.push_back(a);
}

void XFileAssetManager::DestroyKeptAssets() {
    for (auto& a : m_keptAssets)
        if (Object* o = a.get()) Object::destroyImmediate(o);
    m_keptAssets.clear();
}

}  // namespace Saroq

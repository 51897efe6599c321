/*
 * Maps atlas names to asset paths and answers the engine's requests for sprite atlases. InitData
 * fills the table from a JSON list, onEnabled subscribes to the engine, and OnAtlasRequested looks
 * a tag up and loads the atlas through AssetsManager. A request that comes before the table is
 * filled finds no path, so InitData has to finish first. Separately, Startup finds the UI objects,
 * and two helpers swap normal atlas names for low ones when deviceLevel is 1 or less.
 */
#include "resources/AtlasManager.h"

#include <optional>
#include <vector>

#include "core/Logger.h"
#include "core/TimeEventControl.h"
#include "core/Tool.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EngineLog.h"
#include "engine/FishEyeFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "resources/AssetsManager.h"
#include "resources/Config.h"

namespace Saroq {

namespace {
// Applied both when the table is filled and when it is searched; the two sides must use the same
// conversion or lookups miss.
std::string Lower(std::string s) {
    return AssetsManager::AssetsPathToPathWithoutExtension(s);
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again: "a" to "aa" turns "a" into "aa" and stops. The search text must not
        // be empty, because an empty string is found at every position.
        at += to.size();
    }
    return s;
}
}  // namespace

std::string AtlasManager::AtlasListPath() {
    return Config::AssetsFolder + "data/atlasfilelist.txt";
}

void AtlasManager::Startup() {
    SceneObject* root = SceneObject::find("UIRoot");
    // Without a UI root the fields keep their former values, whereas a root that lacks one of the
    // children sets the matching fields to null.
    if (!root) return;
    uiRoot = root;
    Transform* canvas = root->transform()->childByName("Canvas");
    canvasTrs = dynamic_cast<RectTransform*>(canvas);
    uiCanvas = canvas ? canvas->sceneObject()->get<Canvas>() : nullptr;
    Transform* camera = root->transform()->childByName("UICamera");
    uiCamera = camera ? camera->sceneObject()->get<Camera>() : nullptr;
    fishEye = camera ? camera->sceneObject()->get<FishEyeFilter>() : nullptr;
}

Routine AtlasManager::InitData() {
    const std::string listPath = AtlasListPath();
    std::shared_ptr<AssetsAsyncOperation> handle = AssetsManager::Instance()->AsyncLoadAssets(listPath);
    co_await Wait::operation(std::shared_ptr<const PendingOperation>(handle));
    auto* text = dynamic_cast<TextAsset*>(handle->asset());
    if (!text) {
        Logger::LogError("加载图集配置表错误..." + listPath);
        co_return;
    }
    // Reached only once the text has arrived, so a failed load keeps the old table. Text that does
    // not parse leaves the table empty.
    atlasPathDic.clear();
    std::optional<std::vector<AtlasPath>> list;
    if (!Tool::TryJsonToDeserializeObject(text->text(), list)) co_return;
    for (const AtlasPath& p : *list) {
        std::string key = Lower(p.name);
        // When two names give the same key, the first one in the list is kept.
        if (!atlasPathDic.count(key)) atlasPathDic.emplace(key, p.path);
    }
}

void AtlasManager::Unsubscribe() {
    if (m_requestSub) SpriteAtlasBinding::removeRequestHandler(m_requestSub);
    if (m_registeredSub) SpriteAtlasBinding::removeRegisteredHandler(m_registeredSub);
    // Zero stands for no subscription, so a second call does nothing.
    m_requestSub = m_registeredSub = 0;
}

void AtlasManager::onEnabled() {
    // Enabling twice in a row would otherwise leave the first pair of handlers subscribed with
    // their ids lost.
    Unsubscribe();
    WeakRef<AtlasManager> self(this);
    m_requestSub = SpriteAtlasBinding::addRequestHandler(
        [self](const std::string& tag, const SpriteAtlasBinding::AtlasCallback& answer) {
            if (AtlasManager* m = self.get()) m->OnAtlasRequested(tag, answer);
        });
    m_registeredSub = SpriteAtlasBinding::addRegisteredHandler([self](SpriteAtlas* a) {
        if (AtlasManager* m = self.get()) m->AtlasRegine(a);
    });
}

void AtlasManager::onDisabled() {
    Unsubscribe();
}

bool AtlasManager::TryGetAtlasPath(const std::string& atlasName, std::string& path) const {
    std::string name = atlasName;
    // Only a name with a dot is treated as a file path: "ui/Foo.spriteatlas" is cut to
    // "Foo.spriteatlas" and then to "Foo". A name without a dot is looked up whole, folders
    // included. The output path is written only on success.
    if (name.find('.') != std::string::npos) {
        size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name = name.substr(0, dot);
    }
    auto it = atlasPathDic.find(Lower(name));
    if (it == atlasPathDic.end()) return false;
    path = it->second;
    return true;
}

std::string AtlasManager::GetAtlasPath(const std::string& atlasName) const {
    std::string p;
    return TryGetAtlasPath(atlasName, p) ? p : std::string();
}

void AtlasManager::OnAtlasRequested(const std::string& tag,
                                    const std::function<void(SpriteAtlas*)>& callback) {
    std::string path;
    if (!TryGetAtlasPath(tag, path)) {
        Logger::LogError("加载图集错误.." + tag);
        return;
    }
    AssetsManager::Instance()->LoadAssets(
        path,
        [callback](const std::string& p, Object* asset) {
            if (auto* atlas = dynamic_cast<SpriteAtlas*>(asset)) {
                if (callback) callback(atlas);
            } else {
                Logger::LogError("加载图集错误..." + p);
            }
            // The release is put off by 10 frames, and is scheduled whether or not the asset was
            // an atlas. The path is captured by value because the reference does not outlive this
            // completion.
            TimeEventControl::Instance()->AddFramesEvent(
                10, [p](uint32_t) { AssetsManager::Instance()->DeleteAssets(p, false, true); });
        },
        true, 10, false);
}

std::string AtlasManager::GetLowAtlasAssetBundleName(const std::string& assetsName) {
    const std::string suffix = "atlas.spriteatlas";
    // The length test must come before compare: for a name of 10 characters and the suffix of 17,
    // the unsigned subtraction would wrap and compare would throw.
    if (deviceLevel <= 1 && assetsName.size() >= suffix.size() &&
        assetsName.compare(assetsName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return ReplaceAll(assetsName, normalAtlas, lowAtlas);
    return assetsName;
}

std::string AtlasManager::GetLowSpriteAtlas(const std::string& assetsPath) {
    // A path that already contains the low name does not count as normal, so it is never rewritten
    // a second time.
    const bool normal =
        assetsPath.find(normalAtlas) != std::string::npos && assetsPath.find(lowAtlas) == std::string::npos;
    if (normal) EngineLog::error("加载图集===>>" + assetsPath);
    if (deviceLevel <= 1 && normal) return ReplaceAll(assetsPath, normalAtlas, lowAtlas);
    return assetsPath;
}

}  // namespace Saroq

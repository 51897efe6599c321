// The start-up asset load and the shader set-up of the asset manager.
#include <optional>

#include "core/JsonCodec.h"
#include "core/Logger.h"
#include "core/Tool.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleManifest.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "lua/LuaCallable.h"
#include "lua/LuaObject.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "resources/Config.h"
#include "resources/FileDataInfo.h"

namespace Saroq {

namespace {
// One record of "fileList.txt".
struct FileListRecord {
    // The bundle that holds the files listed in fileNames.
    std::string abName;
    std::vector<std::string> fileNames;
    static constexpr auto JsonFields() {
        return std::make_tuple(JSON_FIELD(FileListRecord, abName), JSON_FIELD(FileListRecord, fileNames));
    }
};

// Takes the handle by value, so the coroutine's frame keeps the operation alive while it is
// suspended.
Routine Wait(std::shared_ptr<AssetsAsyncOperation> handle) {
    co_await Wait::operation(std::shared_ptr<const PendingOperation>(handle));
}

// Stores a renamed copy that survives scene changes, and ignores an asset that is not a
// SceneObject. The name matters: AtlasManager::Startup finds the UI root by "UIRoot".
void KeepCopy(AssetsManager& m, Object* asset, const char* name) {
    auto* tpl = dynamic_cast<SceneObject*>(asset);
    if (!tpl) return;
    SceneObject* copy = SceneObject::copy(tpl);
    copy->setName(name);
    copy->setKeepAcrossLoads(true);
    m.cloneObjs.emplace_back(copy);
}
}  // namespace

Routine AssetsManager::PatchedInitAsste() {
    // The replacement runs as the routine's body, when the caller first runs it.
    s_patch.Call(kInitAsste, this);
    co_return;
}

// Not a coroutine itself, so the choice between the replacement and the built-in routine is made
// at the call and not when the routine first runs.
Routine AssetsManager::InitAsste() {
    if (s_patch.IsPatched(kInitAsste)) [[unlikely]]
        return PatchedInitAsste();
    return InitAssteBuiltIn();
}

// Loads strictly one after another, because later steps use what earlier ones set up: the file
// list, for example, supplies the path-to-bundle entries.
Routine AssetsManager::InitAssteBuiltIn() {
    const std::string ext = Config::abExName;
    for (const char* n : {"data", "lua", "shader/shader", "assetbundle", "ui/atlas/commonatlas"})
        lstKeepInMemory.insert(n + ext);
    AtlasManager::CheckDeviceLevel();
    // These two entries are seeded by hand because the manifest and the file list are loaded
    // before the list can supply any entries.
    AddAssetsDic(AssetsPathToPathWithoutExtension("AssetBundleManifest"), "assetbundle" + ext);
    AddAssetsDic(AssetsPathToPathWithoutExtension(Config::AssetsFolder) + "filelist.txt", "filelist" + ext);
    const std::string uiRoot = Config::AssetsFolder + "prefabs/other/UIRoot.prefab";
    const std::string client = Config::AssetsFolder + "prefabs/other/Client.prefab";
    if (Config::loadType() == Config::LoadType::Asynch) {
        auto h = AsyncLoadAssets("AssetBundleManifest");
        co_await Wait(h);
        if (h->asset()) {
            // On a repeated run the hold on the former manifest is given up before the pointer is
            // replaced; afterwards nothing here could name it.
            if (AssetBundleManifest* old = manifest.get()) AssetBundle::holdAsset(old, false);
            manifest = dynamic_cast<AssetBundleManifest*>(h->asset());
            // The manager keeps the manifest through a clear.
            AssetBundle::holdAsset(manifest.get(), true);
        } else {
            Logger::LogError("maniface error");
        }

        h = AsyncLoadAssets(Config::AssetsFolder + "fileList.txt");
        co_await Wait(h);
        if (auto* text = dynamic_cast<TextAsset*>(h->asset())) {
            std::optional<std::vector<FileListRecord>> list;
            // The list is read only when parsing succeeds. Text that does not parse adds no
            // entries, and the start-up goes on.
            if (Tool::TryJsonToDeserializeObject(text->text(), list)) {
                for (const FileListRecord& r : *list) {
                    // A record with abName "x" and files "a" and "b" enters both "a" and "b" under
                    // bundle "x".
                    for (const std::string& f : r.fileNames) AddAssetsDic(f, r.abName);
                }
            }
        } else {
            Logger::LogError("fileList load Error ");
        }

        const std::string variants = Config::AssetsFolder + "shader/shader.shadervariants";
        // Marked before the load starts, so the mark is already in place when the asset arrives.
        SetResKeepInMemory(variants, true);
        h = AsyncLoadAssets(variants);
        co_await Wait(h);
        if (auto* svc = dynamic_cast<ShaderVariantCollection*>(h->asset())) svc->warmUp();

        // Has to follow the file list, since InitData fetches its own table by path through this
        // manager.
        co_await AtlasManager::Instance()->InitData();

        h = AsyncLoadAssets(uiRoot);
        co_await Wait(h);
        KeepCopy(*this, h->asset(), "UIRoot");
        h = AsyncLoadAssets(client);
        co_await Wait(h);
        KeepCopy(*this, h->asset(), "Client");

        // Brings the script bundle into memory, where it stays for the script loader.
        h = AsyncLoadAssets(Config::AssetsFolder + "LuaScripts/GameMain.bytes");
        co_await Wait(h);
        co_return;
    }
    // Under the other load types only the two prefabs are fetched and copied.
    auto h = AsyncLoadAssets(uiRoot);
    co_await Wait(h);
    KeepCopy(*this, h->asset(), "UIRoot");
    h = AsyncLoadAssets(client);
    co_await Wait(h);
    KeepCopy(*this, h->asset(), "Client");
}

void AssetsManager::InitShader() {
    PATCH_SLOT(kInitShader);
    if (Config::loadType() != Config::LoadType::Asynch) return;
    // The keys are gathered first so that no load is started while assetsDicOrder is being walked;
    // a change to it during a load cannot then disturb the loop.
    std::vector<std::string> keys;
    for (const std::string& k : assetsDicOrder) {
        if (Tool::StringEndsWith(k, ".shader")) keys.push_back(k);
    }
    for (const std::string& k : keys) {
        LoadAssets(
            k,
            [this](const std::string&, Object* asset) {
                auto* s = dynamic_cast<Shader*>(asset);
                // The first shader with a given name wins; a later one is neither stored nor held.
                // The map keeps only a weak reference, so the hold is what retains the shader.
                if (s && !m_allshaders.count(s->name())) {
                    m_allshaders.emplace(s->name(), WeakRef<Shader>(s));
                    AssetBundle::holdAsset(s, true);
                }
            },
            false, 14, false);
    }
}

}  // namespace Saroq

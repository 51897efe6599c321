#pragma once
// Front door of the model-file road: turns a request for a hero, monster or effect template into a
// model built at run time from a ".x2" file, keeps one inactive template per path and hands every
// requester its own active copy. Also keeps the textures the importer loads, by path, and owns the
// object under which every import is built. Main thread only. See docs/model-import.md.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Singleton.h"
#include "engine/Object.h"

class EffectInstance;
class SceneObject;
class Texture2D;
class Transform;

namespace Saroq {

class XFileAssetManager : public Singleton<XFileAssetManager> {
public:
    using ModelAction = std::function<void(SceneObject* obj)>;
    using TextureAction = std::function<void(Texture2D* texture)>;

    // The model-file road switch, set by the scripts only. While it is on, the asset manager sends
    // template requests of the effect, hero and monster folders here (one switch for both).
    bool IsOpenReadXFile = false;
    // Template cache: model path -> inactive template root (null: the path has no model).
    std::unordered_map<std::string, WeakRef<SceneObject>> dicCacheXfiles;
    // Requests (the asset manager's load-callback ids) waiting for a path, in arrival order.
    std::unordered_map<std::string, std::vector<uint32_t>> dic_waitLoadFile;
    // Texture cache: texture path -> loaded texture (null: the asset there was no texture).
    std::unordered_map<std::string, WeakRef<Texture2D>> dicCacheTexture;
    std::unordered_map<std::string, std::vector<TextureAction>> dic_waitLoadTexture;
    // Read and written by the scripts; nothing native reads it.
    bool IsTest = false;

    // The model file that serves a template name while the road is on: a name holding
    // "GameResources/prefabs/effect", ".../heroes" or ".../monster" (case-sensitive) becomes
    // "xmodel/" + the name without "GameResources/prefabs/", ".prefab" replaced by ".x2". False
    // (and `model` untouched) for any other name. Shared by the asset manager and the object pool.
    static bool ModelFileFor(const std::string& name, std::string& model);
    // ModelFileFor, only while the road is on.
    bool RoutesToModelFile(const std::string& name, std::string& model) const {
        return IsOpenReadXFile && ModelFileFor(name, model);
    }

    // With the road on, starts loading the model special config.
    void StartUp();
    // The singleton update, then one importer tick while the road is on.
    void OnUpdate(float deltatime) override;

    // The root under which imports are built ("XFileAssetManager", kept across scene loads).
    Transform* XFileRoot();

    // An active copy of the model at `path` for `onFinished` (null: no model). 0 when answered at
    // once from the cache, else the asset manager's id under which `onFinished` waits.
    uint32_t LoadXFileAsset(const std::string& path, ModelAction onFinished);
    void HandleXFileModelCallBack(const std::string& path, const ModelAction& onFinished);
    void HandleXFileModelCallBack(const std::string& path, uint32_t id);
    // Import finished (or the file did not load, or the import failed: null): caches the
    // template and answers every request waiting for the path.
    void LoadXFileCallBack(const std::string& path, SceneObject* xmodelObj);
    // Drops the waiting requests (unanswered) and destroys every cached template.
    void ClearXFileAsset();

    void LoadXFileTexture(const std::string& url, TextureAction action);
    void LoadTextureCallBack(const std::string& path, Texture2D* texture);

    // Takes over the meshes, materials and clips of a finished import. They stay alive for the
    // rest of the run: copies handed out share them and may outlive their template.
    void KeepImportAssets(std::vector<WeakRef<Object>> assets);
    size_t KeptAssetCount() const { return m_keptAssets.size(); }
    // Destroys the kept assets: only once no template and no copy uses them (a full reload).
    void DestroyKeptAssets();

    // What the road did this run (for run summaries): model files imported into templates,
    // imports that failed or found no file, and active copies handed to requesters.
    struct RoadCounts {
        uint32_t imported = 0;
        uint32_t failed = 0;
        uint32_t instantiated = 0;
    };
    const RoadCounts& Counts() const { return m_counts; }

private:
    friend class Singleton<XFileAssetManager>;
    XFileAssetManager();

    WeakRef<Transform> transform;
    std::vector<WeakRef<Object>> m_keptAssets;
    RoadCounts m_counts;
};

// Release hooks of effect models: nothing to release, models are plain copies.
class XModel {
public:
    static void ReleaseEffectModel(SceneObject* model, EffectInstance* effect) {}
    static void ReleaseEffectRootModel(SceneObject* model) {}
};

}  // namespace Saroq

using Saroq::XFileAssetManager;

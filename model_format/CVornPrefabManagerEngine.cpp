// The import queue, the per-import working records, the texture step and the final assembly.
#include "model_format/CVornPrefabManagerEngine.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/Logger.h"
#include "core/TextEncoding.h"
#include "core/Tool.h"
#include "engine/Collider.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"

namespace XFILE {

namespace {
// Owns the records; _buildingsettings holds plain pointers into this list, so an entry must not be
// erased while the free list, a queued task or a texture answer can still name it.
std::vector<std::unique_ptr<BuildingSetting>> s_allRecords;

// The search resumes at the place of the erase, so text that closes up there is looked at too.
// `what` must not be empty: an empty match erases nothing and is found again at the same place
// without end.
std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, and non-ASCII bytes may be negative as char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Texture folders by the first substring of the base name that matches, in this order.
struct TextureFolder {
    const char* key;
    const char* folder;
};
// The order decides between keys that contain one another: "shandian" must come before "dian", and
// "shui" before "ui". With "ui" first, "shui_01" would be sent to the ui folder.
constexpr TextureFolder kTextureFolders[] = {
    {"shandian", "GameDependences/Art/effect/texture/shandian/"},
    {"dilie", "GameDependences/Art/effect/texture/dilie/"},
    {"kuosan", "GameDependences/Art/effect/texture/kuosan/"},
    {"moxing", "GameDependences/Art/effect/texture/moxing/"},
    {"dian", "GameDependences/Art/effect/texture/dian/"},
    {"shui", "GameDependences/Art/effect/texture/shui/"},
    {"tiaodai", "GameDependences/Art/effect/texture/tiaodai/"},
    {"tuxing", "GameDependences/Art/effect/texture/tuxing/"},
    {"biaoqing", "GameDependences/Art/effect/texture/ui/"},
    {"xingguang", "GameDependences/Art/effect/texture/xingguang/"},
    {"xuanzhuan", "GameDependences/Art/effect/texture/xuanzhuan/"},
    {"xulie", "GameDependences/Art/effect/texture/xulie/"},
    {"yanwu", "GameDependences/Art/effect/texture/yanwu/"},
    {"zheshe", "GameDependences/Art/effect/texture/zheshe/"},
    {"ui", "GameDependences/Art/effect/texture/ui/"},
};
constexpr const char* kCommonTextureFolder = "GameDependences/Art/XModel/comtexture";

// Returns one part more than there are separators, empty parts included: "fire.tga" gives two, a
// name without the separator gives one.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

// Ends an import that cannot complete: every requester of the path is answered with no object
// (rather than left waiting for ever), the half-built root and the assets made so far go, and
// the record returns to the pool.
void FailImport(BuildingSetting* s) {
    if (SceneObject* root = s->MainObj.get()) Tool::DestroyGameObject(root);
    for (auto& a : s->_assets)
        if (Object* o = a.get()) Object::destroy(o);
    s->_assets.clear();
    // The callback and the path are taken out before the release, which clears the callback and
    // frees the record. The call comes last, so a new import started from inside it can take this
    // record without disturbing anything still in use here.
    LoadAssetFinishCallBack finish = std::move(s->LoadAssetFinish);
    const std::string pakName = s->pakName;
    CVornPrefabManagerEngine::ReleaseBuildingSetting(s);
    if (finish) finish(pakName, nullptr);
}
}  // namespace

std::string CVornPrefabManagerEngine::DecodeName(std::string_view bytes) {
    if (size_t nul = bytes.find('\0'); nul != std::string_view::npos && nul != 0)
        bytes = bytes.substr(0, nul);
    return TextEncoding::Gb2312ToUtf8Lossy(bytes);
}

Texture2D* CVornPrefabManagerEngine::GetTexture(BuildingSetting* pSetting, int64_t id) {
    NodeTexture* node = pSetting ? pSetting->TextureNode(id) : nullptr;
    return node ? node->_Tex.get() : nullptr;
}

// ---- Queue ----

BuildingSetting* CVornPrefabManagerEngine::CreateBuildingSetting() {
    BuildingSetting* s;
    if (!_buildingsettings.empty()) {
        s = _buildingsettings.front();
        _buildingsettings.pop_front();
    } else {
        // Records are never freed: a texture answer may still name one after it was released.
        s = s_allRecords.emplace_back(std::make_unique<BuildingSetting>()).get();
        // ReleaseBuildingSetting puts back only records with this flag; without it the record
        // would be used once and then stay idle.
        s->bReUse = true;
    }
    ++s->_useId;
    return s;
}

// Clears what one use filled but destroys no engine object: the root and assets are weak
// references, so the caller must have handed them over or destroyed them first. The three name
// strings stay until StartImPort overwrites them. Release once per take, since a second call would
// list the record twice and two imports would then share it.
void CVornPrefabManagerEngine::ReleaseBuildingSetting(BuildingSetting* s) {
    if (!s) return;
    s->_MtlStr.clear();
    s->_textureNodeLis.clear();
    s->boneTrans.clear();
    s->bindPoses.clear();
    s->bone_name.clear();
    s->_NodeRootLis.clear();
    s->_NodeBoneArray.clear();
    s->_ClipList.clear();
    s->_assets.clear();
    s->LoadAssetFinish = nullptr;
    s->pVSrcMdx.reset();
    s->MainObj = nullptr;
    ++s->_useId;  // late texture answers for this use are ignored
    if (s->bReUse) _buildingsettings.push_back(s);
}

void CVornPrefabManagerEngine::StartImPort(const std::string& baseName, const std::string& pakName,
                                           std::vector<uint8_t> pbyMemory, bool,
                                           LoadAssetFinishCallBack CallBack) {
    BuildingSetting* s = CreateBuildingSetting();
    s->pakName = pakName;
    s->baseName = baseName;
    // "xmodel/npc/a.x2" becomes "npc/a".
    s->specialName = RemoveAll(RemoveAll(pakName, "xmodel/"), ".x2");
    s->LoadAssetFinish = std::move(CallBack);
    // The root is a child of the import root, which survives scene loads for it.
    SceneObject* root = SceneObject::create(baseName, Saroq::XFileAssetManager::Instance()->XFileRoot());
    LoadTask task;
    task.pbyMemory = std::move(pbyMemory);
    task.pVSrcMdx = std::make_unique<CVornMdx>();
    task.pSetting = s;
    // Until BuildGameObject runs, the root is known to the task and not to the record, which is
    // why a failed parse has to copy it over before calling FailImport.
    task.MainObj = root;
    std::lock_guard lock(_loadtasksLock);
    _loadtasks.push_back(std::move(task));
}

// A task parsed in this tick can also be built in it when it stands at the front. Imports enter
// the build step in queue order; one that then waits for textures has left the queue and does not
// hold up the next.
void CVornPrefabManagerEngine::Update() {
    LoadFunction();
    LoadTask task;
    {
        std::lock_guard lock(_loadtasksLock);
        if (_loadtasks.empty() || !_loadtasks.front()._complate) return;
        // The task is moved out so that the build runs without the lock. The build can end in the
        // finish callback, and a callback that queues another import through StartImPort would
        // otherwise lock the same non-recursive mutex again and hang.
        task = std::move(_loadtasks.front());
        _loadtasks.pop_front();
    }
    BuildGameObject(std::move(task.pVSrcMdx), task.pSetting, task.MainObj.get());
}

void CVornPrefabManagerEngine::LoadFunction() {
    LoadTask* task = nullptr;
    {
        std::lock_guard lock(_loadtasksLock);
        for (LoadTask& t : _loadtasks)
            if (!t._complate) {
                // The pointer is used after the lock is released. Appending to a deque leaves
                // references to its elements valid, so StartImPort may add tasks meanwhile, but
                // removing tasks during the parse could leave it dangling.
                task = &t;
                break;
            }
    }
    if (!task) return;
    std::string error;
    // A false result and a standard exception both end as an error text, so one bad model file
    // fails its own import and later ones go on.
    try {
        if (CVornMdx::LoadFromXFile(XBytes(task->pbyMemory), *task->pVSrcMdx))
            task->_complate = true;
        else
            error = "model file not read";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (task->_complate) {
        task->pbyMemory = {};  // the model holds what it needs
        return;
    }
    Logger::LogError(error + "," + task->pSetting->pakName);
    // The record pointer is copied because the erase below destroys the task, after which `task`
    // must not be used.
    BuildingSetting* s = task->pSetting;
    s->MainObj = task->MainObj;  // the empty root goes with the failed import
    {
        std::lock_guard lock(_loadtasksLock);
        std::erase_if(_loadtasks, [s](const LoadTask& t) { return t.pSetting == s; });
    }
    // Called with the lock released, as its callback may queue a new import.
    FailImport(s);
}

// ---- First stage and textures ----

void CVornPrefabManagerEngine::BuildGameObject(std::unique_ptr<CVornMdx> pVSrcMdx, BuildingSetting* pSetting,
                                               SceneObject* MainObj) {
    pSetting->pVSrcMdx = std::move(pVSrcMdx);
    pSetting->MainObj = MainObj;
    if (pSetting->pVSrcMdx->m_textures)
        XVornCreateTexturePrefab(pSetting->pVSrcMdx.get(), pSetting);
    else
        BuildGameObjectScend(pSetting);
}

void CVornPrefabManagerEngine::XVornCreateTexturePrefab(CVornMdx* pVSrcMdx, BuildingSetting* pSetting) {
    const auto& records = pVSrcMdx->m_textures->TexNameArray;
    // One slot per record, unnamed ones included, keeps the slot index equal to the texture id.
    // With records "a.tga", unnamed and "b.tga", the last is still found under id 2.
    pSetting->_textureNodeLis.assign(records.size(), std::nullopt);
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].szTexName.empty()) continue;
        std::string name = DecodeName(records[i].szTexName);
        if (name.empty()) name = "vorn_temp.tga";
        std::vector<std::string> parts = Split(name, '.');
        NodeTexture node;
        // A name without a dot keeps an empty AbsPath. Its request is still made below, and the
        // build waits for that answer like the others.
        if (parts.size() < 2) {
            node.name = name;
            Logger::LogError("Texture Not Find:" + name);
        } else {
            // "Shui_01.TGA" gives base "shui_01" and extension "TGA": the path ends in
            // "shui/shui_01.TGA", with the extension's case kept, while the type is chosen from
            // the lower-cased "tga".
            std::string base = RemoveAll(Lower(parts[parts.size() - 2]), "\t");
            const std::string& ext = parts[1];
            std::string folder = std::string(kCommonTextureFolder) + "/";
            for (const TextureFolder& f : kTextureFolders)
                if (base.find(f.key) != std::string::npos) {
                    folder = f.folder;
                    break;
                }
            node.name = base;
            node.AbsPath = folder + base + "." + ext;
            const std::string lext = Lower(ext);
            node._type = lext == "tga"   ? EngineTexType::TGA
                         : lext == "png" ? EngineTexType::PNG
                         : lext == "jpg" ? EngineTexType::JPG
                                         : EngineTexType::DDS;
        }
        pSetting->_textureNodeLis[i] = std::move(node);
    }
    // Requests start only now that the nodes are all stored. An answer may come inside the request
    // call itself, and BuildGameObjectScend would take a node not yet stored for an absent name
    // and build too early.
    const uint32_t useId = pSetting->_useId;
    // Tells whether the record still serves this import. The use number changes on release, and
    // the model pointer is empty after it, so the loop stops before it reads slots that a finished
    // build has cleared.
    auto stillOurs = [pSetting, useId] { return pSetting->_useId == useId && pSetting->pVSrcMdx; };
    for (size_t i = 0; i < pSetting->_textureNodeLis.size() && stillOurs(); ++i) {
        if (!pSetting->_textureNodeLis[i]) continue;
        // A copy, because an answer given during the call can finish the build and clear the node
        // that holds the path.
        const std::string path = pSetting->_textureNodeLis[i]->AbsPath;
        Saroq::XFileAssetManager::Instance()->LoadXFileTexture(path, [pSetting, useId, i](Texture2D* tex) {
            // A record released (or reused by a later import) before this answer came ignores it.
            if (pSetting->_useId != useId || !pSetting->pVSrcMdx) return;
            NodeTexture& node = *pSetting->_textureNodeLis[i];
            node._Tex = tex;
            // Set for a null texture too: a failed load counts as answered, and GetTexture then
            // returns null for that id instead of the import waiting for ever.
            node.loadfiish = true;
            BuildGameObjectScend(pSetting);
        });
    }
    // A texture section that gave no request (every name absent) has no answer to resume the
    // build: build it now, without textures. When every request was answered already, the last
    // answer finished the build and the record is no longer ours.
    if (stillOurs()) BuildGameObjectScend(pSetting);
}

// ---- Second stage ----

void CVornPrefabManagerEngine::BuildGameObjectScend(BuildingSetting* pSetting) {
    // Runs once per texture answer and once more after the request loop, so it must bear early and
    // repeated calls. With three named textures still loading, the first two answers return at the
    // check below and the third one builds.
    if (!pSetting || !pSetting->pVSrcMdx) return;
    for (const auto& slot : pSetting->_textureNodeLis)
        if (slot && !slot->loadfiish) return;
    CVornMdx* model = pSetting->pVSrcMdx.get();
    SceneObject* root = pSetting->MainObj.get();
    if (!root) {
        // The root went away while the textures loaded (an engine reset): nothing to finish.
        Logger::LogError("model import: the root of " + pSetting->pakName + " is gone");
        FailImport(pSetting);
        return;
    }
    if (model->m_skeleton) {
        XVornCreateBonesPrefab(model, pSetting, root);
        XVornCreateAnimationPrefab(model, pSetting);
    }
    if (model->m_geometry) XVornCreateObjectsPrefab(model, pSetting, root);
    if (model->m_ribbonEmitters) XVornCreateRibbonEmitter(model, pSetting, root);
    if (model->m_particleEmitters) XVornCreateParticlePrefab(model, pSetting, root);

    // A model without bones (an effect of particles only) has frame count 0 and no clips; it is
    // finished all the same, with its actions and no clip behind them.
    const Reader::CZivuRBone* bone0 = model->GetBone(0);
    auto* vorn = root->add<CVornManager>();
    vorn->_ResourceType = CVornManager::FROMDATA;
    // The model's length is the translation key count of bone 0; other bones are not consulted.
    vorn->FrameCount = bone0 ? static_cast<int32_t>(bone0->m_data.TransCot) : 0;
    // The model component's set-up (it runs as it is added to the live root) may have added the
    // legacy component already; a model has one.
    if (!root->get<LegacyAnimation>()) root->add<LegacyAnimation>();

    std::vector<CVornManager::AniSquene> actions;
    if (model->m_Sequence) {
        const auto& acts = model->m_Sequence->_ActList;
        for (size_t i = 0; i < acts.size(); ++i) {
            CVornManager::AniSquene a;
            a._AniName = DecodeName(acts[i].szName);
            a.startFrame = acts[i].shStartFrame;
            a.EndFrame = acts[i].shEndFrame;
            // Actions and clips are paired by index. With three actions and two clips, the third
            // action keeps its name and frame range but has no clip.
            if (i < pSetting->_ClipList.size()) {
                a._Clip = pSetting->_ClipList[i]._clip;
            }
            actions.push_back(std::move(a));
        }
    } else {
        // Without a sequence section the model gets a single action over its whole length, using
        // the first clip if there is one.
        CVornManager::AniSquene a;
        a._AniName = "playonce";
        a.startFrame = 0;
        a.EndFrame = vorn->FrameCount;
        if (!pSetting->_ClipList.empty()) {
            a._Clip = pSetting->_ClipList[0]._clip;
        }
        actions.push_back(std::move(a));
    }
    // This must come before SetAniSquenes, which takes the list by move. A clip reference that is
    // empty or no longer alive is passed over.
    for (auto& a : actions)
        if (AnimationClip* c = a._Clip.get()) {
            c->setLegacy(true);
            c->setWrapMode(WrapMode::Once);
        }
    vorn->SetAniSquenes(std::move(actions));

    if (const auto* box = model->m_BoundingBox.get()) {
        const float s = scalemodel;
        auto* col = root->add<BoxCollider>();
        // Corner values are divided by 100 and the centre sum by 200, which also halves it. A z
        // range of 0 to 100 gives size 100 / 100 * 0.02 * 100 = 2 and centre 100 / 200 * 0.02 *
        // 100 = 1.
        if (box->m_bHasBBox2) {
            const auto& mn = box->m_vBBoxMin;
            const auto& mx = box->m_vBBoxMax;
            col->setSize({(mx.x - mn.x) / 100 * s * 100, (mx.y - mn.y) / 100 * s * 100,
                          (mx.z - mn.z) / 100 * s * 100});
            col->setCenter({(mn.x + mx.x) / 200 * s * 100, (mn.y + mx.y) / 200 * s * 100,
                            (mn.z + mx.z) / 200 * s * 100});
        } else {
            // These fields are not divided by 100, so a width of 1 gives 1 * 0.02 * 100 = 2, the
            // size that the other branch gives for a span of 100. Height and lift go on local Z.
            col->setSize({box->m_npBBoxWidth * s * 100, box->m_npBBoxLength * s * 100,
                          (box->m_npBBoxHeight + box->m_npBBoxLift) * s * 100});
            col->setCenter({0, 0, (box->m_npBBoxHeight + 2 * box->m_npBBoxLift) * 0.5f * s * 100});
        }
    }

    // The turn is applied to the finished root, so the bones, meshes and collider below or on it
    // keep their local values and turn together.
    root->transform()->rotate(Vector3(-90, 0, 0), Space::Self);
    root->transform()->setLocalScale(Vector3::one());
    vorn->_buildcomplate = true;
    // Switched off before the callback runs, so the receiver gets a template that is complete and
    // inactive.
    root->setActive(false);

    // The assets change hands before the callback and the release. The clear that follows is there
    // because a moved-from vector has no guaranteed content.
    Saroq::XFileAssetManager::Instance()->KeepImportAssets(std::move(pSetting->_assets));
    pSetting->_assets.clear();
    LoadAssetFinishCallBack finish = std::move(pSetting->LoadAssetFinish);
    const std::string pakName = pSetting->pakName;
    // The record is still taken while the callback runs, so an import started from inside it gets
    // another one. The release then raises the use number, which is how the texture loop learns
    // that the build is over.
    if (finish) finish(pakName, root);
    ReleaseBuildingSetting(pSetting);
}

// Finish callbacks of queued or waiting imports are dropped without being called, and their roots
// are not destroyed here.
void CVornPrefabManagerEngine::ResetForTests() {
    {
        std::lock_guard lock(_loadtasksLock);
        _loadtasks.clear();
    }
    // Emptied first because the loop releases each record, those already free included, and would
    // otherwise list them twice. The release also raises each use number, so texture answers from
    // before the reset are ignored.
    _buildingsettings.clear();
    for (auto& r : s_allRecords) {
        r->bReUse = true;
        ReleaseBuildingSetting(r.get());
    }
    specialConfig.reset();
    specialConfigDic.reset();
    _geovertexcount = 0;
}

}  // namespace XFILE

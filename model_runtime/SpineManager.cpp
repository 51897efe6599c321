/*
 * Keeps a map from id to entry for skeleton objects that are loaded or wrapped, and a pool of
 * callback records for their track entries. CreateSpineObj stores an entry and starts the load;
 * the answer passes through LoadFinished, which builds the wrapper and then tells the caller.
 * Operations by id look the entry up and forward to its wrapper, if it has one yet. Records go
 * from the pool to a track entry through TryGetSpineAnimationEvent and come back through
 * RecycleSpineAnimationEvent when the entry is disposed of. DelectSpineObj ends an entry in either
 * state, with its load pending or finished.
 */
#include "model_runtime/SpineManager.h"

#include "core/StringHelper.h"
#include "engine/EngineLog.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "lua/LuaCallable.h"
#include "lua/LuaObject.h"
#include "resources/AssetsManager.h"

namespace {

// Replaces every occurrence from left to right without searching the inserted text again. The from
// text must not be empty, as the search would then never advance.
std::string Replace(const std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out.append(s, pos, hit - pos).append(to);
    out.append(s, pos, std::string::npos);
    return out;
}

}  // namespace

void SpineManager::SpineData::Clear() {
    loadAssetID = 0;
    if (spineinfo) spineinfo->Clear();
    spineinfo.reset();
    path.clear();
}

void SpineManager::Init() {
    LobbySpineService::SetCurrent(this);
}

void SpineManager::Destroy() {
    // Withdraws only its own registration; a service registered since then stays.
    if (LobbySpineService::Current() == this) LobbySpineService::SetCurrent(nullptr);
    SignleBase<SpineManager>::Destroy();
}

uint32_t SpineManager::CreateUISpineObj(const std::string& path, LoadFinish loadFinish,
                                        const std::string& defultAni) {
    PATCH_SLOT_R(uint32_t, kCreateUISpineObj, path, loadFinish, defultAni);
    return CreateSpineObj(path, eSTUI, std::move(loadFinish), defultAni);
}

uint32_t SpineManager::CreateSkineSpineObj(const std::string& path, LoadFinish loadFinish,
                                           const std::string& defultAni) {
    PATCH_SLOT_R(uint32_t, kCreateSkineSpineObj, path, loadFinish, defultAni);
    return CreateSpineObj(path, eSTSkinRender, std::move(loadFinish), defultAni);
}

uint32_t SpineManager::CreateSpineObj(const std::string& path, eSpineType spineType, LoadFinish loadFinish,
                                      const std::string& defultAni) {
    PATCH_SLOT_R(uint32_t, kCreateSpineObj, path, spineType, loadFinish, defultAni);
    // Id 0 is kept to mean failure. On that path loadFinish is not called, so the caller has to
    // check the result.
    const uint32_t id = m_IDhelp.GetID();
    if (id == 0) {
        EngineLog::error("SpineManager.CreateSpineObj: every id is in use; " + path + " is not loaded");
        return 0;
    }
    // For example "a/hero.prefab" becomes "a/hero_ui.prefab" for eSTUI and "a/hero_mesh.prefab"
    // otherwise. A path without ".prefab" is loaded unchanged.
    const std::string loadPath = Replace(path, ".prefab", spineType == eSTUI ? "_ui.prefab" : "_mesh.prefab");
    // The entry exists before the load starts, so a load that answers at once finds it.
    auto data = std::make_shared<SpineData>();
    data->path = loadPath;
    m_dicSpineInfo[id] = data;
    // The callback holds the entry weakly, so a deleted entry is really gone and a late answer can
    // tell.
    std::weak_ptr<SpineData> weak = data;
    // Shared with the callback to notice an answer given inside the call. Writing loadId after
    // such an answer would mark a finished load as pending, and DelectSpineObj would then cancel
    // it instead of deleting its assets.
    auto answered = std::make_shared<bool>(false);
    const uint32_t loadId = Saroq::AssetsManager::Instance()->InstantiateGameobject(
        loadPath,
        [self = this, id, weak, path, spineType, loadFinish, defultAni, answered](SceneObject* o) {
            *answered = true;
            std::shared_ptr<SpineData> entry = weak.lock();
            if (!entry || SpineManager::ExistingInstance() != self) {
                // The entry (or the manager) went without the load being cancelled: nobody wants
                // the object.
                if (o) Object::destroy(o);
                return;
            }
            // Cleared before LoadFinished, so that a loadFinish which deletes the id takes the
            // path for a finished load.
            entry->loadAssetID = 0;
            self->LoadFinished(id, path, spineType, loadFinish, defultAni, o);
        },
        true, 16);
    // A load answered during the call is no longer pending.
    if (!*answered) data->loadAssetID = loadId;
    return id;
}

void SpineManager::LoadFinished(uint32_t id, const std::string& callerPath, eSpineType type,
                                const LoadFinish& loadFinish, const std::string& defultAni, SceneObject* o) {
    auto it = m_dicSpineInfo.find(id);
    // A failed load, with o null, builds no wrapper, but the entry and its id stay until
    // DelectSpineObj.
    if (o && it != m_dicSpineInfo.end()) {
        std::shared_ptr<SpineInfo> info = CreateSpineInfo(o, type);
        if (type == eSTUI) {
            // Interface skeletons come from templates made for the canvas; the engine cannot give
            // an existing object another kind of transform, so one without is only reported.
            if (!dynamic_cast<RectTransform*>(o->transform()))
                EngineLog::warning("SpineManager: " + o->name() +
                                   " has no rectangle transform; it is shown as it is");
            info->SetLayer(Layers::nameToLayer("UI"));
        }
        info->SetSpineType(type);
        info->InitModelPath(callerPath);
        // Without a name the wrapper keeps its preset default, and nothing is started here.
        if (!defultAni.empty()) info->SetDefaultAnimation(defultAni);
        it->second->spineinfo = std::move(info);
    }
    // Runs last, when the wrapper is already stored, so the callback can play or delete by id. It
    // is called for a failed load too, with a null object, and gets the path as the caller gave
    // it, not the "_ui" or "_mesh" one.
    if (loadFinish) loadFinish(callerPath, o, id);
}

std::shared_ptr<SpineInfo> SpineManager::CreateSpineInfo(SceneObject* obj, eSpineType type) {
    PATCH_SLOT_R(std::shared_ptr<SpineInfo>, kCreateSpineInfo, obj, type);
    return std::make_shared<SpineInfo>(obj, type);
}

// Registers an object that already exists. The entry's path stays empty, so deleting it destroys
// the object but releases no assets. Each call takes a new id, even for an object wrapped before.
uint32_t SpineManager::GetSpineInfo(SceneObject* obj, eSpineType type) {
    PATCH_SLOT_R(uint32_t, kGetSpineInfo, obj, type);
    const uint32_t id = m_IDhelp.GetID();
    if (id == 0) {
        EngineLog::error("SpineManager.GetSpineInfo: every id is in use; the object is not wrapped");
        return 0;
    }
    auto data = std::make_shared<SpineData>();
    data->spineinfo = CreateSpineInfo(obj, type);
    m_dicSpineInfo[id] = std::move(data);
    return id;
}

bool SpineManager::HasSpineObj(uint32_t id) {
    PATCH_SLOT_R(bool, kHasSpineObj, id);
    return m_dicSpineInfo.count(id) != 0;
}

std::shared_ptr<SpineManager::SpineData> SpineManager::GetSpineObjByID(uint32_t id) {
    PATCH_SLOT_R(std::shared_ptr<SpineData>, kGetSpineObjByID, id);
    auto it = m_dicSpineInfo.find(id);
    return it == m_dicSpineInfo.end() ? nullptr : it->second;
}

uint32_t SpineManager::GetSpineID(SceneObject* spineObj) const {
    PATCH_SLOT_R(uint32_t, kGetSpineID, spineObj);
    // Needed because an entry whose object has gone also yields null and would match a null
    // argument.
    if (!spineObj) return 0;
    // Entries still loading have no wrapper and are passed over. The map is ordered, so an object
    // wrapped twice gives its lowest id.
    for (const auto& [id, data] : m_dicSpineInfo)
        if (data->spineinfo && data->spineinfo->gameObject.get() == spineObj) return id;
    return 0;
}

void SpineManager::DelectSpineObj(uint32_t id, bool bUnload) {
    PATCH_SLOT(kDelectSpineObj, id, bUnload);
    auto it = m_dicSpineInfo.find(id);
    if (it == m_dicSpineInfo.end()) return;
    std::shared_ptr<SpineData> data = it->second;
    // A pending load has no object or assets to release yet: cancelling its callback is enough,
    // and bUnload plays no part.
    if (data->loadAssetID != 0) {
        Saroq::AssetsManager::Instance()->UnRegisterLoadAssetCallBack(data->loadAssetID);
        data->Clear();
    } else {
        // Copied first because Clear empties the path; the object is then destroyed before its
        // assets are released.
        const std::string path = data->path;
        data->Clear();
        if (!path.empty()) Saroq::AssetsManager::Instance()->DeleteAssets(path, false, bUnload);
    }
    // The entry leaves the map before its id is given back, so an id handed out again finds no old
    // entry.
    m_dicSpineInfo.erase(id);
    m_IDhelp.UnRegister(id);
}

void SpineManager::ClearSpineObj() {
    PATCH_SLOT(kClearSpineObj);
    std::vector<uint32_t> ids;
    ids.reserve(m_dicSpineInfo.size());
    // The ids are collected first, since DelectSpineObj erases from the map and would invalidate
    // the iterator of a direct loop.
    for (const auto& kv : m_dicSpineInfo) ids.push_back(kv.first);
    for (uint32_t id : ids) DelectSpineObj(id, true);
}

void SpineManager::PlayAnimation(uint32_t id, int32_t trackIndex, const std::string& animationName, bool loop,
                                 Action OnComplete, Action OnEvent, Action startaction, Action endaction) {
    PATCH_SLOT(kPlayAnimation, id, trackIndex, animationName, loop, OnComplete, OnEvent, startaction,
               endaction);
    auto it = m_dicSpineInfo.find(id);
    // A play requested while the load is pending is dropped, not queued; use loadFinish or a
    // default animation to start one on arrival.
    if (it == m_dicSpineInfo.end() || !it->second->spineinfo) return;
    // Held: a callback of the play may delete the entry.
    std::shared_ptr<SpineInfo> info = it->second->spineinfo;
    info->PlayAnimation(trackIndex, animationName, loop, std::move(OnComplete), std::move(OnEvent),
                        std::move(startaction), std::move(endaction));
}

void SpineManager::StopAnimation(uint32_t id) {
    PATCH_SLOT(kStopAnimation, id);
    (void)m_dicSpineInfo.find(id);
}

void SpineManager::SetDefaultAnimation(uint32_t id, const std::string& name) {
    PATCH_SLOT(kSetDefaultAnimation, id, name);
    auto it = m_dicSpineInfo.find(id);
    if (it == m_dicSpineInfo.end() || !it->second->spineinfo) return;
    std::shared_ptr<SpineInfo> info = it->second->spineinfo;
    info->SetDefaultAnimation(name);
}

std::shared_ptr<SpineAnimationEvent> SpineManager::GetEvents() {
    PATCH_SLOT_R(std::shared_ptr<SpineAnimationEvent>, kGetEvents);
    // An empty pool is no limit: a new record is made, and it joins the pool when its entry is
    // recycled.
    if (m_eventsList.empty()) return std::make_shared<SpineAnimationEvent>();
    std::shared_ptr<SpineAnimationEvent> e = std::move(m_eventsList.front());
    m_eventsList.pop_front();
    return e;
}

bool SpineManager::TryGetSpineAnimationEvent(const SkeletonAnimationState::Entry& entry,
                                             std::shared_ptr<SpineAnimationEvent>& out) {
    // Written out because there are two results: the return value and the record in out.
    if (s_patch.IsPatched(kTryGetSpineAnimationEvent)) [[unlikely]] {
        bool result = false;
        s_patch.Query(kTryGetSpineAnimationEvent, std::tie(result, out), this, entry.get());
        return result;
    }
    // True means the entry already has a record, with its listeners attached. False with a record
    // means the caller must attach them; a null entry gives false and no record.
    out = nullptr;
    if (!entry) return false;
    auto it = m_dicTrack.find(entry.get());
    if (it != m_dicTrack.end()) {
        // The key is only an address, which a later entry can reuse. If the old entry has expired,
        // lock gives null, the comparison fails and its record is not taken for the new entry's.
        if (it->second.entry.lock() == entry) {
            out = it->second.events;
            return true;
        }
        // A record left by an entry that went without its dispose.
        std::shared_ptr<SpineAnimationEvent> stale = std::move(it->second.events);
        m_dicTrack.erase(it);
        // Emptied before pooling, so that callbacks of the old entry cannot run for the next one.
        stale->Reset();
        m_eventsList.push_back(std::move(stale));
    }
    out = GetEvents();
    m_dicTrack[entry.get()] = {entry, out};
    return false;
}

void SpineManager::RecycleSpineAnimationEvent(SpineAnimationEvent* events, const SkeletonTrackEntry& entry) {
    PATCH_SLOT(kRecycleSpineAnimationEvent, events, &entry);
    if (!events) return;
    auto it = m_dicTrack.find(&entry);
    // Only the record now registered for this entry is taken back. A repeated call finds nothing,
    // so a record cannot enter the pool twice and be shared by two entries.
    if (it == m_dicTrack.end() || it->second.events.get() != events) return;
    // Taken out of the map first, as erasing the element would release the map's hold on the
    // record.
    std::shared_ptr<SpineAnimationEvent> rec = std::move(it->second.events);
    m_dicTrack.erase(it);
    rec->Reset();
    m_eventsList.push_back(std::move(rec));
}

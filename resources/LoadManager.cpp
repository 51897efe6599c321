/*
 * Loads assets by url, a limited number at a time, and hands each decoded result to the callbacks
 * registered for it. LoadAssets only queues a DownloadInfo; FixedUpdate moves it to the running
 * list, and StartLoadAssets picks a web request, an engine bundle request or a download handler
 * for it. Later passes of FixedUpdate look for finished or stalled loads, decode them and let
 * Complete run the callbacks. A record stays in m_IsLoadingRequre from queueing until it finishes
 * or is cleared, which is how requests for the same url share one load. An asset that must first
 * go to the download cache passes through StartLoadAssets again after it has been written.
 */
#include "resources/LoadManager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/Logger.h"
#include "core/SaroqTools.h"
#include "core/Tool.h"
#include "engine/WebRequest.h"
#include "model_format/XfileTool.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/ConfinedPath.h"
#include "resources/DownloadHandler.h"
#include "resources/FileSystemHelper.h"
#include "resources/MediaDecode.h"
#include "resources/ResourceAsyncOperation.h"

namespace Saroq {

namespace {

// An empty prefix counts as no match, so a base path that is not set does not make every path look
// as if it lay under it.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return !prefix.empty() && s.compare(0, prefix.size(), prefix) == 0;
}

// The text after the last "." of the last path segment; empty when there is none.
std::string ExtensionOf(const std::string& url) {
    // A dot in a folder name must not count. In "ui.v2/icon" the dot at 4 lies before the slash at
    // 5, so the result is empty, while "ui/icon.png" gives "png". Case is kept as it is.
    size_t slash = url.find_last_of("/\\");
    size_t dot = url.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return url.substr(dot + 1);
}

const char* TypeName(LoadManager::AssetType t) {
    switch (t) {
        case LoadManager::AssetType::None:
            return "None";
        case LoadManager::AssetType::AssetBundle:
            return "AssetBundle";
        case LoadManager::AssetType::Texture:
            return "Texture";
        case LoadManager::AssetType::Text:
            return "Text";
        case LoadManager::AssetType::AudioClip:
            return "AudioClip";
        case LoadManager::AssetType::Bytes:
            return "Bytes";
        case LoadManager::AssetType::Encryption:
            return "Encryption";
        case LoadManager::AssetType::WWW:
            return "WWW";
        case LoadManager::AssetType::DownloadCache:
            return "DownloadCache";
        case LoadManager::AssetType::Json:
            return "Json";
    }
    return "?";
}

// The length is tested first, so shorter data is never indexed out of range.
bool HasPackedMarker(std::string_view d) {
    return d.size() >= 3 && d[0] == 0x4D && d[1] == 0x50 && d[2] == 0x3A;
}

}  // namespace

// Brings a record back to its blank state for reuse. Get fills in only five fields, so everything
// else, above all the error counters and the transports, has to be cleared here or the next load
// would inherit it.
void LoadManager::DownloadInfo::Reset() {
    bWWW = bSave = bIsDone = false;
    asset.reset();
    url.clear();
    nPriority = 0;
    assetType = AssetType::None;
    abortCount = cacheErrorCount = nErrorCount = fTimeOut = 0;
    fStartTime = 0;
    fLastProgress = 0;
    webRequest.reset();
    abRequest.reset();
    webBundle.reset();
    webBundleMade = false;
    if (downloadHandler) {
        downloadHandler->Dispose();
        downloadHandler.reset();
    }
    // The write handle has its own Release, which must come before the pointer is dropped.
    if (cacheFile) {
        cacheFile->Release();
        cacheFile.reset();
    }
}

LoadManager::DownloadInfo* LoadManager::DownloadInfo::Get(const std::string& path, bool bWWW, bool bSave,
                                                          int priority, int timeOut) {
    // The record comes from a pool and is given back with Destory, never deleted directly.
    DownloadInfo* d = ClassObjPool<DownloadInfo>::Get();
    d->url = path;
    d->nPriority = priority;
    d->bWWW = bWWW;
    d->bSave = bSave;
    d->fTimeOut = timeOut;
    return d;
}

LoadManager::TaskInfo* LoadManager::TaskInfo::Get(const std::string& url) {
    TaskInfo* t = ClassObjPool<TaskInfo>::Get();
    t->url = url;
    return t;
}

void LoadManager::Init() {
    WebRequest::ClearCookieCache();
}

// The waiting and running lists hold plain pointers to records that are also in m_IsLoadingRequre,
// so walking that map reaches each one exactly once.
LoadManager::~LoadManager() {
    // Records still out go back to their pools; their transfers end with them.
    for (auto& [url, d] : m_IsLoadingRequre) d->Destory();
    for (auto& [url, t] : m_taskCallBack) t->Destory();
}

// Keys are lower case and carry no dot, matching what ExtensionOf returns for a lower-case name.
// The type chosen here decides how Decode treats the body: csv, for instance, goes through
// decompression and a GB2312 conversion, while mp4 and bank stay raw bytes.
std::unordered_map<std::string, LoadManager::AssetType> LoadManager::DefaultExtensionTable() {
    return {
        {"assetbundle", AssetType::AssetBundle},
        {"png", AssetType::Texture},
        {"jpg", AssetType::Texture},
        {"dds", AssetType::Texture},
        {"tga", AssetType::Texture},
        {"txt", AssetType::Text},
        {"mp3", AssetType::AudioClip},
        {"bytes", AssetType::Bytes},
        {"dat", AssetType::Bytes},
        {"bin", AssetType::Bytes},
        {"bank", AssetType::Bytes},
        {"x2", AssetType::Bytes},
        {"mp4", AssetType::Bytes},
        {"csv", AssetType::Encryption},
        {"json", AssetType::Json},
    };
}

// Looks in a table built once on first use, not in the extensionNameFormat member that
// StartLoadAssets reads, so changes to that member do not show here. An unknown extension gives
// None.
LoadManager::AssetType LoadManager::TypeOfExtension(const std::string& ext) {
    static const auto table = DefaultExtensionTable();
    auto it = table.find(ext);
    return it == table.end() ? AssetType::None : it->second;
}

// Highest priority first. The sort is stable, so equal priorities keep their order of arrival:
// queued priorities 0, 0, 5 become 5, 0, 0 with the two zeros still in turn.
void LoadManager::SortWaiting() {
    std::stable_sort(
        m_waitDownloadTask.begin(), m_waitDownloadTask.end(),
        [](const DownloadInfo* a, const DownloadInfo* b) { return a->nPriority > b->nPriority; });
}

// Asks for a url and registers the callback. A saved result is delivered at once, before this
// returns, so callers must be ready for the callback to run inside the call. Otherwise nothing
// starts here: the request joins the load already under way for that url or is queued until
// FixedUpdate finds a free place.
void LoadManager::LoadAssets(const std::string& url, const LoadCallBack& callBack, int priority, bool www,
                             bool saveAsset, int timeOut) {
    if (auto saved = m_cacheDownload.find(url); saved != m_cacheDownload.end()) {
        // A saved texture or clip that someone has destroyed since is loaded again, never handed
        // out as a dead result.
        if (!saved->second || !saved->second->Lost()) {
            // The result is copied first, because the callback may change m_cacheDownload and the
            // map entry could go away under it.
            LoadObject result = saved->second;
            callBack(url, result);
            return;
        }
        m_cacheDownload.erase(saved);
    }
    // The lookup inserts a null entry for a new url, which the next line fills, so the map holds
    // no null record afterwards.
    TaskInfo*& task = m_taskCallBack[url];
    if (!task) task = TaskInfo::Get(url);
    // Registering an equal callback twice for the same url still gives one call.
    if (std::find(task->m_callBacks.begin(), task->m_callBacks.end(), callBack) == task->m_callBacks.end())
        task->m_callBacks.push_back(callBack);

    if (auto it = m_IsLoadingRequre.find(url); it != m_IsLoadingRequre.end()) {
        DownloadInfo& d = *it->second;
        // Joining a load never weakens it: the priority only rises, and the save and www flags
        // stay set once any caller asked for them. The time limit is simply the latest one given,
        // and it takes effect when a request is next created, not on one already sent.
        bool rose = priority > d.nPriority;
        d.nPriority = std::max(d.nPriority, priority);
        d.bSave = d.bSave || saveAsset;
        d.bWWW = d.bWWW || www;
        d.fTimeOut = timeOut;
        // Only a raised priority on a load that is still waiting can change the queue; a running
        // load has no place in it.
        if (rose &&
            std::find(m_waitDownloadTask.begin(), m_waitDownloadTask.end(), &d) != m_waitDownloadTask.end())
            SortWaiting();
        return;
    }
    DownloadInfo* info = DownloadInfo::Get(url, www, saveAsset, priority, timeOut);
    m_waitDownloadTask.push_back(info);
    m_IsLoadingRequre.emplace(url, info);
    SortWaiting();
}

std::shared_ptr<LoadAsyncOperation> LoadManager::AsyncLoadAssets(const std::string& name) {
    auto op = std::make_shared<LoadAsyncOperation>(name);
    op->Start();
    return op;
}

// Removes one listener. When the last one goes, the task record goes too, but the download itself
// carries on. Complete then finds no task, so it calls nobody and does not save the result either,
// even if saving was asked for.
void LoadManager::UnRegisterLoadCallBack(const std::string& url, const LoadCallBack& callBack) {
    auto it = m_taskCallBack.find(url);
    if (it == m_taskCallBack.end()) return;
    auto& list = it->second->m_callBacks;
    list.erase(std::remove(list.begin(), list.end(), callBack), list.end());
    if (list.empty()) {
        it->second->Destory();
        m_taskCallBack.erase(it);
    }
}

void LoadManager::ClearAllDownloadTask() {
    // Walks from the back so that erasing an entry does not shift the ones still to be visited.
    for (size_t i = m_waitDownloadTask.size(); i-- > 0;) {
        DownloadInfo* d = m_waitDownloadTask[i];
        std::string url = d->url;
        m_waitDownloadTask.erase(m_waitDownloadTask.begin() + static_cast<std::ptrdiff_t>(i));
        if (auto t = m_taskCallBack.find(url); t != m_taskCallBack.end()) {
            t->second->Destory();  // its callbacks are dropped uncalled
            m_taskCallBack.erase(t);
        }
        m_IsLoadingRequre.erase(url);
        d->Destory();
    }
    // Running loads stay in the list. Those on a web request are aborted and marked done, so the
    // next FixedUpdate takes them through the ordinary finishing path; loads on a handler, a
    // bundle request or a background write are left as they are.
    for (DownloadInfo* d : m_curDownloadTask) {
        if (!DoneTest(*d) && d->webRequest) {
            d->webRequest->Abort();
            d->bIsDone = true;
        }
    }
}

// Disposes the threaded handlers only. Web requests and bundle requests go on, and the records
// stay in the running list for FixedUpdate.
void LoadManager::StopDownloads() {
    for (DownloadInfo* d : m_curDownloadTask) {
        if (d->downloadHandler) d->downloadHandler->Dispose();
    }
}

// Gives 0 for an unknown url, for a load still waiting and during a background write, and also
// once a load has completed, because its entry is gone by then. A caller cannot take 0 to mean
// that nothing has happened.
float LoadManager::GetLoadingProgress(const std::string& assetPath) const {
    auto it = m_IsLoadingRequre.find(assetPath);
    if (it == m_IsLoadingRequre.end()) return 0;
    const DownloadInfo& d = *it->second;
    if (d.webRequest) return d.webRequest->downloadProgress();
    if (d.abRequest) return d.abRequest->progress();
    if (d.downloadHandler) return d.downloadHandler->Progress();
    return 0;
}

// Counts web requests alone; bytes fetched by threaded handlers or engine bundle requests are not
// in the sum.
uint64_t LoadManager::GetDownloadDataSize() const {
    uint64_t sum = 0;
    for (const DownloadInfo* d : m_curDownloadTask)
        if (d->webRequest) sum += d->webRequest->downloadedBytes();
    return sum;
}

// Full addresses and paths already under the persistent or streaming folder are used unchanged,
// with cache false. Everything else is left to FileSystemHelper, which may set cache to ask for a
// download first.
std::string LoadManager::GetAssetsPath(const std::string& path, bool& cache) const {
    cache = false;
    if (StartsWith(path, "http") || StartsWith(path, "file://") ||
        StartsWith(path, Config::GetPersistentDataPath()) ||
        StartsWith(path, Config::GetRunningTimeStreamingAssetsPath()))
        return path;
    return FileSystemHelper::Instance()->GetAssetPath(path, cache);
}

double LoadManager::Now() {
    // Seconds since 1970 from the frame stamp, in double precision so that a stall shows within
    // the stall time rather than at the next step of a coarse float.
    return static_cast<double>(Tool::m_startTimeMills) * 0.001;
}

// Each transport that is present overrides the ones before it, so a background write decides alone
// whether its load is done. bIsDone overrides them all; it is how a load that never got a
// transport can still finish.
bool LoadManager::DoneTest(const DownloadInfo& d) const {
    bool v = false;
    if (d.webRequest) v = d.webRequest->isDone() || !d.webRequest->error().empty();
    if (d.abRequest) v = d.abRequest->isDone();
    // The acquire order keeps the reads of the handler's result that follow from moving ahead of
    // this flag.
    if (d.downloadHandler) v = d.downloadHandler->IsDone.load(std::memory_order_acquire);
    if (d.cacheFile) v = d.cacheFile->IsDone();
    return v || d.bIsDone;
}

// Builds the bundle from the downloaded bytes once and keeps it, so BundleCheck and Decode work on
// the same object.
std::shared_ptr<void> LoadManager::WebBundle(DownloadInfo& d) {
    if (!d.webBundleMade && d.webRequest && d.webRequest->isDone() && engineAssets.bundleFromMemory) {
        // Set before the attempt, so bytes that do not give a bundle are not tried again until
        // DropRequest clears the flag for a new request.
        d.webBundleMade = true;
        d.webBundle = engineAssets.bundleFromMemory(std::string(d.webRequest->data()));
    }
    return d.webBundle;
}

// The bundle was made from this request's bytes, so it and its flag must go with the request;
// otherwise a restarted load would be handed the old bundle.
void LoadManager::DropRequest(DownloadInfo& d) {
    d.webRequest.reset();
    d.webBundle.reset();
    d.webBundleMade = false;
}

// Returns true when the load may go on to decoding and false when it has been started again. A
// bundle passes only if it exists and lists asset names. Failures one to three restart the load;
// the fourth returns true, and Decode then hands on whatever bundle there is, or null.
bool LoadManager::BundleCheck(DownloadInfo& d) {
    if (d.assetType != AssetType::AssetBundle) return true;
    std::shared_ptr<void> bundle = d.abRequest ? d.abRequest->bundle() : WebBundle(d);
    bool listed = bundle && engineAssets.listBundleAssetNames && engineAssets.listBundleAssetNames(bundle);
    if (listed) return true;
    ++d.nErrorCount;
    if (d.nErrorCount > 3) return true;
    // Cleared before StartLoadAssets, which sets it again itself if the new attempt cannot begin.
    d.bIsDone = false;
    // The rejected bundle is unloaded before the same file is opened again.
    if (bundle && engineAssets.unloadBundle) engineAssets.unloadBundle(bundle);
    d.fLastProgress = 0;
    // Each new attempt gets its full allowance of stall restarts.
    d.abortCount = 0;
    if (d.webRequest) d.webRequest->Abort();
    DropRequest(d);
    d.abRequest.reset();
    StartLoadAssets(d);
    return false;
}

// Watches web requests only. The limit is the manager's own timeOut member, not the fTimeOut of
// the record, which is given to the request itself.
void LoadManager::StallTest(DownloadInfo& d, double now) {
    if (!d.webRequest) return;
    try {
        uint64_t bytes = d.webRequest->downloadedBytes();
        // Any change in the byte count is progress and restarts the clock. With a limit of 10 and
        // the last change at second 100, second 110 is still accepted and second 111 is a stall.
        if (bytes != d.fLastProgress) {
            d.fLastProgress = bytes;
            d.fStartTime = now;
            return;
        }
        if (!(now - d.fStartTime > static_cast<double>(timeOut))) return;
        d.fStartTime = now;
        // Loads that save to disk are not restarted here. They are aborted and marked done, and
        // the finishing code deals with the failure.
        if (d.bWWW || d.assetType == AssetType::WWW || d.assetType == AssetType::DownloadCache) {
            d.webRequest->Abort();
            d.bIsDone = true;
            WebRequest::ClearCookieCache(d.webRequest->url());
            return;
        }
        // Stalls one to three restart the load. From the fourth on the request is left running,
        // and it ends by finishing or failing on its own.
        if (++d.abortCount > 3) return;
        d.webRequest->Abort();
        // The address is copied because DropRequest releases the request that holds it.
        std::string address = d.webRequest->url();
        DropRequest(d);
        WebRequest::ClearCookieCache(address);
        d.fLastProgress = 0;
        StartLoadAssets(d);
    } catch (const std::exception&) {
        Logger::LogError("检测失败：" + d.url);
    }
}

// Chooses the transport for a record and starts it. It is called for the first start and for each
// restart, so the caller must have dropped the previous request. Failure is not returned: the
// record is marked bIsDone, and the next look by FixedUpdate finishes it.
void LoadManager::StartLoadAssets(DownloadInfo& d) {
    std::string ext = ExtensionOf(d.url);
    auto known = extensionNameFormat.find(ext);
    AssetType type = known == extensionNameFormat.end() ? AssetType::None : known->second;
    // This test comes before the www override, so even a plain download to disk needs an extension
    // that is in the table.
    if (type == AssetType::None) {
        Logger::LogError("exName 扩展名未找到对应的解析方式" + ext);
        d.asset.reset();
        d.bIsDone = true;
        return;
    }
    if (d.bWWW) type = AssetType::WWW;
    bool cache = false;
    std::string location = GetAssetsPath(d.url, cache);
    const std::string persistent = Config::GetPersistentDataPath();
    // A file that must reach the cache first overrides both the type from its extension and the
    // www flag. Once it is written, DoDownLoadFinish calls this method again and the real type can
    // apply.
    if (cache) {
        type = AssetType::DownloadCache;
    } else {
        d.assetType = type;
        // The engine opens the file itself here, so there is no web request and StallTest skips
        // the load.
        if (type == AssetType::AssetBundle && bOpenABRequest) {
            if (engineAssets.openBundleFromFile) {
                d.abRequest = engineAssets.openBundleFromFile(location, d.nPriority);
            } else {
                Logger::LogError("no engine bundle loader for " + location);
                d.bIsDone = true;
            }
            return;
        }
        if (type == AssetType::WWW && bOpenDownloadThread) {
            if (StartsWith(location, persistent)) location = "file://" + location;
            const std::string server = Config::GetCustomServerFileDataPath();
            std::string why;
            // The target is the same relative path moved from the server's base to the cache
            // folder. An address that cannot be moved that way ends the load without fetching
            // anything.
            auto target = ConfinedPath::Rebase(d.url, server, Config::GetCacheFileDataPath(), &why);
            if (!target) {
                Logger::LogError("文件下载 失败.." + d.url + "   error:" + why);
                d.bIsDone = true;
                return;
            }
            // Dereferenced without a test, so this relies on Rebase having accepted the same url
            // and base just above.
            std::string relative(*ConfinedPath::StripPrefix(d.url, server));
            d.downloadHandler = std::make_unique<DownloadHandler>(
                location, *target, fDownloadSpeed,
                FileSystemHelper::Instance()->GetDownloadServerSize(relative));
            // Size and md5 must be in place before StartDownload, because the handler begins its
            // work there.
            if (auto entry = FileSystemHelper::Instance()->serverFileInfo.Find(relative))
                d.downloadHandler->SetExpectedMd5(entry->md5);
            d.downloadHandler->StartDownload();
            return;
        }
    }
    d.assetType = type;
    // A path in the persistent folder has to become a file address before a web request can read
    // it.
    if (StartsWith(location, persistent)) location = "file://" + location;
    WebRequest::Kind kind = WebRequest::Kind::Plain;
    if (type == AssetType::AssetBundle) kind = WebRequest::Kind::Bundle;
    if (type == AssetType::Texture) kind = WebRequest::Kind::Texture;
    if (type == AssetType::AudioClip) kind = WebRequest::Kind::AudioClip;
    d.webRequest = WebRequest::Get(location, kind);
    d.webRequest->SetTimeout(d.fTimeOut);
    // The stall clock starts with the request; a value left from an earlier attempt would make a
    // new request look stalled at once.
    d.fStartTime = Now();
    d.webRequest->Send();
}

// Finishes a download that is to be saved. The callbacks get true when the file was saved, false
// when saving failed or was refused, and null when the download itself failed or did not pass its
// checks. Setting notFinished keeps the record in the running list for a later pass.
LoadObject LoadManager::DecodeWWW(DownloadInfo& d, bool ok, bool& notFinished) {
    if (d.downloadHandler) {
        const std::string& error = d.downloadHandler->GetResult().error;
        if (error.empty()) return LoadValue::Flag(true);
        // A full disk gives false rather than null, so a caller can tell it from a failed
        // transfer.
        if (error.find("Disk Full") != std::string::npos) return LoadValue::Flag(false);
        return nullptr;
    }
    const std::string server = Config::GetCustomServerFileDataPath();
    if (d.webRequest) {
        auto relative = ConfinedPath::StripPrefix(d.url, server);
        std::string why;
        auto target = ConfinedPath::Rebase(d.url, server, Config::GetCacheFileDataPath(), &why);
        if (!ok) return nullptr;
        SharedBytes bytes = d.webRequest->body();
        const size_t size = bytes->size();
        std::string rel = relative ? std::string(*relative) : d.url;
        if (!FileSystemHelper::Instance()->CheckDownloadServerListSize(rel, static_cast<int64_t>(size)))
            return nullptr;
        if (!target) {
            // An address outside the server's base would be saved outside the cache: the save is
            // refused, and the callbacks get its false result.
            Logger::LogError("write cache file fail：" + d.url + "，errorinfo：" + why);
            return LoadValue::Flag(false);
        }
        std::string check = CacheFileHelper::Instance()->VerifyDownload(rel, bytes);
        if (!check.empty()) {
            Logger::LogError("write cache file fail：" + *target + "，errorinfo：" + check);
            return nullptr;
        }
        // Without the writer thread the file is written here, and the load ends in this pass.
        if (!bOpenFileInfoThread) return LoadValue::Flag(CacheFileHelper::CreateFile(*target, bytes));
        if (d.cacheFile) return nullptr;
        d.cacheFile = FileCacheHelper::GetInstance()->WriteFileData(*target, bytes, false);
        // With the request gone, DoneTest follows the background write, and the next visit falls
        // through to the cacheFile branch below.
        DropRequest(d);
        notFinished = true;
        return nullptr;
    }
    if (d.cacheFile) {
        if (!d.cacheFile->IsDone()) {
            notFinished = true;
            return nullptr;
        }
        bool success = d.cacheFile->IsSuccessful();
        d.cacheFile->Release();
        d.cacheFile.reset();
        return LoadValue::Flag(success);
    }
    return nullptr;
}

// Stores a fetched file in the download cache. It returns nothing: DoDownLoadFinish sees only
// cacheErrorCount and notFinished, so each failure has to be counted or the fetch would be
// repeated without limit.
void LoadManager::DecodeDownloadCache(DownloadInfo& d, bool ok, bool& notFinished) {
    std::string why;
    auto target = ConfinedPath::Join(Config::GetCacheFileDataPath(), d.url, &why);
    if (!target) {
        // A key that would write outside the cache fails for good.
        Logger::LogError("write cache file fail：" + d.url + "，errorinfo：" + why);
        // Five is the count at which DoDownLoadFinish gives up, so no retry follows.
        d.cacheErrorCount = 5;
        return;
    }
    if (bOpenFileInfoThread) {
        if (d.webRequest) {
            SharedBytes bytes = d.webRequest->body();
            const size_t size = bytes->size();
            // The content is verified only for a successful request; for a failed one the text
            // merely keeps check from being empty.
            std::string check =
                ok ? CacheFileHelper::Instance()->VerifyDownload(d.url, bytes) : std::string("failed");
            if (!ok ||
                !FileSystemHelper::Instance()->CheckDownloadServerListSize(d.url,
                                                                           static_cast<int64_t>(size)) ||
                !check.empty()) {
                if (ok) Logger::LogError("write cache file fail：" + d.url + "，errorinfo：" + check);
                ++d.cacheErrorCount;
            } else if (!d.cacheFile) {
                // First of two passes. The body goes to the background writer, and the branch for
                // cacheFile below reads the outcome once the write is done.
                d.cacheFile = FileCacheHelper::GetInstance()->WriteFileData(*target, bytes, false);
                DropRequest(d);
                notFinished = true;
            }
            return;
        }
        if (d.cacheFile) {
            if (!d.cacheFile->IsDone()) {
                notFinished = true;
                return;
            }
            bool success = d.cacheFile->IsSuccessful();
            // Reports the outcome under the asset's own key, not the full target path, whether or
            // not the write succeeded.
            CacheFileHelper::Instance()->BackDownLoadFileCallBack(d.url, success);
            d.cacheFile->Release();
            d.cacheFile.reset();
            // A failed write counts like any other cache error, so a full disk cannot make the
            // fetch repeat for ever.
            if (!success) ++d.cacheErrorCount;
        }
        return;
    }
    // With no request an empty body takes its place, so the size check below sees 0 bytes instead
    // of a null pointer.
    SharedBytes bytes = d.webRequest ? d.webRequest->body() : MakeSharedBytes("");
    if (!ok || !FileSystemHelper::Instance()->CheckDownloadServerListSize(
                   d.url, static_cast<int64_t>(bytes->size()))) {
        ++d.cacheErrorCount;
        return;
    }
    // As on the writer thread: a failed write counts like any other cache error, so a full disk
    // cannot make the fetch repeat for ever.
    if (!CacheFileHelper::Instance()->DownLoadFileCallBack(d.url, bytes)) ++d.cacheErrorCount;
}

// Turns the finished transport into the object the callbacks receive, with null meaning failure.
// Decoders may throw; DoDownLoadFinish catches that and treats it as null.
LoadObject LoadManager::Decode(DownloadInfo& d, bool ok, bool& notFinished) {
    const WebRequest* req = d.webRequest.get();
    // A request that failed (an error status, a refused connection) still carries whatever the
    // server sent, often an error page: handing that on as the file would report the failure as
    // a success, so the content types end with null. The two cache types count the failure
    // themselves.
    if (!ok && d.assetType != AssetType::WWW && d.assetType != AssetType::DownloadCache && !d.abRequest) {
        // req is not null here, because ok can be false only when there is a web request.
        Logger::LogError("文件下载 失败.." + d.url + "   error:" + req->error());
        return nullptr;
    }
    switch (d.assetType) {
        case AssetType::AssetBundle: {
            std::shared_ptr<void> b = d.abRequest ? d.abRequest->bundle() : WebBundle(d);
            return b ? LoadValue::Engine(b, "bundle") : nullptr;
        }
        case AssetType::Texture: {
            if (!req) return nullptr;
            const std::string bytes(req->data());
            // An engine hook, when set, takes the place of the built-in decoder; the audio case
            // follows the same rule.
            Object* t = engineAssets.textureFromBytes ? engineAssets.textureFromBytes(d.url, bytes)
                                                      : MediaDecode::TextureFromBytes(d.url, bytes);
            return t ? LoadValue::Made(t, "texture") : nullptr;
        }
        case AssetType::AudioClip: {
            if (!req) return nullptr;
            const std::string bytes(req->data());
            Object* a = engineAssets.audioClipFromBytes ? engineAssets.audioClipFromBytes(d.url, bytes)
                                                        : MediaDecode::AudioClipFromBytes(d.url, bytes);
            return a ? LoadValue::Made(a, "audioclip") : nullptr;
        }
        case AssetType::Text:
            return req ? LoadValue::Text(req->text()) : nullptr;
        case AssetType::Bytes:
            return req ? LoadValue::Bytes(req->body()) : nullptr;
        case AssetType::Encryption: {
            if (!req) return nullptr;
            SharedBytes raw = req->body();
            // The body is passed through decompression first, and only the result is converted
            // from GB2312 to text.
            std::vector<uint8_t> bytes = XFILE::CXfileTool::CheckFileCompressRelay(XFILE::XBytes(*raw));
            return LoadValue::Text(SaroqTools::EcodingByte2String(bytes, "GB2312"));
        }
        case AssetType::Json: {
            if (!req) return nullptr;
            std::string_view data = req->data();
            // More than three bytes are required, so at least one byte follows the marker.
            if (data.size() > 3 && HasPackedMarker(data)) {
                // Inflated from the fourth byte; a stream that does not inflate comes back as it
                // was downloaded, marker included.
                const Tool::Bytes& raw = *req->body();
                Tool::Bytes text = Tool::UnZipCompression(raw, 3, static_cast<int32_t>(raw.size()));
                return LoadValue::Text(SaroqTools::EcodingByte2String(text, "UTF-8"));
            }
            return LoadValue::Text(req->text());
        }
        case AssetType::WWW:
            return DecodeWWW(d, ok, notFinished);
        case AssetType::DownloadCache:
            DecodeDownloadCache(d, ok, notFinished);
            return nullptr;
        default:
            Logger::LogError(std::string("下载成  assetsType  类型未找到对应的解析方式") +
                             TypeName(d.assetType));
            return nullptr;
    }
}

// Returns true when the record is finished and can be completed. False means it stays in the
// running list, either waiting for a background write or started again.
bool LoadManager::DoDownLoadFinish(DownloadInfo& d) {
    // Loads without a web request count as successful here; bundle requests, handlers and writes
    // show their failures in Decode.
    bool ok = !d.webRequest || d.webRequest->result() == WebRequest::Result::Success;
    bool notFinished = false;
    LoadObject result;
    try {
        result = Decode(d, ok, notFinished);
    } catch (const std::exception& e) {
        Logger::LogError("文件下载 失败.." + d.url + "   error:加载失败error:" + e.what());
        result.reset();
    }
    if (notFinished) return false;
    // Must come before StartLoadAssets below, which puts a new request in the same field.
    DropRequest(d);
    if (d.assetType == AssetType::DownloadCache) {
        // A www load wanted the file on disk only, so it ends after the cache step and its
        // callbacks get null.
        if (d.bWWW) {
            result.reset();
        } else if (d.cacheErrorCount < 5) {
            StartLoadAssets(d);
            return false;
        } else {
            result.reset();
        }
    }
    d.asset = result;
    d.bIsDone = true;
    return true;
}

// Delivers the result. FixedUpdate has already taken the record out of its list and map, so a
// callback may ask for the same url again and gets a new load.
void LoadManager::Complete(DownloadInfo* info) {
    // Result and url are copied out because Destory below clears the record that holds them.
    LoadObject result = info->asset;
    std::string url = info->url;
    std::vector<LoadCallBack> callbacks;
    if (auto t = m_taskCallBack.find(url); t != m_taskCallBack.end()) {
        // Null results are not saved, so a failed url is tried afresh next time, and an entry
        // already there is kept.
        if (info->bSave && result && !m_cacheDownload.count(url)) m_cacheDownload.emplace(url, result);
        callbacks.swap(t->second->m_callBacks);
        t->second->Destory();
        m_taskCallBack.erase(t);
    }
    // Both records are back in their pools before any callback runs, so a callback that raises
    // leaves the queue consistent.
    info->Destory();
    for (const auto& cb : callbacks) cb(url, result);
}

// One pass of the queue: finished loads are completed and stalled ones handled first, then the
// freed places are filled from the waiting list in priority order.
void LoadManager::FixedUpdate() {
    const double now = Now();
    size_t i = 0;
    while (i < m_curDownloadTask.size()) {
        DownloadInfo* d = m_curDownloadTask[i];
        if (DoneTest(*d)) {
            if (BundleCheck(*d) && DoDownLoadFinish(*d)) {
                // The record leaves the list and the map before Complete, which gives it back to
                // its pool and runs callbacks that may call into this class.
                m_curDownloadTask.erase(m_curDownloadTask.begin() + static_cast<std::ptrdiff_t>(i));
                m_IsLoadingRequre.erase(d->url);
                Complete(d);
            } else if (d->cacheFile && !d->cacheFile->IsDone()) {
                ++i;  // waits for its background write: looking again now would only spin
            }
            continue;  // the same position again: the next load, or this one restarted
        }
        StallTest(*d, now);
        ++i;
    }
    // This test also keeps the unsigned subtraction below from wrapping. With a limit of 5, three
    // running and four waiting, min(2, 4) starts two loads.
    if (!m_waitDownloadTask.empty() && static_cast<int>(m_curDownloadTask.size()) < m_maxDownloadNum) {
        size_t n = std::min<size_t>(static_cast<size_t>(m_maxDownloadNum) - m_curDownloadTask.size(),
                                    m_waitDownloadTask.size());
        for (size_t k = 0; k < n; ++k) {
            DownloadInfo* d = m_waitDownloadTask.front();
            m_waitDownloadTask.erase(m_waitDownloadTask.begin());
            m_curDownloadTask.push_back(d);
            // A start that fails at once only marks the record done; it holds its place until the
            // next pass finishes it.
            StartLoadAssets(*d);
        }
    }
}

void LoadManager::StartUpload(const std::string& _serverpath, const std::string& _filenames,
                              const std::string& _localpath, const std::string& _filenamel,
                              const std::string&, const ResultFunction&) {
    Routines::start(this, UploadFile(_serverpath, _filenames, _localpath, _filenamel));
}

// The strings are taken by value because the coroutine lives on after its caller returns, and
// references could dangle once it is suspended. Folder and file name are joined without a
// separator, so _localpath must end with one.
Routine LoadManager::UploadFile(std::string _serverpath, std::string _filenames, std::string _localpath,
                                std::string _filenamel) {
    std::string bytes;
    {
        // The inner block closes the file and frees the buffer before the upload is waited for.
        std::ifstream in(_localpath + _filenamel, std::ios::binary);
        if (!in) co_return;
        std::ostringstream buf;
        buf << in.rdbuf();
        bytes = buf.str();
    }
    // A file that cannot be opened or is empty ends the routine quietly, with nothing sent.
    if (bytes.empty()) co_return;
    WebForm form;
    form.AddBinaryData("log_file", std::move(bytes), _filenames);
    std::shared_ptr<WebRequest> request = WebRequest::Post(_serverpath, form);
    request->Send();
    // Suspends until the request ends; the local pointer keeps the request alive meanwhile. A
    // failure is only logged, and there is no second try.
    co_await Wait::operation(request);
    if (request->result() != WebRequest::Result::Success) Logger::LogError(request->error());
}

}  // namespace Saroq

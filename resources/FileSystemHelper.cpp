/*
 * Drives the start-up from the packaged version record to a loaded file list, then tells callers
 * where each asset is to be read from. SetStep stores a step and UpdateStep starts its loader; the
 * load's callback picks the next step until eUpdateOver. Init must run before the first load,
 * because callbacks are matched to the instance by its generation. Later, downloads copy server
 * entries into the local list, and FixedUpdate queues that list for writing.
 */
#include "resources/FileSystemHelper.h"

#include <filesystem>
#include <system_error>
#include <tuple>

#include "core/Logger.h"
#include "core/TimeEventControl.h"
#include "engine/Application.h"
#include "engine/Preferences.h"
#include "lua/LuaObject.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/FileCacheHelper.h"
#include "resources/LoadManager.h"

namespace Saroq {

namespace {

// The counter belongs to no instance, so numbers go on rising when the helper is replaced. Its
// address is also handed to every LoadCallBack made in Load.
uint64_t& Generations() {
    static uint64_t n = 0;
    return n;
}

// The error_code form turns a failed lookup into false instead of an exception; a directory also
// gives false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// "Empty" in the start-up steps: no result, or no text in it.
const std::string* TextOf(const LoadObject& r) {
    // The returned pointer looks into the load result and is valid only while that result lives.
    if (!r || r->kind != LoadValue::Kind::Text || r->text.empty()) return nullptr;
    return &r->text;
}

// Merges into the map without clearing it, and parses completely first, so a failed parse leaves
// the map as it was.
bool ParseListInto(FileInfoMap& map, const std::string& json) {
    std::vector<FileDataInfoPtr> entries;
    std::string error;
    if (!FileListJson::ParseList(json, entries, &error)) {
        Logger::LogError("json to obj error:" + error);
        return false;
    }
    for (auto& e : entries) map.Set(e->path, e);  // a repeated path: the later entry wins
    return true;
}

}  // namespace

FileSystemHelper::FileSystemHelper() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

// Takes a number no earlier instance had, which makes results still on their way to an older
// instance fail the check in Load.
void FileSystemHelper::Init() {
    m_generation = ++Generations();
}

eUpdateStep FileSystemHelper::Step() const {
    if (s_patch.IsPatched(kGetStep)) [[unlikely]]
        return s_patch.Invoke<eUpdateStep>(kGetStep, const_cast<FileSystemHelper*>(this));
    return m_step;
}

bool FileSystemHelper::IsReady() const {
    if (s_patch.IsPatched(kGetIsReady)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetIsReady, const_cast<FileSystemHelper*>(this));
    return m_step == eUpdateStep::eUpdateOver;
}

void FileSystemHelper::InitConfig() {
    PATCH_SLOT(kInitConfig);
    SetStep(eUpdateStep::eLoadAppVersion);
    LoadManager::Instance()->SetMaxDownloadCount(5, 0);
}

// Setting the current step again is not ignored: it starts that step's loader once more, which
// OnLocalFileInfo uses to retry.
void FileSystemHelper::SetStep(eUpdateStep step) {
    PATCH_SLOT(kSetStep, step);
    m_step = step;
    UpdateStep();
}

void FileSystemHelper::UpdateStep() {
    PATCH_SLOT(kUpdateStep);
    switch (m_step) {
        case eUpdateStep::eLoadAppVersion:
            InitAppVersion();
            break;
        case eUpdateStep::eLoadLocalVersion:
            InitLocalVersion();
            break;
        case eUpdateStep::eLoadLocalInfo:
            InitLocalFileInfo();
            break;
        // Steps without a loader, eUpdateOver among them, end the chain here.
        default:
            break;
    }
}

void FileSystemHelper::Load(const std::string& path, uint64_t tag,
                            void (FileSystemHelper::*then)(const std::string&, const LoadObject&)) {
    // The continuation finds the instance again by generation: a reload may have replaced it.
    uint64_t gen = m_generation;
    // Four ids are reserved per generation, so a tag must stay below 4: generation 2 with tag 3
    // gives 11, generation 3 with tag 1 gives 13. The callback captures the generation and the
    // method but not this, so it cannot touch an instance that is gone.
    LoadManager::Instance()->LoadAssets(
        path,
        LoadCallBack(&Generations(), gen * 4 + tag,
                     [gen, then](const std::string& url, const LoadObject& r) {
                         if (!HasInstance() || Instance()->m_generation != gen) return;
                         (Instance()->*then)(url, r);
                     }),
        10, false, false, 0);
}

void FileSystemHelper::InitAppVersion() {
    PATCH_SLOT(kInitAppVersion);
    Load(Config::GetRunningTimeStreamingAssetsPath() + Config::LocalVersion, 1,
         &FileSystemHelper::OnAppVersion);
}

void FileSystemHelper::OnAppVersion(const std::string&, const LoadObject& result) {
    const std::string* text = TextOf(result);
    if (!text) {
        // The start-up stays at this step: say what was looked for and where.
        Logger::LogError(
            "the packaged version file cannot be read: " + Config::GetRunningTimeStreamingAssetsPath() +
            Config::LocalVersion + " (the streaming folder needs the platform folder \"" +
            Config::platformName() + "/\" the pack is built into)");
        return;
    }
    GameVersion v;
    std::string error;
    if (!FileListJson::ParseVersion(*text, v, &error)) {
        Logger::LogError("json to obj error:" + error);
        return;
    }
    *appVersionConfig = v;
    // With 7 saved and 7 in the package, the persistent version is read next; with 8 in the
    // package, this counts as a first run. The hasKey test keeps a missing key from matching a
    // package whose Res is 0.
    if (Preferences::hasKey(Config::GameVersionKey) &&
        Preferences::getInt(Config::GameVersionKey, 0) == appVersionConfig->Res) {
        SetStep(eUpdateStep::eLoadLocalVersion);
        return;
    }
    bFirstEnterGame = true;
    // Both pointers now share one record, so a change through either shows in the other. The
    // packaged record serves as the local one, so the local version step is skipped.
    localVersionConfig = appVersionConfig;
    if (!localVersionConfig->Url.empty()) Config::SetCustomServerFileDataPath(localVersionConfig->Url);
    SetStep(eUpdateStep::eLoadLocalInfo);
}

void FileSystemHelper::InitLocalVersion() {
    PATCH_SLOT(kInitLocalVersion);
    std::string path = Config::GetPersistentDataPath() + Config::LocalVersion;
    // The persistent copy is used only if it exists and this is not a first run; otherwise the
    // packaged one is read.
    if (!FileExists(path) || bFirstEnterGame)
        path = Config::GetRunningTimeStreamingAssetsPath() + Config::LocalVersion;
    Load(path, 2, &FileSystemHelper::OnLocalVersion);
}

void FileSystemHelper::OnLocalVersion(const std::string&, const LoadObject& result) {
    const std::string* text = TextOf(result);
    GameVersion v;
    std::string error;
    if (text && FileListJson::ParseVersion(*text, v, &error)) {
        localVersionConfig = std::make_shared<GameVersion>(v);
        if (!v.Url.empty()) Config::SetCustomServerFileDataPath(v.Url);
    } else {
        if (text) Logger::LogError("json to obj error:" + error);
        // A failure here does not stop the start-up: the flag makes InitLocalFileInfo read the
        // packaged list instead of the persistent one.
        bFirstEnterGame = true;
    }
    SetStep(eUpdateStep::eLoadLocalInfo);
}

// InitLocalFileInfo and both list writers take the path from here, so what is saved is what the
// next start looks for.
std::string FileSystemHelper::LocalListPath() const {
    return Config::GetPersistentDataPath() + "local_" + Config::AssetsInfoName;
}

void FileSystemHelper::InitLocalFileInfo() {
    PATCH_SLOT(kInitLocalFileInfo);
    std::string path = LocalListPath();
    if (!FileExists(path) || bFirstEnterGame)
        path = Config::GetRunningTimeStreamingAssetsPath() + Config::AssetsInfoName;
    Load(path, 3, &FileSystemHelper::OnLocalFileInfo);
}

void FileSystemHelper::OnLocalFileInfo(const std::string&, const LoadObject& result) {
    const std::string* text = TextOf(result);
    if (!text) {
        // The packaged list cannot change while we run: after a few failed reads, stop asking.
        if (bFirstEnterGame && ++m_packagedListFailures >= 3) {
            Logger::LogError("the packaged file list cannot be read: " +
                             Config::GetRunningTimeStreamingAssetsPath() + Config::AssetsInfoName);
            return;
        }
        bFirstEnterGame = true;
        SetStep(eUpdateStep::eLoadLocalInfo);
        return;
    }
    ParseListInto(localFileInfo, *text);
    SetStep(eUpdateStep::eUpdateOver);
}

std::string FileSystemHelper::GetAssetPath(const std::string& path, bool& cache) {
    if (s_patch.IsPatched(kGetAssetPath)) [[unlikely]] {
        std::string result;
        cache = false;
        s_patch.Query(kGetAssetPath, std::tie(result, cache), this, path);
        return result;
    }
    cache = false;
    FileDataInfoPtr local = localFileInfo.Find(path);
    if (FileDataInfoPtr server = serverFileInfo.Find(path)) {
        // A server entry wins when the path is unknown locally or the digests differ as text; the
        // cache helper then supplies the address and cache tells the caller so. With equal digests
        // the local copy is used.
        if (!local || local->md5 != server->md5) {
            std::string url;
            CacheFileHelper::Instance()->CheckCacheFile(path, server->md5, url);
            cache = true;
            return url;
        }
    } else if (!local) {
        // Neither list knows the path, so it is looked for in the local streaming folder.
        return Config::GetLocalStreamingAssetsPath() + path;
    }
    // local cannot be null here, as both branches above return in that case. bLocal picks the
    // packaged copy, otherwise the downloaded one.
    return local->bLocal ? Config::GetRunningTimeStreamingAssetsPath() + path
                         : Config::GetCacheFileDataPath() + path;
}

void FileSystemHelper::CacheDownloadFile(const std::string& path, bool) {
    PATCH_SLOT(kCacheDownloadFile, path, true);
    FileDataInfoPtr server = serverFileInfo.Find(path);
    if (!server) return;
    // Both lists share this object from now on. The digests therefore match, and with bLocal false
    // GetAssetPath leads to the cache folder.
    server->bLocal = false;
    localFileInfo.Set(path, server);
    bWriteCacheFile = true;
}

bool FileSystemHelper::ConversionLocalFileList(const std::string& json) {
    PATCH_SLOT_R(bool, kConversionLocalFileList, json);
    // Cleared before parsing, so a list that fails to parse leaves the map empty rather than
    // holding old entries.
    localFileInfo.Clear();
    return ParseListInto(localFileInfo, json);
}

bool FileSystemHelper::ConversionServerFileList(const std::string& json) {
    PATCH_SLOT_R(bool, kConversionServerFileList, json);
    serverFileInfo.Clear();
    return ParseListInto(serverFileInfo, json);
}

bool FileSystemHelper::CheckDownloadServerListSize(const std::string& path, int64_t size) const {
    if (s_patch.IsPatched(kCheckDownloadServerListSize)) [[unlikely]]
        return s_patch.Invoke<bool>(kCheckDownloadServerListSize, const_cast<FileSystemHelper*>(this), path,
                                    size);
    FileDataInfoPtr e = serverFileInfo.Find(path);
    // A path the server list does not name passes with any size. For an entry of 500 bytes, 500
    // passes and 499 does not.
    return !e || e->size == size;
}

uint64_t FileSystemHelper::GetDownloadServerSize(const std::string& path) const {
    if (s_patch.IsPatched(kGetDownloadServerSize)) [[unlikely]]
        return s_patch.Invoke<uint64_t>(kGetDownloadServerSize, const_cast<FileSystemHelper*>(this), path);
    FileDataInfoPtr e = serverFileInfo.Find(path);
    // Zero stands both for an unlisted path and for an entry whose size is 0.
    return e ? static_cast<uint64_t>(e->size) : 0;
}

bool FileSystemHelper::SaveFile(const std::string& path, const SharedBytes& datas) {
    if (s_patch.IsPatched(kSaveFile)) [[unlikely]] {
        // Null is passed on as null, so a patch can tell it from an empty array, which arrives as
        // an empty string.
        if (!datas) return s_patch.Invoke<bool>(kSaveFile, this, path, nullptr);
        return s_patch.Invoke<bool>(kSaveFile, this, path, std::string(datas->begin(), datas->end()));
    }
    if (!datas) return false;
    return CacheFileHelper::CreateFile(path, datas);
}

// Writes on the calling thread, so the attempt is over on return; ReMakeLocalInfo needs that
// before it quits. Unlike StartWriteCacheFile, it also writes an empty list.
void FileSystemHelper::WriteLocalFileInfo(bool) {
    PATCH_SLOT(kWriteLocalFileInfo, true);
    // Written through a temporary file moved over the old list, so a failed save keeps the old one.
    std::string json = FileListJson::WriteList(localFileInfo.InOrder());
    FileCacheHelper::WriteThroughTemp(LocalListPath(), reinterpret_cast<const uint8_t*>(json.data()),
                                      json.size());
}

void FileSystemHelper::StartWriteCacheFile() {
    PATCH_SLOT(kStartWriteCacheFile);
    auto entries = localFileInfo.InOrder();
    // An empty list is not queued, so the file already on disk stays.
    if (entries.empty()) return;
    std::string json = FileListJson::WriteList(entries);
    // The text is built before queuing, so later changes to the map do not reach this write. The
    // handle releases itself, as nobody here polls it.
    FileCacheHelper::GetInstance()->WriteFileData(LocalListPath(), MakeSharedBytes(json), true);
}

void FileSystemHelper::FixedUpdate() {
    PATCH_SLOT(kFixedUpdate);
    ++updateFrame;
    // Gathers changes into one write per 100 updates: entries added at updates 101 and 150 are
    // both written at 200.
    if (bWriteCacheFile && updateFrame % 100 == 0) {
        StartWriteCacheFile();
        bWriteCacheFile = false;
    }
}

void FileSystemHelper::ReMakeLocalInfo() {
    PATCH_SLOT(kReMakeLocalInfo);
    // Runs once per instance, but the mark is set only after the entry is found, so a call that
    // finds none may be repeated.
    if (localFileInfo.empty() || bRepairLua) return;
    Logger::LogError("开始修复：lua");
    FileDataInfoPtr entry = localFileInfo.Find(Config::assetFolder() + "lua" + Config::abExName);
    if (!entry) return;
    bRepairLua = true;
    entry->bLocal = true;
    // Seven characters can never equal a 32-digit MD5. Once the saved list is read back, a server
    // entry with a real digest differs from it, and GetAssetPath takes the server branch.
    entry->md5 = "abcdefg";
    WriteLocalFileInfo(true);
    // The quit is delayed by a timer and comes after the list was written above, so the next start
    // can read the changed entry.
    TimeEventControl::Instance()->AddTimeEvent(1.0f, [](uint32_t) { Application::requestQuit(); });
}

}  // namespace Saroq

namespace Saroq {
bool FileSystemHelper::needCacheListEmpty() const {
    return CacheFileHelper::Instance()->needCacheList.empty();
}
}  // namespace Saroq

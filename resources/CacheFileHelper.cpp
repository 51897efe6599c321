/*
 * Tracks resource files from request to cached copy. CheckCacheFile enters a path with its digest
 * in needCacheList; the finished download comes back either as bytes through DownLoadFileCallBack,
 * which checks and writes them, or as a bare result through BackDownLoadFileCallBack. On success
 * both remove the entry, tell FileSystemHelper and report the outcome. Operations that have a
 * patch slot consult s_patch before their native code, so a script replacement can take over.
 */
#include "resources/CacheFileHelper.h"

#include <cctype>
#include <memory>
#include <tuple>

#include <nettle/md5.h>

#include "core/CSharpCallLuaUtil.h"
#include "core/Logger.h"
#include "lua/LuaObject.h"
#include "resources/Config.h"
#include "resources/ConfinedPath.h"
#include "resources/FileCacheHelper.h"
#include "resources/FileSystemHelper.h"

namespace Saroq {

namespace {

// Gives two lower-case digits per byte, high half first, so the byte 0x3f becomes "3f".
std::string Md5Hex(const std::vector<uint8_t>& data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), data.data());
    uint8_t d[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, d);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s;
}

// Ignores letter case, so a listed digest in capitals still matches the lower-case text of Md5Hex.
// The casts to unsigned char are needed because tolower is undefined for negative char values.
bool SameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void LogWriteFail(const std::string& path, const std::string& why) {
    Logger::LogError("write cache file fail：" + path + "，errorinfo：" + why);
}

}  // namespace

CacheFileHelper::CacheFileHelper() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void CacheFileHelper::Startup() {
    PATCH_SLOT(kStartUp);
}

std::string CacheFileHelper::cachePath() const {
    if (s_patch.IsPatched(kGetCachePath)) [[unlikely]]
        return s_patch.Invoke<std::string>(kGetCachePath, const_cast<CacheFileHelper*>(this));
    return Config::GetPersistentDataPath() + "cachefilelist.txt";
}

bool CacheFileHelper::CheckCacheFile(const std::string& path, const std::string& serverMD5,
                                     std::string& filepath) {
    if (s_patch.IsPatched(kCheckCacheFile)) [[unlikely]] {
        bool result = false;
        // The replacement gives back two values, the result and the address, and std::tie stores
        // them in that order.
        s_patch.Query(kCheckCacheFile, std::tie(result, filepath), this, path, serverMD5);
        return result;
    }
    // Asking again for a waiting path replaces its digest, so the latest request counts.
    needCacheList[path] = serverMD5;
    filepath = Config::GetCustomServerFileDataPath() + path;
    return true;
}

// Checks the size first and computes the digest only when the size is accepted. Null data counts
// as zero bytes. Any refusal also goes to OnDownloadRefused from here, so callers need not pass it
// on.
std::string CacheFileHelper::VerifyDownload(const std::string& path, const SharedBytes& datas) const {
    const size_t size = datas ? datas->size() : 0;
    std::string why;
    if (!FileSystemHelper::Instance()->CheckDownloadServerListSize(path, static_cast<int64_t>(size))) {
        why = "size " + std::to_string(size) + " differs from the server list's " +
              std::to_string(FileSystemHelper::Instance()->GetDownloadServerSize(path));
    } else {
        std::string expected;
        if (auto it = needCacheList.find(path); it != needCacheList.end()) expected = it->second;
        // The server list's digest takes precedence over the one stored with the waiting entry.
        if (auto entry = FileSystemHelper::Instance()->serverFileInfo.Find(path)) expected = entry->md5;
        if (!expected.empty()) {
            std::string got = Md5Hex(datas ? *datas : std::vector<uint8_t>());
            if (!SameDigest(got, expected)) why = "MD5 " + got + " differs from the list's " + expected;
        }
    }
    if (!why.empty() && OnDownloadRefused) OnDownloadRefused(path, why);
    return why;
}

bool CacheFileHelper::DownLoadFileCallBack(const std::string& path, const SharedBytes& datas) {
    if (s_patch.IsPatched(kDownLoadFileCallBack)) [[unlikely]] {
        if (!datas)
            s_patch.Call(kDownLoadFileCallBack, this, path, nullptr);
        else
            s_patch.Call(kDownLoadFileCallBack, this, path, std::string(datas->begin(), datas->end()));
        // The replacement's own result is not read; a path that is no longer waiting is taken as
        // cached.
        return needCacheList.find(path) == needCacheList.end();
    }
    // An empty download is a file like any other (the writer thread caches it too); fetching it
    // again would only give the same empty file until the queue gave up.
    if (!datas) return false;
    // Bytes for a path that is not waiting, for example one already cached, are dropped without a
    // report.
    if (needCacheList.find(path) == needCacheList.end()) return false;
    if (!FileSystemHelper::Instance()->CheckDownloadServerListSize(path, static_cast<int64_t>(datas->size())))
        return false;  // stays waiting; the queue decides whether to fetch it again
    bool ok = false;
    std::string why = VerifyDownload(path, datas);
    if (!why.empty()) {
        // Bytes that are not the listed file never reach the cache; like a wrong size, this is a
        // failed download, not a failed write, so the path stays waiting and the scripts are not told.
        LogWriteFail(path, why);
        return false;
    }
    {
        std::string why2;
        // The path becomes a file name below the cache folder, so it must pass ConfinedPath first.
        // A refused path skips the write and is reported as a failure below.
        auto target = ConfinedPath::Join(Config::GetCacheFileDataPath(), path, &why2);
        if (!target) {
            LogWriteFail(path, why2);
        } else if (CreateFile(*target, datas)) {
            // The entry goes only once the file is in place; after a failed write the path is
            // still waiting and can be tried again.
            needCacheList.erase(path);
            FileSystemHelper::Instance()->CacheDownloadFile(path, true);
            ok = true;
        }
    }
    Report(path, ok);
    return ok;
}

// Handles only the bookkeeping, as no bytes arrive here. A failure is reported and leaves the path
// waiting; a success for a path that is not waiting is ignored, so a repeated success is not
// reported twice.
void CacheFileHelper::BackDownLoadFileCallBack(const std::string& path, bool isSuccessful) {
    PATCH_SLOT(kBackDownLoadFileCallBack, path, isSuccessful);
    if (!isSuccessful) {
        Report(path, false);
        return;
    }
    if (needCacheList.find(path) == needCacheList.end()) return;
    needCacheList.erase(path);
    FileSystemHelper::Instance()->CacheDownloadFile(path, true);
    Report(path, true);
}

// The native observer runs before the scripts, and both get the same path and result.
void CacheFileHelper::Report(const std::string& path, bool ok) {
    if (OnCacheFileResult) OnCacheFileResult(path, ok);
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnCacheFileResultCallBack, path, ok);
}

void CacheFileHelper::WriteCacheFile() {
    PATCH_SLOT(kWriteCacheFile);
    std::string text;
    // One "path|md5" line per file, in path order because the map is sorted.
    for (const auto& [path, md5] : cacheFileList) text += path + "|" + md5 + "\n";
    CreateTextFile(cachePath(), text);
}

// The patch slot gets the bytes as a string together with their length. Natively, WriteThroughTemp
// answers with an empty text on success, and any other text is the reason that gets logged.
bool CacheFileHelper::CreateFile(const std::string& path, const uint8_t* bytes, size_t length) {
    if (s_patch.IsPatched(kCreateFile)) [[unlikely]]
        return s_patch.Invoke<bool>(kCreateFile, path,
                                    std::string(reinterpret_cast<const char*>(bytes), length),
                                    static_cast<int64_t>(length));
    std::string why = FileCacheHelper::WriteThroughTemp(path, bytes, length);
    if (why.empty()) return true;
    LogWriteFail(path, why);
    return false;
}

bool CacheFileHelper::CreateFile(const std::string& path, const SharedBytes& bytes) {
    // Null is a failure, while an empty buffer passes on and is written as an empty file.
    if (!bytes) {
        LogWriteFail(path, "no bytes");
        return false;
    }
    return CreateFile(path, bytes->data(), bytes->size());
}

bool CacheFileHelper::CreateTextFile(const std::string& path, const std::string& content) {
    if (s_patch.IsPatched(kCreateTextFile)) [[unlikely]]
        return s_patch.Invoke<bool>(kCreateTextFile, path, content);
    // Going through the byte version means that a replacement of CreateFile sees text files too.
    return CreateFile(path, reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

}  // namespace Saroq

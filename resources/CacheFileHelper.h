#pragma once
// Puts downloaded resource files into the download cache: keeps the files waiting to be cached
// with the server's digest, checks and writes a download, updates the local file list and tells
// the scripts the outcome (numbered callback 68).
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/Singleton.h"
#include "lua/LuaPatch.h"
#include "resources/LoadTypes.h"

namespace Saroq {

class CacheFileHelper : public Singleton<CacheFileHelper> {
public:
    // Hot-patch replacement slots, one per operation.
    enum PatchOp {
        kCtor,
        kGetCachePath,
        kStartUp,
        kCheckCacheFile,
        kDownLoadFileCallBack,
        kBackDownLoadFileCallBack,
        kCreateFile,
        kCreateTextFile,
        kWriteCacheFile,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.CacheFileHelper",
                                          ".ctor",
                                          "get_cachePath",
                                          "StartUp",
                                          "CheckCacheFile",
                                          "DownLoadFileCallBack",
                                          "BackDownLoadFileCallBack",
                                          "CreateFile",
                                          "CreateTextFile",
                                          "WriteCacheFile"};

    CacheFileHelper();
    std::string cachePath() const;
    void Startup() override;
    // Always true; filepath is the server address of path.
    bool CheckCacheFile(const std::string& path, const std::string& serverMD5, std::string& filepath);
    // True when the bytes are now in the cache; every other outcome (nothing to write, a size or
    // digest that is not the listed one, a failed write) is false.
    bool DownLoadFileCallBack(const std::string& path, const SharedBytes& datas);
    void BackDownLoadFileCallBack(const std::string& path, bool isSuccessful);
    void WriteCacheFile();

    // Size and digest of a download against what the server list and the waiting entry say;
    // empty text when they agree (or say nothing), else why not.
    std::string VerifyDownload(const std::string& path, const SharedBytes& datas) const;

    // Writes the first length bytes (through a ".part" file moved over the target); a failure is
    // logged and answered false with the target as it was.
    static bool CreateFile(const std::string& path, const uint8_t* bytes, size_t length);
    static bool CreateFile(const std::string& path, const SharedBytes& bytes);
    static bool CreateTextFile(const std::string& path, const std::string& content);

    // Sees the outcome of every cache write first; the scripts then get it through numbered
    // callback 68 (eOnCacheFileResultCallBack).
    static inline std::function<void(const std::string& path, bool ok)> OnCacheFileResult;
    // Sees every download refused because its size or digest is not the listed one (why says
    // which); such a download never reaches the cache and the path stays waiting.
    static inline std::function<void(const std::string& path, const std::string& why)> OnDownloadRefused;

    std::map<std::string, std::string> cacheFileList;
    std::map<std::string, std::string> needCacheList;

private:
    void Report(const std::string& path, bool ok);
};

}  // namespace Saroq

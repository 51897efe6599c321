/*
 * Answers where an asset is to be loaded from and what the server list says about its size.
 * LoadManager calls GetAssetPath while starting a load; when the cache flag comes back true it
 * fetches the file into the download cache first and then asks again. The same lists check what
 * arrives: CheckDownloadServerListSize is consulted about a body before it is written, and
 * serverFileInfo supplies the md5 for a threaded download. Load takes a member function of the
 * shape shared by the three On handlers, so a result comes back to the instance together with its
 * url.
 */
#pragma once
// Decides for every asset path whether it is read from the app package, from the download cache
// or first downloaded from the resource server; holds the local and server file lists and the
// version records, loads them at start-up, and saves the local list when downloads change it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "lua/LuaPatch.h"
#include "resources/FileDataInfo.h"
#include "resources/LoadTypes.h"

namespace Saroq {

// The values are fixed and rise in the order of the start-up work: app version, local version,
// local list, finished. Keep that order when adding a step, since the numbers are part of the
// type.
enum class eUpdateStep : int32_t {
    eNone = 0,
    eLoadAppVersion = 1,
    eLoadLocalVersion = 2,
    eLoadLocalInfo = 3,
    eUpdateOver = 4
};

class FileSystemHelper : public Singleton<FileSystemHelper> {
public:
    // Hot-patch replacement slots, one per operation.
    enum PatchOp {
        // These entries stand in the same order as the names passed to s_patch. A new operation
        // needs its entry and its name at the same position in both, or the later slots no longer
        // line up.
        kCtor,
        kInitConfig,
        kGetStep,
        kSetStep,
        kUpdateStep,
        kGetIsReady,
        kInitAppVersion,
        kInitLocalVersion,
        kInitLocalFileInfo,
        kGetAssetPath,
        kCacheDownloadFile,
        kConversionLocalFileList,
        kConversionServerFileList,
        kCheckDownloadServerListSize,
        kGetDownloadServerSize,
        kSaveFile,
        kWriteLocalFileInfo,
        kStartWriteCacheFile,
        kFixedUpdate,
        kReMakeLocalInfo,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.FileSystemHelper",
                                          ".ctor",
                                          "InitConfig",
                                          "get_Step",
                                          "set_Step",
                                          "UpdateStep",
                                          "get_IsReady",
                                          "InitAppVersion",
                                          "InitLocalVersion",
                                          "InitLocalFileInfo",
                                          "GetAssetPath",
                                          "CacheDownloadFile",
                                          "ConversionLocalFileList",
                                          "ConversionServerFileList",
                                          "CheckDownloadServerListSize",
                                          "GetDownloadServerSize",
                                          "SaveFile",
                                          "WriteLocalFileInfo",
                                          "StartWriteCacheFile",
                                          "FixedUpdate",
                                          "ReMakeLocalInfo"};

    FileSystemHelper();
    void Init() override;
    void InitConfig();
    eUpdateStep Step() const;
    void SetStep(eUpdateStep step);
    void UpdateStep();
    bool IsReady() const;

    // The cache argument is an output. LoadManager clears it before the call and, when it is true,
    // uses the returned location as the source to download from rather than as the final file.
    std::string GetAssetPath(const std::string& path, bool& cache);
    void CacheDownloadFile(const std::string& path, bool force);
    bool ConversionLocalFileList(const std::string& json);
    bool ConversionServerFileList(const std::string& json);
    // LoadManager passes the body length in bytes and gives up on the downloaded body when this
    // returns false.
    bool CheckDownloadServerListSize(const std::string& path, int64_t size) const;
    uint64_t GetDownloadServerSize(const std::string& path) const;
    bool SaveFile(const std::string& path, const SharedBytes& datas);
    void WriteLocalFileInfo(bool force);
    void StartWriteCacheFile();
    void FixedUpdate();
    void ReMakeLocalInfo();
    bool needCacheListEmpty() const;

    FileInfoMap localFileInfo;
    FileInfoMap serverFileInfo;
    // Both version records are created with the instance, so the pointers are not null before the
    // first load answers.
    std::shared_ptr<GameVersion> localVersionConfig = std::make_shared<GameVersion>();
    std::shared_ptr<GameVersion> appVersionConfig = std::make_shared<GameVersion>();
    eUpdateStep m_step = eUpdateStep::eNone;
    bool bFirstEnterGame = false;
    bool bRepairLua = false;
    bool bWriteCacheFile = false;
    uint32_t updateFrame = 0;

private:
    void InitAppVersion();
    void InitLocalVersion();
    void InitLocalFileInfo();
    void Load(const std::string& path, uint64_t tag,
              void (FileSystemHelper::*then)(const std::string&, const LoadObject&));
    void OnAppVersion(const std::string& url, const LoadObject& result);
    void OnLocalVersion(const std::string& url, const LoadObject& result);
    void OnLocalFileInfo(const std::string& url, const LoadObject& result);
    std::string LocalListPath() const;
    uint64_t m_generation = 0;
    int m_packagedListFailures = 0;  // tells a dropped instance's late answers from ours
};

}  // namespace Saroq

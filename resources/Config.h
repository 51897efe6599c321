#pragma once
// Every device path, resource folder, file name and extension of the resources layer, the
// resource server's base address, the current resource version and the load mode.
#include <cstdint>
#include <string>

// Build settings: the host parts of the development resource server and the log upload endpoint.
#ifndef GC_RESOURCE_SERVER_BASE
#define GC_RESOURCE_SERVER_BASE "http://127.0.0.1"
#endif
#ifndef GC_LOG_UPLOAD_HOST
#define GC_LOG_UPLOAD_HOST "http://127.0.0.1"
#endif

namespace Saroq {

class Config {
public:
    enum class LoadType : int32_t { None = 0, Asynch = 1, AssetsDataBase = 2 };

    static inline std::string AssetsInfoName = "assetslist.json";
    static inline std::string gameDependencesFolder = "GameDependences/";
    static inline std::string AssetsFolder = "GameResources/";
    static inline std::string ScenesFolder = "Scene/";
    static constexpr const char* LuaFolder = "LuaScripts/";
    static constexpr const char* LogFolder = "log/";
    static constexpr const char* LocalVersion = "version.json";
    static inline std::string strResVersion;
    static constexpr const char* GameVersionKey = "Game_Version";
    static inline bool IsRemote = true;
    static inline std::string _assetFolder;
    // The host is a build setting; the path stays.
    static inline std::string strServerFileDataPath = GC_RESOURCE_SERVER_BASE "/GameClientMobile/";
    static inline std::string abExName = ".assetbundle";
    static inline LoadType _loadType = LoadType::None;
    static inline std::string ScreenshotName = "Screenshot.png";

    static const std::string& assetFolder();
    static std::string platformName() { return "android"; }

    static std::string GetRunningTimeStreamingAssetsPath();
    static std::string GetLocalStreamingAssetsPath() { return GetRunningTimeStreamingAssetsPath(); }
    static std::string GetPersistentDataPath();
    static std::string GetCacheFileDataPath() { return GetPersistentDataPath() + GetCacheFileDataDirPath(); }
    static std::string GetCacheFileDataDirPath() { return "data/android/"; }
    static std::string GetDownLoadPersistentDataPath(const std::string& path) { return "file://" + path; }
    static void SetCustomServerFileDataPath(std::string url);
    static std::string GetCustomServerFileDataPath();
    static std::string GetServerListPath() { return strServerFileDataPath; }
    static void SetResVersion(const std::string& version) { strResVersion = version; }
    static std::string GetLocalLogPath() { return GetPersistentDataPath() + LogFolder; }
    static std::string GetUploadLogURL() { return GC_LOG_UPLOAD_HOST ":80/Log/"; }
    static LoadType loadType();
    static void setLoadType(LoadType value);
    static std::string GetScreenShotPath() { return GetPersistentDataPath() + ScreenshotName; }

    // Sets the engine's streaming and persistent folders (DevicePaths) in one call.
    static void SetDeviceRoots(std::string streamingAssetsPath, std::string persistentDataPath);
};

}  // namespace Saroq

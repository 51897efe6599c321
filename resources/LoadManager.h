#pragma once
// The one queue through which every file reaches the program: resolves where a URL or path is
// read from (package, download cache or server), runs at most m_maxDownloadNum loads at a time in
// priority order on the fixed step, restarts stalled and broken loads a bounded number of times,
// decodes each result by extension and calls every callback registered for the URL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ClassObjPool.h"
#include "core/PooledClassObject.h"
#include "core/SignleMonoBase.h"
#include "engine/Routine.h"
#include "resources/FileCacheHelper.h"
#include "resources/LoadTypes.h"

class WebRequest;
class DownloadHandler;
class LoadAsyncOperation;

namespace Saroq {

class LoadManager : public SignleMonoBase<LoadManager> {
    ENGINE_COMPONENT(LoadManager)

public:
    enum class AssetType : int32_t {
        None = 0,
        AssetBundle = 1,
        Texture = 2,
        Text = 3,
        AudioClip = 4,
        Bytes = 5,
        Encryption = 6,
        WWW = 7,
        DownloadCache = 8,
        Json = 9
    };

    // Progress callback of the upload operations (file name, result code, progress); accepted, never
    // called: the upload reports nothing back.
    using ResultFunction = std::function<void(const std::string&, int, float)>;

    // The engine's bundle-from-file request, as the queue sees it.
    class BundleFileRequest {
    public:
        virtual ~BundleFileRequest() = default;
        virtual bool isDone() const = 0;
        virtual float progress() const = 0;
        virtual std::shared_ptr<void> bundle() const = 0;
    };
    // What the queue needs of the engine's asset code: bundles opened from files or bytes, and
    // textures and audio clips made from downloaded bytes. Unbound bundle hooks make bundle loads
    // fail; unbound texture and audio hooks fall back to the engine's own (MediaDecode).
    struct EngineAssets {
        std::function<std::unique_ptr<BundleFileRequest>(const std::string& path, int priority)>
            openBundleFromFile;
        std::function<std::shared_ptr<void>(const std::string& bytes)> bundleFromMemory;
        // False when the bundle's asset names cannot be listed (a broken bundle).
        std::function<bool(const std::shared_ptr<void>& bundle)> listBundleAssetNames;
        std::function<void(const std::shared_ptr<void>& bundle)> unloadBundle;
        // A new engine object made from the bytes loaded from url, or null when they do not decode.
        std::function<Object*(const std::string& url, const std::string& bytes)> textureFromBytes;
        std::function<Object*(const std::string& url, const std::string& bytes)> audioClipFromBytes;
    };
    static inline EngineAssets engineAssets;

    struct DownloadInfo : PooledClassObject {
        static DownloadInfo* Get(const std::string& path, bool bWWW, bool bSave, int priority, int timeOut);
        void OnRelease() override { Reset(); }
        void OnInit() override { Reset(); }
        void Destory() { Release(); }

        int abortCount = 0;
        LoadObject asset;
        bool bIsDone = false;
        std::string url;
        bool bWWW = false;
        bool bSave = false;
        int nPriority = 0;
        AssetType assetType = AssetType::None;
        std::unique_ptr<DownloadHandler> downloadHandler;
        std::shared_ptr<WebRequest> webRequest;
        std::unique_ptr<BundleFileRequest> abRequest;
        int fTimeOut = 0;
        double fStartTime = 0;
        uint64_t fLastProgress = 0;
        int nErrorCount = 0;
        FileCacheHelper::CacheFileInfoPtr cacheFile;
        int cacheErrorCount = 0;
        // The bundle decoded from the web request's bytes, made once.
        std::shared_ptr<void> webBundle;
        bool webBundleMade = false;

        void Reset();
    };

    struct TaskInfo : PooledClassObject {
        static TaskInfo* Get(const std::string& url);
        void OnRelease() override { Clear(); }
        void OnInit() override { Clear(); }
        void Destory() { Release(); }
        void Clear() {
            url.clear();
            m_callBacks.clear();
        }

        std::string url;
        std::vector<LoadCallBack> m_callBacks;
    };

    LoadManager() = default;
    ~LoadManager() override;
    void Init() override;
    void onFixedStep() override { FixedUpdate(); }

    void LoadAssets(const std::string& url, const LoadCallBack& callBack, int priority, bool www,
                    bool saveAsset, int timeOut);
    std::shared_ptr<LoadAsyncOperation> AsyncLoadAssets(const std::string& name);
    void UnRegisterLoadCallBack(const std::string& url, const LoadCallBack& callBack);
    void DeleteAssets(const std::string& path) { m_cacheDownload.erase(path); }
    void ClearAllDownloadTask();
    // When the process quits: cancels the running file downloads and joins their workers (their
    // targets stay as they were; the ".part" files are left for the next start to replace).
    void StopDownloads();
    float GetLoadingProgress(const std::string& assetPath) const;
    uint64_t GetDownloadDataSize() const;
    std::string GetAssetsPath(const std::string& assetsPath, bool& cache) const;
    void SetMaxDownloadCount(int count, int timeout) { m_maxDownloadNum = count; }
    void SetTimeOut(float timeout) { timeOut = timeout; }
    void SetOpenABRequest(bool v) { bOpenABRequest = v; }
    void SetOpenDownloadThread(bool v) { bOpenDownloadThread = v; }
    void SetOpenFileInfoThread(bool v) { bOpenFileInfoThread = v; }
    void SetDownloadSpeed(int v) { fDownloadSpeed = v; }
    void OpenAnsyncLoad(bool v) { bOpenAnsyncLoad = v; }
    // Sends _localpath + _filenamel as the form file "log_file" named _filenames to _serverpath.
    void StartUpload(const std::string& _serverpath, const std::string& _filenames,
                     const std::string& _localpath, const std::string& _filenamel, const std::string& type,
                     const ResultFunction& _func);

    // The engine's fixed step.
    void FixedUpdate();

    static AssetType TypeOfExtension(const std::string& extension);
    static std::unordered_map<std::string, AssetType> DefaultExtensionTable();
    size_t waitingCount() const { return m_waitDownloadTask.size(); }
    size_t runningCount() const { return m_curDownloadTask.size(); }
    bool IsLoading(const std::string& url) const { return m_IsLoadingRequre.count(url) != 0; }

    std::string assetsPath = "assetbundle";
    // Decode kind by extension (without the dot, case-sensitive), filled at construction.
    std::unordered_map<std::string, AssetType> extensionNameFormat = DefaultExtensionTable();
    int m_maxDownloadNum = 5;
    float timeOut = 5;
    bool bOpenABRequest = true;
    bool bOpenAnsyncLoad = true;
    bool bOpenDownloadThread = false;
    bool bOpenFileInfoThread = false;
    int fDownloadSpeed = 1024;

private:
    void SortWaiting();
    static double Now();
    bool DoneTest(const DownloadInfo& d) const;
    bool BundleCheck(DownloadInfo& d);
    void StallTest(DownloadInfo& d, double now);
    void StartLoadAssets(DownloadInfo& d);
    bool DoDownLoadFinish(DownloadInfo& d);
    LoadObject Decode(DownloadInfo& d, bool ok, bool& notFinished);
    LoadObject DecodeWWW(DownloadInfo& d, bool ok, bool& notFinished);
    void DecodeDownloadCache(DownloadInfo& d, bool ok, bool& notFinished);
    std::shared_ptr<void> WebBundle(DownloadInfo& d);
    void DropRequest(DownloadInfo& d);
    void Complete(DownloadInfo* info);
    Routine UploadFile(std::string _serverpath, std::string _filenames, std::string _localpath,
                       std::string _filenamel);

    std::unordered_map<std::string, LoadObject> m_cacheDownload;
    std::unordered_map<std::string, TaskInfo*> m_taskCallBack;
    std::vector<DownloadInfo*> m_waitDownloadTask;
    std::vector<DownloadInfo*> m_curDownloadTask;
    std::unordered_map<std::string, DownloadInfo*> m_IsLoadingRequre;
};

}  // namespace Saroq

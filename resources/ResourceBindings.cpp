/*
 * Gives Lua scripts their view of the resource layer: configuration, file records, background
 * writes and downloads, the load queue and the objects it produces. Register adds one initialiser,
 * which runs Bind to describe the C++ classes to a Lua environment group by group. Results travel
 * the other way: the queue calls a LoadCallBack built here around a script function, and the
 * bridge turns the LoadValue into nil, a boolean, a string or an engine object. Scripts work on
 * the same manager instances as the C++ code, so a queue setting changed in a script applies to
 * the queue itself.
 */
#include "resources/ResourceBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/TextAsset.h"
#include "engine/Texture.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "resources/CacheFileHelper.h"
#include "resources/Config.h"
#include "resources/DownloadHandler.h"
#include "resources/FileCacheHelper.h"
#include "resources/FileInfoHandle.h"
#include "resources/FileSystemHelper.h"
#include "resources/LoadManager.h"
#include "resources/LoadResultLua.h"
#include "resources/ResourceAsyncOperation.h"

namespace {

using Saroq::Config;

// nil stays "no bytes" (null), which the writers answer with a failure instead of an empty file.
SharedBytes ToBytes(const std::optional<std::string>& s) {
    // An empty script string is not nil: it gives a non-null array of length 0, so the two cases
    // stay distinct for the writers.
    return s ? MakeSharedBytes(*s) : nullptr;
}

// Hands a load result to a script function (see LoadResultLua.h for how each kind arrives).
void CallWithResult(const LuaFunction& fn, const std::string& url, const LoadObject& r) {
    fn.Call(url, r);
}

// Registering and unregistering both build their callback here, so the two get the same identity
// for the same script function.
LoadCallBack ScriptCallBack(const LuaFunction& fn) {
    return ResourceBindings::ScriptLoadCallBack(fn);
}

// The getters are lambdas that look the value up when they run, so a script sees the current
// setting rather than the one at binding time. Enums cross as plain integers. Path entries bound
// as properties are read without a call even where their name starts with "Get"; the ones bound
// with Static at the end are functions. "_loadType" reads the stored member, while "loadType" goes
// through the accessor and is the one of the two that can be assigned.
void BindConfig(LuaEnv& env) {
    LuaClass<Config>(env, "Saroq.Config")
        .StaticField("AssetsInfoName", &Config::AssetsInfoName)
        .StaticField("gameDependencesFolder", &Config::gameDependencesFolder)
        .StaticField("AssetsFolder", &Config::AssetsFolder)
        .StaticField("ScenesFolder", &Config::ScenesFolder)
        .StaticProperty("LuaFolder", [] { return std::string(Config::LuaFolder); })
        .StaticProperty("LogFolder", [] { return std::string(Config::LogFolder); })
        .StaticProperty("LocalVersion", [] { return std::string(Config::LocalVersion); })
        .StaticProperty("GameVersionKey", [] { return std::string(Config::GameVersionKey); })
        .StaticProperty("strResVersion", [] { return Config::strResVersion; })
        .StaticField("IsRemote", &Config::IsRemote)
        .StaticProperty("_assetFolder", [] { return Config::_assetFolder; })
        .StaticProperty("_loadType", [] { return static_cast<int>(Config::_loadType); })
        .StaticProperty("strServerFileDataPath", [] { return Config::strServerFileDataPath; })
        .StaticField("abExName", &Config::abExName)
        .StaticField("ScreenshotName", &Config::ScreenshotName)
        .StaticProperty("assetFolder", [] { return Config::assetFolder(); })
        .StaticProperty("platformName", [] { return Config::platformName(); })
        .StaticProperty("GetLocalStreamingAssetsPath", [] { return Config::GetLocalStreamingAssetsPath(); })
        .StaticProperty("GetPersistentDataPath", [] { return Config::GetPersistentDataPath(); })
        .StaticProperty("GetCacheFileDataPath", [] { return Config::GetCacheFileDataPath(); })
        .StaticProperty("GetCacheFileDataDirPath", [] { return Config::GetCacheFileDataDirPath(); })
        .StaticProperty("GetLocalLogPath", [] { return Config::GetLocalLogPath(); })
        .StaticProperty("GetUploadLogURL", [] { return Config::GetUploadLogURL(); })
        .StaticProperty(
            "loadType", [] { return static_cast<int>(Config::loadType()); },
            [](int v) { Config::setLoadType(static_cast<Config::LoadType>(v)); })
        .Static("GetRunningTimeStreamingAssetsPath",
                [] { return Config::GetRunningTimeStreamingAssetsPath(); })
        .Static("GetDownLoadPersistentDataPath",
                [](const std::string& p) { return Config::GetDownLoadPersistentDataPath(p); })
        .Static("SetCustomServerFileDataPath",
                [](const std::string& u) { Config::SetCustomServerFileDataPath(u); })
        .Static("GetCustomServerFileDataPath", [] { return Config::GetCustomServerFileDataPath(); })
        .Static("GetServerListPath", [] { return Config::GetServerListPath(); })
        .Static("SetResVersion", [](const std::string& v) { Config::SetResVersion(v); })
        .Static("GetScreenShotPath", [] { return Config::GetScreenShotPath(); });
}

// Members with simple signatures are bound directly. The others go through lambdas that fix the
// argument types the bridge sees, cast enums to integers or turn an optional string into shared
// bytes.
void BindFileSystem(LuaEnv& env) {
    using Saroq::FileDataInfo;
    using Saroq::GameVersion;
    LuaClass<GameVersion>(env, "Saroq.GameVersion")
        .Field("Res", &GameVersion::Res)
        .Field("App", &GameVersion::App)
        .Field("Url", &GameVersion::Url)
        .Field("LastestSoVer", &GameVersion::LastestSoVer);
    LuaClass<FileDataInfo>(env, "Saroq.FileDataInfo")
        .Field("path", &FileDataInfo::path)
        .Field("md5", &FileDataInfo::md5)
        .Field("bLocal", &FileDataInfo::bLocal)
        .Field("size", &FileDataInfo::size)
        .Field("bMainAsset", &FileDataInfo::bMainAsset);

    using F = Saroq::FileSystemHelper;
    // The cache argument of GetAssetPath stays a bool& in the lambda, so what the method writes
    // there reaches the bridge; taken by value, it would be lost with the lambda's copy. SaveFile
    // takes an optional string so that nil arrives as null bytes. The two version configs are
    // handed out as raw pointers, which passes no ownership to the script.
    LuaClass<F>(env, "Saroq.FileSystemHelper")
        .Static("Instance", [] { return F::Instance(); })
        .Method("InitConfig", &F::InitConfig)
        .Property(
            "Step", [](F& f) { return static_cast<int>(f.Step()); },
            [](F& f, int v) { f.SetStep(static_cast<Saroq::eUpdateStep>(v)); })
        .Method("UpdateStep", &F::UpdateStep)
        .Property("IsReady", [](F& f) { return f.IsReady(); })
        .Method("GetAssetPath",
                [](F& f, const std::string& path, bool& cache) { return f.GetAssetPath(path, cache); })
        .Method("CacheDownloadFile",
                [](F& f, const std::string& p, bool force) { f.CacheDownloadFile(p, force); })
        .Method("ConversionLocalFileList",
                [](F& f, const std::string& j) { return f.ConversionLocalFileList(j); })
        .Method("ConversionServerFileList",
                [](F& f, const std::string& j) { return f.ConversionServerFileList(j); })
        .Method("CheckDownloadServerListSize",
                [](F& f, const std::string& p, int64_t s) { return f.CheckDownloadServerListSize(p, s); })
        .Method("GetDownloadServerSize",
                [](F& f, const std::string& p) { return f.GetDownloadServerSize(p); })
        .Method("SaveFile", [](F& f, const std::string& p,
                               std::optional<std::string> d) { return f.SaveFile(p, ToBytes(d)); })
        .Method("WriteLocalFileInfo", [](F& f, bool force) { f.WriteLocalFileInfo(force); })
        .Method("StartWriteCacheFile", &F::StartWriteCacheFile)
        .Method("FixedUpdate", &F::FixedUpdate)
        .Method("ReMakeLocalInfo", &F::ReMakeLocalInfo)
        .Property("localVersionConfig", [](F& f) { return f.localVersionConfig.get(); })
        .Property("appVersionConfig", [](F& f) { return f.appVersionConfig.get(); })
        .Field("bFirstEnterGame", &F::bFirstEnterGame)
        .Field("bRepairLua", &F::bRepairLua)
        .Field("bWriteCacheFile", &F::bWriteCacheFile)
        .Field("updateFrame", &F::updateFrame);

    using C = Saroq::CacheFileHelper;
    LuaClass<C>(env, "Saroq.CacheFileHelper")
        .Static("Instance", [] { return C::Instance(); })
        .Property("cachePath", [](C& c) { return c.cachePath(); });
}

// Binds the classes that scripts poll for background work. Their done flags and counters are
// atomics, so the lambdas read them with load() and give the script a plain value; a field binding
// would expose the atomic object itself.
void BindCache(LuaEnv& env) {
    using Info = FileCacheHelper::CacheFileInfo;
    // One queued write. A script polls IsDone first and then asks for the outcome, either as
    // IsSuccessful or as the integer form of the result enum.
    LuaClass<Info>(env, "FileCacheHelper.CacheFileInfo")
        .Method("IsDone", [](Info& i) { return i.IsDone(); })
        .Method("IsSuccessful", [](Info& i) { return i.IsSuccessful(); })
        .Method("Release", &Info::Release)
        .Property("filepath", [](Info& i) { return i.path(); })
        .Property("result", [](Info& i) { return static_cast<int>(i.result.load()); })
        .Field("autoRelase", &Info::autoRelase);
    LuaClass<FileCacheHelper>(env, "FileCacheHelper")
        .Static("GetInstance", [] { return FileCacheHelper::GetInstance(); })
        .Static("OnApplicationQuit", [] { FileCacheHelper::OnApplicationQuit(); })
        // The script polls the handle it gets back; its box keeps the handle alive.
        .Method(
            "WriteFileData",
            LuaOverloads([](FileCacheHelper& w, const std::string& path, std::optional<std::string> data,
                            bool autoRelease) { return w.WriteFileData(path, ToBytes(data), autoRelease); },
                         // A handle queued again (after Release it has nothing to write and fails).
                         [](FileCacheHelper& w, FileCacheHelper::CacheFileInfoPtr info) {
                             // This overload returns nothing, because the script already holds the
                             // handle it has to poll.
                             w.WriteFileData(std::move(info));
                         }))
        .Method("Dispose", &FileCacheHelper::Dispose);

    // New returns a unique_ptr, so the script's box becomes the sole owner of the handle. The
    // error text is an ordinary string, which cannot be read while another thread writes it; the
    // getter therefore looks at it only once IsDone is true and answers an empty string before
    // that.
    LuaClass<FileInfoHandle>(env, "FileInfoHandle")
        .Static("New", [](const std::string& file, std::optional<std::string> bytes,
                          bool www) { return std::make_unique<FileInfoHandle>(file, ToBytes(bytes), www); })
        .Static("GetIndex", [](const std::string& name) { return FileInfoHandle::GetIndex(name); })
        .Method("StartDownload", &FileInfoHandle::StartDownload)
        .Method("Dispose", &FileInfoHandle::Dispose)
        .Property(
            "IsDone", [](FileInfoHandle& h) { return h.IsDone.load(); },
            [](FileInfoHandle& h, bool v) { h.IsDone = v; })
        .Property(
            "error", [](FileInfoHandle& h) { return h.IsDone.load() ? h.error : std::string(); },
            [](FileInfoHandle& h, const std::string& e) { h.SetError(e); });

    // The outcome record, handed out as a copy like the value it is.
    using Result = DownloadHandler::Result;
    LuaClass<Result>(env, "DownloadHandler.Result")
        .Field("error", &Result::error)
        .Property("isHttpError", [](Result& r) { return r.isHttpError(); });
    // Progress and GetResult are methods in C++ but properties here, so a script reads them
    // without a call. DownloadedBytes and IsDone can also be assigned, which stores straight into
    // the handler's atomics.
    LuaClass<DownloadHandler>(env, "DownloadHandler")
        .Static("New",
                [](const std::string& url, const std::string& file, int speed, uint64_t size) {
                    // The script's box owns this handler. It is separate from the handlers the
                    // load queue keeps in its own DownloadInfo records, so it does not count
                    // towards the queue's limit of running loads.
                    return std::make_unique<DownloadHandler>(url, file, speed, size);
                })
        .Method("StartDownload", &DownloadHandler::StartDownload)
        .Method("Dispose", &DownloadHandler::Dispose)
        .Property("Progress", [](DownloadHandler& d) { return d.Progress(); })
        // The worker writes the record until the download is done: before that it reads empty.
        .Property("GetResult",
                  [](DownloadHandler& d) {
                      // Each read makes a new copy, so a Result kept by a script does not change
                      // later. An empty error read before IsDone says nothing about the outcome;
                      // the script has to check IsDone first.
                      return std::make_unique<Result>(d.IsDone.load() ? d.GetResult() : Result{});
                  })
        .Property(
            "DownloadedBytes", [](DownloadHandler& d) { return d.DownloadedBytes.load(); },
            [](DownloadHandler& d, uint64_t v) { d.DownloadedBytes = v; })
        .Property(
            "IsDone", [](DownloadHandler& d) { return d.IsDone.load(); },
            [](DownloadHandler& d, bool v) { d.IsDone = v; });
}

void BindQueue(LuaEnv& env) {
    using L = Saroq::LoadManager;
    // AsyncLoadAssets returns a LoadAsyncOperation and load results can carry textures, clips or
    // bundles, so those classes have to be bound for a script to use what the queue gives it.
    ResourceBindings::BindLoadHandles(env);
    // Several settings can be reached in two ways that end in the same member: SetTimeOut(8) and
    // timeOut = 8 have the same effect, as do SetDownloadSpeed and fDownloadSpeed. The script form
    // of StartUpload takes four arguments and passes an empty type and an empty callback, since
    // the upload never reports back.
    LuaClass<L>(env, "Saroq.LoadManager")
        .Static("Instance", [] { return L::Instance(); })
        .Method("AsyncLoadAssets", [](L& m, const std::string& name) { return m.AsyncLoadAssets(name); })
        .Method("LoadAssets",
                [](L& m, const std::string& url, const LuaFunction& fn, int priority, bool www, bool save,
                   int timeOut) { m.LoadAssets(url, ScriptCallBack(fn), priority, www, save, timeOut); })
        .Method("UnRegisterLoadCallBack",
                [](L& m, const std::string& url, const LuaFunction& fn) {
                    // The callback is rebuilt from the function and matched by identity, so the
                    // script must pass the very function value it registered. A second closure
                    // with the same source text is a different object and would leave the first
                    // one registered.
                    m.UnRegisterLoadCallBack(url, ScriptCallBack(fn));
                })
        .Method("DeleteAssets", [](L& m, const std::string& p) { m.DeleteAssets(p); })
        .Method("ClearAllDownloadTask", &L::ClearAllDownloadTask)
        .Method("GetLoadingProgress", [](L& m, const std::string& p) { return m.GetLoadingProgress(p); })
        .Method("GetDownloadDataSize", [](L& m) { return m.GetDownloadDataSize(); })
        .Method("GetAssetsPath",
                [](L& m, const std::string& p, bool& cache) { return m.GetAssetsPath(p, cache); })
        .Method("SetMaxDownloadCount",
                [](L& m, int count, int timeout) { m.SetMaxDownloadCount(count, timeout); })
        .Method("SetTimeOut", [](L& m, float t) { m.SetTimeOut(t); })
        .Method("SetOpenABRequest", [](L& m, bool v) { m.SetOpenABRequest(v); })
        .Method("SetOpenDownloadThread", [](L& m, bool v) { m.SetOpenDownloadThread(v); })
        .Method("SetOpenFileInfoThread", [](L& m, bool v) { m.SetOpenFileInfoThread(v); })
        .Method("SetDownloadSpeed", [](L& m, int v) { m.SetDownloadSpeed(v); })
        .Method("OpenAnsyncLoad", [](L& m, bool v) { m.OpenAnsyncLoad(v); })
        .Method("StartUpload",
                [](L& m, const std::string& server, const std::string& names, const std::string& local,
                   const std::string& namel) { m.StartUpload(server, names, local, namel, {}, {}); })
        .Field("assetsPath", &L::assetsPath)
        .Field("m_maxDownloadNum", &L::m_maxDownloadNum)
        .Field("timeOut", &L::timeOut)
        .Field("bOpenABRequest", &L::bOpenABRequest)
        .Field("bOpenAnsyncLoad", &L::bOpenAnsyncLoad)
        .Field("bOpenDownloadThread", &L::bOpenDownloadThread)
        .Field("bOpenFileInfoThread", &L::bOpenFileInfoThread)
        .Field("fDownloadSpeed", &L::fDownloadSpeed);
}

}  // namespace

namespace ResourceBindings {

// Builds a callback whose identity is the Lua state plus the address of the function object, not
// the LuaFunction wrapper, which may be a new one on each call from a script. Registering f twice
// for one URL therefore gives two equal callbacks and one entry, while f and g stay separate.
// Without a Lua state the target is null and the key 0, so all such callbacks compare equal.
LoadCallBack ScriptLoadCallBack(const LuaFunction& fn) {
    const void* identity = nullptr;
    if (lua_State* L = fn.L()) {
        // The function has to be on the stack for lua_topointer to see it. The pop below restores
        // the stack height; without it each registration would leave one value behind.
        fn.Push();
        identity = lua_topointer(L, -1);
        lua_pop(L, 1);
    }
    // The lambda keeps its own copy of fn, because the load can finish long after the caller's
    // reference is gone. The address serves only as a key and is never dereferenced.
    return LoadCallBack(fn.L(), reinterpret_cast<uint64_t>(identity),
                        [fn](const std::string& url, const LoadObject& r) { CallWithResult(fn, url, r); });
}

// A texture or clip the queue made belongs to whoever takes it, and a template copy to its
// caller: Destroy frees it (deferred to the end of the frame).
void BindEngineObjects(LuaEnv& env) {
    // This list goes together with the cast chain in LuaStack<LuaEngineObject>::Push: a new engine
    // class needs a binding here and a cast there, or its objects reach scripts as plain Object.
    // The classes below that name Object as their base take name and Destroy from it.
    LuaClass<Object>(env, "Object")
        .Property("name", [](Object& o) { return o.name(); })
        .Method("Destroy", [](Object& o) { Object::destroy(&o); });
    LuaClass<SceneObject>(env, "SceneObject")
        .Base<Object>()
        .Property("activeSelf", [](SceneObject& o) { return o.activeSelf(); })
        .Method("SetActive", [](SceneObject& o, bool on) { o.setActive(on); });
    // A texture whose kind is not decoded, such as "dds", reports 0 for both width and height, so
    // a script cannot take its size from here.
    LuaClass<Texture2D>(env, "Texture2D")
        .Base<Object>()
        .Property("width", [](Texture2D& t) { return t.width(); })
        .Property("height", [](Texture2D& t) { return t.height(); });
    // Adds nothing to Object, yet needs its own binding because results are pushed under their
    // most derived class. Shader below is bound for the same reason.
    LuaClass<AudioClip>(env, "AudioClip").Base<Object>();
    // text is copied into a std::string, so the script's value does not depend on the asset
    // staying alive.
    LuaClass<TextAsset>(env, "TextAsset")
        .Base<Object>()
        .Property("text", [](TextAsset& t) { return std::string(t.text()); })
        .Property("bytes", [](TextAsset& t) { return t.bytes(); });
    LuaClass<Shader>(env, "Shader").Base<Object>();
    // Has no Object base, so scripts get no Destroy on a bundle. A bundle arrives as a shared_ptr
    // instead, and its lifetime follows the shared owners.
    LuaClass<AssetBundle>(env, "AssetBundle").Property("name", [](AssetBundle& b) { return b.name(); });
}

// The handles are held by the scripts' boxes: a handle a script alone holds stays alive.
void BindLoadHandles(LuaEnv& env) {
    // Current can return engine objects, so binding the handles brings the result classes along,
    // also for a caller that binds nothing else.
    BindEngineObjects(env);
    using R = ResourceAsyncOperation;
    // isDone and progress are properties, IsDone and Progress methods, and on the handles of this
    // queue each pair gives the same answer. Current is nil while the load is pending, but a
    // finished load can carry nil too, so isDone decides. MoveNext is true as long as the caller
    // must keep waiting. Dispose on a queue handle clears the result and the done flag, so a
    // script has to take Current first and should not wait on the handle afterwards.
    LuaClass<R>(env, "ResourceAsyncOperation")
        .Property("isDone", [](R& o) { return o.isDone(); })
        .Property("progress", [](R& o) { return o.progress(); })
        .Property("Current", [](R& o) { return o.Current(); })
        .Method("IsDone", [](R& o) { return o.IsDone(); })
        .Method("Progress", [](R& o) { return o.Progress(); })
        .Method("MoveNext", [](R& o) { return o.MoveNext(); })
        .Method("Reset", [](R& o) { o.Reset(); })
        .Method("Update", [](R& o) { o.Update(); })
        .Method("Dispose", [](R& o) { o.Dispose(); });
    using A = ActionAsyncOperation;
    // path, obj and _isDone have getters only: OnFinished sets the last two when the result
    // arrives. Progress of these handles is 0 until then and 1 afterwards, with no steps between.
    LuaClass<A>(env, "ActionAsyncOperation")
        .Base<R>()
        .Property("path", [](A& o) { return o.path; })
        .Property("obj", [](A& o) { return o.obj; })
        .Property("_isDone", [](A& o) { return o._isDone; })
        .Method("Start", [](A& o) { o.Start(); });
    // Needs no Start of its own: the inherited binding makes a virtual call, which reaches the
    // override that queues the path with priority 10.
    LuaClass<LoadAsyncOperation>(env, "LoadAsyncOperation").Base<ActionAsyncOperation>();
}

// Runs once for each environment the initialiser is given, so it must not keep state that belongs
// to a single one.
void Bind(LuaEnv& env) {
    BindConfig(env);
    BindFileSystem(env);
    BindCache(env);
    BindQueue(env);
}

// May be called repeatedly: the flag lets only the first call through. Without it each further
// call would add another initialiser, and the same classes would be bound again in every
// environment.
void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    // Nothing is bound at this point; Bind runs when LuaEnv calls the initialiser with an
    // environment.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace ResourceBindings

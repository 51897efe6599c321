/*
 * Owns the Lua environment through its life: InitLuaEnv builds it, loads the entry script and
 * binds the hooks, StartGame starts the game, the per-frame methods forward to the updater, and
 * Dispose takes it down. Script text runs through RunChunk, which logs standard exceptions instead
 * of letting them reach the host. Failures of the entry script, of the main chunk or of reading a
 * script file also call ReMakeLocalInfo.
 */
#include "core/LuaManager.h"

#include <exception>

#include "core/CSharpCallLuaUtil.h"
#include "core/GlobalUpdateManager.h"
#include "core/Logger.h"
#include "core/LuaScriptSource.h"
#include "core/Tool.h"
#include "lua/LuaEnv.h"
#include "lua/LuaException.h"
#include "lua/LuaModules.h"
#include "net/ByteStreamBuff_Extension.h"
#include "resources/Config.h"
#include "resources/FileSystemHelper.h"

namespace {

void LogScriptError(const std::exception& e) {
    if (auto* le = dynamic_cast<const LuaException*>(&e)) {
        Logger::LogError(le->LogText());
    } else {
        Logger::LogError(std::string(kLuaBridgeName) + " exception : " + e.what() + "\n ");
    }
}

// On an error, *firstLine (when given) gets the first line of its message.
bool RunChunk(LuaEnv* env, std::string_view text, std::string* firstLine = nullptr) {
    // No environment counts as success, so callers do not start a repair for it; StartGame tests
    // the environment itself to tell the two apart.
    if (!env) return true;
    try {
        env->DoString(text, "chunk");
        return true;
    } catch (const std::exception& e) {
        LogScriptError(e);
        if (firstLine) {
            std::string_view m = e.what();
            *firstLine = std::string(m.substr(0, m.find('\n')));
        }
        return false;
    }
}

}  // namespace

LuaManager::~LuaManager() = default;

void LuaManager::SetScriptSource(std::shared_ptr<LuaScriptSource> source) {
    s_source = std::move(source);
}

LuaScriptSource& LuaManager::ScriptSource() {
    if (!s_source) s_source = std::make_shared<BundleScriptSource>();
    return *s_source;
}

const std::string& LuaManager::GetLuaErrorBytes() {
    static const std::string errorByte = "return false";
    return errorByte;
}

void LuaManager::InitLuaEnv() {
    // Once per process: a second entry would only bind the same class again on every build.
    static const bool registered = (LuaEnv::AddInitialiser(&ByteStreamBuff_Extension::Init), true);
    (void)registered;
    if (luaEnv) m_retired.push_back(std::move(luaEnv));
    luaEnv = std::make_unique<LuaEnv>();
    // Results of the previous environment are cleared before the entry script runs, so a load
    // error recorded below is kept.
    HasGameStart = false;
    GameStartResult = StartResult::NotRun;
    GameStartError.clear();
    GameMainLoadError.clear();
    // The loader has to be in place before the require below, since GameMain itself is looked up
    // through it.
    luaEnv->AddLoader(&LuaManager::CustomLoader);
    LuaRegisterBuiltinModules(*luaEnv);
    if (!RunChunk(luaEnv.get(), "require('GameMain')", &GameMainLoadError))
        Saroq::FileSystemHelper::Instance()->ReMakeLocalInfo();
    // After a repeated InitLuaEnv without Dispose the same updater is bound to the new
    // environment. Binding happens even when the entry script failed.
    if (!luaUpdater) luaUpdater = std::make_unique<LuaUpdater>();
    luaUpdater->OnInit(*luaEnv);
    CSharpCallLuaUtil::Init(*luaEnv);
}

std::optional<std::string> LuaManager::CustomLoader(std::string& filepath) {
    // hotfix.HotfixMain becomes hotfix/HotfixMain.bytes. The caller's string is changed in place,
    // also when the load then fails.
    for (char& c : filepath)
        if (c == '.') c = '/';
    filepath += ".bytes";
    const std::string path = "Assets/" + Saroq::Config::AssetsFolder + "LuaScripts/" + filepath;
    const std::string bundle = "lua" + Saroq::Config::abExName;
    std::optional<std::string> bytes = ScriptSource().ReadScript(bundle, path);
    // An empty script is treated like a missing one: it is logged and the repair starts.
    if (bytes && !bytes->empty()) {
        Tool::Bytes in(bytes->begin(), bytes->end());
        Tool::Bytes out = Tool::DecryptionData(in);
        return std::string(out.begin(), out.end());
    }
    Logger::LogError("Load lua script failed : " + path + ", You should preload lua assetbundle first!!!");
    Saroq::FileSystemHelper::Instance()->ReMakeLocalInfo();
    return std::nullopt;
}

void LuaManager::SafeDoString(std::string_view text) {
    RunChunk(luaEnv.get(), text);
}

void LuaManager::SafeDoMainString(std::string_view text) {
    if (!RunChunk(luaEnv.get(), text)) Saroq::FileSystemHelper::Instance()->ReMakeLocalInfo();
}

void LuaManager::StartHotfix(bool restart) {
    if (!luaEnv) return;
    if (!restart) {
        LoadScript(kHotfixModule);
    } else {
        // Stop runs while the old module is still loaded, before the reload replaces it.
        StopHotfix();
        ReloadScript(kHotfixModule);
    }
    SafeDoString("HotfixMain.Start()");
}

void LuaManager::StopHotfix() {
    SafeDoString("HotfixMain.Stop()");
}

void LuaManager::LoadScript(const std::string& name) {
    SafeDoString("require('" + name + "')");
}

void LuaManager::ReloadScript(const std::string& name) {
    // require answers from package.loaded without running the file again, so the entry is removed
    // first to force a fresh load.
    SafeDoString("package.loaded['" + name + "'] = nil");
    LoadScript(name);
}

void LuaManager::StartGame() {
    if (luaEnv && !RunChunk(luaEnv.get(), "GameMain.Start()", &GameStartError)) {
        GameStartResult = StartResult::Failed;
        Saroq::FileSystemHelper::Instance()->ReMakeLocalInfo();
    } else {
        GameStartResult = luaEnv ? StartResult::Ran : StartResult::NotRun;
        GameStartError.clear();
    }
    // Set even when the start failed or there was no environment; GameStartResult holds the real
    // outcome.
    HasGameStart = true;
}

void LuaManager::Restart() {
    // The stop call needs the environment that Dispose is about to take away.
    StopHotfix();
    Dispose();
    InitLuaEnv();
}

void LuaManager::OnUpdate(float deltatime) {
    if (luaUpdater) luaUpdater->OnUpdate(deltatime, Saroq::GlobalUpdateManager::CurrentUnscaledDeltaTime());
    if (luaEnv) {
        luaEnv->Tick();
        // A one-time request: it starts as true, so the first update with an environment runs a
        // full collection, and the next one waits until the flag is set again.
        if (bAutoGC) {
            luaEnv->FullGc();
            bAutoGC = false;
        }
    }
}

void LuaManager::Dispose() {
    if (luaUpdater) {
        // The updater is bound to the environment, so it lets go before that environment is
        // disposed.
        luaUpdater->OnDispose();
        luaUpdater.reset();
    }
    // Environments retired by an earlier cycle are no longer on any call stack.
    for (auto& old : m_retired) {
        try {
            old->Dispose();
        } catch (...) {
        }
    }
    m_retired.clear();
    if (luaEnv) {
        try {
            // The bound callbacks are dropped while their Lua state still exists.
            CSharpCallLuaUtil::ClearFuncation();
            luaEnv->Dispose();
        } catch (...) {
            // A teardown error changes nothing for the caller.
        }
        // The object outlives this call, which a script may have started. The next Dispose calls
        // its Dispose once more and then frees it.
        m_retired.push_back(std::move(luaEnv));
    }
    luaEnv.reset();
}

void LuaManager::InputUpdate() {
    inputProgress.InputChange();
    if (luaUpdater) luaUpdater->InputUpdate();
}

void LuaManager::LateUpdate() {
    if (luaUpdater) luaUpdater->LateUpdate();
}

void LuaManager::FixedUpdate(float fixedUnscaledTime) {
    if (luaUpdater) luaUpdater->FixedUpdate(fixedUnscaledTime);
}

void LuaManager::OnApplicationPause(bool pauseStatus) {
    // Events that arrive before StartGame are dropped, not queued.
    if (luaEnv && HasGameStart)
        SafeDoString(std::string("GameMain.OnApplicationPause(self,") + (pauseStatus ? "true" : "false") +
                     ")");
}

void LuaManager::OnApplicationFocus(bool isFocus) {
    if (luaEnv && HasGameStart)
        SafeDoString(std::string("GameMain.OnApplicationFocus(self,") + (isFocus ? "true" : "false") + ")");
}

void LuaManager::OnApplicationQuit() {
    if (luaEnv && HasGameStart) SafeDoString("GameMain.OnApplicationQuit()");
}

void LuaManager::FindRefrenceByCSharp() {
    if (luaEnv && HasGameStart) SafeDoString("GameMain.FindRefrenceByCSharp()");
}

#pragma once
// Host of the scripts: builds the Lua environment with the script loader and the built-in
// modules, runs the entry script "GameMain", binds the per-frame hooks and the numbered
// callbacks, starts and stops the hot-patch script, ticks the runtime, hands the application's
// pause, focus and quit events to the scripts once "GameMain.Start()" has run, and tears the
// environment down for a reload. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/InputProgress.h"
#include "core/LuaUpdater.h"
#include "core/Singleton.h"

class LuaEnv;
class LuaScriptSource;

class LuaManager : public Singleton<LuaManager> {
public:
    // The hot-patch module; its file is LuaScripts/hotfix/HotfixMain.bytes.
    static constexpr const char* kHotfixModule = "hotfix.HotfixMain";

    ~LuaManager() override;

    void InitLuaEnv();
    void SafeDoString(std::string_view text);
    void SafeDoMainString(std::string_view text);
    void StartHotfix(bool restart);
    void StopHotfix();
    void LoadScript(const std::string& name);
    void ReloadScript(const std::string& name);
    void StartGame();
    void Restart();

    void OnUpdate(float deltatime) override;
    void Dispose() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationFocus(bool isFocus) override;

    void InputUpdate();
    void LateUpdate();
    void FixedUpdate(float fixedUnscaledTime);
    void FindRefrenceByCSharp();
    void RecvLuaEvent(const std::string& name) {}

    LuaEnv* GetLuaEnv() const { return luaEnv.get(); }
    static const std::string& GetLuaErrorBytes();

    // The module loader: rewrites filepath to the chunk name ("a/b/Main.bytes") and answers the
    // script's bytes, unscrambled, or nothing (logged; the script repair starts).
    static std::optional<std::string> CustomLoader(std::string& filepath);

    // Where the loader reads scripts; the script bundle unless set (tools, tests).
    static void SetScriptSource(std::shared_ptr<LuaScriptSource> source);
    static LuaScriptSource& ScriptSource();

    std::unique_ptr<LuaEnv> luaEnv;
    std::unique_ptr<LuaUpdater> luaUpdater;
    // Set by StartGame (HasGameStart only says it was called): whether "GameMain.Start()" ran
    // without an error, and the first line of its error when it failed; the first line of the
    // error of InitLuaEnv's "require('GameMain')", when it failed. Reset by InitLuaEnv.
    enum class StartResult { NotRun, Ran, Failed };
    bool HasGameStart = false;
    StartResult GameStartResult = StartResult::NotRun;
    std::string GameStartError;
    std::string GameMainLoadError;
    bool bAutoGC = true;
    InputProgress inputProgress;
    std::string AssetbundleName;

private:
    friend class Singleton<LuaManager>;
    LuaManager() = default;

    // Environments replaced by InitLuaEnv without teardown, and disposed ones: kept until the
    // next teardown, so a script that asked for the replacement still runs on a live state.
    std::vector<std::unique_ptr<LuaEnv>> m_retired;
    static inline std::shared_ptr<LuaScriptSource> s_source;
};

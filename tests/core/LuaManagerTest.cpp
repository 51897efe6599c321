/*
 * Drives LuaManager through its whole life: loading the entry script, binding the per-frame hooks,
 * starting hotfix and game, passing on application events, restarting and disposing. The scripts
 * note each call in GameMain.calls, and the tests compare that list to check both what ran and in
 * which order. Errors in the entry script, in SafeDoString and in GameMain.Start are logged, while
 * errors in a frame hook reach the caller. The order is InitLuaEnv, StartHotfix, StartGame, and
 * application events are dropped until StartGame has run.
 */
#include <gtest/gtest.h>

#include "core/CSharpCallLuaUtil.h"
#include "tests/core/LuaHostFixture.h"

namespace {

// A source that records every path the loader asks for.
class RecordingSource : public LuaScriptSource {
public:
    // Each request is kept as "bundle|path", including those for files that do not exist, so a
    // test can check the exact path the loader built.
    std::vector<std::string> asked;
    std::map<std::string, std::string> files;
    std::optional<std::string> ReadScript(const std::string& bundle, const std::string& path) override {
        asked.push_back(bundle + "|" + path);
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
};

// Builds a file the loader should unscramble: the marker "NP:" followed by the text XORed with the
// key, which repeats every 32 bytes. The key position counts from the first byte after the marker,
// so text byte 0 meets key[0] and byte 32 meets key[0] again. XOR undoes itself, so the loader
// needs only the same key.
std::string Scramble(const std::string& plain) {
    const std::string& key = CoreSettings::ScriptScrambleKey();
    std::string out = "NP:";
    for (size_t i = 0; i < plain.size(); ++i) out += static_cast<char>(plain[i] ^ key[i % 32]);
    return out;
}

// An entry script that records its calls. The global self is set to 'me' to show that the host
// passes it as the first argument of the application events, which gives "Pause:me:true". The
// frame hooks are plain globals, not members of GameMain.
const char* kGameMain = R"(
GameMain = {calls = {}}
self = 'me'
local function rec(s) GameMain.calls[#GameMain.calls + 1] = s end
function GameMain.Start() rec('Start') end
function GameMain.OnApplicationPause(s, p) rec('Pause:' .. tostring(s) .. ':' .. tostring(p)) end
function GameMain.OnApplicationFocus(s, f) rec('Focus:' .. tostring(f)) end
function GameMain.OnApplicationQuit() rec('Quit') end
function Update(d, u) rec(string.format('Update:%.4f:%.4f', d, u)) end
function LateUpdate() rec('Late') end
function FixedUpdate(d, t) rec(string.format('Fixed:%.2f:%.2f', d, t)) end
function InputUpdate() rec('Input') end
function Lua_GetLanguageTable(k) return k end
)";

// Writes into GameMain's list, so hotfix and game calls share one order. GameMain must therefore
// be loaded before these functions run.
const char* kHotfix = R"(
HotfixMain = {}
function HotfixMain.Start() GameMain.calls[#GameMain.calls + 1] = 'Hotfix.Start' end
function HotfixMain.Stop() GameMain.calls[#GameMain.calls + 1] = 'Hotfix.Stop' end
)";

class LuaManagerTest : public LuaHostFixture {
protected:
    std::string Calls() {
        return lua().GetLuaEnv()->DoStringResult<std::string>("return table.concat(GameMain.calls, ',')");
    }
    // Runs the normal start-up sequence. Both scripts must be in the source before InitLuaEnv,
    // which loads the entry script.
    void Boot() {
        Script("GameMain.bytes", kGameMain);
        Script("hotfix/HotfixMain.bytes", kHotfix);
        lua().InitLuaEnv();
        lua().StartHotfix(false);
        lua().StartGame();
    }
};

TEST_F(LuaManagerTest, LoaderRewritesNamesAndUnscramblesOnlyMarkedFilesLongerThanTheMarker) {
    auto rec = std::make_shared<RecordingSource>();
    LuaManager::SetScriptSource(rec);
    // One file per case: marked and scrambled, plain, and nothing but the marker.
    rec->files[P("GameMain.bytes")] = Scramble("GameMain = {v = 7}");
    rec->files[P("a/b/c.bytes")] = "return 'plain'";
    rec->files[P("m/Marker.bytes")] = "NP:";
    lua().InitLuaEnv();
    EXPECT_EQ(Eval<int>("GameMain.v"), 7);
    EXPECT_EQ(Eval<std::string>("require('a.b.c')"), "plain");
    // The dots of the module name have become folders, and the request names the bundle as well as
    // the full path.
    EXPECT_EQ(rec->asked.back(), "lua.assetbundle|Assets/GameResources/LuaScripts/a/b/c.bytes");

    // Three marker bytes alone are returned unchanged: Lua then fails to compile "NP:".
    std::string name = "m.Marker";
    // CustomLoader takes the name by reference and rewrites it, so the variable holds
    // "m/Marker.bytes" afterwards.
    auto bytes = LuaManager::CustomLoader(name);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "NP:");
    EXPECT_EQ(name, "m/Marker.bytes");
}

TEST_F(LuaManagerTest, MissingScriptLogsTheLoaderLineAndTheRequireFailsInsideTheChunk) {
    Script("GameMain.bytes", "GameMain = {}");
    lua().InitLuaEnv();
    // Drops anything logged during start-up, so the counts below belong to the failing require
    // alone.
    capture->clear();
    lua().SafeDoString("require('nosuch.Mod')");
    EXPECT_EQ(Errors("Load lua script failed : Assets/GameResources/LuaScripts/nosuch/Mod.bytes, You should "
                     "preload lua assetbundle first!!!"),
              1u);
    // One missing script gives two reports: the loader names the path it could not read, then the
    // failed require surfaces as a script exception that SafeDoString logs.
    EXPECT_EQ(Errors("LuaBridge exception : "), 1u);
}

TEST_F(LuaManagerTest, EntryScriptThatRaisesStillBindsHooksStartsHotfixAndTriesStart) {
    // The error comes after all the definitions, so the globals already exist when the script
    // fails.
    Script("GameMain.bytes", std::string(kGameMain) + "\nerror('entry broke')\n");
    Script("hotfix/HotfixMain.bytes", kHotfix);
    lua().InitLuaEnv();
    EXPECT_EQ(Errors("LuaBridge exception : "), 1u);
    EXPECT_EQ(Errors("entry broke"), 1u);
    // The entry ran up to the error: the hooks exist and are bound.
    ASSERT_NE(lua().luaUpdater, nullptr);
    EXPECT_TRUE(lua().luaUpdater->luaUpdate.IsValid());
    EXPECT_TRUE(lua().luaUpdater->luaInputUpdate.IsValid());
    lua().StartHotfix(false);
    lua().StartGame();
    EXPECT_TRUE(lua().HasGameStart);
    // The failed entry did not stop either start call, and hotfix still comes before the game.
    EXPECT_EQ(Calls(), "Hotfix.Start,Start");
}

TEST_F(LuaManagerTest, EntryWithMissingGlobalsLeavesTheirHooksAbsent) {
    // Defines only Update, so each other hook looked up in the globals has nothing to bind to.
    Script("GameMain.bytes", "GameMain = {} function Update() end");
    lua().InitLuaEnv();
    EXPECT_TRUE(lua().luaUpdater->luaUpdate.IsValid());
    EXPECT_FALSE(lua().luaUpdater->luaLateUpdate.IsValid());
    lua().LateUpdate();  // absent hook: nothing
    lua().FixedUpdate(1);
}

TEST_F(LuaManagerTest, ApplicationEventsReachScriptsOnlyAfterStart) {
    Script("GameMain.bytes", kGameMain);
    lua().InitLuaEnv();
    lua().OnApplicationPause(true);
    lua().OnApplicationFocus(false);
    lua().OnApplicationQuit();
    // The three events before StartGame were dropped, not queued: the list checked further down
    // begins with Start and holds each event once.
    EXPECT_EQ(Calls(), "");
    lua().StartGame();
    lua().OnApplicationPause(true);
    lua().OnApplicationFocus(false);
    lua().OnApplicationQuit();
    EXPECT_EQ(Calls(), "Start,Pause:me:true,Focus:false,Quit");
}

// The flag reports that a start was tried, not that it succeeded. The script error is logged once
// and does not leave StartGame.
TEST_F(LuaManagerTest, StartFlagIsSetEvenWhenStartFails) {
    Script("GameMain.bytes", "GameMain = {} function GameMain.Start() error('no') end");
    lua().InitLuaEnv();
    lua().StartGame();
    EXPECT_TRUE(lua().HasGameStart);
    EXPECT_EQ(Errors("LuaBridge exception : "), 1u);
}

TEST_F(LuaManagerTest, UpdateRunsOneFullCollectionOnlyWhenRequested) {
    Script("GameMain.bytes", "GameMain = {} function Update() end");
    lua().InitLuaEnv();
    EXPECT_TRUE(lua().bAutoGC);
    // Makes 20000 small tables and then drops the only reference to them, leaving plenty of
    // garbage for a full collection to free.
    lua().GetLuaEnv()->DoString("junk = {} for i = 1, 20000 do junk[i] = {i} end junk = nil");
    double before = Eval<double>("collectgarbage('count')");
    lua().OnUpdate(0.016f);
    // The request flag is used up by one update, so later frames do not pay for a full collection
    // unless it is set again.
    EXPECT_FALSE(lua().bAutoGC);
    double after = Eval<double>("collectgarbage('count')");
    EXPECT_LT(after, before / 2);
}

TEST_F(LuaManagerTest, HookErrorsPropagateToTheCaller) {
    Script("GameMain.bytes", "GameMain = {} function Update() error('hook broke') end");
    lua().InitLuaEnv();
    // Unlike the entry script and GameMain.Start, a frame hook runs without a catch around it, so
    // whoever drives the update has to deal with the exception.
    EXPECT_THROW(lua().OnUpdate(0.1f), LuaException);
}

TEST_F(LuaManagerTest, RestartReplacesTheEnvironmentAndInvalidatesOldHandles) {
    Boot();
    LuaEnv* old = lua().GetLuaEnv();
    // Despite its name, this handle refers to InputUpdate. It is taken from the first environment
    // to show that disposing of that environment makes it invalid.
    LuaFunction oldStart = old->GetGlobalFunction("InputUpdate");
    ASSERT_TRUE(oldStart.IsValid());
    ASSERT_NE(CSharpCallLuaUtil::GetLuaFunction(eGameLUAInteractionType::eGetLanguageTable), nullptr);
    // Set only in the running environment and not in the script text, so it can be missing later
    // only if the entry script ran again in a new one.
    lua().GetLuaEnv()->DoString("GameMain.marker = 1");
    lua().Restart();
    EXPECT_FALSE(oldStart.IsValid());
    EXPECT_TRUE(old->IsDisposed());
    ASSERT_NE(lua().GetLuaEnv(), old);
    // Restart loads the scripts but does not start the game, so StartGame has to be called again.
    EXPECT_FALSE(lua().HasGameStart);
    // Modules load afresh; the hooks are bound to the new environment.
    EXPECT_TRUE(Eval<bool>("GameMain.marker == nil"));
    EXPECT_TRUE(lua().luaUpdater->luaInputUpdate.IsValid());
    EXPECT_EQ(lua().luaUpdater->luaInputUpdate.Env(), lua().GetLuaEnv());
}

TEST_F(LuaManagerTest, DisposeForgetsEverythingAndLaterCallsDoNothing) {
    Boot();
    lua().Dispose();
    EXPECT_EQ(lua().GetLuaEnv(), nullptr);
    EXPECT_EQ(lua().luaUpdater, nullptr);
    // Would log a bridge exception if it ran. The zero count at the end shows that the text was
    // not executed.
    lua().SafeDoString("error('x')");
    lua().OnUpdate(0.1f);
    lua().OnApplicationQuit();
    EXPECT_EQ(Errors("LuaBridge"), 0u);
}

}  // namespace

#include <filesystem>
#include <fstream>

#include "tests/resources/TempDir.h"

namespace {

// The same loading path with real files: the root folder is joined with the usual asset path, and
// GameMain pulls in x/y.bytes through require.
TEST_F(LuaHostFixture, FolderSourceReadsScriptsUnderItsRoot) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Assets/GameResources/LuaScripts/x");
    std::ofstream(dir / "Assets/GameResources/LuaScripts/GameMain.bytes")
        << "GameMain = {n = require('x.y')}";
    std::ofstream(dir / "Assets/GameResources/LuaScripts/x/y.bytes") << "return 5";
    LuaManager::SetScriptSource(std::make_shared<FolderScriptSource>(dir.str()));
    lua().InitLuaEnv();
    EXPECT_EQ(Eval<int>("GameMain.n"), 5);
    // A name that tries to climb out only ever becomes empty folder steps ("..": "//"), so it
    // stays under the root.
    EXPECT_EQ(Eval<int>("require('..x.y')"), 5);
    EXPECT_EQ(Errors("LuaBridge"), 0u);
}

}  // namespace

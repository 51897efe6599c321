#include <gtest/gtest.h>

#include "battle/GameVideoManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/CoreHelperBindings.h"
#include "core/LoggerHelper.h"
#include "effects/CEffectManager.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "net/CommonManager.h"
#include "platform/PlatformManager.h"
#include "sdk/SimulatedDevice.h"
#include "tests/core/LuaHostFixture.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"

using Saroq::GlobalUpdateManager;

namespace {

const char* kGameMain = R"(
GameMain = {calls = {}}
local function rec(s) GameMain.calls[#GameMain.calls + 1] = s end
function GameMain.Start() rec('Start') end
function GameMain.OnApplicationPause(s, p) rec('Pause:' .. tostring(p)) end
function GameMain.OnApplicationFocus(s, f) rec('Focus:' .. tostring(f)) end
function GameMain.OnApplicationQuit() rec('Quit') end
function Update(d, u) rec(string.format('U%.4f/%.4f', d, u)) end
function LateUpdate() rec('L') end
function InputUpdate() rec('I') end
function FixedUpdate(d, t) rec(string.format('F%.2f', t)) end
)";

class GlobalUpdateManagerTest : public LuaHostFixture {
protected:
    std::vector<std::pair<std::string, float>> trace;

    GlobalUpdateManager& hub() { return *GlobalUpdateManager::Instance(); }
    void SetUp() override {
        LuaHostFixture::SetUp();
        Script("GameMain.bytes", kGameMain);
        Script("hotfix/HotfixMain.bytes", "HotfixMain = {Start = function() end, Stop = function() end}");
        CoreHelperBindings::Register();  // the patched classes reach the scripts
        hub();
        GlobalUpdateManager::traceStep = [this](std::string_view n, float d) { trace.emplace_back(n, d); };
        lua().InitLuaEnv();
        FrameLoop::step(0.0f);  // the hub's start phase; nothing gathered
        Clear();
    }
    void TearDown() override {
        Saroq::GameVideoManager::bDrive = false;
        LuaHostFixture::TearDown();
    }
    void Clear() {
        trace.clear();
        lua().GetLuaEnv()->DoString("GameMain.calls = {}");
    }
    std::string Calls() {
        return lua().GetLuaEnv()->DoStringResult<std::string>("return table.concat(GameMain.calls, ',')");
    }
    std::vector<float> ManagerDeltas(std::string_view manager) {
        std::vector<float> out;
        for (auto& [n, d] : trace)
            if (n == manager) out.push_back(d);
        return out;
    }
};

TEST_F(GlobalUpdateManagerTest, ManagersRunInTheFixedOrderWithTheFrameDelta) {
    FrameLoop::step(0.02f);
    std::vector<std::string> names;
    for (auto& [n, d] : trace) {
        names.push_back(n);
        EXPECT_FLOAT_EQ(d, 0.02f) << n;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "TimeManager", "TimeEventControl", "XFileAssetManager", "GameVideoManager", "MessageCenter",
                  "CommonManager", "ClientCharacterManager", "BattleCGameInterfaceManager", "LuaManager",
                  "CEffectManager", "GameSceneManager", "SoundManager", "DynamicCullingSystem"}));
    EXPECT_TRUE(GlobalUpdateManager::bUpdate);
    EXPECT_FLOAT_EQ(hub().DeltaTime(), 0.02f);
    // Fixed step first (one 0.02 s step), input, the managers (the Lua host's Update), late.
    EXPECT_EQ(Calls(), "F0.02,I,U0.0200/0.0200,L");
}

TEST_F(GlobalUpdateManagerTest, TheScriptUpdateRunsInTheLuaManagersStep) {
    // What the scripts had recorded when each manager's step began: the Lua host's update is the
    // one between the Lua manager's step and the next.
    std::vector<std::pair<std::string, std::string>> seen;
    GlobalUpdateManager::traceStep = [&](std::string_view n, float) { seen.emplace_back(n, Calls()); };
    FrameLoop::step(0.02f);
    std::string before;
    for (auto& [n, calls] : seen) {
        if (n == "LuaManager") before = calls;
        if (n == "CEffectManager") {
            EXPECT_EQ(before, "F0.02,I");
            EXPECT_EQ(calls, "F0.02,I,U0.0200/0.0200");
        }
    }
    EXPECT_EQ(seen.size(), 13u);
}

struct FrameCase {
    const char* name;
    bool lowUpdate;
    std::vector<float> frames;
    std::vector<bool> updates;  // per frame: did the managers run
    std::vector<float> deltas;  // the deltas of the updating frames
};

TEST_F(GlobalUpdateManagerTest, FrameSequenceTable) {
    const std::vector<FrameCase> cases = {
        {"normal", false, {1 / 60.f, 1 / 60.f, 0.05f}, {true, true, true}, {1 / 60.f, 1 / 60.f, 0.05f}},
        {"low-update at 60 fps",
         true,
         {1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f},
         {false, true, false, true},
         {2 / 60.f, 2 / 60.f}},
        {"low-update single long frame", true, {0.05f}, {true}, {0.05f}},
        {"low-update exactly the step", true, {0.03f}, {true}, {0.03f}},
        {"low-update just below", true, {0.0299f, 0.0001f}, {false, true}, {0.03f}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        hub().bOpenLowUpdate = c.lowUpdate;
        std::vector<float> deltas;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Clear();
            FrameLoop::step(c.frames[i]);
            EXPECT_EQ(GlobalUpdateManager::bUpdate, c.updates[i]) << "frame " << i;
            auto d = ManagerDeltas("DynamicCullingSystem");
            EXPECT_EQ(d.size(), c.updates[i] ? 1u : 0u) << "frame " << i;
            for (float x : d) deltas.push_back(x);
            // The input hook runs every frame; the late hooks only on updating frames.
            std::string calls = Calls();
            EXPECT_NE(calls.find('I'), std::string::npos);
            EXPECT_EQ(calls.find('L') != std::string::npos, c.updates[i]);
        }
        ASSERT_EQ(deltas.size(), c.deltas.size());
        for (size_t i = 0; i < deltas.size(); ++i) EXPECT_NEAR(deltas[i], c.deltas[i], 1e-6);
    }
}

TEST_F(GlobalUpdateManagerTest, PausedFramesFreezeAccumulatorsAndRunOnlyThePausedHooks) {
    hub().bOpenLowUpdate = true;
    FrameLoop::step(0.02f);  // gathers 0.02, no update
    ASSERT_FALSE(GlobalUpdateManager::bUpdate);
    const float checkBefore = hub().check_interval;
    hub().SetPause(true);
    Clear();
    FrameLoop::step(0.02f);
    EXPECT_EQ(hub().DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(hub().interval, 0.02f);
    EXPECT_FLOAT_EQ(hub().check_interval, checkBefore);
    EXPECT_FALSE(GlobalUpdateManager::bUpdate);  // unchanged by a paused frame
    // Only the culling system of the managers, with 0; the script update with 0 and 0; the fixed
    // hook with time 0; no late hook since the last unpaused frame did not update.
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_EQ(ManagerDeltas("DynamicCullingSystem"), std::vector<float>{0.0f});
    EXPECT_EQ(Calls(), "F0.00,I,U0.0000/0.0000");

    // The unit value report runs on a paused frame too (its replacement records each run).
    ClientCharacterBindings::Bind(*lua().GetLuaEnv());
    ClientCharacterManagerBindings::Bind(*lua().GetLuaEnv());
    lua().GetLuaEnv()->DoString(R"(
        require('patch').replace('ClientCharacterManager', 'UpdateValueChangeToLua', function()
            GameMain.calls[#GameMain.calls + 1] = 'Values'
        end))");
    Clear();
    FrameLoop::step(0.02f);
    EXPECT_EQ(Calls(), "F0.00,I,U0.0000/0.0000,Values");
    lua().GetLuaEnv()->DoString(
        "require('patch').restore('ClientCharacterManager', 'UpdateValueChangeToLua')");

    hub().SetPause(false);
    Clear();
    FrameLoop::step(0.015f);  // 0.02 + 0.015 gathered
    EXPECT_TRUE(GlobalUpdateManager::bUpdate);
    EXPECT_NEAR(hub().DeltaTime(), 0.035f, 1e-6);
}

TEST_F(GlobalUpdateManagerTest, SupervisionPeriodAndReplayDrive) {
    // Each supervision run asks the scripts for the stage once: that call counts the runs.
    lua().GetLuaEnv()->DoString(
        "stageQueries = 0 function GameStageManager_GetCurrentStageType() stageQueries = stageQueries + 1 "
        "return 0 end");
    CSharpCallLuaUtil::Init(*lua().GetLuaEnv());
    hub().check_interval = 0;
    // The period is reached when the float sum of 0.02 s frames compares >= 0.3 as a double.
    int framesPerRun = 0;
    for (float sum = 0; static_cast<double>(sum) < 0.3; sum += 0.02f) ++framesPerRun;
    ASSERT_GE(framesPerRun, 15);
    // Steps `frames` frames and answers how many of them ended with the period reset.
    auto steps = [&](int frames) {
        int resets = 0;
        for (int i = 0; i < frames; ++i) {
            FrameLoop::step(0.02f);
            if (hub().check_interval == 0.0f) ++resets;
        }
        return resets;
    };
    EXPECT_EQ(steps(framesPerRun - 1), 0);
    EXPECT_EQ(Eval<int>("stageQueries"), 0);
    EXPECT_EQ(steps(1), 1);
    EXPECT_EQ(Eval<int>("stageQueries"), 1);
    // While a replay drives, the period still resets but supervision is skipped.
    Saroq::GameVideoManager::bDrive = true;
    EXPECT_EQ(steps(framesPerRun), 1);
    EXPECT_EQ(Eval<int>("stageQueries"), 1);
    Saroq::GameVideoManager::bDrive = false;
    EXPECT_EQ(steps(framesPerRun), 1);
    EXPECT_EQ(Eval<int>("stageQueries"), 2);
}

TEST_F(GlobalUpdateManagerTest, TimeScaleAppliesOnlyWhileAReplayDrives) {
    hub().SetTimeScale(0.5f);
    EXPECT_EQ(hub().GetTimeScale(), 1.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Saroq::GameVideoManager::bDrive = true;
    hub().SetTimeScale(0.5f);
    EXPECT_EQ(hub().GetTimeScale(), 0.5f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    Time::setTimeScale(1);
}

TEST_F(GlobalUpdateManagerTest, PauseAndFocusReachScriptsOnlyAfterStart) {
    Application::setPaused(true);
    Application::setFocused(false);
    EXPECT_EQ(Calls(), "");
    lua().StartGame();
    Clear();
    Application::setPaused(false);
    Application::setFocused(true);
    EXPECT_EQ(Calls(), "Pause:false,Focus:true");
}

TEST_F(GlobalUpdateManagerTest, NormalStartTwiceRepeatsStepsButTheEffectStartRunsOnce) {
    if (CEffectManager::HasInstance()) CEffectManager::Instance()->Destroy();
    if (CommonManager::HasInstance()) CommonManager::Instance()->Destroy();
    hub().NormalStartGame();
    // The effect start made the id generator; a second start would make a fresh one.
    ASSERT_TRUE(CEffectManager::Instance()->m_idHelper.has_value());
    EXPECT_EQ(CEffectManager::Instance()->m_idHelper->GetID(), 1u);
    hub().NormalStartGame();
    EXPECT_EQ(CEffectManager::Instance()->m_idHelper->GetID(), 2u);
    EXPECT_EQ(CommonManager::Instance()->undueLoads, 2);
    EXPECT_EQ(CommonManager::Instance()->lastUndueList, "undueword.txt");
}

TEST_F(GlobalUpdateManagerTest, QuitRunsTheHooksInOrderAndEndsWithTheExitReport) {
    lua().StartGame();
    Clear();
    // The data tables' quit hook is patchable: its replacement records when it runs.
    lua().GetLuaEnv()->DoString(R"(
        require('patch').replace('Saroq.DataConfigManager', 'OnApplicationQuit', function()
            GameMain.calls[#GameMain.calls + 1] = 'DataQuit'
        end))");
    LoggerHelper::Instance();
    PlatformManager::Instance();
    SimulatedDevice::instance().waitIdle();
    SimulatedDevice::instance().clearCalls();
    hub().OnApplicationQuit();
    // The script hook, then (after the sockets and the log capture) the data tables.
    EXPECT_EQ(Calls(), "Quit,DataQuit");
    EXPECT_FALSE(LoggerHelper::HasInstance());  // the capture was dropped
    SimulatedDevice::instance().waitIdle();
    const auto reports = SimulatedDevice::instance().callsOf("ReportCustomEvent");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<std::string>(reports.back().args.at(0)), "app_end");
}

TEST_F(GlobalUpdateManagerTest, ScriptHookErrorEndsTheFrameStepAndTheNextFrameRunsAgain) {
    lua().GetLuaEnv()->DoString("function Update() error('boom') end");
    lua().luaUpdater->OnInit(*lua().GetLuaEnv());
    capture->clear();
    FrameLoop::step(0.02f);
    // The managers after the Lua host did not run in that frame.
    EXPECT_TRUE(ManagerDeltas("CEffectManager").empty());
    EXPECT_EQ(capture->count(LogType::Exception), 1u);
    lua().GetLuaEnv()->DoString("function Update() end");
    lua().luaUpdater->OnInit(*lua().GetLuaEnv());
    trace.clear();
    FrameLoop::step(0.02f);
    EXPECT_EQ(ManagerDeltas("DynamicCullingSystem").size(), 1u);
}

TEST_F(GlobalUpdateManagerTest, LowMemoryRaisesTheScriptCallback) {
    lua().GetLuaEnv()->DoString(
        "lowMemory = 0 function OnApplicationLowMemory() lowMemory = lowMemory + 1 end");
    CSharpCallLuaUtil::Init(*lua().GetLuaEnv());
    Application::raiseLowMemory();
    EXPECT_EQ(Eval<int>("lowMemory"), 1);
}

}  // namespace

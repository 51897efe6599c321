// The battle map, fog, clock and replay operations of the script API on the real managers.
#include <chrono>

#include "battle/BattleManager.h"
#include "battle/FOWLogic.h"
#include "battle/GameSceneManager.h"
#include "battle/GameVideoManager.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "kits/fow/FogOfWarSystem.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/lua_api/ScriptApiFixture.h"

namespace scriptapi {
namespace {

using Saroq::GameVideoManager;

// Drives the script API from Lua case tables and then checks the native managers behind it, so
// that each test sees both the answer a script gets and the state it left. The managers are shared
// instances that keep their state from one call to the next, and the cases of a table run in
// order, each on what the earlier ones changed. Tear-down therefore puts them back before the base
// fixture's own tear-down. It asks whether each one exists first, so that cleaning up after a
// clock test does not create a map or a replay manager.
class BattleApi : public ScriptApiTest {
protected:
    void TearDown() override {
        if (Battle::FOWLogic::HasInstance()) Battle::FOWLogic::Instance()->Exit();
        if (FogOfWarSystem* kit = FogOfWarSystem::Peek()) kit->Exit();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        if (GameVideoManager::HasInstance()) GameVideoManager::Instance()->Clear();
        ScriptApiTest::TearDown();
    }
};

// The edge image marks a single pixel, the one for ground point (10, 20), and the edge test
// answers false there and true in the other cells tried. Swapping the coordinates to (20, 10)
// reaches another cell, which shows that the script call keeps their order.
TEST_F(BattleApi, EdgeTestsTakeTheGroundPointOrTheCell) {
    GameSceneManager* map = GameSceneManager::Instance();
    const MapMasks::Cell edgeCell = MapMasks::CellOf(10, 20);
    Texture2D* walk = MapMasks::Image("walk", 512, 512, MapMasks::None);
    map->OnBlockLoaded("walk", walk);
    // Both images are destroyed as soon as they are loaded, so the queries below have to be
    // answered from what the map kept of them.
    Object::destroyImmediate(walk);
    Texture2D* edge = MapMasks::Image("edge", 512, 512, [edgeCell](int x, int y) {
        return x == edgeCell.PixelX() && y == edgeCell.PixelY();
    });
    map->OnEdgeLoaded("edge", edge);
    Object::destroyImmediate(edge);
    ASSERT_FALSE(map->IsInEdge_XY(10, 20));
    // Gives the scripts the same cell as column and row, so that IsInEdge by cell and IsInEdge_XY
    // by ground point can be compared on one place; one column further the answer changes.
    Run("EDGE_COLUMN, EDGE_ROW = " + std::to_string(edgeCell.column) + ", " + std::to_string(edgeCell.row));
    EXPECT_EQ(Cases(R"lua({
        {"U.IsInEdge_XY(10, 20)", false},
        {"U.IsInEdge_XY(20, 10)", true},
        {"U.IsInEdge(EDGE_COLUMN, EDGE_ROW)", false},
        {"U.IsInEdge(EDGE_COLUMN + 1, EDGE_ROW)", true},
        {"U.IsInEdge(60000, 60000)", false},  -- outside the grid
        {"U.IsInEdge_XY('x', 1)", err = "bad argument #1"},
        {"U.SetLightDir(0, -1, 0)"},
        {"U.GSMLoadBattleMapFinish()"},
    })lua"),
              "");
}

TEST_F(BattleApi, ClocksReadTheFrameStampAndTheCalibratedServerTime) {
    Tool::m_startTimeMills = 1700000000123;
    TimeManager::Instance()->m_uAccTime = 4567;
    EXPECT_EQ(Cases(R"lua({
        {"U.GetTime()", 1700000000123},
        {"U.GetTime() == U.GetTime()", true},
        {"U.GetGameFrameTime()", 4567},
        {"U.GetServerTimeMillis()", 0},  -- not calibrated yet
        {"U.GetServerTimeMillisU32()", 0},
    })lua"),
              "");
    // The server is 5,000,000,000 ms behind the device: the 32-bit form is the low half.
    TimeManager::Instance()->SetServerTimeMillis(1700000000123 - 5000000000);
    Tool::m_startTimeMills += 10;
    // Calibration to 1695000000123 leaves a time wider than 32 bits, whose low half is 2782885499.
    // That is above 2^31, so a signed 32-bit value would turn negative in the script. The expected
    // number is read back from the manager, and the assertion keeps an uncalibrated 0 from
    // matching.
    const int64_t server = TimeManager::Instance()->GetServerTimeMillis();
    ASSERT_NE(server, 0);
    Run("SERVER = " + std::to_string(server));
    EXPECT_EQ(Cases(R"lua({
        {"U.GetServerTimeMillis()", SERVER},
        {"U.GetServerTimeMillisU32()", SERVER & 0xFFFFFFFF},
    })lua"),
              "");
    // Read around the call from the same wall clock: std::time may take a coarser clock that
    // lags it by a tick, which crosses a second boundary now and then.
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // The call is bracketed by two readings cut to whole seconds. With 100 before, a result of 101
    // still passes if the second turned meanwhile, because the upper bound is read last.
    const int64_t before = seconds();
    const int64_t got = Get<int64_t>("U.GetTime1970()");
    EXPECT_GE(got, before);
    EXPECT_LE(got, seconds());
}

TEST_F(BattleApi, BattleStartTimeGoesToTheBattleManager) {
    TimeManager::Instance()->SetServerTimeMillis(0);
    // The device stamp has to stand before the calibration below, which ties server time 90000 to
    // it.
    Tool::m_startTimeMills = 100000;
    TimeManager::Instance()->SetServerTimeMillis(90000);  // server now 90000
    Run("U.SetGameStartTime(30000)");
    // The script passes the time already played: 90000 - 30000 = 60000.
    EXPECT_EQ(Saroq::BattleManager::Instance()->uBattleStartTime, 60000u);
}

TEST_F(BattleApi, FogShowsHidesStartsAndStops) {
    EXPECT_EQ(Cases(R"lua({
        {"U.GetFowRawTexture()", NIL},  -- the kit has made no texture yet
        {"U.GetFowBlendFactor()", 1.0},
        {"U.ShowFowRender(true)"},
        {"U.GetShowFowRender()", true},
        {"U.ShowFowRender(false)"},
        {"U.GetShowFowRender()", false},
        {"U.SetFowRenderAlpha(128)"},
        {"U.ResetFowSystem()"},
    })lua"),
              "");
    // The fog was last hidden and then reset, yet the system runs: showing it and running it are
    // separate states, and only the exit call ends the second.
    EXPECT_TRUE(FogOfWarSystem::Instance()->IsRunning());
    Run("U.ExitFowSystem()");
    EXPECT_FALSE(FogOfWarSystem::Instance()->IsRunning());
}

TEST_F(BattleApi, ReplaySettingsReachTheRecorderAndPlayer) {
    GameVideoManager* video = GameVideoManager::Instance();
    EXPECT_EQ(Cases(R"lua({
        {"U.IsRecodeDrive()", false},
        {"U.GetRecodeTotleTime()", 0},
        {"U.GetRecodeProgress()", 0.0},
        {"U.SetRecodeJumpTime(2500)"},
        {"U.SetCacheRecodeMaxCount(5)"},
        {"U.SetStartRecodeID(2048)"},
        {"U.SetAutoRecodeVideo(true)"},
        {"U.GetAutoRecodeVideo()", true},
        {"U.AddLuaRecodeMsgID({1001, 1002}, {3003})"},
        {"U.IsContainsGameSesion('battle-1')", false},
        {"U.SetAutoRecodeVideo(false)"},
        {"U.GetAutoRecodeVideo()", false},
        {"U.AddLuaRecodeMsgID(nil, nil)"},
        {"U.AddLuaRecodeMsgID({'a'}, nil)", err = "bad argument #1"},
        {"U.ClearRecode()"},
        -- a name that would leave the replay folder loads and saves nothing
        {"U.LoadRecodeVideoData('../../escape')"},
        {"U.IsRecodeDrive()", false},
        {"U.SaveRecodeVideoData('../../escape')"},
    })lua"),
              "");
    EXPECT_EQ(video->jumpTime, 2500);
    EXPECT_EQ(video->nMaxCacheCount, 5);
    EXPECT_EQ(video->startRecodeID(), 2048u);
    // The set {3003} from the earlier case is gone, while the jump time, cache count and start id
    // above have outlasted ClearRecode.
    EXPECT_TRUE(video->jumpMsgIDs.empty());
    // The save call answers nothing to the script, so only the disk can tell whether something was
    // written.
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
}

TEST_F(BattleApi, MessageTypeSetsReplaceEachOther) {
    GameVideoManager* video = GameVideoManager::Instance();
    Run("U.AddLuaRecodeMsgID({1001}, {3003, 3004})");
    EXPECT_FALSE(video->CheckMsgIDIsValid(1001));
    EXPECT_EQ(video->jumpMsgIDs, (std::set<int32_t>{3003, 3004}));
    // An empty table replaces the first set too, which makes 1001 valid again. Merging would have
    // left 3003 and 3004 beside 3005 in the second.
    Run("U.AddLuaRecodeMsgID({}, {3005})");
    EXPECT_TRUE(video->CheckMsgIDIsValid(1001));
    EXPECT_EQ(video->jumpMsgIDs, (std::set<int32_t>{3005}));
}

}  // namespace
}  // namespace scriptapi

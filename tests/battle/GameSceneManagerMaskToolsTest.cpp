// The mask test tools beside the battle map: the same walk image from the same bundles, without
// the edge grid.
#include <gtest/gtest.h>

#include "battle/GameSceneManager.h"
#include "battle/MaskTestManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"
#include "lua/LuaException.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/resources/BundleTestKit.h"

namespace {

// Loads one arena into both the battle map and the mask test tools and compares their answers. The
// walk image has a wall with a gap, and a separate edge image marks one cell that the map sees and
// the tools do not. Tests either load both managers through the script query or hand the tools an
// image name directly, then check cells, segments, records and error logging.
class GameSceneManagerMaskToolsTest : public BundleFixture {
protected:
    LuaEnv env;
    GameSceneManager* map = nullptr;
    MaskTestManager* tools = nullptr;
    const std::string folder = "GameResources/texture/walkmask/";

    void SetUp() override {
        BundleFixture::SetUp();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        tools = MaskTestManager::Instance();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"texture/walkmask","files":["GameResources/texture/walkmask/"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        // A wall across world x 40 to 40.8 with a gap at world z 20 to 24, and an edge cell on the
        // line z = 10 at x = 30.
        const int wallRow = GameSceneManager::CHANGEPOSTOBLOCKGRID(40.2f);
        // The gap runs from column 25 (20 / 0.8) to column 30 (24 / 0.8). The painter blocks x <
        // 25 and x > 30, so both end columns stay open.
        const int gap0 = GameSceneManager::CHANGEPOSTOBLOCKGRID(20.0f),
                  gap1 = GameSceneManager::CHANGEPOSTOBLOCKGRID(24.0f);
        // World x picks the row, counted from the other end of the image as 511 - y, while world z
        // picks the pixel's x. The wall is therefore one image row, row 50 for x = 40.2.
        Src(folder + "arena_walkmask.tga", MapMasks::Tga(512, 512, [=](int x, int y) {
                return 511 - y == wallRow && (x < gap0 || x > gap1);
            }));
        const MapMasks::Cell edge = MapMasks::CellOf(30.0f, 10.0f);
        Src(folder + "arena_edge.tga", MapMasks::Tga(512, 512, [edge](int x, int y) {
                return x == edge.PixelX() && y == edge.PixelY();
            }));
        Pack();
        StartUp();
        // The script gives the same name for any id, so the number passed to LoadBattleScene does
        // not matter here.
        env.DoString("function DC_GetWorldMapData_Info(id) return 'arena', 0, -1, 0 end");
        CSharpCallLuaUtil::Init(env);
    }
    void TearDown() override {
        CSharpCallLuaUtil::ClearFuncation();
        map->Destory();
        tools->DestroySelf();
        BundleFixture::TearDown();
    }
    void LoadBoth() {
        map->LoadBattleScene(5);
        tools->LoadBattleScene(5);
        // The images arrive separately, so the wait covers the map's two grids and the tools' walk
        // grid.
        ASSERT_TRUE(FramesUntil([&] { return map->m_pMask && map->m_EdgeMask && tools->m_pMask; }));
    }
};

TEST_F(GameSceneManagerMaskToolsTest, TheToolsIgnoreEdgeCellsButOtherwiseAnswerAsTheMap) {
    LoadBoth();
    EXPECT_FALSE(map->IsCanWalk(30.0f, 10.0f, false, false, false));
    EXPECT_TRUE(tools->IsCanWalk(30.0f, 10.0f, false, false));
    // The segment runs along x = 30 from z 5 to 15 and so crosses the edge cell at z = 10, which
    // stops the map but not the tools.
    EXPECT_FALSE(map->IsCanWalk(30.0f, 5.0f, 30.0f, 15.0f, false, false));
    EXPECT_TRUE(tools->IsCanWalk(30.0f, 5.0f, 30.0f, 15.0f, false, false));
    // At x = 40.2 the wall blocks z 5 and 30, while z 21 lies in the gap. At x = 41 the point is
    // one row past the wall.
    for (float z : {5.0f, 21.0f, 30.0f})
        for (float x : {10.0f, 40.2f, 41.0f}) {
            EXPECT_EQ(tools->IsCanWalk(x, z, true, false), map->IsCanWalk(x, z, true, false, false))
                << x << "," << z;
            EXPECT_EQ(tools->HasBlock(x, z, 11), map->HasBlock(x, z, 11));
        }
    // Segments that avoid the edge cell: through the gap, against the wall.
    struct Case {
        float sx, sz, ex, ez;
    };
    for (const Case& c :
         {Case{35, 22, 45, 22}, Case{35, 5, 45, 5}, Case{35, 18, 45, 30}, Case{39.5f, 5, 39.5f, 30}}) {
        // The end point is passed by reference and may be moved back, so each manager gets its own
        // copy to change.
        float mx = c.ex, mz = c.ez, tx = c.ex, tz = c.ez;
        const bool m = map->DetectMaskBetweenTwoPoint(c.sx, c.sz, mx, mz, true, false, false);
        const bool t = tools->DetectMaskBetweenTwoPoint(c.sx, c.sz, tx, tz);
        EXPECT_EQ(t, m);
        EXPECT_EQ(tx, mx);
        EXPECT_EQ(tz, mz);
        EXPECT_EQ(tools->IsCanWalk(c.sx, c.sz, c.ex, c.ez, false, false), m);
    }
    // No grass loader: never grass.
    EXPECT_FALSE(tools->isInAlpha(1.0f, 1.0f));
    EXPECT_FALSE(tools->isInAlpha(int32_t(1), int32_t(1)));
}

TEST_F(GameSceneManagerMaskToolsTest, DynamicCellsAndRecordsWorkAsOnTheMap) {
    EXPECT_FALSE(tools->AddDynamicMask(5, 7));
    // Column 512 is outside 0 to 511 and is dropped, so one cell is left waiting.
    EXPECT_FALSE(tools->AddDynamicMask(512, 7));
    EXPECT_EQ(tools->cacheDynamicMake.size(), 1u);
    tools->LoadDynamicMask("arena");
    ASSERT_TRUE(FramesUntil([&] { return tools->m_pMask.has_value(); }));
    EXPECT_FALSE(tools->IsCanWalk_Mask(5, 7, 11));
    EXPECT_TRUE(tools->cacheDynamicMake.empty());
    MaskInfo free;
    free.uType = 1;
    free.uX = 5;
    free.uY = 7;
    MaskInfo odd = free;
    // Type 3 neither blocks nor frees. It is replayed after the freeing record, so the cell would
    // end up blocked if unknown types counted as blocking.
    odd.uType = 3;
    tools->SwitchMaskCache(true);
    tools->AddMaskCache(free);
    tools->AddMaskCache(odd);
    tools->ApplyMaskCache();
    EXPECT_TRUE(tools->IsCanWalk_Mask(5, 7, 11));
    EXPECT_EQ(tools->GetCollisionPixels()->size(), 512u * 512u);

    // A new map: recording off, records and the walk grid gone before the scripts are asked.
    CSharpCallLuaUtil::ClearFuncation();
    // The tools clear their state before asking the scripts, so it is gone although the call
    // throws. The battle map does this after its query and keeps its state in the same case.
    EXPECT_THROW(tools->LoadBattleScene(6), LuaException);
    EXPECT_FALSE(tools->IfNeedCacheMask());
    EXPECT_TRUE(tools->m_vMaskCache.empty());
    EXPECT_FALSE(tools->m_pMask.has_value());
    EXPECT_FALSE(tools->IsCanWalk(10.0f, 10.0f, false, false));
}

TEST_F(GameSceneManagerMaskToolsTest, AMissingWalkImageIsWrittenToTheErrorLog) {
    tools->LoadDynamicMask("nowhere");
    Frames(3);
    EXPECT_TRUE(capture->contains(LogType::Error, "加载Mask贴图失败"));
    EXPECT_FALSE(tools->m_pMask.has_value());
    // The battle map reports the same only at the editor level, which writes nothing.
    capture->clear();
    map->LoadDynamicMask("nowhere");
    Frames(3);
    EXPECT_FALSE(capture->contains(LogType::Error, "Mask"));
}

TEST_F(GameSceneManagerMaskToolsTest, TheSceneComponentPointsAtTheManager) {
    SceneObject* o = SceneObject::create("walk test");
    auto* w = o->add<WalkMaskTest>();
    w->manager = WeakRef<MaskTestManager>(tools);
    EXPECT_EQ(w->manager.get(), MaskTestManager::Instance());
    // The manager's scene object is marked to survive scene loads.
    EXPECT_TRUE(tools->sceneObject()->keepAcrossLoads());
}

}  // namespace

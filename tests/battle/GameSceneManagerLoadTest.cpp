// Loading a battle map end to end: the scripts name its masks (callback 76), the asset manager
// loads the ".tga" images from real bundles, and the map decodes them.
#include <gtest/gtest.h>

#include "battle/GameSceneManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaEnv.h"
#include "lua/LuaException.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/resources/BundleTestKit.h"

namespace {

using MapMasks::Cell;

// Packs a small set of walk, edge and grass images into bundles for each test, then drives the
// battle map through a real load. SetUp writes the sources, packs them, starts the asset manager
// and defines the script query before binding it. A load then asks the scripts at once, while the
// images arrive over later frames, so the tests check some results straight after the call and
// others after pumping frames.
class GameSceneManagerLoadTest : public BundleFixture {
protected:
    LuaEnv env;
    GameSceneManager* map = nullptr;
    const std::string folder = "GameResources/texture/walkmask/";

    static MapMasks::Painter At(Cell c) {
        return [c](int x, int y) { return x == c.PixelX() && y == c.PixelY(); };
    }

    void SetUp() override {
        BundleFixture::SetUp();
        // The manager is a singleton, so an instance left by an earlier test would bring its grids
        // and records along.
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        Src("bundles.json", R"({"version":{"Res":3,"App":1},"bundles":[
            {"name":"data","files":["GameResources/data/"]},
            {"name":"texture/walkmask","files":["GameResources/texture/walkmask/"]}]})");
        Src("GameResources/data/atlasfilelist.txt", "[]");
        // Map "first" blocks cell (10, 10) and has an edge at (11, 11); map "second" blocks
        // (20, 20) and has an edge at (21, 21) and grass at grass cell (3, 4).
        Src(folder + "first_walkmask.tga", MapMasks::Tga(512, 512, At({10, 10})));
        Src(folder + "first_edge.tga", MapMasks::Tga(512, 512, At({11, 11})));
        Src(folder + "second_walkmask.tga", MapMasks::Tga(512, 512, At({20, 20})));
        Src(folder + "second_edge.tga", MapMasks::Tga(512, 512, At({21, 21})));
        // Grass is painted at pixel (3, 4) directly, because grass cells follow the pixel order
        // without the flip that At applies through PixelY.
        Src(folder + "second_grassmask.tga",
            MapMasks::Tga(512, 512, [](int x, int y) { return x == 3 && y == 4; }));
        Pack();
        StartUp();
        // The script logs each id in asked so that a test can count the queries. Id 3 names images
        // that are not among the sources, which gives the failing load.
        env.DoString(R"(
            asked = {}
            local maps = {[1] = {'first', 0.5, -1, 0.25}, [2] = {'second', 0, -1, 0}, [3] = {'nowhere', 1, 1, 1}}
            function DC_GetWorldMapData_Info(id)
                asked[#asked + 1] = id
                local m = maps[id]
                return m[1], m[2], m[3], m[4]
            end)");
        CSharpCallLuaUtil::Init(env);
    }
    void TearDown() override {
        // env is a member and outlives TearDown, so the script binding is cleared while its
        // environment still exists.
        CSharpCallLuaUtil::ClearFuncation();
        map->Destory();
        BundleFixture::TearDown();
    }
    // This suits a first load only. On a second load the old edge grid is still present, so the
    // wait must look at cells instead.
    bool Loaded() { return map->m_pMask.has_value() && map->m_EdgeMask.has_value(); }
    static MaskInfo Rec(uint8_t type, uint16_t x, uint16_t y) {
        MaskInfo m;
        m.uType = type;
        m.uX = x;
        m.uY = y;
        return m;
    }
};

TEST_F(GameSceneManagerLoadTest, TheScriptsNameTheMasksAndBothImagesAreDecoded) {
    // Recording is switched on with one record so that the load can be seen to switch it off and
    // drop the record.
    map->SwitchMaskCache(true);
    map->AddMaskCache(Rec(0, 1, 1));
    map->LoadBattleScene(1);
    EXPECT_EQ(map->CurMapID, 1);
    EXPECT_EQ(map->lightDir, Vector3(0.5f, -1, 0.25f));
    EXPECT_FALSE(map->IfNeedCacheMask());
    EXPECT_TRUE(map->m_vMaskCache.empty());
    EXPECT_EQ(env.DoStringResult<int>("return #asked"), 1);
    ASSERT_TRUE(FramesUntil([&] { return Loaded(); }));
    EXPECT_EQ(map->m_uMaskWidth, 512);
    EXPECT_EQ(map->m_uMaskHeight, 512);
    EXPECT_FALSE(map->IsCanWalk_Mask(10, 10, 11));
    EXPECT_FALSE(map->IsCanWalk_Mask(11, 11, 11));
    // IsInEdge answers false on an edge cell and true on a free one, so (11, 11) gives false and
    // (10, 10) true.
    EXPECT_FALSE(map->IsInEdge(11, 11));
    EXPECT_TRUE(map->IsInEdge(10, 10));
    EXPECT_TRUE(map->IsCanWalk_Mask(20, 20, 11));
    EXPECT_EQ(std::count(map->m_pMask->begin(), map->m_pMask->end(), 1), 1);
    EXPECT_EQ(std::count(map->m_EdgeMask->begin(), map->m_EdgeMask->end(), 1), 1);

    // The next map: the walk grid goes at once, the old edge grid and static grid stay until
    // replaced; a cell that comes meanwhile waits for the new walk image.
    map->LoadGrassMask("second");
    ASSERT_TRUE(FramesUntil([&] { return map->m_bAlpha != nullptr; }));
    map->LoadBattleScene(2);
    EXPECT_FALSE(map->m_pMask.has_value());
    EXPECT_TRUE(map->m_StaticpMask.has_value());
    EXPECT_EQ(map->m_bAlpha, nullptr);
    EXPECT_FALSE(map->IsCanWalk_Mask(30, 30, 11));
    // False means that the cell was not applied now. It is queued, and the check for (30, 30)
    // further down shows it blocked once the walk image is in.
    EXPECT_FALSE(map->AddDynamicMask(30, 30));
    // Cell (11, 11) turning true shows that the old edge grid is gone, and (21, 21) turning false
    // that the new one is in place.
    ASSERT_TRUE(FramesUntil(
        [&] { return map->m_pMask.has_value() && map->IsInEdge(11, 11) && !map->IsInEdge(21, 21); }));
    EXPECT_TRUE(map->IsCanWalk_Mask(10, 10, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(11, 11, 11));
    EXPECT_FALSE(map->IsCanWalk_Mask(20, 20, 11));
    EXPECT_FALSE(map->IsCanWalk_Mask(30, 30, 11));
    EXPECT_TRUE(map->cacheDynamicMake.empty());
    EXPECT_EQ(map->lightDir, Vector3(0, -1, 0));
}

TEST_F(GameSceneManagerLoadTest, TheGrassImageIsReadOnRequestAndReleasedAtOnce) {
    const std::string path = folder + "second_grassmask.tga";
    map->LoadGrassMask("second");
    EXPECT_EQ(map->m_bAlpha, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return map->m_bAlpha != nullptr; }));
    EXPECT_EQ(am().m_dicResInfos.count(path), 0u);
    // A grass cell is 0.64 wide: 2.02 falls in cell 3 and 2.66 in cell 4.
    EXPECT_TRUE(map->isInAlpha(3 * 0.64f + 0.1f, 4 * 0.64f + 0.1f));
    EXPECT_FALSE(map->isInAlpha(4 * 0.64f + 0.1f, 3 * 0.64f + 0.1f));
    // The walk masks are kept for their hold (and their bundle stays while held).
    map->LoadBattleScene(1);
    ASSERT_TRUE(FramesUntil([&] { return Loaded(); }));
    EXPECT_EQ(am().m_dicResInfos.count(folder + "first_walkmask.tga"), 1u);
}

TEST_F(GameSceneManagerLoadTest, AMapWithoutImagesLeavesEveryTestClosed) {
    map->LoadBattleScene(3);
    Frames(5);
    EXPECT_EQ(map->CurMapID, 3);
    EXPECT_FALSE(map->m_pMask.has_value());
    EXPECT_FALSE(map->m_EdgeMask.has_value());
    EXPECT_FALSE(map->IsCanWalk(10.0f, 10.0f, false, false, false));
    EXPECT_TRUE(map->HasBlock(10.0f, 10.0f, 11));
}

TEST_F(GameSceneManagerLoadTest, WithoutTheScriptQueryNothingAfterItRuns) {
    map->LoadBattleScene(1);
    ASSERT_TRUE(FramesUntil([&] { return Loaded(); }));
    map->SwitchMaskCache(true);
    map->AddMaskCache(Rec(0, 2, 2));
    CSharpCallLuaUtil::ClearFuncation();
    EXPECT_THROW(map->LoadBattleScene(2), LuaException);
    // The id is set before the query throws. The light, the recording switch, the records and the
    // grids come after it and keep their values from map 1.
    EXPECT_EQ(map->CurMapID, 2);
    EXPECT_EQ(map->lightDir, Vector3(0.5f, -1, 0.25f));
    EXPECT_TRUE(map->IfNeedCacheMask());
    EXPECT_EQ(map->m_vMaskCache.size(), 1u);
    EXPECT_FALSE(map->IsCanWalk_Mask(10, 10, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(20, 20, 11));
    // Further frames bring no image of map 2, since the load stopped before requesting one.
    Frames(5);
    EXPECT_TRUE(map->IsCanWalk_Mask(20, 20, 11));
}

}  // namespace

// The scripts' view of the battle map: its bound operations and its replacement slots.
#include <gtest/gtest.h>

#include "battle/GameSceneManager.h"
#include "battle/GameSceneManagerBindings.h"
#include "engine/Engine.h"
#include "lua/LuaEnv.h"
#include "lua/LuaException.h"
#include "tests/battle/GameSceneManagerTestKit.h"

namespace {

// Checks the battle map from the Lua side: scripts call its bound operations, and scripts replace
// operations that C++ then calls. SetUp binds the class, lets a script create the instance, and
// feeds walk and edge textures straight to the load callbacks, with no bundles involved. Every
// test starts from the same wall and edge cell, and compares what Lua sees with the fields of the
// C++ object.
class GameSceneManagerScriptTest : public ::testing::Test {
protected:
    LuaEnv env;
    GameSceneManager* map = nullptr;

    void SetUp() override {
        Engine::reset();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        // Binding comes first because the next chunk already names GameSceneManager. That chunk
        // asks for the instance, and the C++ line after it fetches the same object.
        GameSceneManagerBindings::Bind(env);
        env.DoString("patch = require('patch') map = GameSceneManager.Instance()");
        map = GameSceneManager::Instance();
        // A wall on rows 99 to 102 (world x 79.2 to 82.4), an edge at cell (5, 5).
        Texture2D* walk =
            MapMasks::Image("w", 512, 512, [](int, int y) { return 511 - y >= 99 && 511 - y <= 102; });
        // Pixel row 511 - 5 = 506 is grid row 5, since image rows run opposite to grid rows.
        Texture2D* edge = MapMasks::Image("e", 512, 512, [](int x, int y) { return x == 5 && y == 511 - 5; });
        map->OnBlockLoaded("w", walk);
        map->OnEdgeLoaded("e", edge);
        // The textures can go at once because the callbacks decode them into the map's own grids.
        Object::destroyImmediate(walk);
        Object::destroyImmediate(edge);
    }
    void TearDown() override {
        // These are static and outlive the map instance. One test sets the first to 100 from Lua,
        // so both are put back for the tests that follow.
        GameSceneManager::MISTSTARTINDEX = 128;
        GameSceneManager::MISTENDINDEX = 384;
        map->Destory();
        Engine::reset();
    }
    bool Eval(const char* chunk) { return env.DoStringResult<bool>(chunk); }
};

TEST_F(GameSceneManagerScriptTest, ScriptsAskTheSameTestsThroughTheBinding) {
    // Whole numbers name a cell (column, row); other numbers a world point (x, z).
    EXPECT_FALSE(Eval("return map:IsCanWalk(10, 100, false, false, false)"));
    // Swapping the numbers of the call above moves the cell to column 100, row 10, away from the
    // wall rows 99 to 102.
    EXPECT_TRUE(Eval("return map:IsCanWalk(100, 10, false, false, false)"));
    EXPECT_FALSE(Eval("return map:IsCanWalk(80.5, 10.5, false, false, false)"));
    EXPECT_TRUE(Eval("return map:IsCanWalk(10.5, 80.5, false, false, false)"));
    EXPECT_FALSE(Eval("return map:IsCanWalk(70.5, 10.5, 90.5, 10.5, false, false)"));
    EXPECT_FALSE(Eval("return map:IsInEdge(5, 5)"));
    EXPECT_TRUE(Eval("return map:HasBlock(80.5, 10.5, 11)"));
    // The end point that C++ passes by reference comes back to Lua as two extra results after the
    // flag.
    env.DoString("ok, x, z = map:DetectMaskBetweenTwoPoint(70.5, 10.5, 90.5, 10.5, false, false, false)");
    EXPECT_FALSE(Eval("return ok"));
    // The wall begins at x = 79.2, so the last walkable sample lies a little below it, and z is
    // unchanged on this level line.
    EXPECT_TRUE(Eval("return x > 78 and x < 79.2 and z == 10.5"));
    env.DoString("ok, x, z = map:DetectMaskBetweenTwoPoint(10.5, 10.5, 20.5, 30.5, false, false, false)");
    EXPECT_TRUE(Eval("return ok and x == 20.5 and z == 30.5"));

    // Records built by the scripts block and free cells; the map keeps its own copy.
    env.DoString(R"(
        local m = MaskInfo.New()
        m.uType, m.uX, m.uY = 0, 40, 41
        map:ApplyMaskCache(m)
        map:SwitchMaskCache(true)
        map:AddMaskCache(m)
        m.uType = 1)");
    // The record blocked the cell when it was applied. Changing m.uType to 1 afterwards does not
    // free it.
    EXPECT_FALSE(map->IsCanWalk_Mask(40, 41, 11));
    ASSERT_EQ(map->m_vMaskCache.size(), 1u);
    EXPECT_EQ(map->m_vMaskCache[0].uType, 0);
    EXPECT_TRUE(Eval("return map:IfNeedCacheMask()"));

    EXPECT_EQ(env.DoStringResult<int>("return GameSceneManager.CHANGEPOSTOBLOCKGRID(100)"), 125);
    EXPECT_TRUE(
        Eval("return GameSceneManager.HasFlag(4, 34) and GameSceneManager.MIST_ARRAY_INDEX(1, 2) == 514"));
    env.DoString("map:CreateViewInstance(7, 1.5, 2.5, 9, true)");
    EXPECT_EQ(map->m_mViewInstance[7].m_fLength, 9.0f);
    EXPECT_EQ(env.DoStringResult<int>("return #map:GetCollisionPixels()"), 512 * 512);
    env.DoString(
        "GameSceneManager.MISTSTARTINDEX = 100 map:SetLightDir(1, 2, 3) map:AddMapMaskBullet(4, {x = 1, y = "
        "0, z = 2})");
    // Assigning the class field in Lua writes the C++ static itself.
    EXPECT_EQ(GameSceneManager::MISTSTARTINDEX, 100);
    EXPECT_EQ(map->lightDir, Vector3(1, 2, 3));
    // A plain table with x, y and z is accepted where C++ takes a Vector3.
    EXPECT_EQ(map->mapMaskBullet[4], Vector3(1, 0, 2));
}

TEST_F(GameSceneManagerScriptTest, ReplacedOperationsAnswerForTheBuiltInOnes) {
    env.DoString(R"(
        patch.replace('GameSceneManager', 'IsCanWalk_Pos', function(self, x, z, st, tga, edge)
            return x > 100 end)
        patch.replace('GameSceneManager', 'DetectMaskBetweenTwoPoint', function(self, sx, sz, ex, ez, st, tga, edge)
            return false, ex - 1, ez - 2 end)
        seen = nil
        patch.replace('GameSceneManager', 'ApplyMaskCache', function(self, m) seen = m.uType * 1000 + m.uX end))");
    // The segment test samples through the replaced point test.
    EXPECT_TRUE(map->IsCanWalk(150.0f, 10.0f, false, false, false));
    EXPECT_FALSE(map->IsCanWalk(50.0f, 10.0f, false, false, false));
    EXPECT_TRUE(map->IsCanWalk(150.0f, 10.0f, 160.0f, 10.0f, false, false));
    // The samples run from 150 down to 90 and fail once x is no longer above 100.
    EXPECT_FALSE(map->IsCanWalk(150.0f, 10.0f, 90.0f, 10.0f, false, false));
    float ex = 10.0f, ez = 20.0f;
    EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(0.0f, 0.0f, ex, ez, false, false, false));
    // The replacement's second and third results are written back to the reference arguments: 10 -
    // 1 = 9 and 20 - 2 = 18.
    EXPECT_EQ(ex, 9.0f);
    EXPECT_EQ(ez, 18.0f);
    MaskInfo m;
    m.uType = 1;
    m.uX = 33;
    map->ApplyMaskCache(&m);
    // Type 1 and column 33 give 1 * 1000 + 33, which shows that the record's fields reach the
    // script.
    EXPECT_EQ(env.DoStringResult<int>("return seen"), 1033);

    // Restoring one operation brings its built-in test back, so x = 50 is free again and the wall
    // at 80.5 blocks.
    env.DoString("patch.restore('GameSceneManager', 'IsCanWalk_Pos')");
    EXPECT_TRUE(map->IsCanWalk(50.0f, 10.0f, false, false, false));
    EXPECT_FALSE(map->IsCanWalk(80.5f, 10.5f, false, false, false));

    // A replacement's error reaches the caller.
    env.DoString(
        "patch.replace('GameSceneManager', 'AddDynamicMask', function() error('no cells today') end)");
    EXPECT_THROW(map->AddDynamicMask(1, 1), LuaException);

    // The constructor's slot runs when the map is made.
    env.DoString("made = 0 patch.replace('GameSceneManager', '.ctor', function(self) made = made + 1 end)");
    map->Destory();
    // The pointer is fetched anew because TearDown destroys the map through it.
    map = GameSceneManager::Instance();
    EXPECT_EQ(env.DoStringResult<int>("return made"), 1);
}

TEST_F(GameSceneManagerScriptTest, CollisionPixelsAreNoneWithoutAWalkGrid) {
    EXPECT_TRUE(Eval("return #map:GetCollisionPixels() == 512 * 512"));
    map->ExitMap();
    EXPECT_TRUE(Eval("return map:GetCollisionPixels() == nil"));
    // A replacement answers for the grid, none included.
    env.DoString("patch.replace('GameSceneManager', 'GetCollisionPixels', function(self) return grid end)");
    // The global grid is not set yet, so the replacement returns nil, which C++ receives as a null
    // pointer.
    EXPECT_EQ(map->GetCollisionPixels(), nullptr);
    env.DoString("grid = {1, 0, 1}");
    ASSERT_NE(map->GetCollisionPixels(), nullptr);
    EXPECT_EQ(*map->GetCollisionPixels(), (std::vector<uint8_t>{1, 0, 1}));
}

}  // namespace

// The battle map's grids, tests, dynamic cells, recorded changes and light, with the mask images
// handed over as real engine textures.
#include "battle/GameSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Light.h"
#include "engine/SceneObject.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "resources/AssetsManager.h"
#include "tests/battle/GameSceneManagerTestKit.h"

namespace {

using MapMasks::CellOf;

// Tests the map's own logic by handing it painted textures through the load callbacks, so each
// result is there without waiting for frames. The helpers paint an image, let the map decode it
// and destroy the texture, which leaves the map to answer from its own grids. World points, grid
// cells and image pixels use different orders, and most expectations depend on converting between
// them. Each test starts with a new map instance, whose tests stay closed until both a walk and an
// edge image have been decoded.
class GameSceneManagerTest : public ::testing::Test {
protected:
    GameSceneManager* map = nullptr;

    void SetUp() override {
        Engine::reset();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
    }
    void TearDown() override {
        map->Destory();
        // Not every test creates the asset manager, so it is destroyed only when it exists, and
        // before the engine is reset.
        if (Saroq::AssetsManager::isCreate())
            Object::destroyImmediate(Saroq::AssetsManager::Instance()->sceneObject());
        Engine::reset();
    }

    // The size is a parameter so that tests can hand over images that do not cover the 512 x 512
    // grid.
    void Walk(const MapMasks::Painter& set, int w = 512, int h = 512) {
        Texture2D* t = MapMasks::Image("walk", w, h, set);
        map->OnBlockLoaded("walk", t);
        Object::destroyImmediate(t);
    }
    void Edge(const MapMasks::Painter& set, int w = 512, int h = 512) {
        Texture2D* t = MapMasks::Image("edge", w, h, set);
        map->OnEdgeLoaded("edge", t);
        Object::destroyImmediate(t);
    }
    void Grass(const MapMasks::Painter& set, int w = 512, int h = 512) {
        Texture2D* t = MapMasks::Image("grass", w, h, set);
        map->OnGrassMaskLoaded("grass", t);
        Object::destroyImmediate(t);
    }
    // A map whose walk image blocks the pixels `walk` paints and whose edge image marks `edge`.
    void Map(const MapMasks::Painter& walk, const MapMasks::Painter& edge = MapMasks::None) {
        // Both images are needed even when no edge is wanted, because without an edge grid every
        // cell counts as closed. The default edge painter marks nothing.
        Walk(walk);
        Edge(edge);
    }
    static MapMasks::Painter Pixel(MapMasks::Cell c) {
        return [c](int x, int y) { return x == c.PixelX() && y == c.PixelY(); };
    }
    // Blocks the cells of world x from x0 to x1 (inclusive) on every column: a wall across the
    // map at those rows.
    static MapMasks::Painter WallAcrossX(float x0, float x1) {
        // The bounds widen to whole cells. For 50.0 to 50.5 the rows are 62 and 63, so the wall
        // really spans world x 49.6 to 51.2.
        const int r0 = GameSceneManager::CHANGEPOSTOBLOCKGRID(x0),
                  r1 = GameSceneManager::CHANGEPOSTOBLOCKGRID(x1);
        return [r0, r1](int, int y) { return 511 - y >= r0 && 511 - y <= r1; };
    }
    // With the three flags off, this is the plain test against the walk image, dynamic cells and
    // edges.
    bool Walkable(float x, float z) { return map->IsCanWalk(x, z, false, false, false); }
};

TEST_F(GameSceneManagerTest, CellConversionsFollowSinglePrecisionArithmetic) {
    // The cell size is slightly below 0.8f, which decides the border cases: 0.8f already lies in
    // cell 1 and 409.6f in cell 512, the first one outside the grid.
    EXPECT_EQ(GameSceneManager::BLOCKGRIDSIZE, 0.79999995f);
    struct Case {
        float v;
        uint16_t cell;
    };
    // The fraction is cut toward zero, so -0.5 still gives cell 0, while -0.8 gives -1, which as a
    // 16-bit unsigned value is 65535 and thus outside the grid.
    for (const Case& c : {Case{0.8f, 1}, Case{0.7999999f, 0}, Case{409.59f, 511}, Case{409.6f, 512},
                          Case{-0.5f, 0}, Case{-0.8f, 65535}, Case{0.0f, 0}, Case{100.0f, 125}})
        EXPECT_EQ(GameSceneManager::CHANGEPOSTOBLOCKGRID(c.v), c.cell) << c.v;
    // Far outside and not a number never wrap into a cell inside the grid by undefined behaviour.
    EXPECT_EQ(GameSceneManager::CHANGEPOSTOBLOCKGRID(1e30f), 65535);
    // Not a number becomes cell 0, a valid cell, so the cell alone does not show that the input
    // was bad.
    EXPECT_EQ(GameSceneManager::CHANGEPOSTOBLOCKGRID(std::numeric_limits<float>::quiet_NaN()), 0);

    // The way back gives the centre of the cell: half a cell size for cell 0, and 511.5 cell sizes
    // for cell 511.
    EXPECT_EQ(GameSceneManager::CHANGEBLOCKGRIDTOPOS(0), 0.39999998f);
    EXPECT_EQ(GameSceneManager::CHANGEBLOCKGRIDTOPOS(511), 409.19998f);
    // Centres lie far from the cell borders, so rounding cannot push them into a neighbour and the
    // round trip is exact.
    for (int c : {0, 1, 200, 511})
        EXPECT_EQ(GameSceneManager::CHANGEPOSTOBLOCKGRID(GameSceneManager::CHANGEBLOCKGRIDTOPOS(c)), c);

    EXPECT_EQ(GameSceneManager::CHANGERANGETOBLOCKGRID(0.8f), 0);  // 1 - 0.5
    EXPECT_EQ(GameSceneManager::CHANGERANGETOBLOCKGRID(1.2f), 1);  // 1.5 - 0.5
    EXPECT_EQ(GameSceneManager::CHANGERANGETOBLOCKGRID(8.0f), 9);  // 10 - 0.5
    EXPECT_EQ(GameSceneManager::CHANGERANGETOBLOCKGRID(0.0f), 0);  // -0.5 truncates to 0
}

TEST_F(GameSceneManagerTest, AWorldPointLiesInTheSwappedAndFlippedCellOfTheImage) {
    // World z gives the column, 100 / 0.8 = 125, and world x gives the row, 1 / 0.8 = 1.25 cut to
    // 1.
    const MapMasks::Cell c = CellOf(1.0f, 100.0f);
    ASSERT_EQ(c.column, 125);
    ASSERT_EQ(c.row, 1);
    Map(Pixel(c));
    const std::vector<uint8_t>* grid = map->GetCollisionPixels();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->size(), 512u * 512u);
    EXPECT_EQ((*grid)[125 + 512 * 510], 1);
    EXPECT_EQ(std::count(grid->begin(), grid->end(), 1), 1);

    EXPECT_FALSE(Walkable(1.0f, 100.0f));
    // The cell form takes column then row, the reverse of the world form, where x comes first and
    // selects the row. The casts to uint16_t choose the cell form.
    EXPECT_FALSE(map->IsCanWalk(uint16_t(125), uint16_t(1), false, false, false));
    EXPECT_TRUE(map->HasBlock(1.0f, 100.0f, 1));
    // The neighbours in both directions are free: x moves the row, z the column.
    EXPECT_TRUE(Walkable(2.0f, 100.0f));
    EXPECT_TRUE(Walkable(1.0f, 101.0f));
    // Swapping column and row names another cell, so a mix-up of the two would show here.
    EXPECT_TRUE(map->IsCanWalk(uint16_t(1), uint16_t(125), false, false, false));
    EXPECT_FALSE(map->HasBlock(1.0f, 101.0f, 11));
    // The top image row is row 0 (world x near 0), the bottom one row 511.
    Map([](int x, int y) { return x == 3 && y == 0; });
    // Pixel row 0 is grid row 511, which world x 409.5 reaches (409.5 / 0.8 = 511.9). The column
    // is 3 for z = 2.5.
    EXPECT_FALSE(Walkable(409.5f, 3 * 0.8f + 0.1f));
    EXPECT_TRUE(Walkable(0.1f, 3 * 0.8f + 0.1f));
    // Cells outside the grid are never walkable.
    EXPECT_FALSE(Walkable(409.6f, 10.0f));
    // A z of -0.8 becomes column 65535 and is refused, while -0.5 on the next line is cut to
    // column 0 and counts as inside.
    EXPECT_FALSE(Walkable(10.0f, -0.8f));
    EXPECT_TRUE(Walkable(10.0f, -0.5f));
}

TEST_F(GameSceneManagerTest, UntilTheWalkAndEdgeImagesAreDecodedEveryTestAnswersFalse) {
    auto expectClosed = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(map->IsCanWalk_Mask(10, 10, 11));
        EXPECT_FALSE(map->IsCanWalk_Edge(10, 10));
        EXPECT_FALSE(map->IsInEdge(10, 10));
        EXPECT_FALSE(map->IsInEdge_XY(8.0f, 8.0f));
        EXPECT_FALSE(map->IsCanWalk(uint16_t(10), uint16_t(10), false, true, false));
        EXPECT_FALSE(map->IsCanWalk(8.0f, 8.0f, true, false, false));
        EXPECT_FALSE(map->IsCanWalk(8.0f, 8.0f, false, false, true));
        // HasBlock is the opposite of walkable, so a closed map reports a block everywhere.
        EXPECT_TRUE(map->HasBlock(8.0f, 8.0f, 1));
        EXPECT_FALSE(map->IsCanWalk(8.0f, 8.0f, 20.0f, 20.0f, false, false));
        float ex = 20.0f, ez = 20.0f;
        EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(8.0f, 8.0f, ex, ez, false, false, false));
        // The first sample already fails, so the end point is moved all the way back to the start.
        EXPECT_EQ(ex, 8.0f);
        EXPECT_EQ(ez, 8.0f);
    };
    expectClosed("nothing decoded");
    EXPECT_EQ(map->GetCollisionPixels(), nullptr);
    // A walk image alone opens nothing: a cell without an edge byte is treated as closed.
    Walk(MapMasks::None);
    expectClosed("walk image but never an edge image");
    Edge(MapMasks::None);
    EXPECT_TRUE(map->IsCanWalk(8.0f, 8.0f, false, false, false));
    EXPECT_TRUE(map->IsCanWalk(8.0f, 8.0f, 20.0f, 20.0f, false, false));
}

TEST_F(GameSceneManagerTest, TheThreeTestMasksAnswerAlikeAndTheEdgeOnlyModeSeesOnlyEdges) {
    const MapMasks::Cell image{10, 10}, edge{20, 20}, dynamic{30, 30}, free{40, 40};
    Map(Pixel(image), Pixel(edge));
    // True means that the cell was blocked at once, because the walk grid is already there.
    ASSERT_TRUE(map->AddDynamicMask(dynamic.column, dynamic.row));
    struct Case {
        MapMasks::Cell cell;
        bool walk;      // under every test mask
        bool edgeOnly;  // the edge-only forms
    };
    for (const Case& c : {Case{image, false, true}, Case{edge, false, false}, Case{dynamic, false, true},
                          Case{free, true, true}}) {
        const auto col = static_cast<uint16_t>(c.cell.column), row = static_cast<uint16_t>(c.cell.row);
        SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
        // These three masks all contain bit 0, the bit that makes the walk grid count.
        for (int mask : {1, 9, 11}) EXPECT_EQ(map->IsCanWalk_Mask(col, row, mask), c.walk) << mask;
        EXPECT_EQ(map->IsCanWalk(col, row, false, true, false), c.walk);
        EXPECT_EQ(map->IsCanWalk(col, row, true, false, false), c.walk);
        EXPECT_EQ(map->IsCanWalk(col, row, false, false, false), c.walk);
        // The last flag limits the test to the edge grid, so the cells blocked by the image and by
        // AddDynamicMask both pass.
        EXPECT_EQ(map->IsCanWalk(col, row, false, false, true), c.edgeOnly);
        EXPECT_EQ(map->IsCanWalk_Edge(col, row), c.edgeOnly);
        // IsInEdge returns true for a cell that is not an edge, the same answer as IsCanWalk_Edge.
        EXPECT_EQ(map->IsInEdge(col, row), c.edgeOnly);
        // The row turns back into world x and the column into world z, the reverse of the lookup.
        const float x = GameSceneManager::CHANGEBLOCKGRIDTOPOS(row),
                    z = GameSceneManager::CHANGEBLOCKGRIDTOPOS(col);
        EXPECT_EQ(map->IsInEdge_XY(x, z), c.edgeOnly);
        EXPECT_EQ(map->HasBlock(x, z, 9), !c.walk);
    }
    // A test mask without bit 0 sees neither the image nor the dynamic cells, only edges.
    EXPECT_TRUE(map->IsCanWalk_Mask(10, 10, 2));
    EXPECT_TRUE(map->IsCanWalk_Mask(30, 30, 8));
    // Even with no bit set, an edge cell is still refused.
    EXPECT_FALSE(map->IsCanWalk_Mask(20, 20, 0));
}

TEST_F(GameSceneManagerTest, DynamicCellsBeforeTheWalkImageWaitForItAndLeaveNoTraceWhenUndone) {
    EXPECT_FALSE(map->AddDynamicMask(5, 7));
    EXPECT_FALSE(map->AddDynamicMask(9, 9));
    // Taking the cell back before the image arrives removes it from the waiting set. It returns
    // false because no walk grid was changed.
    EXPECT_FALSE(map->SubDynamicMask(9, 9));
    // Waiting cells are stored as grid indexes: column 5, row 7 is 5 + 512 * (511 - 7) = 258053.
    EXPECT_EQ(map->cacheDynamicMake, (std::set<int32_t>{5 + 512 * 504}));
    // The valid range is 0 to 511 for both numbers. A cell outside it is not queued, so the set
    // keeps its one entry.
    EXPECT_FALSE(map->AddDynamicMask(512, 0));
    EXPECT_FALSE(map->AddDynamicMask(0, 512));
    EXPECT_EQ(map->cacheDynamicMake.size(), 1u);

    Map(MapMasks::None);
    EXPECT_TRUE(map->cacheDynamicMake.empty());
    EXPECT_FALSE(map->IsCanWalk_Mask(5, 7, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(9, 9, 11));
    // The image alone stays free there.
    EXPECT_EQ((*map->m_StaticpMask)[5 + 512 * 504], 0);
}

TEST_F(GameSceneManagerTest, DynamicCellsOnALoadedMapBlockAndFreeButNeverFreeAnImageCell) {
    Map(Pixel({3, 4}));
    EXPECT_TRUE(map->AddDynamicMask(6, 6));
    EXPECT_FALSE(map->IsCanWalk_Mask(6, 6, 1));
    EXPECT_TRUE(map->SubDynamicMask(6, 6));
    EXPECT_TRUE(map->IsCanWalk_Mask(6, 6, 1));
    // True says that the request reached a loaded grid, not that the cell is free now: the image
    // still blocks (3, 4).
    EXPECT_TRUE(map->SubDynamicMask(3, 4));
    EXPECT_FALSE(map->IsCanWalk_Mask(3, 4, 11));
    EXPECT_FALSE(map->AddDynamicMask(600, 6));
    EXPECT_FALSE(map->SubDynamicMask(6, 600));
    // With a walk grid present, refused cells are not put in the waiting set either.
    EXPECT_TRUE(map->cacheDynamicMake.empty());
}

TEST_F(GameSceneManagerTest, MaskRecordsApplyByTypeAndReplayInRecordingOrder) {
    Map(MapMasks::None);
    auto rec = [](uint8_t type, uint16_t x, uint16_t y) {
        MaskInfo m;
        m.uType = type;
        m.uX = x;
        m.uY = y;
        return m;
    };
    struct Case {
        uint8_t type;
        bool blockedAfter;
    };
    // Type 0 blocks and type 1 frees. Types 2 and 255 follow a block, so the cell stays blocked
    // only if they change nothing.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{0, true}, Case{2, true}, Case{255, true}}) {
        const MaskInfo m = rec(c.type, 50, 60);
        map->ApplyMaskCache(&m);
        EXPECT_EQ(!map->IsCanWalk_Mask(50, 60, 11), c.blockedAfter) << int(c.type);
    }
    // A null record is accepted and leaves the cell as it was.
    map->ApplyMaskCache(nullptr);
    EXPECT_FALSE(map->IsCanWalk_Mask(50, 60, 11));

    EXPECT_FALSE(map->IfNeedCacheMask());
    map->SwitchMaskCache(true);
    EXPECT_TRUE(map->IfNeedCacheMask());
    // Block, free, block again: the replay ends blocked only when it keeps the order.
    map->AddMaskCache(rec(0, 70, 70));
    map->AddMaskCache(rec(1, 70, 70));
    map->AddMaskCache(rec(0, 70, 70));
    map->AddMaskCache(rec(0, 71, 70));
    map->AddMaskCache(rec(1, 71, 70));
    // Cell (70, 70) goes block, free, block and ends blocked; (71, 70) goes block, free and ends
    // free.
    map->ApplyMaskCache();
    EXPECT_FALSE(map->IsCanWalk_Mask(70, 70, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(71, 70, 11));
    // Replaying keeps the records, so the same list could be applied again. ClearMaskCache is what
    // empties it.
    EXPECT_EQ(map->m_vMaskCache.size(), 5u);
    map->ClearMaskCache();
    EXPECT_TRUE(map->m_vMaskCache.empty());
}

TEST_F(GameSceneManagerTest, ASegmentIsWalkableOnlyWhenEverySampleIs) {
    Map(WallAcrossX(50.0f, 50.5f));
    struct Case {
        const char* name;
        float sx, sz, ex, ez;
        bool walk;
    };
    // The wall covers rows 62 and 63. An end at 49.5 lies in row 61 and passes, while 50.2 lies in
    // row 62 and fails. An end at 420 gives row 525, which is outside the grid.
    for (const Case& c : {
             Case{"clear", 10.0f, 10.0f, 40.0f, 30.0f, true},
             Case{"through the wall", 40.0f, 10.0f, 60.0f, 10.0f, false},
             Case{"ends at the wall", 40.0f, 10.0f, 50.2f, 10.0f, false},
             Case{"ends just before it", 40.0f, 10.0f, 49.5f, 10.0f, true},
             Case{"shorter than a hundredth", 50.2f, 10.0f, 50.205f, 10.0f, true},
             // Start and end in one blocked cell: no sample is taken at all.
             Case{"inside one blocked cell", 50.1f, 10.1f, 50.3f, 10.3f, true},
             // The aim stops at the grid's last cell, the end outside it is still the last sample.
             Case{"off the map", 400.0f, 10.0f, 420.0f, 10.0f, false},
         }) {
        // The two flags must not change any answer, so each case runs under their four
        // combinations.
        for (bool st : {false, true})
            for (bool tga : {false, true})
                EXPECT_EQ(map->IsCanWalk(c.sx, c.sz, c.ex, c.ez, st, tga), c.walk) << c.name << st << tga;
    }
}

TEST_F(GameSceneManagerTest, DetectMovesTheEndBackToTheLastWalkableSample) {
    Map(WallAcrossX(50.0f, 50.5f), Pixel(CellOf(10.0f, 100.0f)));
    float ex = 60.0f, ez = 10.0f;
    EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(40.0f, 10.0f, ex, ez, false, false, false));
    EXPECT_EQ(ez, 10.0f);
    // The centre of row 62 is 50.0, so the bound is 49.61, a hundredth past the wall's face at
    // 49.6. The end must have stopped at about that face.
    EXPECT_LT(ex,
              GameSceneManager::CHANGEBLOCKGRIDTOPOS(GameSceneManager::CHANGEPOSTOBLOCKGRID(50.0f)) - 0.39f);
    EXPECT_GT(ex, 49.0f);
    EXPECT_TRUE(Walkable(ex, ez));
    // Samples are about a hundredth apart, so a step of 0.02 past the returned end must land in
    // the wall.
    EXPECT_FALSE(Walkable(ex + 0.02f, ez));

    // A blocked first sample: the end becomes the start.
    ex = 60.0f;
    ez = 10.0f;
    // This start is about 49.59, still in free row 61 but so close to the wall at 49.6 that the
    // first sample beyond it is blocked.
    const float justBefore =
        GameSceneManager::CHANGEBLOCKGRIDTOPOS(GameSceneManager::CHANGEPOSTOBLOCKGRID(50.0f)) - 0.41f;
    EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(justBefore, 10.0f, ex, ez, true, false, false));
    EXPECT_EQ(ex, justBefore);
    EXPECT_EQ(ez, 10.0f);

    // Clear and same-cell segments leave the end as it was.
    ex = 30.0f;
    ez = 20.0f;
    EXPECT_TRUE(map->DetectMaskBetweenTwoPoint(10.0f, 10.0f, ex, ez, false, true, false));
    EXPECT_EQ(ex, 30.0f);
    ex = 50.3f;
    ez = 10.3f;
    // Start and end share a blocked cell. No sample is taken, so the answer is true and the end
    // stays as given.
    EXPECT_TRUE(map->DetectMaskBetweenTwoPoint(50.1f, 10.1f, ex, ez, false, false, false));
    EXPECT_EQ(ex, 50.3f);

    // Edge only: the wall of the walk image does not count, the edge cell does.
    ex = 60.0f;
    ez = 10.0f;
    EXPECT_TRUE(map->DetectMaskBetweenTwoPoint(40.0f, 10.0f, ex, ez, false, false, true));
    ex = 10.0f;
    ez = 110.0f;
    // The segment runs along z toward the edge cell, which begins at z = 100. The end must stop
    // below that value, with x unchanged.
    EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(10.0f, 90.0f, ex, ez, false, false, true));
    EXPECT_EQ(ex, 10.0f);
    EXPECT_LT(ez, 100.0f);
    EXPECT_GT(ez, 98.0f);
}

TEST_F(GameSceneManagerTest, DegenerateSegmentsEndWithAnAnswer) {
    Map(MapMasks::None);
    // Two points on either side of a cell border, far closer than any step direction can tell.
    float below = 0.8f;
    while (GameSceneManager::CHANGEPOSTOBLOCKGRID(below) != 0) below = std::nextafter(below, 0.0f);
    // The loop steps down one float at a time until it reaches cell 0, so below is the largest
    // value of cell 0 and above the smallest of cell 1. The two lie in different cells, which
    // rules out the same-cell shortcut.
    const float above = std::nextafter(below, 1.0f);
    ASSERT_EQ(GameSceneManager::CHANGEPOSTOBLOCKGRID(above), 1);
    float ex = above, ez = 5.0f;
    EXPECT_TRUE(map->DetectMaskBetweenTwoPoint(below, 5.0f, ex, ez, false, false, false));
    // The result must be the exact end passed in, not a value recomputed from the steps.
    EXPECT_EQ(ex, above);
    EXPECT_TRUE(map->IsCanWalk(below, 5.0f, above, 5.0f, false, false));

    // Points that are not finite are never walked toward.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float sx, sz, ex, ez;
    };
    // The cases put the bad value in the start or in the end, on either axis. Each must give false
    // and move the end to the start.
    for (const Case& c : {Case{nan, 5.0f, 10.0f, 10.0f}, Case{5.0f, 5.0f, 10.0f, nan},
                          Case{inf, 5.0f, 10.0f, 10.0f}, Case{5.0f, 5.0f, -inf, 10.0f}}) {
        EXPECT_FALSE(map->IsCanWalk(c.sx, c.sz, c.ex, c.ez, false, false));
        float x = c.ex, z = c.ez;
        EXPECT_FALSE(map->DetectMaskBetweenTwoPoint(c.sx, c.sz, x, z, false, false, false));
        // Not a number is unequal to itself, so that start value needs its own check.
        EXPECT_TRUE(x == c.sx || (std::isnan(x) && std::isnan(c.sx)));
        EXPECT_EQ(z, c.sz);
    }
}

TEST_F(GameSceneManagerTest, SmallerImagesAnswerOnlyForTheCellsTheyCover) {
    // A walk image of 512 x 8 covers rows 504 to 511 only; an edge image of 8 x 8 covers the
    // first 64 bytes of the walk layout.
    Walk(MapMasks::None, 512, 8);
    Edge(MapMasks::None, 8, 8);
    EXPECT_TRUE(map->IsCanWalk_Mask(3, 511, 11));
    EXPECT_FALSE(map->IsCanWalk_Mask(3, 503, 11));
    // Column 100 on row 511 is index 100. The walk grid has it, but the edge grid ends after 64
    // bytes.
    EXPECT_FALSE(map->IsCanWalk_Mask(100, 511, 11));  // beyond the edge array
    EXPECT_FALSE(map->IsInEdge(100, 511));
    // Row 0 would be the last line of a full grid, which this image lacks. The cell is refused
    // although its numbers are within 0 to 511.
    EXPECT_FALSE(map->AddDynamicMask(3, 0));
    EXPECT_TRUE(map->AddDynamicMask(3, 511));
    EXPECT_FALSE(map->IsCanWalk_Mask(3, 511, 11));
}

TEST_F(GameSceneManagerTest, AFailedImageLeavesTheGridsAsTheyWere) {
    Map(Pixel({1, 1}), Pixel({2, 2}));
    // The three bad inputs are no object, an object of the wrong type and a texture without
    // pixels.
    auto* text = new TextAsset("walk", "not an image");
    auto* undecoded = new Texture2D("walk", 512, 512);  // no pixels
    for (Object* bad :
         {static_cast<Object*>(nullptr), static_cast<Object*>(text), static_cast<Object*>(undecoded)}) {
        map->OnBlockLoaded("walk", bad);
        map->OnEdgeLoaded("edge", bad);
        map->OnGrassMaskLoaded("grass", bad);
    }
    Object::destroyImmediate(text);
    Object::destroyImmediate(undecoded);
    // The cells from the first images still block, so a failed load neither clears nor opens the
    // grids.
    EXPECT_FALSE(map->IsCanWalk_Mask(1, 1, 11));
    EXPECT_FALSE(map->IsCanWalk_Mask(2, 2, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(3, 3, 11));
    EXPECT_EQ(map->m_bAlpha, nullptr);
}

TEST_F(GameSceneManagerTest, GrassCellsFollowThePixelOrderWithoutSwap) {
    EXPECT_FALSE(map->isInAlpha(0, 0));
    Grass([](int x, int y) { return (x == 10 && y == 20) || (x == 0 && y == 0) || (x == 511 && y == 511); });
    // World x 6.7 / 0.64 falls in cell 10 and z 13.1 / 0.64 in cell 20. They name the pixel
    // directly, with no swap of axes and no flip of rows.
    EXPECT_TRUE(map->isInAlpha(10 * 0.64f + 0.3f, 20 * 0.64f + 0.3f));
    EXPECT_FALSE(map->isInAlpha(20 * 0.64f + 0.3f, 10 * 0.64f + 0.3f));
    // The casts to int32_t choose the cell form over the one that takes world positions.
    EXPECT_TRUE(map->isInAlpha(int32_t(10), int32_t(20)));
    EXPECT_FALSE(map->isInAlpha(int32_t(20), int32_t(10)));
    EXPECT_TRUE(map->isInAlpha(int32_t(511), int32_t(511)));
    EXPECT_FALSE(map->isInAlpha(int32_t(512), int32_t(511)));
    EXPECT_FALSE(map->isInAlpha(int32_t(-1), int32_t(0)));
    // Truncation toward zero: a little below 0 is still cell 0.
    EXPECT_TRUE(map->isInAlpha(-0.5f, 0.1f));
    // -0.7 / 0.64 is below -1 and gives cell -1, outside the grid. On the far side the grid ends
    // at 512 * 0.64 = 327.68, so 327.7 is outside too.
    EXPECT_FALSE(map->isInAlpha(-0.7f, 0.1f));
    EXPECT_FALSE(map->isInAlpha(327.7f, 0.1f));

    // An image of another width is read in pixel order: cell (i, j) is pixel i x 512 + j.
    Grass([](int x, int y) { return (x == 12 && y == 0) || (x == 12 && y == 5) || (x == 99 && y == 99); },
          100, 100);
    EXPECT_TRUE(map->isInAlpha(int32_t(12), int32_t(0)));     // pixel 12
    EXPECT_TRUE(map->isInAlpha(int32_t(0), int32_t(1)));      // pixel 512 = (12, 5)
    // The pixel read is the first number plus 512 times the second: 271 + 512 * 19 = 9999, the
    // last of 100 x 100 pixels. One cell further is pixel 10000, which does not exist.
    EXPECT_TRUE(map->isInAlpha(int32_t(271), int32_t(19)));   // pixel 9999, the last one
    EXPECT_FALSE(map->isInAlpha(int32_t(272), int32_t(19)));  // beyond the image
}

TEST_F(GameSceneManagerTest, LeavingTheMapDropsAllButTheEdgeGrid) {
    Map(MapMasks::None, Pixel({4, 4}));
    Grass([](int, int) { return true; });
    // A light is bound first so that ExitMap has something to drop.
    SceneObject* lightObj = SceneObject::create("Directional Light_main");
    lightObj->add<Light>();
    map->OnLoadMapFinish();
    ASSERT_NE(map->GetLight(), nullptr);
    map->ExitMap();
    EXPECT_FALSE(map->m_pMask.has_value());
    EXPECT_FALSE(map->m_StaticpMask.has_value());
    EXPECT_EQ(map->m_bAlpha, nullptr);
    EXPECT_TRUE(map->m_EdgeMask.has_value());
    EXPECT_EQ(map->GetLight(), nullptr);
    EXPECT_FALSE(map->IsInitLight);
    // The edge grid is still there, but without a walk grid the cell is closed.
    EXPECT_FALSE(map->IsCanWalk_Mask(3, 3, 11));
    // Cells that came early are forgotten too.
    map->AddDynamicMask(8, 8);
    // The map has no walk grid now, so the cell above went into the waiting set, and a second exit
    // must empty it.
    map->ExitMap();
    EXPECT_TRUE(map->cacheDynamicMake.empty());
    // The next map's walk image meets the old edge grid until its own edge image comes.
    Walk(MapMasks::None);
    // Cell (4, 4) is free in the new walk image and is refused because of the edge grid kept from
    // the previous map.
    EXPECT_FALSE(map->IsCanWalk_Mask(4, 4, 11));
    EXPECT_TRUE(map->IsCanWalk_Mask(3, 3, 11));
}

TEST_F(GameSceneManagerTest, TheMainLightIsBoundByNameOnceTheMapSceneHasLoaded) {
    map->OnLoadMapFinish();
    EXPECT_EQ(map->GetLight(), nullptr);
    SceneObject* bare = SceneObject::create("Directional Light_main");
    map->OnLoadMapFinish();
    // An object with the right name but no Light component does not count as bound. IsInitLight
    // stays false, so a later call can still find the light.
    EXPECT_EQ(map->GetLight(), nullptr);
    EXPECT_FALSE(map->IsInitLight);
    Light* light = bare->add<Light>();
    bare->transform()->setEulerAngles(Vector3(50, 90, 0));
    map->OnLoadMapFinish();
    EXPECT_EQ(map->GetLight(), light);
    EXPECT_TRUE(map->IsInitLight);
    // The light shines along its object's forward axis, so the turn set above must show in its
    // direction.
    EXPECT_NEAR(map->GetLight()->direction().x, bare->transform()->forward().x, 1e-6f);
    // Bound once: another call keeps it; the reload of the map rebinds.
    Object::destroyImmediate(bare);
    SceneObject* second = SceneObject::create("Directional Light_main");
    Light* other = second->add<Light>();
    // IsInitLight is still true after the light is destroyed, so this call does not search again
    // and the second light is not picked up.
    map->InitGameLight();
    EXPECT_EQ(map->GetLight(), nullptr);  // the destroyed light reads null
    EXPECT_TRUE(map->IsInitLight);
    // Finishing a map load searches again even though IsInitLight is set, and so finds the new
    // light.
    map->OnLoadMapFinish();
    EXPECT_EQ(map->GetLight(), other);
    map->ClearLight();
    EXPECT_EQ(map->GetLight(), nullptr);
    EXPECT_FALSE(map->IsInitLight);

    map->SetLightDir(0.5f, -1.0f, 0.25f);
    EXPECT_EQ(map->lightDir, Vector3(0.5f, -1.0f, 0.25f));
}

TEST_F(GameSceneManagerTest, MaskBulletsAreKeptById) {
    map->AddMapMaskBullet(7, Vector3(1, 2, 3));
    // A second bullet under the same id replaces the first, which is why the size below is 2 and
    // not 3.
    map->AddMapMaskBullet(7, Vector3(4, 5, 6));
    map->AddMapMaskBullet(8, Vector3(0, 0, 1));
    EXPECT_EQ(map->mapMaskBullet.size(), 2u);
    EXPECT_EQ(map->mapMaskBullet[7], Vector3(4, 5, 6));
    map->RemoveMapMaskBullet(7);
    // Removing an id that was not added is accepted and does nothing.
    map->RemoveMapMaskBullet(99);
    EXPECT_EQ(map->mapMaskBullet.count(7), 0u);
    map->ClearMapMaskBullet();
    EXPECT_TRUE(map->mapMaskBullet.empty());
}

}  // namespace

// Registration, cells, ids, battle start and end, moves and the immediate view tests of the culling
// grid.
#include <cmath>
#include <limits>

#include "core/ClassObjPool.h"
#include "tests/effects/DynamicCullingFixture.h"

namespace {

TEST_F(DynamicCullingTest, PositionsMapToClampedCellsAndWidenTheExtent) {
    grid().EnterBattle();
    struct Case {
        float x, z;
        int cellx, cellz;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.0f, 0, 0},    {9.99f, 10.0f, 0, 1}, {125.0f, 75.0f, 12, 7}, {499.9f, 500.0f, 49, 49},
        {-5.0f, -15.0f, 0, 0}, {-9.99f, 3.0f, 0, 0}, {1e30f, -1e30f, 49, 0}, {nan, 250.0f, 0, 25},
    };
    for (const Case& c : cases) {
        CulledObject o({c.x, 3.0f, c.z});
        uint32_t id = grid().AddCuller(&o);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(Record(id)->xindex, c.cellx) << c.x;
        EXPECT_EQ(Record(id)->zindex, c.cellz) << c.z;
        grid().RemoveCuller(id);
    }
    EXPECT_EQ(DynamicCullingSystem::CellKey(12, 7), 1207);
    EXPECT_FLOAT_EQ(grid().minx, -9.99f);
    EXPECT_FLOAT_EQ(grid().minz, -1e30f);
    EXPECT_FLOAT_EQ(grid().maxx, 1e30f);
    EXPECT_FLOAT_EQ(grid().maxz, 500.0f);
}

TEST_F(DynamicCullingTest, OutsideABattleNothingRegistersOrChanges) {
    CulledObject o(CellCentre(3, 3));
    EXPECT_EQ(grid().AddCuller(&o), 0u);  // before the first battle
    EXPECT_TRUE(grid().cullersgroup.empty());

    grid().EnterBattle();
    uint32_t id = grid().AddCuller(&o);
    ASSERT_EQ(id, 1u);
    grid().ExitBattle();

    EXPECT_TRUE(grid().cullers.empty());
    EXPECT_TRUE(grid().cullersgroup.empty());
    EXPECT_FALSE(grid().bfighting);
    o.calls.clear();
    EXPECT_EQ(grid().AddCuller(&o), 0u);
    o.pos = CellCentre(30, 30);
    grid().UpdateDynamicCulling(id);
    grid().RemoveCuller(id);
    LookDownAtCell(3, 3);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(grid().lastxindex, -1);

    // A new battle starts the ids at 1 again.
    grid().EnterBattle();
    EXPECT_EQ(grid().AddCuller(&o), 1u);
}

TEST_F(DynamicCullingTest, EnterBattleBuildsTheFixedGrid) {
    grid().maxx = 3.0f;
    grid().EnterBattle();
    EXPECT_EQ(grid().maxxindex, 50);
    EXPECT_EQ(grid().maxzindex, 50);
    EXPECT_EQ(grid().cullersgroup.size(), 2500u);
    EXPECT_FLOAT_EQ(grid().maxx, 500.0f);
    EXPECT_TRUE(grid().bfighting);
    // Groups are created with the first record of a cell.
    EXPECT_EQ(grid().GetCullerGroup(4, 9), nullptr);
    CulledObject o(CellCentre(4, 9));
    grid().AddCuller(&o);
    ASSERT_NE(grid().GetCullerGroup(4, 9), nullptr);
    EXPECT_EQ(GroupSize(4, 9), 1u);
}

TEST_F(DynamicCullingTest, IdsAreReusedAfterRemovalAndUnknownIdsAreIgnored) {
    grid().EnterBattle();
    CulledObject a(CellCentre(1, 1)), b(CellCentre(1, 1)), c(CellCentre(2, 2));
    EXPECT_EQ(grid().AddCuller(&a), 1u);
    EXPECT_EQ(grid().AddCuller(&b), 2u);
    grid().RemoveCuller(1);
    EXPECT_EQ(GroupSize(1, 1), 1u);
    EXPECT_EQ(grid().GetCullerGroup(1, 1)->group[0]->item, &b);
    grid().RemoveCuller(1);   // already gone
    grid().RemoveCuller(77);  // never given
    EXPECT_EQ(grid().cullers.size(), 1u);
    // The generator goes on upwards and comes back to freed ids after its limit.
    EXPECT_EQ(grid().AddCuller(&c), 3u);
    grid().UpdateDynamicCulling(99);
    EXPECT_EQ(c.calls.size(), 1u);
}

TEST_F(DynamicCullingTest, AddCullerReportsTheImmediateViewTest) {
    grid().EnterBattle();
    // Switch off: every object is shown at once.
    CulledObject far(CellCentre(40, 40));
    grid().AddCuller(&far);
    EXPECT_EQ(far.calls, std::vector<bool>{true});
    EXPECT_FALSE(Record(1)->isActive);

    // Switch on: the 2-cell square around the last looked-at cell decides.
    DynamicCullingSystem::SetDCSState(true);
    grid().lastxindex = 10;
    grid().lastzindex = 10;
    struct Case {
        int x, z;
        bool shown;
    };
    const Case cases[] = {{10, 10, true}, {8, 12, true}, {12, 8, true}, {13, 10, false}, {10, 7, false}};
    for (const Case& c : cases) {
        CulledObject o(CellCentre(c.x, c.z));
        uint32_t id = grid().AddCuller(&o);
        EXPECT_EQ(o.calls, std::vector<bool>{c.shown}) << c.x << "," << c.z;
        grid().RemoveCuller(id);
    }
}

TEST_F(DynamicCullingTest, ViewTestIsClippedToTheGrid) {
    grid().EnterBattle();
    EXPECT_TRUE(grid().CheckInInView(-50, 900));  // switch off
    DynamicCullingSystem::SetDCSState(true);
    struct Case {
        int lastx, lastz, x, z;
        bool inView;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},
        {0, 0, 2, 2, true},
        {0, 0, -1, 0, false},
        {49, 49, 47, 49, true},
        {49, 49, 50, 49, false},
        {-1, -1, 0, 0, true},
        {-1, -1, 1, 1, true},
        {-1, -1, 2, 0, false},
        {60, 20, 49, 20, false},
        {std::numeric_limits<int>::max(), 0, 49, 0, false},
        {std::numeric_limits<int>::min(), 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        grid().lastxindex = c.lastx;
        grid().lastzindex = c.lastz;
        EXPECT_EQ(grid().CheckInInView(c.x, c.z), c.inView) << c.lastx << " " << c.x << "," << c.z;
    }
    grid().lastxindex = 5;
    grid().lastzindex = 5;
    EXPECT_TRUE(grid().CheckPositionInView({71.0f, 90.0f, 30.0f}));
    EXPECT_FALSE(grid().CheckPositionInView({80.0f, 0.0f, 30.0f}));
    EXPECT_FALSE(grid().CheckPositionInView({-700.0f, 0.0f, 50.0f}));  // edge cell 0, off the square
    EXPECT_FLOAT_EQ(grid().minx, -700.0f);
}

TEST_F(DynamicCullingTest, MovesChangeCellsAndHideAtOnceOutOfView) {
    grid().EnterBattle();
    DynamicCullingSystem::SetDCSState(true);
    LookDownAtCell(20, 20);
    CulledObject o(CellCentre(20, 20));
    uint32_t id = grid().AddCuller(&o);
    grid().OnUpdate(0.02f);
    ASSERT_TRUE(Record(id)->isActive);
    o.calls.clear();

    // Within the cell: nothing.
    o.pos = {200.5f, 0.0f, 209.0f};
    grid().UpdateDynamicCulling(id);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(GroupSize(20, 20), 1u);

    // Into another cell of the last window: no call now, and the cell is walked again next pass.
    o.pos = CellCentre(22, 21);
    grid().UpdateDynamicCulling(id);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(GroupSize(20, 20), 0u);
    EXPECT_EQ(GroupSize(22, 21), 1u);
    EXPECT_TRUE(grid().isNewItem);
    EXPECT_EQ(grid().lastindex.size(), 24u);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(o.calls.empty());  // already shown
    EXPECT_TRUE(Record(id)->isActive);

    // Out of the last window and out of the test square: hidden at once.
    o.pos = CellCentre(30, 21);
    grid().UpdateDynamicCulling(id);
    EXPECT_EQ(o.calls, std::vector<bool>{false});
    EXPECT_FALSE(Record(id)->isActive);

    // Out of view again, but not shown: nothing more.
    o.pos = CellCentre(31, 21);
    grid().UpdateDynamicCulling(id);
    EXPECT_EQ(o.calls, std::vector<bool>{false});

    // Back into the window: shown by the next pass.
    o.pos = CellCentre(19, 19);
    grid().UpdateDynamicCulling(id);
    EXPECT_EQ(o.calls, std::vector<bool>{false});
    grid().OnUpdate(0.02f);
    EXPECT_EQ(o.calls, (std::vector<bool>{false, true}));
}

TEST_F(DynamicCullingTest, WithTheSwitchOffAMovingObjectIsNeverHiddenAtOnce) {
    grid().EnterBattle();
    LookDownAtCell(20, 20);
    CulledObject o(CellCentre(20, 20));
    uint32_t id = grid().AddCuller(&o);
    grid().OnUpdate(0.02f);
    o.calls.clear();
    o.pos = CellCentre(45, 45);
    grid().UpdateDynamicCulling(id);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_TRUE(Record(id)->isActive);
    // The window still hides it when it leaves its cell while shown.
    o.pos = CellCentre(21, 21);
    grid().UpdateDynamicCulling(id);
    LookDownAtCell(40, 40);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(o.calls, std::vector<bool>{false});
}

TEST_F(DynamicCullingTest, EnteringABattleAgainStartsAnEmptyGrid) {
    grid().EnterBattle();
    LookDownAtCell(20, 20);
    CulledObject o(CellCentre(20, 20));
    uint32_t id = grid().AddCuller(&o);
    grid().OnUpdate(0.02f);
    ASSERT_TRUE(Record(id)->isActive);

    grid().EnterBattle();  // map change without leaving the battle
    EXPECT_EQ(Record(id)->xindex, 20);
    EXPECT_EQ(GroupSize(20, 20), 0u);
    o.calls.clear();
    // The pass no longer reaches it: looking away hides nothing.
    LookDownAtCell(40, 40);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(o.calls.empty());
    EXPECT_TRUE(Record(id)->isActive);

    // Once it changes cell it is in a group again and the window handles it.
    o.pos = CellCentre(21, 20);
    grid().UpdateDynamicCulling(id);
    EXPECT_EQ(GroupSize(21, 20), 1u);
    LookDownAtCell(21, 20);
    grid().OnUpdate(0.02f);
    LookDownAtCell(40, 40);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(o.calls, std::vector<bool>{false});
    EXPECT_FALSE(Record(id)->isActive);
}

TEST_F(DynamicCullingTest, ExitBattleReleasesRecordsAndKeepsTheLastWindow) {
    grid().EnterBattle();
    LookDownAtCell(20, 20);
    CulledObject a(CellCentre(20, 20)), b(CellCentre(5, 5));
    grid().AddCuller(&a);
    grid().AddCuller(&b);
    grid().OnUpdate(0.02f);
    DynamicCuller* rec = Record(1);
    const uint32_t seqBefore = rec->usingSeq;
    a.calls.clear();
    grid().ExitBattle();
    EXPECT_TRUE(a.calls.empty());  // leaving reports nothing
    EXPECT_EQ(rec->usingSeq, 0u);  // back in its pool
    EXPECT_NE(seqBefore, 0u);
    EXPECT_EQ(rec->item, nullptr);
    EXPECT_FALSE(rec->isActive);
    EXPECT_EQ(grid().lastxindex, 20);
    EXPECT_EQ(grid().lastindex.size(), 25u);
}

TEST_F(DynamicCullingTest, AnIdForEveryObjectUntilTheGeneratorIsFull) {
    grid().EnterBattle();
    DynamicCullingSystem::SetDCSState(true);
    std::vector<CulledObject> objects(65535, CulledObject(CellCentre(40, 40)));
    for (int i = 0; i < 65534; ++i) ASSERT_EQ(grid().AddCuller(&objects[i]), uint32_t(i + 1));
    EXPECT_EQ(objects[0].calls, std::vector<bool>{false});
    // No id left: not registered, and shown since the grid can never show it later.
    EXPECT_EQ(grid().AddCuller(&objects[65534]), 0u);
    EXPECT_EQ(objects[65534].calls, std::vector<bool>{true});
    EXPECT_EQ(grid().cullers.size(), 65534u);
    EXPECT_TRUE(log.contains(LogType::Error, "no free id"));
    grid().RemoveCuller(300);
    EXPECT_EQ(grid().AddCuller(&objects[65534]), 300u);
}

TEST_F(DynamicCullingTest, NoObjectIsRejected) {
    grid().EnterBattle();
    EXPECT_EQ(grid().AddCuller(nullptr), 0u);
    EXPECT_TRUE(grid().cullers.empty());
    EXPECT_TRUE(log.contains(LogType::Error, "no object"));
}

// A pooled object: the kind of object units are.
struct PooledCulledObject : PooledClassObject, CulledObject {
    void OnInit() override { calls.clear(); }
    void OnRelease() override {}
};

TEST_F(DynamicCullingTest, AnObjectBackInItsPoolIsNeverCalled) {
    grid().EnterBattle();
    DynamicCullingSystem::SetDCSState(true);
    LookDownAtCell(20, 20);
    PooledCulledObject* o = ClassObjPool<PooledCulledObject>::Get();
    o->pos = CellCentre(20, 20);
    uint32_t id = grid().AddCuller(o);
    grid().OnUpdate(0.02f);
    ASSERT_TRUE(Record(id)->isActive);
    // Released without leaving the grid, then handed out again for something else.
    o->Release();
    PooledCulledObject* again = ClassObjPool<PooledCulledObject>::Get();
    ASSERT_EQ(again, o);
    again->pos = CellCentre(40, 40);
    grid().UpdateDynamicCulling(id);
    LookDownAtCell(45, 45);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(again->calls.empty());
    EXPECT_TRUE(log.contains(LogType::Error, "released without leaving the grid"));
    EXPECT_EQ(Record(id)->item, nullptr);
    grid().RemoveCuller(id);
    EXPECT_TRUE(grid().cullers.empty());
    again->Release();
}

}  // namespace

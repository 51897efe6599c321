// The window pass of the culling grid: where the camera rig looks, which cells are walked, what
// is shown and hidden.
#include <cmath>

#include "engine/Object.h"
#include "tests/effects/DynamicCullingFixture.h"

namespace {

TEST_F(DynamicCullingTest, WithoutACameraRigThePassDoesNothing) {
    grid().EnterBattle();
    CulledObject o(CellCentre(0, 0));
    grid().AddCuller(&o);
    grid().OnUpdate(0.02f);
    grid().RefreshImmediately();
    EXPECT_EQ(grid().lastxindex, -1);
    EXPECT_TRUE(grid().lastindex.empty());
    EXPECT_FALSE(grid().GetCullerGroup(0, 0)->group[0]->isActive);

    // A rig that is destroyed reads as absent again.
    LookDownAtCell(0, 0);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastxindex, 0);
    Object::destroyImmediate(BattleCGameInterfaceManager::cameraParentObj.get());
    grid().isNewItem = true;
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(grid().isNewItem);
}

TEST_F(DynamicCullingTest, TheLookedAtPointFollowsTheRigsHeightAndForward) {
    grid().EnterBattle();
    SceneObject* rig = MakeRig();
    struct Case {
        Vector3 pos;
        Vector3 euler;
        int lx, lz;
    };
    const Case cases[] = {
        {{125.0f, 20.0f, 75.0f}, {90.0f, 0.0f, 0.0f}, 12, 7},  // straight down
        // Pitched 45 degrees toward +z: d = 10 * tan 45 = 10 along the whole forward vector, so the
        // point lies 7.07 ahead, not 10.
        {{100.0f, 10.0f, 100.0f}, {45.0f, 0.0f, 0.0f}, 10, 10},
        {{100.0f, 10.0f, 103.0f}, {45.0f, 0.0f, 0.0f}, 10, 11},
        // Yawed toward +x.
        {{100.0f, 10.0f, 100.0f}, {45.0f, 90.0f, 0.0f}, 10, 10},
        {{103.0f, 10.0f, 100.0f}, {45.0f, 90.0f, 0.0f}, 11, 10},
        // Off the map: the looked-at cell is not clamped (truncation toward zero).
        {{-95.0f, 10.0f, 5.0f}, {90.0f, 0.0f, 0.0f}, -9, 0},
        {{5.0f, 10.0f, 995.0f}, {90.0f, 0.0f, 0.0f}, 0, 99},
    };
    for (const Case& c : cases) {
        rig->transform()->setPosition(c.pos);
        rig->transform()->setEulerAngles(c.euler);
        grid().RefreshImmediately();
        EXPECT_EQ(grid().lastxindex, c.lx) << c.pos.x << "," << c.pos.z << " pitch " << c.euler.x;
        EXPECT_EQ(grid().lastzindex, c.lz) << c.pos.x << "," << c.pos.z << " pitch " << c.euler.x;
    }
}

TEST_F(DynamicCullingTest, AHorizontalOrUpwardRigNeverBreaksThePass) {
    grid().EnterBattle();
    SceneObject* rig = MakeRig();
    CulledObject o(CellCentre(10, 10));
    grid().AddCuller(&o);
    for (float pitch : {0.0f, -30.0f, -90.0f, 0.001f}) {
        rig->transform()->setPosition({105.0f, 30.0f, 105.0f});
        rig->transform()->setEulerAngles({pitch, 0.0f, 0.0f});
        grid().RefreshImmediately();
        // Whatever the point, the window stays inside the grid.
        for (int key : grid().lastindex) {
            EXPECT_GE(key / 100, 0);
            EXPECT_LT(key / 100, 50);
            EXPECT_LT(key % 100, 50);
        }
    }
    rig->transform()->setPosition({105.0f, std::nanf(""), 105.0f});
    grid().RefreshImmediately();
}

TEST_F(DynamicCullingTest, TheWindowShowsEnteringCellsAndHidesLeavingOnes) {
    grid().EnterBattle();
    CulledObject centre(CellCentre(20, 20)), corner(CellCentre(22, 18)), outside(CellCentre(23, 20)),
        farAway(CellCentre(40, 40));
    for (CulledObject* o : {&centre, &corner, &outside, &farAway}) {
        grid().AddCuller(o);
        o->calls.clear();
    }
    LookDownAtCell(20, 20);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(centre.calls, std::vector<bool>{true});
    EXPECT_EQ(corner.calls, std::vector<bool>{true});
    EXPECT_TRUE(outside.calls.empty());
    EXPECT_TRUE(farAway.calls.empty());
    // The window's keys in walk order: x outer, z inner.
    ASSERT_EQ(grid().lastindex.size(), 25u);
    EXPECT_EQ(grid().lastindex.front(), 1818);
    EXPECT_EQ(grid().lastindex[1], 1819);
    EXPECT_EQ(grid().lastindex.back(), 2222);

    // Same cell: no walk at all.
    grid().OnUpdate(0.02f);
    EXPECT_EQ(centre.calls.size(), 1u);

    // One cell along x: column 18 leaves, column 23 enters; cells staying are not walked.
    LookDownAtCell(21, 20);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(outside.calls, std::vector<bool>{true});
    EXPECT_EQ(centre.calls, std::vector<bool>{true});
    EXPECT_EQ(corner.calls, std::vector<bool>{true});

    LookDownAtCell(40, 40);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(centre.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(outside.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(farAway.calls, std::vector<bool>{true});
}

TEST_F(DynamicCullingTest, WindowIsClippedAtTheMapEdgeAndMayBeEmpty) {
    grid().EnterBattle();
    CulledObject edge(CellCentre(0, 49)), inner(CellCentre(2, 47));
    grid().AddCuller(&edge);
    grid().AddCuller(&inner);
    LookDownAtCell(0, 49);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastindex.size(), 9u);  // 3 x 3 left of the corner
    EXPECT_EQ(edge.calls, (std::vector<bool>{true, true}));
    EXPECT_EQ(inner.calls, (std::vector<bool>{true, true}));

    // Looking at a point off the map: no cell of the grid is in the window, all are hidden.
    SceneObject* rig = BattleCGameInterfaceManager::cameraParentObj.get();
    rig->transform()->setPosition({-200.0f, 10.0f, 490.0f});
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastxindex, -20);
    EXPECT_TRUE(grid().lastindex.empty());
    EXPECT_EQ(edge.calls.back(), false);
    EXPECT_EQ(inner.calls.back(), false);
}

TEST_F(DynamicCullingTest, AStillCameraWalksOnlyTheCellOfANewObject) {
    grid().EnterBattle();
    DynamicCullingSystem::SetDCSState(true);
    LookDownAtCell(20, 20);
    CulledObject first(CellCentre(21, 21));
    uint32_t firstId = grid().AddCuller(&first);
    grid().OnUpdate(0.02f);
    ASSERT_TRUE(Record(firstId)->isActive);
    // Marked hidden behind the grid's back: only a walk of its cell would show it again.
    Record(firstId)->isActive = false;
    first.calls.clear();

    CulledObject added(CellCentre(19, 20));
    uint32_t id = grid().AddCuller(&added);
    EXPECT_EQ(added.calls, std::vector<bool>{true});  // in the 2-cell test square
    EXPECT_FALSE(Record(id)->isActive);
    EXPECT_TRUE(grid().isNewItem);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(Record(id)->isActive);
    EXPECT_EQ(added.calls, (std::vector<bool>{true, true}));
    EXPECT_TRUE(first.calls.empty());
    EXPECT_FALSE(grid().isNewItem);
    EXPECT_EQ(grid().lastindex.size(), 25u);
}

TEST_F(DynamicCullingTest, AHighCameraWidensTheWindowButNotTheViewTest) {
    grid().EnterBattle();
    DynamicCullingSystem::SetDCSState(true);
    LookDownAtCell(20, 20, 30.0f);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastindex.size(), 81u);

    // 3 and 4 cells away: hidden by the 2-cell test, shown by the next pass.
    CulledObject three(CellCentre(23, 20)), four(CellCentre(16, 24)), five(CellCentre(25, 20));
    grid().AddCuller(&three);
    grid().AddCuller(&four);
    grid().AddCuller(&five);
    EXPECT_EQ(three.calls, std::vector<bool>{false});
    EXPECT_EQ(four.calls, std::vector<bool>{false});
    grid().OnUpdate(0.02f);
    EXPECT_EQ(three.calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(four.calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(five.calls, std::vector<bool>{false});

    // A shown object moving within the wide window, outside the test square, stays shown.
    three.pos = CellCentre(24, 21);
    grid().UpdateDynamicCulling(1);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(three.calls, (std::vector<bool>{false, true}));

    // The limit is a setting; exactly at it the window is narrow.
    grid().SetLimitY(40.0f);
    LookDownAtCell(21, 20, 40.0f);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastindex.size(), 25u);
    EXPECT_EQ(three.calls.back(), false);
}

TEST_F(DynamicCullingTest, AHeightChangeAloneStartsNoPass) {
    grid().EnterBattle();
    LookDownAtCell(20, 20, 10.0f);
    grid().OnUpdate(0.02f);
    ASSERT_EQ(grid().lastindex.size(), 25u);
    LookDownAtCell(20, 20, 30.0f);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastindex.size(), 25u);
    LookDownAtCell(21, 20, 30.0f);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(grid().lastindex.size(), 81u);
}

TEST_F(DynamicCullingTest, AnObjectMovedIntoTheWindowIsHiddenWhenTheWindowLeavesFirst) {
    grid().EnterBattle();
    LookDownAtCell(20, 20);
    CulledObject o(CellCentre(20, 20));
    uint32_t id = grid().AddCuller(&o);
    grid().OnUpdate(0.02f);
    ASSERT_TRUE(Record(id)->isActive);
    // It moves to another cell of the window, and in the same frame the camera moves far away.
    o.pos = CellCentre(21, 21);
    grid().UpdateDynamicCulling(id);
    LookDownAtCell(40, 40);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(o.calls, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(Record(id)->isActive);
    // Coming back shows it again.
    LookDownAtCell(21, 21);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(o.calls.back(), true);
}

TEST_F(DynamicCullingTest, ObjectsMayChangeTheGridFromTheirOwnCalls) {
    grid().EnterBattle();
    LookDownAtCell(20, 20);
    CulledObject a(CellCentre(20, 20)), b(CellCentre(20, 20)), c(CellCentre(20, 20));
    CulledObject spawned(CellCentre(19, 19));  // a cell the pass has walked before
    uint32_t ida = grid().AddCuller(&a);
    uint32_t idb = grid().AddCuller(&b);
    uint32_t idc = grid().AddCuller(&c);
    uint32_t idSpawned = 0;
    // Shown: a removes b, moves c out of the cell, registers a new object in a window cell and
    // asks for a refresh; hidden: a removes itself.
    a.onVisible = [&](bool visible) {
        if (visible) {
            grid().RemoveCuller(idb);
            c.pos = CellCentre(45, 45);
            grid().UpdateDynamicCulling(idc);
            idSpawned = grid().AddCuller(&spawned);
            grid().RefreshImmediately();
        } else {
            grid().RemoveCuller(ida);
        }
    };
    b.calls.clear();
    c.calls.clear();
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(b.calls.empty());
    EXPECT_TRUE(c.calls.empty());
    ASSERT_NE(idSpawned, 0u);
    EXPECT_EQ(GroupSize(20, 20), 1u);
    EXPECT_EQ(GroupSize(45, 45), 1u);
    EXPECT_EQ(grid().lastindex.size(), 24u);  // the new object's cell is walked by the next pass
    EXPECT_TRUE(grid().isNewItem);
    EXPECT_FALSE(Record(idSpawned)->isActive);
    grid().OnUpdate(0.02f);
    EXPECT_TRUE(Record(idSpawned)->isActive);
    EXPECT_EQ(grid().lastindex.size(), 25u);

    LookDownAtCell(40, 30);
    grid().OnUpdate(0.02f);
    EXPECT_EQ(Record(ida), nullptr);
    EXPECT_EQ(GroupSize(20, 20), 0u);
    EXPECT_EQ(spawned.calls.back(), false);
}

TEST_F(DynamicCullingTest, TheFrameHubDrivesThePass) {
    grid().EnterBattle();
    LookDownAtCell(7, 8);
    CulledObject o(CellCentre(7, 8));
    grid().AddCuller(&o);
    grid().Update(0.0f);  // a paused frame updates with 0
    EXPECT_EQ(grid().lastxindex, 7);
    EXPECT_EQ(grid().lastzindex, 8);
    EXPECT_EQ(o.calls, (std::vector<bool>{true, true}));
}

}  // namespace

// The test-scene walk grid: nodes placed around the component, obstacles by layer, the nearest node
// to a point and the neighbours of a node.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/FindPath.h"
#include "effects/GrassMaskTest.h"
#include "effects/GridBase.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

class TestSceneComponents : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }

    // A 51.2 x 51.2 grid of 0.1 nodes whose obstacles are on layer 3, started by one frame.
    GridBase* MakeGrid(const Vector3& at) {
        SceneObject* o = SceneObject::create("grid");
        o->transform()->setPosition(at);
        GridBase* g = o->add<GridBase>();
        g->m_GridSize = Vector2(51.2f, 51.2f);
        g->m_NodeRadius = 0.05f;
        g->m_Layer = 1 << 3;
        FrameLoop::step(0.02f);
        return g;
    }
    static void Obstacle(const Vector3& at, int layer) {
        SceneObject* o = SceneObject::create("rock");
        o->setLayer(layer);
        o->transform()->setPosition(at);
        o->add<BoxCollider>()->setSize(Vector3(0.02f, 0.02f, 0.02f));
    }
};

TEST_F(TestSceneComponents, GridNodesSitAroundTheComponentAndSeeObstaclesOfItsLayers) {
    // Obstacles placed where nodes (100, 200) and (300, 40) will lie; only the first is on a
    // layer of the mask.
    const Vector3 origin(10, 2, 0);
    auto nodeAt = [&](int x, int y) {
        return Vector3(origin.x - 25.6f + 0.1f * x + 0.05f, origin.y, origin.z - 25.6f + 0.1f * y + 0.05f);
    };
    Obstacle(nodeAt(100, 200), 3);
    Obstacle(nodeAt(300, 40), 4);
    GridBase* g = MakeGrid(origin);
    EXPECT_EQ(g->m_GridCountX, 512);
    EXPECT_EQ(g->m_GridCountY, 512);
    EXPECT_FLOAT_EQ(g->m_NodeDiameter, 0.1f);

    Node* n = g->At(100, 200);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->m_CanWalk);
    EXPECT_EQ(n->m_GridX, 100);
    EXPECT_EQ(n->m_GridY, 200);
    EXPECT_NEAR(n->m_WorldPos.x, nodeAt(100, 200).x, 1e-4);
    EXPECT_NEAR(n->m_WorldPos.z, nodeAt(100, 200).z, 1e-4);
    EXPECT_EQ(n->m_WorldPos.y, 2);
    EXPECT_TRUE(g->At(300, 40)->m_CanWalk);  // layer 4 is not an obstacle layer
    EXPECT_TRUE(g->At(101, 200)->m_CanWalk);
    int blocked = 0;
    for (int x = 0; x < 512; ++x)
        for (int y = 0; y < 512; ++y) blocked += g->At(x, y)->m_CanWalk ? 0 : 1;
    EXPECT_EQ(blocked, 1);
}

TEST_F(TestSceneComponents, NearestNodeClampsToTheEdgeAndRoundsHalfToEven) {
    GridBase* g = MakeGrid(Vector3(0, 0, 0));
    struct Case {
        Vector3 point;
        int x, y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0, 0, 0}, 256, 256},  // 0.5 * 511 = 255.5 rounds to the even 256
        {{-25.6f, 0, -25.6f}, 0, 0},  {{25.6f, 9, 25.6f}, 511, 511},
        {{1000, 0, -1000}, 511, 0},  // beyond the grid: the nearest edge node
        {{-1e30f, 0, 1e30f}, 0, 511}, {{nan, 0, 0}, 0, 256},
    };
    for (const Case& c : cases) {
        Node* n = g->GetFromPosition(c.point);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->m_GridX, c.x) << c.point.x;
        EXPECT_EQ(n->m_GridY, c.y) << c.point.z;
    }
}

TEST_F(TestSceneComponents, NearestNodeIgnoresTheComponentsOwnPosition) {
    GridBase* g = MakeGrid(Vector3(10, 0, 0));
    // The node at world x = 10 + ... is looked up as if the grid were centred on the origin.
    Node* centre = g->At(256, 256);
    Node* found = g->GetFromPosition(centre->m_WorldPos);
    EXPECT_NE(found, centre);
    EXPECT_EQ(found->m_GridX, 256 + 100);
}

TEST_F(TestSceneComponents, NeighboursStayInsideTheGridInWalkOrder) {
    GridBase* g = MakeGrid(Vector3(0, 0, 0));
    struct Case {
        int x, y;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {0, 0, {{0, 1}, {1, 0}, {1, 1}}},
        {511, 511, {{510, 510}, {510, 511}, {511, 510}}},
        {5, 0, {{4, 0}, {4, 1}, {5, 1}, {6, 0}, {6, 1}}},
        {3, 3, {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 4}, {4, 2}, {4, 3}, {4, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got;
        for (Node* n : g->GetNeighor(*g->At(c.x, c.y))) got.emplace_back(n->m_GridX, n->m_GridY);
        EXPECT_EQ(got, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(TestSceneComponents, NodeCostAndComponentsBeforeTheyRun) {
    Node n(true, Vector3(1, 2, 3), 4, 5);
    n.m_gCost = 14;
    n.m_hCost = 30;
    EXPECT_EQ(n.FCost(), 44);
    EXPECT_EQ(n.m_Parent, nullptr);

    SceneObject* o = SceneObject::create("grid");
    GridBase* g = o->add<GridBase>();
    EXPECT_EQ(g->GetFromPosition(Vector3(0, 0, 0)), nullptr);  // no grid before its first frame
    EXPECT_TRUE(g->m_Path.empty());
    o->add<FindPath>();
    GrassMaskTest* holder = o->add<GrassMaskTest>();
    EXPECT_FALSE(holder->manager);
    FrameLoop::step(0.02f);
    EXPECT_NE(o->getByTypeName("FindPath"), nullptr);
}

}  // namespace

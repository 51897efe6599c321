// Meshes rebuilt from the caller's arrays by copy: the same checks as the setters, the caller
// keeps its arrays, and a mesh cleared and refilled to the same size keeps its storage.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Mesh.h"
#include "tests/engine/EngineFixture.h"

namespace {

class MeshAssignTest : public EngineTest {};

TEST_F(MeshAssignTest, CopiesCheckedDataAndKeepsStorageAcrossClears) {
    Mesh m("strip");
    std::vector<Vector3> v{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    std::vector<Color> c(4, Color::red());
    std::vector<Vector2> uv{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    std::vector<int32_t> tri{0, 1, 3, 0, 3, 2};
    ASSERT_TRUE(m.assignVertices(v));
    ASSERT_TRUE(m.assignColors(c));
    ASSERT_TRUE(m.assignUV(0, uv));
    ASSERT_TRUE(m.assignTriangles(tri));
    EXPECT_EQ(v.size(), 4u);  // the caller's arrays stay
    EXPECT_EQ(m.vertices()[3], (Vector3{1, 1, 0}));
    EXPECT_EQ(m.colors()[2], Color::red());
    EXPECT_EQ(m.uv(0)[1], Vector2(0, 1));
    EXPECT_EQ(m.triangles(0), tri);
    EXPECT_FLOAT_EQ(m.largestCoordinate(), 1.0f);

    const Vector3* storage = m.vertices().data();
    const int32_t* triStorage = m.triangles(0).data();
    m.clear();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_TRUE(m.triangles(0).empty());
    ASSERT_TRUE(m.assignVertices(v));
    ASSERT_TRUE(m.assignTriangles(tri));
    EXPECT_EQ(m.vertices().data(), storage);
    EXPECT_EQ(m.triangles(0).data(), triStorage);

    // Fewer vertices than the triangles index, a new vertex count dropping the old attributes.
    std::vector<Vector3> two{{0, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(m.assignVertices(two));
    EXPECT_EQ(m.vertexCount(), 4);
    m.clear();
    ASSERT_TRUE(m.assignVertices(v));
    ASSERT_TRUE(m.assignColors(c));
    ASSERT_TRUE(m.assignVertices(two));
    EXPECT_TRUE(m.colors().empty());
}

TEST_F(MeshAssignTest, RefusesWhatTheSettersRefuse) {
    LogCapture log;
    Mesh m("bad");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vector3> v{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(m.assignVertices(v));
    std::vector<Vector3> broken{{0, 0, 0}, {nan, 0, 0}};
    EXPECT_FALSE(m.assignVertices(broken));
    EXPECT_EQ(m.vertexCount(), 3);
    EXPECT_FALSE(m.assignColors(std::vector<Color>(2)));
    EXPECT_FALSE(m.assignUV(0, std::vector<Vector2>(4)));
    EXPECT_FALSE(m.assignUV(4, std::vector<Vector2>(3)));
    EXPECT_FALSE(m.assignTriangles(std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(m.assignTriangles(std::vector<int32_t>{0, 1, 3}));
    EXPECT_FALSE(m.assignTriangles(std::vector<int32_t>{0, 1, 2}, -1));
    EXPECT_TRUE(m.colors().empty());
    EXPECT_TRUE(m.triangles(0).empty());
    EXPECT_TRUE(m.assignTriangles(std::vector<int32_t>{0, 1, 2}, 1));
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_GE(log.count(LogType::Error), 6u);
}

}  // namespace

// Meshes keep consistent data: every write is checked against the rest of the mesh.
#include <cmath>
#include <limits>

#include "engine/Mesh.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Each test builds a small square mesh of four vertices and two triangles on the heap, writes to
// it through the setters and reads the result back through the accessors. A setter answers true or
// false, and a refused write must leave everything stored before it as it was. The tests share no
// mesh; each one destroys its own at the end with Object::destroyImmediate. Refusals are also
// counted in the log that comes with EngineTest.
class MeshTest : public EngineTest {};

// Indices 0 to 3 go round the unit square, and both triangles share the diagonal 0-2. The caller
// owns the mesh.
Mesh* quad() {
    auto* m = new Mesh("quad");
    EXPECT_TRUE(m->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_TRUE(m->setTriangles({0, 1, 2, 0, 2, 3}));
    return m;
}

TEST_F(MeshTest, KeepsAttributesSubMeshesAndBounds) {
    Mesh* m = quad();
    EXPECT_TRUE(m->setNormals(std::vector<Vector3>(4, Vector3::back())));
    for (int ch = 0; ch < Mesh::kUVSets; ++ch)
        EXPECT_TRUE(m->setUV(ch, std::vector<Vector2>(4, Vector2(0.25f * ch, 1))));
    EXPECT_TRUE(m->setColors(std::vector<Color>(4, Color::red())));
    // Writing sub-mesh 2 while only sub-mesh 0 exists raises the count to 3 and leaves sub-mesh 1
    // empty, so triangles() returns 6 + 0 + 3 = 9 indices.
    EXPECT_TRUE(m->setTriangles({1, 2, 3}, 2));
    EXPECT_EQ(m->subMeshCount(), 3);
    EXPECT_TRUE(m->triangles(1).empty());
    EXPECT_EQ(m->triangles().size(), 9u);
    EXPECT_FLOAT_EQ(m->uv(3)[0].x, 0.75f);
    EXPECT_TRUE(m->uv(4).empty());

    m->recalculateBounds();
    EXPECT_EQ(m->bounds().center, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(m->bounds().size(), Vector3(1, 1, 0));

    // A different vertex count drops attributes that described the old vertices.
    EXPECT_TRUE(m->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}}));
    EXPECT_TRUE(m->normals().empty());
    EXPECT_TRUE(m->colors().empty());

    m->clear();
    EXPECT_EQ(m->vertexCount(), 0);
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_TRUE(m->triangles().empty());
    EXPECT_EQ(m->name(), "quad");
    Object::destroyImmediate(m);
}

TEST_F(MeshTest, RejectsInconsistentWritesAndKeepsTheMesh) {
    Mesh* m = quad();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        bool ok;
    } cases[] = {
        {"index past the vertices", m->setTriangles({0, 1, 4})},
        {"negative index", m->setTriangles({0, -1, 2})},
        {"not whole triangles", m->setTriangles({0, 1})},
        {"negative sub-mesh", m->setTriangles({0, 1, 2}, -1)},
        {"fewer vertices than indexed", m->setVertices({{0, 0, 0}, {1, 0, 0}})},
        {"NaN position", m->setVertices({{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}, {0, 1, 0}})},
        {"infinite position", m->setVertices({{0, 0, 0}, {1, 0, 0}, {1, INFINITY, 0}, {0, 1, 0}})},
        {"normals of the wrong length", m->setNormals({Vector3::up()})},
        {"UV set 4", m->setUV(4, std::vector<Vector2>(4))},
        {"colours of the wrong length", m->setColors(std::vector<Color>(5))},
        {"negative bone index",
         m->setBoneWeights(std::vector<BoneWeight>(4, BoneWeight{{-1, 0, 0, 0}, {1, 0, 0, 0}}))},
    };
    // The setters have already run, in the order written, while the array was being filled, so
    // each one met the quad that the refusals before it left behind. The loop only reports.
    for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.what;
    EXPECT_EQ(log.count(LogType::Error), std::size(cases));
    EXPECT_EQ(m->vertexCount(), 4);
    EXPECT_EQ(m->triangles(0), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m->subMeshCount(), 1);
    Object::destroyImmediate(m);
}

TEST_F(MeshTest, BoneWeightsAreClampedAndNormalised) {
    Mesh* m = quad();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<BoneWeight> w(4);
    w[0] = {{0, 1, 0, 0}, {2, 2, 0, 0}};       // sums to 4
    w[1] = {{0, 3, 0, 0}, {1, -1, 0, 0}};      // negative weight
    w[2] = {{2, 5, 0, 0}, {nan, 0.5f, 0, 0}};  // NaN weight
    w[3] = {{7, 0, 0, 0}, {0, 0, 0, 0}};       // unskinned: all zero
    ASSERT_TRUE(m->setBoneWeights(w));
    // Stored as given...
    EXPECT_FLOAT_EQ(m->boneWeights()[0].weight[0], 2.0f);
    EXPECT_FLOAT_EQ(m->boneWeights()[1].weight[1], -1.0f);
    // ...and read by skinning clamped, normalised, strongest first, indices raised by one.
    const auto& got = m->skinInfluences();
    EXPECT_FLOAT_EQ(got[0].weight[0], 0.5f);
    EXPECT_FLOAT_EQ(got[0].weight[1], 0.5f);
    EXPECT_EQ(got[1].boneIndex[0], 1);
    EXPECT_FLOAT_EQ(got[1].weight[0], 1.0f);
    // Bone 3 had weight -1, so its slot reads as index 0 with weight 0, and bone 0 keeps the whole
    // weight.
    EXPECT_FLOAT_EQ(got[1].weight[1], 0.0f);
    EXPECT_EQ(got[1].boneIndex[1], 0);
    // The NaN of bone 2 counts as nothing; bone 5 moves to the front as 5 + 1 = 6, and its 0.5 is
    // scaled up to 1.
    EXPECT_EQ(got[2].boneIndex[0], 6);
    EXPECT_FLOAT_EQ(got[2].weight[0], 1.0f);
    // All zero: unskinned (index 0, the identity).
    EXPECT_EQ(got[3].boneIndex[0], 0);
    EXPECT_FLOAT_EQ(got[3].weight[0], 1.0f);
    // Bone 7 carries no weight, bone 5 does.
    EXPECT_EQ(m->requiredBoneCount(), 6);
    Object::destroyImmediate(m);
}

}  // namespace

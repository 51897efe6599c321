// Skinned mesh renderers: the bake poses the mesh by its bones; bad skinning data is refused.
#include <cmath>
#include <functional>
#include <limits>

#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Two bones along x: bone 0 at the origin, bone 1 at x = 1. Three vertices: on bone 0, on bone 1,
// and halfway, split between them.
class SkinnedMeshRendererTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = SceneObject::create("model");
        bone0 = SceneObject::create("bone0", root->transform())->transform();
        bone1 = SceneObject::create("bone1", bone0)->transform();
        bone1->setLocalPosition(Vector3(1, 0, 0));
        SceneObject* body = SceneObject::create("body", root->transform());
        r = body->add<SkinnedMeshRenderer>();
        mesh = new Mesh("arm");
        ASSERT_TRUE(mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}}));
        ASSERT_TRUE(mesh->setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
        ASSERT_TRUE(mesh->setUV(0, {{0, 0}, {1, 0}, {0.5f, 1}}));
        ASSERT_TRUE(mesh->setTriangles({0, 1, 2}));
        std::vector<BoneWeight> w(3);
        w[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
        w[1] = {{1, 0, 0, 0}, {1, 0, 0, 0}};
        w[2] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
        ASSERT_TRUE(mesh->setBoneWeights(w));
        // Bind poses: the inverse of each bone's world matrix at bind time.
        mesh->setBindPoses({bone0->worldToLocalMatrix(), bone1->worldToLocalMatrix()});
        mesh->recalculateBounds();
        r->setSharedMesh(mesh);
        r->setBones({bone0, bone1});
    }
    void TearDown() override {
        Object::destroyImmediate(WeakRef<Mesh>(mesh).get());
        EngineTest::TearDown();
    }
    SceneObject* root = nullptr;
    Transform* bone0 = nullptr;
    Transform* bone1 = nullptr;
    SkinnedMeshRenderer* r = nullptr;
    Mesh* mesh = nullptr;
};

TEST_F(SkinnedMeshRendererTest, BindPoseBakesToTheMeshItself) {
    Mesh out("baked");
    ASSERT_TRUE(r->bakeMesh(out));
    ASSERT_EQ(out.vertexCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out.vertices()[i], mesh->vertices()[i]) << i;
    EXPECT_EQ(out.triangles(0), mesh->triangles(0));
    EXPECT_EQ(out.uv(0).size(), 3u);
    EXPECT_TRUE(out.boneWeights().empty());
    EXPECT_TRUE(out.bindPoses().empty());
    EXPECT_EQ(out.bounds(), mesh->bounds());

    // Baking again into the same target follows later changes of the source's other arrays.
    ASSERT_TRUE(mesh->setUV(0, {{9, 9}, {9, 9}, {9, 9}}));
    ASSERT_TRUE(mesh->setTriangles({2, 1, 0}));
    ASSERT_TRUE(r->bakeMesh(out));
    EXPECT_FLOAT_EQ(out.uv(0)[1].x, 9.0f);
    EXPECT_EQ(out.triangles(0), (std::vector<int32_t>{2, 1, 0}));
    // ...and so does a target changed in between.
    ASSERT_TRUE(out.setTriangles({0, 0, 0}));
    ASSERT_TRUE(r->bakeMesh(out));
    EXPECT_EQ(out.triangles(0), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(SkinnedMeshRendererTest, BakeFollowsTheBonesByWeight) {
    bone1->setLocalPosition(Vector3(1, 2, 0));
    bone0->setLocalRotation(Quaternion::euler(0, 0, 90));
    Mesh out;
    ASSERT_TRUE(r->bakeMesh(out));
    // Bone 0 turned 90 degrees about z: (x, y) -> (-y, x). Bone 1 is its child at local (1, 2).
    EXPECT_EQ(out.vertices()[0], Vector3(0, 0, 0));
    EXPECT_EQ(out.vertices()[1], Vector3(-2, 1, 0));
    // Halfway vertex: bone 0 takes (0.5, 1) to (-1, 0.5); bone 1 takes it to bind space (-0.5, 1),
    // then to (0.5, 3) and turned (-3, 0.5); half of each.
    EXPECT_EQ(out.vertices()[2], Vector3(-2, 0.5f, 0));
    // Normals turn with the bones and stay unit length.
    EXPECT_EQ(out.normals()[0], Vector3(-1, 0, 0));
    EXPECT_NEAR(out.normals()[2].magnitude(), 1.0f, 1e-5f);

    // One-bone quality takes the strongest influence only (the first of equal ones).
    r->setQuality(SkinQuality::Bone1);
    ASSERT_TRUE(r->bakeMesh(out));
    EXPECT_EQ(out.vertices()[2], Vector3(-1, 0.5f, 0));

    // Baking a mesh into itself gives the same pose and leaves a plain mesh.
    r->setQuality(SkinQuality::Auto);
    ASSERT_TRUE(r->bakeMesh(out));
    ASSERT_TRUE(r->bakeMesh(*mesh));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mesh->vertices()[i], out.vertices()[i]) << i;
    EXPECT_EQ(mesh->normals()[0], out.normals()[0]);
    EXPECT_TRUE(mesh->boneWeights().empty());
}

TEST_F(SkinnedMeshRendererTest, ResultIsRelativeToTheRendererPlacementButKeepsScale) {
    root->transform()->setLocalPosition(Vector3(5, 0, 0));
    root->transform()->setLocalScale(Vector3(2, 2, 2));
    Mesh out;
    ASSERT_TRUE(r->bakeMesh(out));
    // Everything moved with the root: relative to the renderer nothing moved, but the size doubled.
    EXPECT_EQ(out.vertices()[1], Vector3(2, 0, 0));
    EXPECT_EQ(out.vertices()[2], Vector3(1, 2, 0));
}

TEST_F(SkinnedMeshRendererTest, BadSkinningDataIsRefused) {
    Mesh out("keep");
    ASSERT_TRUE(out.setVertices({{9, 9, 9}}));
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* message;
    } cases[] = {
        {"bone list shorter than the weights need", [&] { r->setBones({bone0}); }, "need 2 bones"},
        {"bind poses shorter than the weights need", [&] { mesh->setBindPoses({Matrix4x4()}); },
         "bind poses"},
        {"a bone destroyed", [&] { Object::destroyImmediate(bone1->sceneObject()); }, "bone 1 is gone"},
        {"a NaN bone position",
         [&] { bone0->setLocalPosition(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0)); },
         "not finite"},
        {"no mesh", [&] { r->setSharedMesh(nullptr); }, "no mesh"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        log.clear();
        c.spoil();
        EXPECT_FALSE(r->bakeMesh(out)) << c.what;
        EXPECT_TRUE(log.contains(LogType::Error, c.message)) << c.what;
        ASSERT_EQ(out.vertexCount(), 1) << c.what;
        EXPECT_EQ(out.vertices()[0], Vector3(9, 9, 9)) << c.what;
    }
}

TEST_F(SkinnedMeshRendererTest, SettingsBoundsAndCopiesRemapBones) {
    r->setQuality(SkinQuality::Bone2);
    r->setUpdateWhenOffscreen(true);
    r->setRootBone(bone0);
    r->setLocalBounds(Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2)));
    root->transform()->setLocalPosition(Vector3(0, 10, 0));
    EXPECT_EQ(r->bounds().center, Vector3(0, 10, 0));

    SceneObject* copy = SceneObject::copy(root);
    auto* rc = copy->getInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->quality(), SkinQuality::Bone2);
    EXPECT_TRUE(rc->updateWhenOffscreen());
    EXPECT_EQ(rc->sharedMesh(), mesh);
    ASSERT_EQ(rc->boneCount(), 2u);
    EXPECT_NE(rc->bones()[0], bone0);
    EXPECT_EQ(rc->bones()[0]->sceneObject()->name(), "bone0");
    EXPECT_EQ(rc->bones()[1]->sceneObject()->name(), "bone1");
    EXPECT_EQ(rc->rootBone(), rc->bones()[0]);
    EXPECT_EQ(rc->localBounds().size(), Vector3(2, 2, 2));
    // Moving the copy's bone poses the copy only.
    rc->bones()[1]->setLocalPosition(Vector3(1, 3, 0));
    Mesh a, b;
    ASSERT_TRUE(r->bakeMesh(a));
    ASSERT_TRUE(rc->bakeMesh(b));
    EXPECT_EQ(a.vertices()[1], Vector3(1, 0, 0));
    EXPECT_EQ(b.vertices()[1], Vector3(1, 3, 0));
}

}  // namespace

// Renderers: material slots with per-renderer copies, settings, bounds, and the mesh holder.
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

class RendererTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        shader = new Shader("Test/Tinted", 2000, {{"_Color", ShaderPropertyType::Color}});
        shared = new Material("body", shader);
        shared->setColor("_Color", Color::white());
    }
    void TearDown() override {
        Object::destroyImmediate(shared);
        Object::destroyImmediate(shader);
        EngineTest::TearDown();
    }
    Shader* shader = nullptr;
    Material* shared = nullptr;
};

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnceAndKeptApart) {
    SceneObject* o = SceneObject::create("hero");
    auto* r = o->add<MeshRenderer>();
    r->setSharedMaterials({shared, shared});
    EXPECT_EQ(r->sharedMaterial(), shared);

    Material* own = r->material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(r->material(), own);
    EXPECT_EQ(r->sharedMaterial(), own);
    EXPECT_TRUE(r->ownsMaterial(own));
    EXPECT_EQ(own->shader(), shader);
    own->setColor("_Color", Color::red());
    EXPECT_EQ(shared->getColor("_Color"), Color::white());

    // materials() copies the remaining slot, keeps slot 0's copy.
    std::vector<Material*> all = r->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], own);
    EXPECT_NE(all[1], shared);
    EXPECT_NE(all[1], own);

    // Copies die with the renderer; the shared material stays.
    WeakRef<Material> ownRef(own);
    Object::destroyImmediate(o);
    EXPECT_FALSE(ownRef);
    EXPECT_EQ(shared->getColor("_Color"), Color::white());
}

TEST_F(RendererTest, TemplateCopiesTintApart) {
    SceneObject* tmpl = SceneObject::create("template");
    auto* r = tmpl->add<MeshRenderer>();
    r->setSharedMaterial(shared);
    r->setSortingOrder(7);
    r->setShadowCastingMode(ShadowCastingMode::TwoSided);
    r->setReceiveShadows(false);
    r->setLightmapIndex(2);
    r->setLightmapScaleOffset(Vector4(0.5f, 0.5f, 0.25f, 0));
    // The template has made its own copy already: copies must not share it.
    r->material()->setColor("_Color", Color::blue());

    SceneObject* a = SceneObject::copy(tmpl);
    SceneObject* b = SceneObject::copy(tmpl);
    auto* ra = a->get<MeshRenderer>();
    auto* rb = b->get<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->sortingOrder(), 7);
    EXPECT_EQ(ra->shadowCastingMode(), ShadowCastingMode::TwoSided);
    EXPECT_FALSE(ra->receiveShadows());
    EXPECT_EQ(ra->lightmapIndex(), 2);
    EXPECT_FLOAT_EQ(ra->lightmapScaleOffset().z, 0.25f);

    ra->material()->setColor("_Color", Color::green());
    EXPECT_EQ(ra->material()->getColor("_Color"), Color::green());
    EXPECT_EQ(rb->material()->getColor("_Color"), Color::blue());
    EXPECT_EQ(r->material()->getColor("_Color"), Color::blue());
    EXPECT_EQ(shared->getColor("_Color"), Color::white());
    EXPECT_NE(ra->material(), rb->material());
    EXPECT_NE(ra->material(), r->material());

    // A copy outlives the template whose own material it started from, untouched.
    SceneObject* c = SceneObject::copy(tmpl);
    Object::destroyImmediate(tmpl);
    auto* rc = c->get<MeshRenderer>();
    ASSERT_NE(rc->sharedMaterial(), nullptr);
    EXPECT_EQ(rc->sharedMaterial()->getColor("_Color"), Color::blue());
}

TEST_F(RendererTest, EnabledAndBoundsFollowTheHeldMeshAndTransform) {
    SceneObject* o = SceneObject::create("box");
    auto* holder = o->add<MeshHolder>();
    auto* r = o->add<MeshRenderer>();
    EXPECT_EQ(r->localBounds(), Bounds());
    auto* mesh = new Mesh("cube");
    mesh->setBounds(Bounds(Vector3(0, 1, 0), Vector3(2, 2, 2)));
    holder->setSharedMesh(mesh);
    o->transform()->setLocalPosition(Vector3(10, 0, 0));
    o->transform()->setLocalScale(Vector3(2, 1, 1));
    const Bounds world = r->bounds();
    EXPECT_EQ(world.center, Vector3(10, 1, 0));
    EXPECT_EQ(world.size(), Vector3(4, 2, 2));

    r->setEnabled(false);
    EXPECT_FALSE(r->enabled());

    // The holder's own mesh is a copy; edits stay out of the shared one.
    Mesh* own = holder->mesh();
    EXPECT_NE(own, mesh);
    EXPECT_EQ(holder->mesh(), own);
    own->setBounds(Bounds());
    EXPECT_EQ(mesh->bounds().center, Vector3(0, 1, 0));
    // A copy of the object gets a copy of the holder's own mesh, which survives the original.
    SceneObject* twin = SceneObject::copy(o);
    Mesh* twinMesh = twin->get<MeshHolder>()->sharedMesh();
    ASSERT_NE(twinMesh, nullptr);
    EXPECT_NE(twinMesh, own);
    Object::destroyImmediate(o);
    EXPECT_EQ(twin->get<MeshHolder>()->sharedMesh(), twinMesh);
    Object::destroyImmediate(mesh);
}

}  // namespace

// Billboard chunks: the quad between the texture corners, its placement on the bone of its first
// vertex, the billboard material with its size and flip settings, and the chunks that are dropped.
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"
#include "model_runtime/DisplayPart.h"
#include "tests/model_import/BuilderFixture.h"

namespace {

using namespace ImportTest;
using Corners = std::array<std::array<float, 2>, 4>;
using Positions = std::array<std::array<float, 3>, 4>;

// Top-left, top-right, bottom-left, bottom-right, 100 model units wide and 50 high.
const Positions kWide = {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}};
// Same vertex order as kWide, with v = 1 along the top edge.
const Corners kFull = {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}};

// Builds one billboard chunk for each call. BuildOne writes and imports a small model, adjusts the
// imported copy and then runs the prefab builder, after which the tests look the object up by its
// chunk name.
class BillboardBuilderTest : public BuilderTest {
protected:
    // kind 2: billboard; kind 6: flipped billboard. One material on texture 0 whose key blends
    // additively.
    void BuildOne(const std::string& name, uint8_t kind, const Positions& pos = kWide,
                  const Corners& uv = kFull, int32_t material = 0,
                  uint32_t renderOrder = XFILE::Reader::ERENDERORDER_3) {
        X2Writer::Model m;
        m.flags |= X2Writer::kHasMtlFlag | X2Writer::kHasGeoFlag;
        m.textures = {"flare.tga"};
        X2Writer::Material mt;
        mt.flags = 0x40000;
        // Alpha comes first, then red, green and blue: this key turns into the tint Color(1,
        // 128/255, 0, 128/255).
        mt.keys = {{128, 255, 128, 0}};
        m.materials = {mt};
        AddChain(m, 2, 3);
        AddQuad(m, name, kind, pos, uv, material);
        Import(m);
        // The order is set on the imported chunk, so this has to come after Import and before the
        // builder reads it.
        mdx->m_geometry->vChunk[0][0].m_RenderOrder = static_cast<XFILE::Reader::eRenderOrder>(renderOrder);
        if (before) before();
        Engine_::XVornCreateObjectsPrefab(mdx, set.get(), root);
    }
    // Optional hook that runs between import and building, when the model and the bone transforms
    // can be changed. It stays set for later BuildOne calls of the same test until it is replaced.
    std::function<void()> before;
};

TEST_F(BillboardBuilderTest, QuadSpansTheTextureCornersAndSitsOnTheFirstVertexBone) {
    BuildOne("flare#4", 2);
    SceneObject* obj = Find("flare#4");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform()->parent(), set->boneTrans[0].get());
    // The corners have their centre at (50, 25, 0). The expected position matches that centre
    // scaled by 0.02 with x negated.
    EXPECT_EQ(obj->transform()->position(), Vector3(-1, 0.5f, 0));
    EXPECT_EQ(Engine_::_geovertexcount, 4);

    Mesh* quad = obj->get<MeshHolder>()->sharedMesh();
    ASSERT_NE(quad, nullptr);
    // The corners come out as top-left, bottom-left, top-right, bottom-right, which is not the
    // input order. They are relative to the object's position, so they lie evenly around zero. The
    // coordinates and triangles below depend on this order.
    EXPECT_EQ(quad->vertices(),
              (std::vector<Vector3>{{-1, 0.5f, 0}, {-1, -0.5f, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}}));
    EXPECT_EQ(quad->uv(0), (std::vector<Vector2>{{0, 1}, {0, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(quad->triangles(0), (std::vector<int32_t>{0, 1, 2, 1, 3, 2}));

    auto* renderer = obj->get<MeshRenderer>();
    Material* shared = renderer->sharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->shader()->name(), "Kor/bbrd");
    // The number after # in the chunk name is added to the base queue of 3500; the plain name
    // "flare" gives 3500 in the next test.
    EXPECT_EQ(shared->renderQueue(), 3504);
    EXPECT_EQ(shared->getInt("_ZWrite"), 0);
    EXPECT_EQ(shared->getInt("_SrcBlend"), 5);
    EXPECT_EQ(shared->getInt("_DstBlend"), 1);
    EXPECT_FLOAT_EQ(shared->getFloat("_bbrdheight"), 2.0f);
    EXPECT_FLOAT_EQ(shared->getFloat("_bbrdwidth"), 1.0f);
    EXPECT_FLOAT_EQ(shared->getFloat("_bbrd"), 1.0f);
    EXPECT_FLOAT_EQ(shared->getFloat("_flipV"), 0.0f);
    EXPECT_EQ(shared->getVector("_bbrdScale"), Vector4(1, 1, 1, 1));
    EXPECT_EQ(shared->getColor("_diffusecolor"), Color(1, 128 / 255.0f, 0, 128 / 255.0f));
    EXPECT_EQ(shared->mainTexture(), Tex(0));
    // Makes sure each property read above is present, so the zeros expected for _ZWrite and _flipV
    // cannot come from a missing name.
    for (const char* p : {"_ZWrite", "_SrcBlend", "_DstBlend", "_bbrdheight", "_bbrdwidth", "_bbrd", "_flipV",
                          "_bbrdScale", "_diffusecolor", "_MainTex"})
        EXPECT_TRUE(shared->hasProperty(p)) << p;
    EXPECT_EQ(set->_MtlStr.back().name, "flare_1.mat");
    EXPECT_EQ(renderer->shadowCastingMode(), ShadowCastingMode::Off);
    EXPECT_FALSE(renderer->receiveShadows());

    // Tracks and the size refresh are on the object, keyed to the renderer's own material.
    EXPECT_EQ(obj->get<DisplayPart>()->_Type, DisplayPart::BBRD);
    EXPECT_TRUE(obj->get<DisplayPart>()->_display);
    ASSERT_NE(obj->get<CVornEffectManagerMesh>(), nullptr);
    auto* refresh = obj->get<CVornEffectMeshBBRDRefresh>();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->_Render.get(), renderer);
    EXPECT_EQ(refresh->_name, "_bbrdScale");
}

// The chunk kind alone decides the facing mode, the flip and the sign of the z scale. The queue
// needs both conditions: only a flipped chunk with ERENDERORDER_4 moves to 4100.
TEST_F(BillboardBuilderTest, FlipAndRenderOrderChooseTheMaterialSettings) {
    struct Case {
        uint8_t kind;
        uint32_t order;
        float bbrd, flipV;
        Vector4 scale;
        int queue;
    } cases[] = {
        {2, XFILE::Reader::ERENDERORDER_3, 1, 0, {1, 1, 1, 1}, 3500},
        {2, XFILE::Reader::ERENDERORDER_4, 1, 0, {1, 1, 1, 1}, 3500},  // the order counts only when flipped
        {6, XFILE::Reader::ERENDERORDER_3, 2, 1, {1, 1, -1, 1}, 3500},
        {6, XFILE::Reader::ERENDERORDER_4, 2, 1, {1, 1, -1, 1}, 4100},
    };
    for (const Case& c : cases) {
        // The kind is a uint8_t and would print as a character, so it is converted to int for the
        // message.
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " order " << c.order);
        BuildOne("flare", c.kind, kWide, kFull, 0, c.order);
        SceneObject* obj = Find("flare");
        ASSERT_NE(obj, nullptr);
        Material* mat = obj->get<MeshRenderer>()->sharedMaterial();
        ASSERT_NE(mat, nullptr);
        EXPECT_FLOAT_EQ(mat->getFloat("_bbrd"), c.bbrd);
        EXPECT_FLOAT_EQ(mat->getFloat("_flipV"), c.flipV);
        EXPECT_EQ(mat->getVector("_bbrdScale"), c.scale);
        EXPECT_EQ(mat->renderQueue(), c.queue);
    }
}

TEST_F(BillboardBuilderTest, CornersAreMatchedAgainstTheCoordinateBounds) {
    // Coordinates inside 0.25..0.75, vertices in another order: the bounds come from them, not from
    // the start values 0 and 1.
    const Positions pos = {{{100, 0, 0}, {0, 50, 0}, {100, 50, 0}, {0, 0, 0}}};
    // Corners are chosen by texture coordinate, not by vertex order. The third output corner needs
    // the largest u and v, (0.75, 0.75), which the third input vertex has; the first needs (0.25,
    // 0.75), which is the second input vertex.
    const Corners uv = {{{0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}}};
    BuildOne("flare", 2, pos, uv);
    SceneObject* obj = Find("flare");
    ASSERT_NE(obj, nullptr);
    Mesh* quad = obj->get<MeshHolder>()->sharedMesh();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->uv(0),
              (std::vector<Vector2>{{0.25f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.75f}, {0.75f, 0.25f}}));
    EXPECT_EQ(quad->vertices()[2], Vector3(1, 0.5f, 0));
}

TEST_F(BillboardBuilderTest, BoneScaleBelowAThousandthIsNotInherited) {
    for (float boneScale : {0.0005f, 2.0f}) {
        SCOPED_TRACE(boneScale);
        // The hook holds boneScale by reference. That works because it runs inside the BuildOne
        // call of the same round and is set anew for each value.
        before = [&] { set->boneTrans[0]->setLocalScale({1, boneScale, 1}); };
        BuildOne("flare", 2);
        SceneObject* obj = Find("flare");
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->transform()->parent(), set->boneTrans[0].get());
        // A usable bone scale is kept out of the world placement; a vanishing one is not.
        const float expected = boneScale < 0.001f ? 1.0f : 1.0f / boneScale;
        // With a bone scale of 2 the local scale is 0.5, and the product is a world scale of 1.
        // For 0.0005 the same division would give 2000, so below 0.001 the local scale stays 1.
        EXPECT_FLOAT_EQ(obj->transform()->localScale().y, expected);
    }
}

// Covers the cases that yield no complete billboard. A chunk without extent disappears without
// logging an error. For a missing material the outcome depends on the kind.
TEST_F(BillboardBuilderTest, DroppedAndMaterialLessBillboards) {
    // A quad without extent is dropped.
    const Positions point = {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}}};
    BuildOne("dot", 2, point);
    EXPECT_EQ(Find("dot"), nullptr);
    EXPECT_EQ(log.count(LogType::Error), 0u);

    // No material: an unflipped billboard stays, with an empty mesh holder; a flipped one goes.
    BuildOne("bare", 2, kWide, kFull, 5);
    SceneObject* bare = Find("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->get<MeshHolder>()->sharedMesh(), nullptr);
    EXPECT_EQ(bare->get<MeshRenderer>()->sharedMaterial(), nullptr);
    EXPECT_EQ(bare->get<DisplayPart>(), nullptr);
    // The refresh component is added even without a material, while DisplayPart is not, so code
    // that visits these objects cannot assume that both exist.
    EXPECT_NE(bare->get<CVornEffectMeshBBRDRefresh>(), nullptr);
    BuildOne("bare", 6, kWide, kFull, 5);
    EXPECT_EQ(Find("bare"), nullptr);
}

// The _hide ending of the chunk name switches off the renderer and the display mark. The mesh is
// still built, so the object can be shown later without building it again.
TEST_F(BillboardBuilderTest, HiddenBillboardIsBuiltSwitchedOff) {
    BuildOne("flare_hide", 2);
    SceneObject* obj = Find("flare_hide");
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(obj->get<MeshRenderer>()->enabled());
    EXPECT_FALSE(obj->get<DisplayPart>()->_display);
    EXPECT_NE(obj->get<MeshHolder>()->sharedMesh(), nullptr);
}

TEST_F(BillboardBuilderTest, MaterialWithoutColourKeysBlendsByItsFlagsWithAWhiteTint) {
    // Only the key list is emptied and ColorKeyCot keeps its value, so the builder has to go by
    // the list itself. The hook looks up mdx when it runs, after the import.
    before = [&] { mdx->m_mtls->vMtlData[0].pColorKeyOfs.clear(); };
    BuildOne("flare", 2);
    Material* mat = Find("flare")->get<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->getColor("_diffusecolor"), Color(1, 1, 1, 1));
    // With the additive key the destination blend was 1; without a key the material flags decide,
    // and they give 10.
    EXPECT_EQ(mat->getInt("_DstBlend"), 10);
}

}  // namespace

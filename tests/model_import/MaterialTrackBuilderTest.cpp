// Material tracks of built meshes and billboards: which tracks a part gets and the values in them,
// from the material record, the chunk and the bone visibility keys.
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/DisplayPart.h"
#include "tests/model_import/BuilderFixture.h"

namespace {

using namespace ImportTest;
using XVornEffectManager::EffWrapMode;

// Corners of a flat quad, 100 wide and 50 high, in the order top left, top right, bottom left,
// bottom right. The texture corners below follow the same order, with v = 1 along the top edge.
const std::array<std::array<float, 3>, 4> kQuad = {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}};
const std::array<std::array<float, 2>, 4> kCorners = {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}};

// Each test writes a small model, imports it, optionally edits the imported data, builds the
// objects and then reads the tracks from the built part. Tests that need values the writer is not
// given set them through the hook.
class MaterialTrackBuilderTest : public BuilderTest {
protected:
    // One chunk "part" of the given kind (0 body mesh, 1 alpha mesh, 2 billboard, 6 flipped
    // billboard) on a three-bone chain, with material `mt` on texture 0.
    SceneObject* BuildOne(uint8_t kind, const X2Writer::Material& mt, int32_t visibleBone = 0) {
        X2Writer::Model m;
        m.textures = {"fx.tga"};
        m.materials = {mt};
        AddChain(m, 3, 4);
        AddQuad(m, "part", kind, kQuad, kCorners);
        // Set after AddQuad, because the chunk does not exist before that call.
        m.chunks[0].visibleBone = visibleBone;
        Import(m);
        // The hook runs between import and build, the only point where the parsed records exist
        // and the builder has not yet read them.
        if (before) before();
        Engine_::XVornCreateObjectsPrefab(mdx, set.get(), root);
        return Find("part");
    }
    static CVornEffectManagerMesh& Owner(SceneObject* obj) {
        auto* owner = obj->get<CVornEffectManagerMesh>();
        EXPECT_NE(owner, nullptr);
        return *owner;
    }
    // Returns the material of this one renderer, which is separate from the one kept in the
    // material set. Asking for the base Renderer covers every kind of part.
    static Material* Own(SceneObject* obj) {
        auto* r = obj->get<Renderer>();
        return r->material();
    }
    // The hook stays in place for later BuildOne calls until it is replaced, so a test that builds
    // again without the edit has to set it back to null.
    std::function<void()> before;
};

// Called without an argument, this gives one default colour key. Plain({}) is different: it passes
// an empty list and so gives a material with no colour keys.
X2Writer::Material Plain(std::vector<X2Writer::ColorKey> keys = {{}}) {
    X2Writer::Material mt;
    mt.keys = std::move(keys);
    return mt;
}

TEST_F(MaterialTrackBuilderTest, ScrollSpeedsAndTheUnflippedBillboardRule) {
    struct Case {
        uint8_t kind;
        float v;
    } cases[] = {{0, -0.25f}, {1, -0.25f}, {2, 0.0f}, {6, -0.25f}};
    // The v speed changes sign on the way in, so 0.25 in the file becomes -0.25 in the track. Kind
    // 2 is the exception, where v scrolling is dropped to 0, while u is passed on unchanged for
    // every kind listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        X2Writer::Material mt = Plain();
        mt.uSpeed = 0.5f;
        mt.vSpeed = 0.25f;
        SceneObject* obj = BuildOne(c.kind, mt);
        ASSERT_NE(obj, nullptr);
        const auto& uv = Owner(obj)._uv;
        ASSERT_TRUE(uv.has_value());
        EXPECT_FLOAT_EQ(uv->fUSpeed, 0.5f);
        EXPECT_FLOAT_EQ(uv->fVSpeed, c.v);
        EXPECT_EQ(uv->_WrapMode, EffWrapMode::REPEATE);
        EXPECT_TRUE(uv->bActive);
        // A scroll track driven by speeds alone holds no offset keys.
        EXPECT_TRUE(uv->offestX.empty());
    }
    // No speeds and no offset keys: no scroll track.
    EXPECT_FALSE(Owner(BuildOne(0, Plain()))._uv.has_value());
}

// A speed decides the wrap mode: with one the track repeats, without one it clamps. The renderer
// is asked to repeat only when there is no speed and the material lacks the 0x4000000 bit.
TEST_F(MaterialTrackBuilderTest, OffsetKeysClampAndAskTheInstanceToRepeat) {
    struct Case {
        const char* what;
        uint32_t flags;
        float uSpeed;
        EffWrapMode wrap;
        float repeatUV;
    } cases[] = {
        {"offsets, no speeds", 0, 0, EffWrapMode::CLAMP, 1},
        {"offsets, no speeds, clamped material", 0x4000000, 0, EffWrapMode::CLAMP, 0},
        {"offsets with a speed", 0, 0.5f, EffWrapMode::REPEATE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key lists alpha, red, green, blue and then the u and v offsets. The two keys here
        // yield the offsets 0, 0.5 for x and 0, 0.25 for y; unlike the v speed, the v offset keeps
        // its sign.
        X2Writer::Material mt = Plain({{255, 255, 255, 255, 0, 0}, {255, 255, 255, 255, 0.5f, 0.25f}});
        mt.flags = c.flags;
        mt.uSpeed = c.uSpeed;
        SceneObject* obj = BuildOne(1, mt);
        ASSERT_NE(obj, nullptr);
        const auto& uv = Owner(obj)._uv;
        ASSERT_TRUE(uv.has_value());
        EXPECT_EQ(uv->offestX, (std::vector<float>{0, 0.5f}));
        EXPECT_EQ(uv->offestY, (std::vector<float>{0, 0.25f}));
        EXPECT_EQ(uv->_WrapMode, c.wrap);
        // On the renderer's own material only.
        EXPECT_FLOAT_EQ(Own(obj)->getFloat("_repeatUV"), c.repeatUV);
        // The material in the set must keep 0, since writing there would reach beyond this one
        // renderer.
        EXPECT_FLOAT_EQ(set->_MtlStr[0]._Mat->getFloat("_repeatUV"), 0);
        EXPECT_TRUE(Own(obj)->hasProperty("_repeatUV"));
    }
}

// Only a body mesh whose single key is pure white is changed, to 149/255 or about 0.584 in each
// channel, with alpha left at 1. Lowering blue to 230 is enough to keep the colour as written.
TEST_F(MaterialTrackBuilderTest, WhiteBodiesTurnGreyOtherColoursStay) {
    const float grey = 149 / 255.0f;
    struct Case {
        const char* what;
        uint8_t kind;
        X2Writer::ColorKey key;
        Color expected;
        bool body;
    } cases[] = {
        {"white body", 0, {255, 255, 255, 255}, {grey, grey, grey, 1}, true},
        {"tinted body", 0, {255, 255, 255, 230}, {1, 1, 230 / 255.0f, 1}, true},
        {"white effect mesh", 1, {255, 255, 255, 255}, {1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* obj = BuildOne(c.kind, Plain({c.key}));
        ASSERT_NE(obj, nullptr);
        const auto& color = Owner(obj)._color;
        ASSERT_TRUE(color.has_value());
        EXPECT_TRUE(color->bActive);
        // One colour key means a constant colour, so it is stored as the default and the per-frame
        // list stays empty.
        EXPECT_TRUE(color->_Color.empty());
        EXPECT_EQ(color->_DefaultColor, c.expected);
        Material* own = Own(obj);
        for (const char* p : {"_BaseColor", "_1st_ShadeColor", "_2nd_ShadeColor"}) {
            // On a body mesh the same colour is also written to the base and both shade colours.
            // On an effect mesh these three read back as zero.
            EXPECT_EQ(own->getColor(p), c.body ? c.expected : Color(0, 0, 0, 0)) << p;
            if (c.body) EXPECT_TRUE(own->hasProperty(p)) << p;
        }
    }
}

TEST_F(MaterialTrackBuilderTest, ColourKeysPerFrameAndDissolveKeys) {
    SceneObject* obj = BuildOne(1, Plain({{255, 255, 0, 0}, {128, 0, 255, 0}}));
    before = nullptr;
    const auto& color = Owner(obj)._color;
    ASSERT_TRUE(color.has_value());
    // With two keys the colours go into the per-frame list, scaled from 0..255 to 0..1. The
    // leading 128 of the second key ends up as alpha 128/255.
    EXPECT_EQ(color->_Color, (std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 128 / 255.0f}}));
    EXPECT_FALSE(Owner(obj)._dissolve.has_value());

    // Dissolve keys are put straight into the imported record. The lambda looks up mdx when it
    // runs, so it edits the model that the next BuildOne has just imported, not the previous one.
    before = [&] { mdx->m_mtls->vMtlData[0].pDissolveThresholdKeyofs = {0.1f, 0.5f, 0.9f}; };
    obj = BuildOne(1, Plain());
    const auto& dissolve = Owner(obj)._dissolve;
    ASSERT_TRUE(dissolve.has_value());
    EXPECT_TRUE(dissolve->bActive);
    EXPECT_EQ(dissolve->_Dissolve, (std::vector<float>{0.1f, 0.5f, 0.9f}));

    // A material without colour keys has no colour track.
    before = nullptr;
    EXPECT_FALSE(Owner(BuildOne(1, Plain({})))._color.has_value());
}

TEST_F(MaterialTrackBuilderTest, VisibilityKeysComeFromTheNearestAncestorThatHasThem) {
    // One row per bone of the chain, root first, with one flag per frame. The rows differ from
    // each other, so the resulting track shows which bone supplied the keys.
    const std::vector<int32_t> pattern[3] = {{0, 1, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 0}};
    struct Case {
        const char* what;
        int32_t visibleBone;
        std::vector<int> clearKeysOf;
        std::vector<bool> expected;
    } cases[] = {
        {"own keys", 2, {}, {true, true, true, false}},
        {"parent's keys", 2, {2}, {true, false, true, true}},
        {"grandparent's keys", 2, {2, 1}, {false, true, true, false}},
        {"no keys anywhere", 2, {2, 1, 0}, {}},
        {"no visibility bone", -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        before = [&] {
            for (int b = 0; b < 3; ++b)
                mdx->m_skeleton->lisBone[size_t(b)].m_data.pVisiblesFlagOfs = pattern[b];
            // Clearing comes after all rows are set, so each case starts from full keys. With
            // bones 2 and 1 cleared, the search climbs from bone 2 to bone 0 and gives 0, 1, 1, 0.
            for (int b : c.clearKeysOf) mdx->m_skeleton->lisBone[size_t(b)].m_data.pVisiblesFlagOfs.clear();
        };
        SceneObject* obj = BuildOne(1, Plain(), c.visibleBone);
        ASSERT_NE(obj, nullptr);
        const auto& visible = Owner(obj)._visible;
        // The track exists in every case, even when no bone has keys or the chunk names no bone;
        // its key list is then simply empty.
        ASSERT_TRUE(visible.has_value());
        EXPECT_TRUE(visible->bActive);
        EXPECT_EQ(visible->_count, -1);
        EXPECT_EQ(visible->bVisible, c.expected);
    }
}

TEST_F(MaterialTrackBuilderTest, TilesMakeAnAtlasTrackAndRepeatTheTexture) {
    X2Writer::Material mt = Plain();
    EXPECT_FALSE(Owner(BuildOne(1, mt))._frame.has_value());

    mt.uTile = 2;
    mt.vTile = 3;
    mt.startFrame = 5;
    // The texture starts out clamped, so the Repeat found after the build must have been set by
    // the builder.
    before = [&] { Tex(0)->setWrapMode(TextureWrapMode::Clamp); };
    SceneObject* obj = BuildOne(1, mt);
    const auto& frame = Owner(obj)._frame;
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->flipX, 2);
    EXPECT_EQ(frame->flipY, 3);
    EXPECT_TRUE(frame->bActive);
    EXPECT_EQ(Tex(0)->wrapMode(), TextureWrapMode::Repeat);
    // The start frame is kept on the owning component, not in the atlas track.
    EXPECT_EQ(Owner(obj).StartFrame, 5);
    EXPECT_EQ(obj->get<DisplayPart>()->_Type, DisplayPart::MESH);
}

}  // namespace

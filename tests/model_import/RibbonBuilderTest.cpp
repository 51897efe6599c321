// Ribbon emitters: one trail per emitter on its parent bone, spanning the emitter's segment, with
// its lifetime, element cap, colours, ribbon material, visibility switch and visible runs.
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/Random.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"
#include "tests/model_import/BuilderFixture.h"

namespace {

using namespace ImportTest;

// A ribbon on bone 1 from (0, 100, 0) to (0, 0, 0) in model units, with texture 0.
X2Writer::Ribbon Ribbon() {
    // The defaults give a segment 100 model units long, which is 2 once scaled by 0.02, and a
    // lifetime of 500 that is read as milliseconds despite the field's name.
    X2Writer::Ribbon r;
    r.parentBoneName = "bone1";
    r.parentBone = 1;
    r.textureId = 0;
    r.edgeLifeSec = 500;
    r.maxElementCount = 10;
    r.nodes[0] = {0, 100, 0};
    r.nodes[1] = {0, 0, 0};
    return r;
}

class RibbonBuilderTest : public BuilderTest {
protected:
    // Goes from a written model to built emitters in one call. Import has to come first because
    // the before hook and the emitter builder both work on what it leaves in mdx, set and root;
    // the hook runs between the two so a test can alter bone keys or add objects the builder will
    // then meet.
    void Build(const std::vector<X2Writer::Ribbon>& rs) {
        X2Writer::Model m;
        m.skinnedMesh = false;
        m.textures = {"tiaodai.tga"};
        AddChain(m, 2, 6);
        m.ribbons = rs;
        Import(m);
        if (before) before();
        Engine_::XVornCreateRibbonEmitter(mdx, set.get(), root);
    }
    RibbonTrail* Trail(const std::string& name) {
        SceneObject* obj = Find(name);
        EXPECT_NE(obj, nullptr) << name;
        return obj ? obj->get<RibbonTrail>() : nullptr;
    }
    std::function<void()> before;
};

TEST_F(RibbonBuilderTest, VisibleRunsFromTheBoneKeys) {
    // A run starts at the first visible key and ends at the index of the next hidden one, or at
    // the last index when the keys run out. So 0,1,1,0,1,1 gives 1 to 3 and 4 to 5, and a lone
    // final 1 gives the zero-length run 2 to 2.
    struct Case {
        std::vector<int32_t> keys;
        std::vector<Vector2> runs;
    } cases[] = {
        {{0, 1, 1, 0, 1, 1}, {{1, 3}, {4, 5}}},
        {{1, 1, 1}, {{0, 2}}},
        {{0, 0}, {}},
        {{1, 0, 0, 0}, {{0, 1}}},
        {{0, 0, 1}, {{2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        // The keys go to bone 1 because the emitter's parentBone picks whose keys it follows.
        before = [&] { mdx->m_skeleton->lisBone[1].m_data.pVisiblesFlagOfs = c.keys; };
        Build({Ribbon()});
        RibbonTrail* trail = Trail("bone1Ribbon_0");
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->keyInfos, c.runs);
        auto* owner = Find("bone1Ribbon_0")->get<CVornEffectManagerRibbon>();
        ASSERT_TRUE(owner->_visible.has_value());
        std::vector<bool> expected;
        for (int32_t k : c.keys) expected.push_back(k == 1);
        EXPECT_EQ(owner->_visible->bVisible, expected);
    }
}

TEST_F(RibbonBuilderTest, ElementCapAndLifetime) {
    // Element type 2 packs edges into groups, so caps of 10 and 12 edges in groups of 4 both come
    // out as 4, while type 0 keeps 10 and ignores the group size. Lifetimes are milliseconds: 250
    // becomes 0.25 s.
    struct Case {
        int32_t maxEdges;
        uint8_t elementType, perGroup;
        uint32_t lifeMs;
        int32_t cap;
        float seconds;
    } cases[] = {
        {10, 2, 4, 500, 4, 0.5f},
        {10, 0, 4, 1000, 10, 1.0f},
        {12, 2, 4, 250, 4, 0.25f},
        {10, 2, 0, 0, 10, 0.0f},  // a group size of 0 counts edges singly
    };
    std::vector<X2Writer::Ribbon> rs;
    for (const Case& c : cases) {
        auto r = Ribbon();
        r.maxElementCount = c.maxEdges;
        r.bytes[0] = c.elementType;
        r.bytes[8] = c.perGroup;
        r.edgeLifeSec = c.lifeMs;
        rs.push_back(r);
    }
    // One model carries every case, and the number at the end of each object's name is the
    // emitter's position in the list, which is how the loop pairs trail i with case i.
    Build(rs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        RibbonTrail* trail = Trail("bone1Ribbon_" + std::to_string(i));
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->nMaxElementCount, cases[i].cap);
        EXPECT_FLOAT_EQ(trail->desiredTime, cases[i].seconds);
    }
}

TEST_F(RibbonBuilderTest, TrailSpansTheSegmentOnItsBone) {
    auto r = Ribbon();
    r.nodes[0] = {100, 50, 0};  // (-2, 1, 0) once mirrored and scaled
    r.nodes[1] = {0, 50, 0};
    X2Writer::RibbonKeyFrame k;
    k.rgb255 = {255, 0, 0};
    k.time = 0.5f;
    r.keyFrames = {k};
    Build({r});
    SceneObject* obj = Find("bone1Ribbon_0");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->transform()->parent(), set->boneTrans[1].get());
    // The object sits at the middle of the segment, whose ends become (-2, 1, 0) and (0, 1, 0), so
    // at (-1, 1, 0). Its up axis runs from node 1 to node 0, and the height is the distance
    // between them, 2.
    EXPECT_LT((obj->transform()->position() - Vector3(-1, 1, 0)).magnitude(), 1e-5f);
    EXPECT_LT((obj->transform()->up() - Vector3(-1, 0, 0)).magnitude(), 1e-5f);
    EXPECT_NE(obj->get<MeshHolder>(), nullptr);
    RibbonTrail* trail = obj->get<RibbonTrail>();
    EXPECT_FLOAT_EQ(trail->height, 2);
    ASSERT_EQ(trail->lstKeyFrames.size(), 1u);
    EXPECT_FLOAT_EQ(trail->lstKeyFrames[0].m_fTimePoint, 0.5f);
    EXPECT_FLOAT_EQ(trail->lstKeyFrames[0].m_v3RGB[0], 1);
    auto* owner = obj->get<CVornEffectManagerRibbon>();
    EXPECT_EQ(owner->_visible->_Trail.get(), trail);
    EXPECT_TRUE(owner->_visible->bActive);
    EXPECT_EQ(obj->get<DisplayPart>()->_Type, DisplayPart::RIBBON);
}

TEST_F(RibbonBuilderTest, MaterialAndColours) {
    auto additive = Ribbon();
    additive.blendMode = 0;
    auto blended = Ribbon();
    blended.blendMode = 2;
    auto random = Ribbon();
    random.bytes[7] = 8;  // random colour
    random.randomRanges[6] = {0.1f, 0.2f, 0.3f};
    random.randomRanges[7] = {0.2f, 0.4f, 0.6f};
    random.floats[0] = 0.5f;
    random.floats[1] = 0.7f;
    auto bare = Ribbon();
    bare.textureId = -1;
    bare.bytes[7] = 8;
    Random::seed(7);
    Build({additive, blended, random, bare});

    Material* a = Find("bone1Ribbon_0")->get<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shader()->name(), "Kor/ribbon");
    EXPECT_EQ(a->getInt("_ZWrite"), 0);
    EXPECT_EQ(a->getInt("_SrcBlend"), 5);
    EXPECT_EQ(a->getInt("_DstBlend"), 1);
    EXPECT_EQ(a->mainTexture(), Tex(0));
    EXPECT_FLOAT_EQ(a->getFloat("_flipV"), 1);
    EXPECT_EQ(a->renderQueue(), 3200);
    EXPECT_EQ(a->getColor("_diffusecolor"), Color(1, 1, 1, 1));
    for (const char* p : {"_ZWrite", "_SrcBlend", "_DstBlend", "_MainTex", "_flipV", "_diffusecolor"})
        EXPECT_TRUE(a->hasProperty(p)) << p;
    RibbonTrail* ta = Trail("bone1Ribbon_0");
    EXPECT_EQ(ta->startColor, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(ta->endColor, Color(1, 1, 1, 1));
    EXPECT_EQ(Find("bone1Ribbon_1")->get<MeshRenderer>()->sharedMaterial()->getInt("_DstBlend"), 10);

    RibbonTrail* tr = Trail("bone1Ribbon_2");
    const Color s = tr->startColor, e = tr->endColor;
    EXPECT_GE(s.r, 0.1f);
    EXPECT_LE(s.r, 0.2f);
    EXPECT_GE(s.g, 0.2f);
    EXPECT_LE(s.g, 0.4f);
    EXPECT_GE(s.b, 0.3f);
    EXPECT_LE(s.b, 0.6f);
    EXPECT_FLOAT_EQ(s.a, 0.5f);
    // Start and end share one colour draw and differ in alpha alone, so the end colour with its
    // alpha set to 0.5 must equal the start exactly. The material's diffuse colour takes the end
    // colour, alpha included.
    EXPECT_EQ(Color(e.r, e.g, e.b, 0.5f), s);
    EXPECT_GE(e.a, 0.5f);
    EXPECT_LE(e.a, 0.7f);
    EXPECT_EQ(Find("bone1Ribbon_2")->get<MeshRenderer>()->sharedMaterial()->getColor("_diffusecolor"), e);

    // Without a texture: no material, and the trail keeps its own colours.
    EXPECT_EQ(Find("bone1Ribbon_3")->get<MeshRenderer>()->sharedMaterial(), nullptr);
    // The random flag set on this emitter has no effect: the colours are not drawn when there is
    // no texture to make a material from.
    EXPECT_EQ(Trail("bone1Ribbon_3")->startColor, Color(1, 1, 1, 1));
    EXPECT_EQ(Trail("bone1Ribbon_3")->endColor, Color(1, 1, 1, 0));
    EXPECT_EQ(set->TextureNode(0)->iUsed, 3);
}

TEST_F(RibbonBuilderTest, BoneChoiceAndEmittersLeftOut) {
    auto onRoot = Ribbon();
    onRoot.parentBone = -1;
    onRoot.parentBoneName = "root";
    auto lost = Ribbon();
    lost.parentBone = 7;
    lost.parentBoneName = "gone";
    auto taken = Ribbon();  // bone1Ribbon_2 exists already on bone 1
    before = [&] {
        mdx->m_skeleton->lisBone[0].m_data.pVisiblesFlagOfs = {1, 1, 0, 0, 0, 0};
        SceneObject::create("bone1Ribbon_2", set->boneTrans[1].get());
    };
    Build({onRoot, lost, taken});

    SceneObject* r0 = Find("rootRibbon_0");
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->transform()->parent(), root->transform());
    EXPECT_EQ(Trail("rootRibbon_0")->keyInfos, (std::vector<Vector2>{{0, 2}}));  // bone 0's keys

    // The skipped emitter still uses up its number, so the next one is bone1Ribbon_2 and not
    // bone1Ribbon_1.
    EXPECT_EQ(Find("goneRibbon_1"), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "ribbon emitter goneRibbon_1"));
    SceneObject* existing = Find("bone1Ribbon_2");
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->get<RibbonTrail>(), nullptr);
    // One child means the builder neither replaced the object already there nor put a second of
    // the same name beside it.
    EXPECT_EQ(set->boneTrans[1]->childCount(), 1u);
}

TEST_F(RibbonBuilderTest, NoKeysShowTheRibbonThroughout) {
    before = [&] {
        for (auto& b : mdx->m_skeleton->lisBone) b.m_data.pVisiblesFlagOfs.clear();
    };
    Build({Ribbon()});
    auto* owner = Find("bone1Ribbon_0")->get<CVornEffectManagerRibbon>();
    // An empty key list counts as visible, unlike a list of zeros, which gives no run at all. One
    // true entry makes a run from 0 to 0.
    EXPECT_EQ(owner->_visible->bVisible, std::vector<bool>{true});
    EXPECT_EQ(Trail("bone1Ribbon_0")->keyInfos, (std::vector<Vector2>{{0, 0}}));
}

}  // namespace

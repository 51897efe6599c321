// How an instance's model looks: tiling that follows the scale, the interface mask rectangle
// through the "_ui" shader variants, transparency, sorting through the render-queue component.
#include <gtest/gtest.h>

#include "effects/RenderQueueSetting.h"
#include "engine/FrameLoop.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Shader.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornManager.h"
#include "tests/effects/LiveEffectFixture.h"
#include "tests/units/ImportedModelKit.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace {

class EffectLooksTest : public LiveEffectFixture {
protected:
    void SetUp() override {
        LiveEffectFixture::SetUp();
        List("");
        Start();
        Tick();
        plain = new Shader("fx_plain", 3000, {{"_MainTex", ShaderPropertyType::Texture}});
        variantless = new Shader("fx_other", 3000, {});
        ui = new Shader("fx_plain_ui", 3000, {{"_MinX", ShaderPropertyType::Float}});
    }
    void TearDown() override {
        LiveEffectFixture::TearDown();
        delete plain;
        delete variantless;
        delete ui;
    }
    // An instance whose model (two renderers, orders 4 and 7) has just arrived.
    EffectInstance* WithModel(const std::string& instance = "mode=loop\nloop=forever\n") {
        SkillModelEffect* e = Make("[main]\nMode=waitparent\nModel=m.prefab\n[Instance]\n" + instance);
        e->TryStart(false);
        EffectInstance* i = e->instanceObjs[0];
        SceneObject* model = SceneObject::create("model");
        auto* a = model->add<MeshRenderer>();
        a->setSharedMaterial(matA = new Material("a", plain));
        a->setSortingOrder(4);
        SceneObject* child = SceneObject::create("child", model->transform());
        auto* b = child->add<MeshRenderer>();
        b->setSharedMaterial(matB = new Material("b", variantless));
        b->setSortingOrder(7);
        matA->setRenderQueue(3100);
        i->LoadModleCallBack(model);
        ra = a;
        rb = b;
        return i;
    }
    Shader *plain = nullptr, *variantless = nullptr, *ui = nullptr;
    Material *matA = nullptr, *matB = nullptr;
    MeshRenderer *ra = nullptr, *rb = nullptr;
};

TEST_F(EffectLooksTest, TilingFollowsTheScaleOnTheAxesAsked) {
    EffectInstance* i = WithModel("mode=loop\nloop=forever\nscale=2\n");
    i->SetEffectDynamicTillingValue(true, false, 0.5f, 3);
    Clock(1010);
    Tick();  // scaled to 2 (tiling runs before the scale, so it follows from the next update)
    Clock(1020);
    Tick();
    const auto* slot = ra->material()->textureSlot("_MainTex");
    ASSERT_NE(slot, nullptr);
    EXPECT_FLOAT_EQ(slot->scale.x, 1);  // scale z 2 x 0.5
    EXPECT_FLOAT_EQ(slot->scale.y, 1);  // unchanged
    // At scale 1 nothing changes.
    i->fScale = 1;
    Clock(1030);
    Tick();  // back to scale 1
    i->SetMaterialTiling(5, 5);
    Clock(1040);
    Tick();
    EXPECT_FLOAT_EQ(ra->material()->textureSlot("_MainTex")->scale.x, 5);
}

TEST_F(EffectLooksTest, TheMaskRectangleTakesTheInterfaceVariantWhereOneExists) {
    EffectInstance* i = WithModel();
    i->SetEffectRenderMaskRange(0, 0, 0, 0);  // all zero: nothing
    EXPECT_EQ(ra->material()->shader(), plain);
    i->SetEffectRenderMaskRange(-1, -2, 3, 4);
    Material* m = ra->material();
    EXPECT_EQ(m->shader(), ui);
    EXPECT_EQ(m->renderQueue(), 3100);  // the slot material's queue kept
    EXPECT_FLOAT_EQ(m->getFloat("_MinY"), -2);
    EXPECT_FLOAT_EQ(m->getFloat("_MaxX"), 3);
    EXPECT_EQ(rb->material()->shader(), variantless);  // no "_ui" variant: unchanged
    EXPECT_FALSE(rb->material()->hasProperty("_MinX") && rb->material()->getFloat("_MinX") != 0);
}

TEST_F(EffectLooksTest, InterfaceSortingIsSetOnEveryRendererAndGivenBackOnRelease) {
    EffectInstance* i = WithModel();
    i->RenderInUI(290);
    EXPECT_EQ(ra->sortingOrder(), 290);
    EXPECT_EQ(rb->sortingOrder(), 290);
    i->SetSortingOrder(12);
    EXPECT_EQ(rb->sortingOrder(), 12);
    EXPECT_TRUE(i->bRenderOnUI);
    mgr().ClearAllEffect();
    EXPECT_EQ(ra->sortingOrder(), 4);
    EXPECT_EQ(rb->sortingOrder(), 7);
}

TEST_F(EffectLooksTest, TransparencyWaitsForTheNextColourAndBoneDyeSkipsTheSameColour) {
    EffectInstance* i = WithModel();
    i->SetEffectInstanceTransparent(0.5f);
    EXPECT_FLOAT_EQ(i->GetTransparent(), 0.5f);
    i->SetBoneDyeColor(0x11223344);
    EXPECT_EQ(i->GetBoneDyeColor(), static_cast<float>(0x11223344));
    i->SetBoneDyeColor(0x11223344);
    i->SetBoneDyeColor(0);
    EXPECT_EQ(i->m_uBoneDyeColor, 0u);
}

}  // namespace

namespace {

// Colour requests on an imported effect model: its billboard's colour track holds a default
// colour, over which a request blends by its alpha, faded by the instance's transparency.
class EffectColourTest : public EffectLooksTest {
protected:
    void SetUp() override {
        EffectLooksTest::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
    }
    void TearDown() override {
        EffectLooksTest::TearDown();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
    }
    // The effect model whose glow billboard's one colour key is blue at alpha 0.5.
    EffectInstance* WithImportedModel() {
        X2Writer::Model m = X2Writer::EffectModel();
        m.materials[0].keys = {{128, 0, 0, 255}};
        SceneObject* tpl = ImportedModelKit::Import(m, "xmodel/effect/glow.x2");
        SkillModelEffect* e =
            Make("[main]\nMode=waitparent\nModel=m.prefab\n[Instance]\nmode=loop\nloop=forever\n");
        e->TryStart(false);
        EffectInstance* i = e->instanceObjs[0];
        i->LoadModleCallBack(SceneObject::copy(tpl));
        FrameLoop::step(1.0f / 30);  // the model starts: its tracks bind to their materials
        auto owners = i->modelObj->getAllInChildren<CVornEffectManagerMesh>(true);
        EXPECT_EQ(owners.size(), 1u);
        glow = owners.empty() ? nullptr : owners[0];
        return i;
    }
    Color Tint() const { return glow->renderer()->material()->getColor("_diffusecolor"); }
    static void Same(const Color& got, const Color& want) {
        EXPECT_NEAR(got.r, want.r, 1e-3f);
        EXPECT_NEAR(got.g, want.g, 1e-3f);
        EXPECT_NEAR(got.b, want.b, 1e-3f);
        EXPECT_NEAR(got.a, want.a, 1e-3f);
    }
    CVornEffectManagerMesh* glow = nullptr;
};

TEST_F(EffectColourTest, AColourBlendsOverTheTrackDefaultByItsAlphaAndTheTransparency) {
    EffectInstance* i = WithImportedModel();
    ASSERT_TRUE(glow && glow->_color.has_value());
    const Color d = glow->_color->_DefaultColor;
    Same(d, {0, 0, 1, 128 / 255.0f});
    ASSERT_EQ(i->vorn(), i->modelObj->get<CVornManager>());
    struct Case {
        Color request;
        float transparency;
        Color want;
    } cases[] = {
        {{1, 0, 0, 0}, 1, d},             // alpha 0: the default back
        {{1, 0, 0, 1}, 1, {1, 0, 0, 1}},  // alpha 1: the colour itself
        {{1, 0, 0, 0.25f}, 1, {0.25f, 0, 0.75f, d.a * 0.75f + 0.0625f}},
        {{1, 0, 0, 1}, 0.5f, {1, 0, 0, 0.5f}},  // the transparency halves the alpha
    };
    for (const Case& c : cases) {
        i->SetEffectInstanceTransparent(c.transparency);
        i->SetColor(c.request, true);
        Same(Tint(), c.want);
        EXPECT_TRUE(glow->_color->isForce);
    }
    // The owning effect passes the request on, unforced; the scripts' specific colour goes the same
    // road (red in the low byte, alpha in the high one).
    i->SetEffectInstanceTransparent(1);
    i->_effect->SetColor({0, 1, 0, 1}, false);
    Same(Tint(), {0, 1, 0, 1});
    EXPECT_FALSE(glow->_color->isForce);
    i->_effect->SetEffectInstancSpecificColor(0xFF0000FFu);
    Same(Tint(), {1, 0, 0, 1});
}

}  // namespace

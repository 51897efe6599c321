// Built parts as the template cache uses them: a whole import of a model with every part kind, and
// template copies that carry the tracks with their references moved into the copy.
#include "engine/Mesh.h"
#include "engine/MeshHolder.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/ParticleSystemRenderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/CVornEffectManagerParticle.h"
#include "model_runtime/CVornEffectManagerRibbon.h"
#include "model_runtime/CVornEffectMeshBBRDRefresh.h"
#include "model_runtime/DisplayPart.h"
#include "model_runtime/RibbonTrail.h"
#include "tests/model_import/BuilderFixture.h"
#include "tests/model_import/ImportFixture.h"

namespace {

using namespace ImportTest;

// The section builders are called by hand here, so a failure points at one builder or at the copy
// step and not at the import flow around them.
class BuiltPartsTest : public BuilderTest {};

TEST_F(BuiltPartsTest, TemplateCopiesCarryTheTracksAndPointIntoTheCopy) {
    X2Writer::Model m;
    m.textures = {"fx.tga"};
    X2Writer::Material mt;
    mt.uSpeed = 0.5f;
    mt.keys = {{255, 255, 0, 0}, {255, 0, 255, 0}};
    m.materials = {mt};
    // Bones come from the chain: bone1 carries both the ribbon and the particle, and the four
    // frames are what the visibility list is later counted against.
    AddChain(m, 2, 4);
    // Kind 2 makes this chunk a billboard, which is why the copy is expected to hold a BBRD
    // display part and a refresh component.
    AddQuad(m, "flare", 2, {{{0, 50, 0}, {100, 50, 0}, {0, 0, 0}, {100, 0, 0}}},
            {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}});
    X2Writer::Particle p;
    p.name = "spark";
    p.parentBone = 1;
    p.lifeSpan = 1;
    p.emissionRate = 50;
    m.particles = {p};
    X2Writer::Ribbon r;
    r.parentBoneName = "bone1";
    r.parentBone = 1;
    r.nodes[0] = {0, 100, 0};
    m.ribbons = {r};
    Import(m);
    // Import has already made the bones, so the ribbon and particle builders find their parent
    // bone in place. Only the three part builders are left to run.
    Engine_::XVornCreateObjectsPrefab(mdx, set.get(), root);
    Engine_::XVornCreateRibbonEmitter(mdx, set.get(), root);
    Engine_::XVornCreateParticlePrefab(mdx, set.get(), root);

    // Copying comes after all three builders, so the copy has to bring over every kind of part
    // together with its references.
    SceneObject* copy = SceneObject::copy(root);
    ASSERT_NE(copy, nullptr);
    SceneObject* flare = Find("flare", copy);
    ASSERT_NE(flare, nullptr);
    // Find starts at the copy when given one and at the template root otherwise. The two results
    // must differ, or the checks below would be testing the template against itself.
    ASSERT_NE(flare, Find("flare"));
    auto* owner = flare->get<CVornEffectManagerMesh>();
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->_uv.has_value());
    EXPECT_FLOAT_EQ(owner->_uv->fUSpeed, 0.5f);
    ASSERT_TRUE(owner->_color.has_value());
    EXPECT_EQ(owner->_color->_Color.size(), 2u);
    EXPECT_EQ(flare->get<DisplayPart>()->_Type, DisplayPart::BBRD);
    // The reference has to land on the renderer beside it in the copy. Had it been copied as it
    // stood, the copy's refresh would drive the template's renderer.
    EXPECT_EQ(flare->get<CVornEffectMeshBBRDRefresh>()->_Render.get(), flare->get<MeshRenderer>());
    // Copy and template need separate materials, otherwise a colour or UV change made through one
    // would show on the other.
    EXPECT_NE(flare->get<MeshRenderer>()->material(), Find("flare")->get<MeshRenderer>()->material());

    SceneObject* ribbon = Find("bone1Ribbon_0", copy);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->get<CVornEffectManagerRibbon>()->_visible->_Trail.get(), ribbon->get<RibbonTrail>());
    // The node's 100 model units times the 0.02 import scale give a height of 2.
    EXPECT_FLOAT_EQ(ribbon->get<RibbonTrail>()->height, 2);

    SceneObject* spark = Find("spark", copy);
    ASSERT_NE(spark, nullptr);
    // One visibility entry per frame of the chain: four frames, four entries.
    EXPECT_EQ(spark->get<CVornEffectManagerParticle>()->_activite->bVisible.size(), 4u);
    EXPECT_FLOAT_EQ(spark->get<ParticleSystem>()->emission().rateOverTime.constantMin(), 50);
    EXPECT_TRUE(spark->get<ParticleSystem>()->isStopped());
    // Only the copy is destroyed here. The template root and the assets of the import are released
    // by DropImport in the fixture's TearDown.
    Object::destroyImmediate(copy);
}

// Runs the public import entry instead of single builders, on ImportFixture. That base is not
// BuilderTest, so the shader catalogue has to be loaded and released here.
class WholeImportTest : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        shaders = LoadFixtureShaders();
    }
    void TearDown() override {
        // The shaders go after the base tear-down, the same order BuilderTest keeps: first what
        // was imported, then the shaders its materials use.
        ImportFixture::TearDown();
        for (Shader* s : shaders) Object::destroyImmediate(s);
    }
    std::vector<Shader*> shaders;
    LogCapture log;
};

TEST_F(WholeImportTest, SampleModelBuildsEveryPartKind) {
    // Both textures are held before the import starts, under the full lower-case paths, so that a
    // single Update is enough to finish it.
    HoldTexture("GameDependences/Art/XModel/comtexture/body.tga");
    HoldTexture("GameDependences/Art/XModel/comtexture/glow.png");
    SceneObject* built = nullptr;
    // The callback stores the finished root in a local captured by reference, so it has to fire
    // while this test is still running. The null check after Update proves that it did.
    XFILE::CVornPrefabManagerEngine::StartImPort("sample", "xmodel/effect/sample.x2",
                                                 X2Writer::Write(X2Writer::SampleModel()), true,
                                                 [&](const std::string&, SceneObject* r) { built = r; });
    XFILE::CVornPrefabManagerEngine::Update();
    ASSERT_NE(built, nullptr);
    // BuilderTest::Find is not available on this fixture, so the same walk is repeated. It
    // includes inactive objects, and the visitor returns false once a match is found.
    auto find = [&](const std::string& name) {
        SceneObject* found = nullptr;
        built->visitPreOrder(true, [&](const SceneObject* o) {
            if (o->name() == name) found = const_cast<SceneObject*>(o);
            return found == nullptr;
        });
        return found;
    };
    // The body chunk's material is alpha-blended: an effect mesh.
    SceneObject* body = find("body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->get<SkinnedMeshRenderer>(), nullptr);
    Material* bodyMat = body->get<SkinnedMeshRenderer>()->sharedMaterial();
    ASSERT_NE(bodyMat, nullptr);
    EXPECT_EQ(bodyMat->shader()->name(), "Kor/avmesh");
    EXPECT_NE(bodyMat->mainTexture(), nullptr);
    EXPECT_NE(body->get<CVornEffectManagerMesh>(), nullptr);

    // An alpha mesh flagged as a billboard stays a mesh; its material has no colour keys (additive).
    SceneObject* glow = find("RF:NLIGHT glow");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->get<SkinnedMeshRenderer>(), nullptr);
    Material* glowMat = glow->get<SkinnedMeshRenderer>()->sharedMaterial();
    ASSERT_NE(glowMat, nullptr);
    EXPECT_EQ(glowMat->shader()->name(), "Kor/avmesh");
    EXPECT_EQ(glowMat->getInt("_DstBlend"), 1);

    SceneObject* spark = find("RO:3spark");
    ASSERT_NE(spark, nullptr);
    // The emitter hangs under its bone and not under the root, so it follows the bone's animation.
    EXPECT_EQ(spark->transform()->parent()->sceneObject()->name(), "bone1");
    ASSERT_NE(spark->get<ParticleSystemRenderer>()->sharedMaterial(), nullptr);
    EXPECT_EQ(spark->get<ParticleSystemRenderer>()->sharedMaterial()->shader()->name(), "Kor/particles");
    EXPECT_TRUE(spark->get<ParticleSystem>()->textureSheetAnimation().enabled);

    SceneObject* ribbon = find("bone2Ribbon_0");
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->transform()->parent()->sceneObject()->name(), "bone2");
    ASSERT_NE(ribbon->get<MeshRenderer>()->sharedMaterial(), nullptr);
    EXPECT_EQ(ribbon->get<MeshRenderer>()->sharedMaterial()->shader()->name(), "Kor/ribbon");
    EXPECT_EQ(ribbon->get<RibbonTrail>()->lstKeyFrames.size(), 2u);
    // Checked last so that it covers the whole import: no part may have asked for a shader name
    // that the fixture catalogue lacks.
    EXPECT_FALSE(log.contains(LogType::Error, "not in the shader catalogue"));
}

}  // namespace

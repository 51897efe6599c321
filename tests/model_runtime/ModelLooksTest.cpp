// The model component's looks, particles and bounds on bundle-like templates: colour tint on the
// copies' own materials, material swaps, part and group switches, material-effect forwarding,
// particle speeds and box fitting.
#include <limits>

#include "battle/GameSceneManager.h"
#include "engine/Bounds.h"
#include "engine/Collider.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "tests/model_runtime/ModelFixture.h"

namespace {

// A material switcher that notes each index it is asked for and answers with a preset material.
class SwapPart : public Component, public IVornMaterialChange {
    ENGINE_COMPONENT(SwapPart)
    ENGINE_CLONEABLE(SwapPart)
public:
    // Set on the template's part before spawning; the copy points to the same material, so a test
    // can inspect it directly.
    Material* next = nullptr;
    std::vector<int32_t> asked;
    Material* VornChangeMaterials(int32_t index) override {
        asked.push_back(index);
        return next;
    }
};

// Belongs to a named group; several parts may share one name and are then switched together.
class GroupPart : public Component, public IVornCustomGroup {
    ENGINE_COMPONENT(GroupPart)
    ENGINE_CLONEABLE(GroupPart)
public:
    std::string group;
    const std::string& VornGroupName() const override { return group; }
};

// Writes every forwarded call into one list of strings, so a single comparison checks the calls,
// their order and which overload was picked: colours are marked "c", vectors "v", integers "i",
// and floats carry no mark.
class EffectPart : public Component, public IVornMatEffect {
    ENGINE_COMPONENT(EffectPart)
    ENGINE_CLONEABLE(EffectPart)
public:
    std::vector<std::string> calls;
    void OnInit() override { calls.push_back("init"); }
    void Clear() override { calls.push_back("clear"); }
    void EnableMatEffect(uint32_t t) override { calls.push_back("on" + std::to_string(t)); }
    void DisableMatEffect(uint32_t t) override { calls.push_back("off" + std::to_string(t)); }
    void SetMatProperty(const std::string& n, float v) override {
        calls.push_back(n + "=" + std::to_string(v));
    }
    void SetMatProperty(const std::string& n, const Color& c) override {
        // Keeps just the alpha, so the red, green and blue of a forwarded colour are not checked.
        calls.push_back(n + "=c" + std::to_string(c.a));
    }
    void SetMatProperty(const std::string& n, const Vector4& v) override {
        // Cuts each component to a whole number and joins them without separators: (1, 2, 3, 0)
        // becomes "1230".
        calls.push_back(n + "=v" + std::to_string(int(v.x)) + std::to_string(int(v.y)) +
                        std::to_string(int(v.z)) + std::to_string(int(v.w)));
    }
    void SetMatProperty(const std::string& n, int32_t v) override {
        calls.push_back(n + "=i" + std::to_string(v));
    }
};

// Adds two renderers to the code-made template, one with a plain "_Color" shader and one with a
// toon shader that spreads its colour over several properties, so both ways of tinting are
// covered.
class LooksTest : public ModelRuntimeTest {
protected:
    void SetUp() override {
        // The base set-up resets the engine, so it has to run before any shader, material or
        // object is made.
        ModelRuntimeTest::SetUp();
        shader = new Shader("Test/tint", 2000,
                            {{"_Color", ShaderPropertyType::Color}, {"_Glow", ShaderPropertyType::Float}});
        toon = new Shader("Test/toon", 2000,
                          {{"_BaseColor", ShaderPropertyType::Color},
                           {"_1st_ShadeColor", ShaderPropertyType::Color},
                           {"_2nd_ShadeColor", ShaderPropertyType::Color},
                           {"_Tweak_transparency", ShaderPropertyType::Float}});
        plain = new Material("plain", shader);
        plain->setColor("_Color", Color{0.2f, 0.4f, 0.6f, 1});
        body = new Material("body", toon);
        body->setColor("_BaseColor", Color{1, 1, 1, 1});
        root = CodeTemplate({{"Idle", 1}});
        auto* a = SceneObject::create("arm", root->transform())->add<MeshRenderer>();
        a->setSharedMaterial(plain);
        // The part of the name before "#" is what a part switch matches: "body" finds this object.
        auto* b = SceneObject::create("body#10", root->transform())->add<MeshRenderer>();
        b->setSharedMaterial(body);
    }
    void TearDown() override { ModelRuntimeTest::TearDown(); }
    Shader* shader = nullptr;
    Shader* toon = nullptr;
    Material* plain = nullptr;
    Material* body = nullptr;
    SceneObject* root = nullptr;
};

// Compares channel by channel with a small tolerance, because blended colours are rarely exact in
// floating point.
void ExpectColor(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-5);
    EXPECT_NEAR(a.g, b.g, 1e-5);
    EXPECT_NEAR(a.b, b.b, 1e-5);
    EXPECT_NEAR(a.a, b.a, 1e-5);
}

}  // namespace

TEST_F(LooksTest, TintBlendsTowardTheColourOnTheCopysOwnMaterials) {
    CVornManager* m = Spawn();
    auto* arm = m->sceneObject()->transform()->find("arm")->sceneObject()->get<MeshRenderer>();
    auto* bodyR = m->sceneObject()->transform()->find("body#10")->sceneObject()->get<MeshRenderer>();
    // The tint's alpha is the blend weight: halfway from (0.2, 0.4, 0.6) to red is (0.6, 0.2,
    // 0.3). Alpha is blended as well and then scaled by the transparency: halfway from 1 to 0.5 is
    // 0.75, times 0.8 is 0.6.
    m->SetModelColor(Color{1, 0, 0, 0.5f}, 0.8f);
    ASSERT_EQ(m->matInfos.size(), 2u);
    ExpectColor(arm->material()->getColor("_Color"), Color{0.6f, 0.2f, 0.3f, 0.6f});
    ExpectColor(bodyR->material()->getColor("_BaseColor"), Color{1, 0.5f, 0.5f, 0.6f});
    ExpectColor(bodyR->material()->getColor("_2nd_ShadeColor"), Color{1, 0.5f, 0.5f, 0.6f});
    // The toon shader takes its transparency as an offset from opaque: 0.6 - 1 = -0.4.
    EXPECT_NEAR(bodyR->material()->getFloat("_Tweak_transparency"), -0.4f, 1e-5);
    // The template's materials are untouched.
    ExpectColor(plain->getColor("_Color"), Color{0.2f, 0.4f, 0.6f, 1});
    // Alpha 0 gives the default colours back, alpha scaled by the transparency.
    m->SetModelColor(Color{1, 0, 0, 0}, 0.5f);
    // Calling again starts from the stored default colours and not from the tinted ones, so tints
    // do not add up; the alpha is 1 x 0.5.
    ExpectColor(arm->material()->getColor("_Color"), Color{0.2f, 0.4f, 0.6f, 0.5f});
}

TEST_F(LooksTest, MaterialSwapsApplyTheChangesTheNewMaterialHas) {
    auto* swap = root->transform()->find("arm")->sceneObject()->add<SwapPart>();
    Material* next = new Material("next", shader);
    swap->next = next;
    CVornManager* m = Spawn();
    // Three kinds of change: a number with the type left at its default, a vector written to a
    // colour property, and a key the shader does not have.
    std::vector<CVornManager::StrMatChange> changes(3);
    changes[0]._key = "_Glow";
    changes[0]._fValue = 2.5f;
    changes[1]._key = "_Color";
    changes[1]._type = CVornManager::eVector3;
    changes[1]._Vec3Value = {0.1f, 0.2f, 0.3f};
    changes[2]._key = "_Missing";
    changes[2]._fValue = 9;
    m->ChangeMaterials(2, changes);
    auto* copySwap = m->sceneObject()->getInChildren<SwapPart>(true);
    EXPECT_EQ(copySwap->asked, std::vector<int32_t>{2});
    // The changes land on the very material the switcher returned, so everything that shares this
    // material sees them.
    EXPECT_FLOAT_EQ(next->getFloat("_Glow"), 2.5f);
    EXPECT_FLOAT_EQ(next->getVector("_Color").y, 0.2f);
    // A key the material lacks is skipped and not added as a new property.
    EXPECT_FALSE(next->hasProperty("_Missing"));
    // An inactive switcher is left alone.
    copySwap->sceneObject()->setActive(false);
    m->ChangeMaterials(1, changes);
    EXPECT_EQ(copySwap->asked.size(), 1u);
}

TEST_F(LooksTest, PartsAndGroupsShowAndHide) {
    for (const char* n : {"wingL", "wingR"})
        SceneObject::create(n, root->transform())->add<GroupPart>()->group = "wing";
    CVornManager* m = Spawn();
    auto* bodyR = m->sceneObject()->transform()->find("body#10")->sceneObject()->get<MeshRenderer>();
    // An empty name, either spelling of null and an unknown name must all leave the parts as they
    // are.
    for (const char* none : {"", "null", "NULL", "nothing"}) m->ChangePartShow(none, false);
    EXPECT_TRUE(bodyR->enabled());
    m->ChangePartShow("body", false);
    // Hiding a part disables its renderer, whereas hiding a group, below, deactivates the whole
    // object.
    EXPECT_FALSE(bodyR->enabled());
    m->SetCustomGroupRender("wing", false);
    EXPECT_FALSE(m->transform()->find("wingL")->sceneObject()->activeSelf());
    EXPECT_FALSE(m->transform()->find("wingR")->sceneObject()->activeSelf());
    m->SetCustomGroupRender("tail", false);  // no such group
    m->SetCustomGroupRender("wing", true);
    EXPECT_TRUE(m->transform()->find("wingL")->sceneObject()->activeSelf());
}

TEST_F(LooksTest, MaterialEffectsAreForwardedToEveryChild) {
    SceneObject::create("fx", root->transform())->add<EffectPart>();
    // Set before the model is spawned and reset; it shows up below as the forwarded "_LightDir",
    // with 0 as the fourth component.
    GameSceneManager::Instance()->lightDir = {1, 2, 3};
    CVornManager* m = Spawn();
    auto* fx = m->sceneObject()->getInChildren<EffectPart>(true);
    m->ResetMatEffect();
    m->ToggleMatEffect(4, true);
    m->ToggleMatEffect(4, false);
    m->SetMatProperty("_A", 7);
    // The exact order matters: the effect is cleared before the light direction and the two
    // colours are set, and the switches follow in the order they were called. The plain 7 must
    // arrive through the integer overload.
    EXPECT_EQ(fx->calls,
              (std::vector<std::string>{"init", "clear", "_LightDir=v1230", "_ShadowColor=c0.700000",
                                        "_SplashColor=c1.000000", "on4", "off4", "_A=i7"}));
}

TEST_F(LooksTest, ParticleSpeedsOnTemplateModelsOnly) {
    SceneObject::create("sparks", root->transform())->add<ParticleSystem>();
    CVornManager* m = Spawn();
    auto* ps = m->sceneObject()->getInChildren<ParticleSystem>(true);
    struct Case {
        float in, out;
    };
    // NaN and infinity are replaced by 1, while finite speeds pass unchanged. NaN comes right
    // after 2, so a 1 there shows that the speed was really set and not just left alone.
    for (Case c : {Case{2, 2}, Case{std::numeric_limits<float>::quiet_NaN(), 1},
                   Case{-std::numeric_limits<float>::infinity(), 1}, Case{0.5f, 0.5f}}) {
        m->ChangeAllParticleSpeed(c.in);
        EXPECT_FLOAT_EQ(ps->main().simulationSpeed(), c.out);
    }
    // The last case left the speed at 0.5, so reading 1 afterwards must come from the disable.
    m->sceneObject()->setActive(false);  // disable resets the speed
    EXPECT_FLOAT_EQ(ps->main().simulationSpeed(), 1);
    // A model built from a file is left alone.
    m->_ResourceType = CVornManager::FROMDATA;
    // The speed is 1 before this call, so it must still be 1 afterwards and not 3.
    m->ChangeAllParticleSpeed(3);
    EXPECT_FLOAT_EQ(ps->main().simulationSpeed(), 1);
}

TEST_F(LooksTest, BoxFitsTheSkinnedMeshes) {
    auto* skin = SceneObject::create("skin", root->transform())->add<SkinnedMeshRenderer>();
    // Spans x and z from -1 to 1 and y from 0 to 2, so the origin already lies on its lower face
    // and including it does not enlarge the result.
    skin->setLocalBounds(Bounds(Vector3{0, 1, 0}, Vector3{2, 2, 2}));
    // A size of zero marks the box as not set up, which decides the direction of the fit: the box
    // then takes its bounds from the meshes.
    root->add<BoxCollider>()->setSize({0, 0, 0});
    CVornManager* m = Spawn();
    auto* box = m->sceneObject()->get<BoxCollider>();
    auto* s = m->sceneObject()->getInChildren<SkinnedMeshRenderer>(true);
    // An empty box takes the meshes' bounds (with the origin it starts from).
    m->SynchronizeAABB(1);
    EXPECT_NEAR(box->center().y, 1, 1e-5);
    EXPECT_NEAR(box->size().x, 2, 1e-5);
    // A set box, scaled, becomes the meshes' bounds.
    box->setCenter({0, 0, 1});
    box->setSize({1, 1, 1});
    // Now the box is the source: centre z 1 x 2 = 2 and size 1 x 2 = 2. The mesh bounds take over
    // the same values, with extents of 1 being half that size.
    m->SynchronizeAABB(2);
    EXPECT_NEAR(box->center().z, 2, 1e-5);
    EXPECT_NEAR(box->size().y, 2, 1e-5);
    EXPECT_NEAR(s->localBounds().center.z, 2, 1e-5);
    EXPECT_NEAR(s->localBounds().extents.x, 1, 1e-5);
}

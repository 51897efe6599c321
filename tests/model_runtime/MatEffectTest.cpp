// Material effects on an imported hero: the shader variant each bit word picks for heroes (with
// and without replacement shaders), the no-shadow twins of monsters, the registry switches of the
// reset, the model component's forwarding, and the inputs that must change nothing.
#include "engine/ComponentTypes.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/model_runtime/LooksFixture.h"
#include "units/ClientCharacterManager.h"

namespace {

class MatEffect : public LooksFixture {
protected:
    void TearDown() override {
        ClientCharacterManager::Instance()->nOutLineWith = 0;
        ClientCharacterManager::Instance()->bOpenShadow = 1;
        LooksFixture::TearDown();
    }
    // The imported hero with the effect T on its body; the copy is spawned and started.
    template <class T>
    T* SpawnWith(const std::vector<std::string>& custom = {}) {
        SceneObject* t = Import(SkinnedHero());
        T* fx = BodyOf(t)->sceneObject()->add<T>();
        if constexpr (std::is_same_v<T, PlayerMatEffect>)
            for (const std::string& s : custom) fx->customShaders.emplace_back(Shader::find(s));
        model = Spawn();
        return BodyOf(model->sceneObject())->sceneObject()->get<T>();
    }
    static SkinnedMeshRenderer* BodyOf(SceneObject* root) {
        auto all = root->getAllInChildren<SkinnedMeshRenderer>(true);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }
    Material* Body() { return BodyOf(model->sceneObject())->material(); }
    std::string BodyShader() { return Body()->shader()->name(); }

    CVornManager* model = nullptr;
};

TEST_F(MatEffect, AHeroPicksTheVariantItsBitsAndReplacementsName) {
    const std::string opaque = "Mobile/Toon/Hero", trans = "Mobile/Toon/Hero_TransClipping",
                      outline = "Mobile/Toon/Hero_outline", both = "Mobile/Toon/Hero_TransClipping_outline";
    struct Case {
        uint32_t bits;
        std::vector<std::string> custom;
        std::string expected;
    } cases[] = {
        {eOpacity, {}, opaque},
        {eOpacity | eTransparency | eOutline, {}, both},
        {eOutline, {}, opaque},  // outline alone is no variant of its own
        {eOpacity | eOutline, {}, outline},
        {eTransparency, {}, trans},
        {eOpacity | eNoShadow, {}, opaque + "_noshadow"},
        {eTransparency | eOutline | eNoShadow, {}, both + "_noshadow"},
        // Replacements by index; a short list falls back to the default for the missing ones.
        {eOpacity | eOutline, {trans, opaque}, outline},
        {eOpacity | eOutline, {trans, opaque, both}, both},
        {eTransparency, {both, outline}, outline},
        {eOpacity, {outline}, outline},
        // A replacement that already is a no-shadow twin is not suffixed twice.
        {eOpacity | eNoShadow, {opaque + "_noshadow"}, opaque + "_noshadow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " bits " + std::to_string(c.bits));
        PlayerMatEffect* fx = SpawnWith<PlayerMatEffect>(c.custom);
        fx->EnableMatEffect(c.bits);
        EXPECT_EQ(BodyShader(), c.expected);
        // The template's shared material keeps the imported shader.
        EXPECT_EQ(BodyOf(tpl)->sharedMaterial()->shader()->name(), both);
        Object::destroyImmediate(model->sceneObject());
        Object::destroyImmediate(tpl);
    }
}

TEST_F(MatEffect, TheFirstInitAppliesTheEmptyWordAndOnlyAChangedWordSwitchesAgain) {
    PlayerMatEffect* fx = SpawnWith<PlayerMatEffect>();
    // The model component initialised it at creation: the opaque default for the empty word.
    EXPECT_EQ(fx->_matType, 0u);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero");
    fx->EnableMatEffect(eOpacity | eOutline);
    ASSERT_EQ(BodyShader(), "Mobile/Toon/Hero_outline");
    // A stand-in shader shows whether a switch ran: setting a bit already set runs none.
    Body()->setShader(Shader::find("Kor/avmesh"));
    fx->EnableMatEffect(eOutline);
    fx->DisableMatEffect(eDissolve);
    EXPECT_EQ(BodyShader(), "Kor/avmesh");
    fx->DisableMatEffect(eOutline);
    EXPECT_EQ(fx->_matType, uint32_t{eOpacity});
    EXPECT_TRUE(fx->HasMatEffect(eOpacity | eOutline));
    EXPECT_FALSE(fx->HasMatEffect(eOutline));
}

TEST_F(MatEffect, ATransparentFirstReplacementKeepsTheMaterialsQueue) {
    for (bool transFirst : {true, false}) {
        SCOPED_TRACE(transFirst);
        PlayerMatEffect* fx =
            SpawnWith<PlayerMatEffect>({transFirst ? "Mobile/Toon/Hero_TransClipping" : "Mobile/Toon/Hero"});
        EXPECT_EQ(fx->bDefultTrans, transFirst);
        Body()->setRenderQueue(3100);
        fx->EnableMatEffect(eOpacity | eOutline);
        ASSERT_EQ(BodyShader(), "Mobile/Toon/Hero_outline");
        EXPECT_EQ(Body()->renderQueue(),
                  transFirst ? 3100 : Shader::find("Mobile/Toon/Hero_outline")->renderQueue());
        Object::destroyImmediate(model->sceneObject());
        Object::destroyImmediate(tpl);
    }
}

TEST_F(MatEffect, TheModelResetTakesTheRegistrySwitches) {
    ClientCharacterManager::Instance()->bOpenShadow = 0;
    ClientCharacterManager::Instance()->nOutLineWith = 25;
    PlayerMatEffect* fx = SpawnWith<PlayerMatEffect>();
    model->ResetMatEffect();
    EXPECT_EQ(fx->_matType, 21u);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_outline_noshadow");
    // The reset's own properties reach the body copy through the effect.
    EXPECT_EQ(Body()->getColor("_SplashColor"), Color(0, 0, 0, 1));

    ClientCharacterManager::Instance()->bOpenShadow = 1;
    ClientCharacterManager::Instance()->nOutLineWith = 0;
    model->ResetMatEffect();
    EXPECT_EQ(fx->_matType, uint32_t{eOpacity});
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero");
}

TEST_F(MatEffect, TheModelComponentTogglesAndForwardsToItsEffects) {
    SpawnWith<PlayerMatEffect>();
    model->ResetMatEffect();
    model->ToggleMatEffect(eTransparency, true);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_TransClipping");
    model->ToggleMatEffect(eTransparency, false);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero");
    model->SetMatProperty("_Tweak_transparency", -0.25f);
    model->SetMatProperty("_RimLight", int32_t{1});
    model->SetMatProperty("_SplashColor", Color(0.6f, 0, 0, 0));
    model->SetMatProperty("_WorldPos", Vector4(1, 2, 3, 0));
    model->SetMatProperty("_NotAProperty", 5.0f);  // a property the shader lacks is left alone
    EXPECT_FLOAT_EQ(Body()->getFloat("_Tweak_transparency"), -0.25f);
    EXPECT_EQ(Body()->getInt("_RimLight"), 1);
    EXPECT_EQ(Body()->getColor("_SplashColor"), Color(0.6f, 0, 0, 0));
    EXPECT_EQ(Body()->getVector("_WorldPos"), Vector4(1, 2, 3, 0));
    EXPECT_FALSE(Body()->hasProperty("_NotAProperty"));
    EXPECT_FLOAT_EQ(Body()->getFloat("_NotAProperty"), 0.0f);
}

TEST_F(MatEffect, AMonsterAddsOrDropsTheNoShadowTwinOfItsOwnShader) {
    MonsterMatEffect* fx = SpawnWith<MonsterMatEffect>();
    // The imported shader has its shadow: the empty word keeps it.
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_TransClipping_outline");
    fx->EnableMatEffect(eNoShadow);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_TransClipping_outline_noshadow");
    fx->EnableMatEffect(eOutline | eTransparency);  // other bits choose nothing for monsters
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_TransClipping_outline_noshadow");
    fx->DisableMatEffect(eNoShadow);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_TransClipping_outline");

    // A material that already carries the twin keeps it while the bit is set.
    Body()->setShader(Shader::find("Mobile/Toon/Hero_outline_noshadow"));
    fx->EnableMatEffect(eNoShadow);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_outline_noshadow");
    fx->DisableMatEffect(eNoShadow);
    EXPECT_EQ(BodyShader(), "Mobile/Toon/Hero_outline");
}

TEST_F(MatEffect, WithoutToonMaterialsOrAResolvableShaderNothingChanges) {
    // A body on an effect shader: no toon material, so only the word moves and a reset leaves 0.
    SceneObject* t = Import(SkinnedHero());
    BodyOf(t)->setSharedMaterial(new Material("fx", Shader::find("Kor/avmesh")));
    BodyOf(t)->sceneObject()->add<PlayerMatEffect>();
    model = Spawn();
    auto* fx = BodyOf(model->sceneObject())->sceneObject()->get<PlayerMatEffect>();
    EXPECT_FALSE(fx->_materialsSet);
    model->ResetMatEffect();
    EXPECT_EQ(fx->_matType, 0u);
    fx->EnableMatEffect(eOpacity | eOutline);
    EXPECT_EQ(fx->_matType, 5u);
    fx->SetMatProperty("_diffusecolor", Color(1, 0, 0, 1));
    EXPECT_EQ(BodyShader(), "Kor/avmesh");
    EXPECT_NE(Body()->getColor("_diffusecolor"), Color(1, 0, 0, 1));
    Object::destroyImmediate(BodyOf(t)->sharedMaterial());
    Object::destroyImmediate(model->sceneObject());
    Object::destroyImmediate(t);

    // A replacement whose no-shadow twin does not exist: the materials stay as they are.
    PlayerMatEffect* hero = SpawnWith<PlayerMatEffect>({"Kor/avmesh"});
    hero->EnableMatEffect(eOpacity);
    ASSERT_EQ(BodyShader(), "Kor/avmesh");
    hero->EnableMatEffect(eNoShadow);
    EXPECT_EQ(BodyShader(), "Kor/avmesh");
}

TEST_F(MatEffect, TemplatesNameTheReplacementShadersAndUnknownOnesLeaveTheirSlotEmpty) {
    ModelRuntimeComponentTypes::Register();
    PropertyBag bag;
    TemplateProperty list;
    list.name = "customShaders";
    list.type = TemplatePropertyType::StringList;
    list.strings = {"Mobile/Toon/Hero_TransClipping", "No/Such/Shader"};
    bag.items.push_back(list);
    TemplateContext ctx;
    const ComponentTypes::Factory* make = ComponentTypes::find("PlayerMatEffect");
    ASSERT_NE(make, nullptr);
    std::unique_ptr<Component> c = (*make)(bag, ctx);
    auto* fx = dynamic_cast<PlayerMatEffect*>(c.get());
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->length(), 2);
    EXPECT_EQ(fx->customShaders[0].get(), Shader::find("Mobile/Toon/Hero_TransClipping"));
    EXPECT_EQ(fx->customShaders[1].get(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Warning, "No/Such/Shader"));
}

}  // namespace

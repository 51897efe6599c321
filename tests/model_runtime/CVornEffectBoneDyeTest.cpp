// Bone dye: packed and RGBA tints on the toon and effect shader families, the colour track
// suspended while a tint holds and resumed after the reset, through the engine's frame loop.
#include "model_runtime/CVornEffectBoneDye.h"

#include "engine/Mesh.h"
#include "engine/SkinnedMeshRenderer.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;

class BoneDye : public TrackFixture {
protected:
    // A skinned part with a colour track (red, then blue from frame 2) and the dye.
    SceneObject* Dyed(const std::string& shader, const Color& start) {
        SceneObject* obj = MeshPart<SkinnedMeshRenderer>(shader);
        Material* shared = obj->get<Renderer>()->sharedMaterial();
        shared->setColor("_BaseColor", start);
        shared->setColor("_diffusecolor", start);
        Owner(obj)._color.emplace()._Color = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 0}};
        obj->add<CVornEffectBoneDye>();
        return obj;
    }
};

TEST_F(BoneDye, APackedColourTintsInItsLowBytesAtHalfAlpha) {
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {{255u, {1, 0, 0, 0.5f}},
                 {0x00FF00u, {0, 1, 0, 0.5f}},
                 {0xFF336699u, {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        SceneObject* obj = Dyed("Mobile/Toon/Hero_TransClipping_outline", {0.3f, 0.3f, 0.3f, 1});
        Settle();
        obj->get<CVornEffectBoneDye>()->SetBoneDyeColor(c.packed);
        Material* m = obj->get<Renderer>()->material();
        for (const char* p : {"_BaseColor", "_1st_ShadeColor", "_2nd_ShadeColor"})
            EXPECT_EQ(m->getColor(p), c.expected) << p;
        EXPECT_FLOAT_EQ(m->getFloat("_Tweak_transparency"), -0.5f);
        Object::destroyImmediate(obj);
    }
}

TEST_F(BoneDye, ATintSuspendsTheColourKeysUntilTheReset) {
    for (const char* shader : {"Mobile/Toon/Hero_TransClipping_outline", "Kor/avmesh"}) {
        SCOPED_TRACE(shader);
        const bool toon = std::string(shader).find("Toon") != std::string::npos;
        const std::string prop = toon ? "_BaseColor" : "_diffusecolor";
        SceneObject* obj = Dyed(shader, {0.3f, 0.3f, 0.3f, 1});
        auto* dye = obj->get<CVornEffectBoneDye>();
        // Tinted before its first frame: the default is still read from the untinted material.
        dye->SetBoneDyeColor(Color(0, 1, 0, 1));
        EXPECT_EQ(dye->isMainShader, toon);
        EXPECT_EQ(dye->defultColor, Color(0.3f, 0.3f, 0.3f, 1));
        Settle();  // the mesh owner starts: the tint holds through its start step
        Material* m = obj->get<Renderer>()->material();
        EXPECT_EQ(m->getColor(prop), Color(0, 1, 0, 1));
        Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
        Frame(1);
        Frame(2);  // the key turns blue: not written while the tint holds
        EXPECT_EQ(m->getColor(prop), Color(0, 1, 0, 1));
        EXPECT_TRUE(Owner(obj).bSkipChangeColor);
        Frame(3);  // a transparent key no longer hides the part either
        EXPECT_TRUE(obj->get<Renderer>()->enabled());
        EXPECT_EQ(m->getColor(prop), Color(0, 1, 0, 1));

        dye->ResetBoneDyeColor();
        EXPECT_EQ(m->getColor(prop), Color(0.3f, 0.3f, 0.3f, 1));
        EXPECT_FALSE(Owner(obj).bSkipChangeColor);
        Frame(2);  // the same key as before the reset applies again
        EXPECT_EQ(m->getColor(prop), Color(0, 0, 1, 1));
        Frame(3);
        EXPECT_FALSE(obj->get<Renderer>()->enabled());
        Object::destroyImmediate(obj);
    }
}

TEST_F(BoneDye, WithoutRendererOrTrackOwner) {
    SceneObject* bare = SceneObject::create("bare");
    auto* dye = bare->add<CVornEffectBoneDye>();
    dye->SetBoneDyeColor(255u);
    dye->ResetBoneDyeColor();
    EXPECT_EQ(dye->defultColor, Color(1, 1, 1, 1));
    // A renderer without an owner: tints without a track to suspend.
    SceneObject* plain = SceneObject::create("plain");
    plain->add<MeshRenderer>()->setSharedMaterial(NewMaterial("Kor/avmesh"));
    auto* d2 = plain->add<CVornEffectBoneDye>();
    d2->SetBoneDyeColor(Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(plain->get<Renderer>()->material()->getColor("_diffusecolor"), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

TEST_F(BoneDye, ACopyDyesItsOwnMaterial) {
    SceneObject* tpl = Dyed("Kor/avmesh", {0.3f, 0.3f, 0.3f, 1});
    tpl->setActive(false);
    SceneObject* copy = SceneObject::copy(tpl);
    copy->setActive(true);
    Settle();
    copy->get<CVornEffectBoneDye>()->SetBoneDyeColor(255u);
    EXPECT_EQ(copy->get<Renderer>()->material()->getColor("_diffusecolor"), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(tpl->get<Renderer>()->sharedMaterial()->getColor("_diffusecolor"), Color(0.3f, 0.3f, 0.3f, 1));
    EXPECT_TRUE(Owner(copy).bSkipChangeColor);
    EXPECT_FALSE(Owner(tpl).bSkipChangeColor);
}

}  // namespace

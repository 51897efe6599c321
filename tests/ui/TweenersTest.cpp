// The material and progress tweeners of the interface tween kit, stepped through real frames.
#include <gtest/gtest.h>

#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Shader.h"
#include "engine/Slider.h"
#include "tests/ui/UiFixture.h"
#include "ui/TweenMatValue.h"

namespace {

// Steps TweenMatValue and TweenProgress through frames and reads the result back from the material
// or slider they drive. SetUp provides one shader with a single float property and one source
// material holding 1. Where the tween works on source directly, its writes show up there; where it
// works on a clone or a renderer's instance, source has to stay at 1. The clone tests configure
// the component while its object is inactive and activate it afterwards, so the settings are in
// place before the copy is looked for.
class TweenersTest : public UiTest {
protected:
    Shader* shader = nullptr;
    Material* source = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        shader = Own(new Shader("Test/Dissolve", 3000, {{"_Dissolve", ShaderPropertyType::Float}}));
        source = Own(new Material("dissolve", shader));
        source->setFloat("_Dissolve", 1.0f);
    }
    // An image drawing with the dissolve material.
    Image* Dissolving() {
        SceneObject* o = Box("fx", canvas, 0, 0, 10, 10);
        Image* img = o->get<Image>();
        img->setMaterial(source);
        return img;
    }
};

TEST_F(TweenersTest, MaterialValueMovesFromTheCurrentValueToTheEnd) {
    Image* img = Dissolving();
    source->setFloat("_Dissolve", 0.8f);
    auto* onTemplate = img->sceneObject()->add<TweenMatValue>();  // as the template sets it up
    onTemplate->matkey = "_Dissolve";
    onTemplate->setEnabled(false);
    // No start value is passed: Begin reuses the disabled component, enables it and takes from out
    // of the material, which holds 0.8 at this point. The third argument is the end value.
    TweenMatValue* t = TweenMatValue::Begin(img->sceneObject(), 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(t, onTemplate);
    EXPECT_TRUE(t->enabled());
    EXPECT_FLOAT_EQ(t->from, 0.8f);
    // A quarter of the one-second run: 0.8 + (0 - 0.8) * 0.25 = 0.6.
    Frame(0.25f);
    EXPECT_NEAR(source->getFloat("_Dissolve"), 0.6f, 1e-5f);
    // This takes the elapsed time to 1.25 s, past the duration, so the value must stop exactly at
    // the end and the tween must disable itself.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 0.0f);
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(t->GetTweenMat(), source);
}

TEST_F(TweenersTest, FactorsAreClampedToTheEnds) {
    Image* img = Dissolving();
    auto* t = img->sceneObject()->add<TweenMatValue>();
    // The test calls sample by hand, so the component is kept from playing by itself.
    t->setEnabled(false);
    t->matkey = "_Dissolve";
    t->from = 1.0f;
    t->to = 0.0f;
    struct Case {
        float factor, expected;
    };
    // With from 1 and to 0, factor 0.25 gives 0.75, 1.5 counts as 1 and gives 0, and -0.5 counts
    // as 0 and gives 1. Neighbouring cases expect different values, so a sample that wrote nothing
    // would fail.
    for (Case c : {Case{0.25f, 0.75f}, Case{1.5f, 0.0f}, Case{-0.5f, 1.0f}, Case{1.0f, 0.0f}}) {
        SCOPED_TRACE(c.factor);
        t->sample(c.factor, false);
        EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), c.expected);
    }
}

TEST_F(TweenersTest, ZeroDurationShowsTheEndAtOnceAndStops) {
    Image* img = Dissolving();
    auto* pre = img->sceneObject()->add<TweenMatValue>();
    pre->matkey = "_Dissolve";
    TweenMatValue* t = TweenMatValue::Begin(img->sceneObject(), 0.0f, 0.3f, 0.0f);
    EXPECT_EQ(t, pre);  // reused
    // Checked before a frame has run: with a zero duration, Begin itself writes the end value and
    // leaves the tween disabled.
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 0.3f);
    EXPECT_FALSE(t->enabled());
    Frame();
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 0.3f);
}

TEST_F(TweenersTest, AnUnknownOrEmptyKeyReadsOneAndWritesNothing) {
    Image* img = Dissolving();
    // Logging is switched on before the tweens start, so even a write that leaves the value as it
    // was would be noticed.
    source->setWriteLogging(true);
    for (const char* key : {"", "_Glow"}) {
        SCOPED_TRACE(key);
        auto* t = img->sceneObject()->get<TweenMatValue>();
        // The first pass adds the component and the second finds it again, so both keys go through
        // the same tween.
        if (!t) t = img->sceneObject()->add<TweenMatValue>();
        t->matkey = key;
        EXPECT_FLOAT_EQ(t->value(), 1.0f);
        TweenMatValue::Begin(img->sceneObject(), 0.1f, 0.0f, 0.0f);
        Frames(10);
    }
    EXPECT_TRUE(source->writeLog().empty());
    // Nothing to animate at all: no renderer, no graphic.
    auto* bare = SceneObject::create("bare")->add<TweenMatValue>();
    // The key is a real property here, which leaves the missing renderer and graphic as the reason
    // for the fallback value of 1.
    bare->matkey = "_Dissolve";
    EXPECT_FLOAT_EQ(bare->value(), 1.0f);
    EXPECT_EQ(bare->GetTweenMat(), nullptr);
}

TEST_F(TweenersTest, AClonedMaterialIsPrivateAndCanBeSwitchedOffAndOn) {
    SceneObject* o = Box("fx", canvas, 0, 0, 10, 10);
    Image* img = o->get<Image>();
    // The object is inactive while the component is added and filled in; otherwise it could come
    // alive before bCloneMat and SourceMat are set.
    o->setActive(false);
    auto* t = o->add<TweenMatValue>();
    t->bCloneMat = true;
    t->SourceMat = source;
    t->matkey = "_Dissolve";
    t->from = 1.0f;
    t->to = 0.0f;
    t->setDuration(1.0f);
    t->setEnabled(false);
    o->setActive(true);
    // The copy is there although the tween is disabled, so having it does not depend on the tween
    // playing.
    Material* copy = t->cloneMat.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(img->material(), copy);
    EXPECT_EQ(t->GetTweenMat(), copy);

    // Switching off takes the copy out of the image and stops the tween, but cloneMat keeps it:
    // switching on brings back the same pointer.
    t->OpenEffect(false);
    EXPECT_FALSE(img->hasCustomMaterial());
    EXPECT_FALSE(t->enabled());
    t->OpenEffect(true);
    EXPECT_EQ(img->material(), copy);
    EXPECT_TRUE(t->enabled());
    Frame(0.5f);
    EXPECT_FLOAT_EQ(copy->getFloat("_Dissolve"), 0.5f);
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 1.0f);  // the source is never written

    // The weak reference does not keep the copy alive, so it reads null once the destroyed object
    // has released it.
    WeakRef<Material> held(copy);
    Object::destroy(o);
    Frame();
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(TweenersTest, OpenEffectWithoutACloneDoesNothing) {
    Image* img = Dissolving();
    auto* t = img->sceneObject()->add<TweenMatValue>();
    t->setEnabled(false);
    // bCloneMat was not set, so there is no copy to take away and the image keeps the material it
    // was given.
    t->OpenEffect(false);
    EXPECT_EQ(img->material(), source);
    EXPECT_FALSE(t->enabled());
}

TEST_F(TweenersTest, ARendererAnimatesItsOwnMaterialInstance) {
    SceneObject* o = SceneObject::create("model");
    auto* r = o->add<MeshRenderer>();
    r->setSharedMaterial(source);
    // The object has no tween yet, so Begin creates one. The key can be set only afterwards, and
    // from is therefore given by hand instead of relying on what Begin read.
    TweenMatValue* t = TweenMatValue::Begin(o, 1.0f, 0.0f, 0.0f);
    t->matkey = "_Dissolve";
    t->from = 1.0f;
    Frame(0.5f);
    EXPECT_NE(t->GetTweenMat(), source);
    EXPECT_FLOAT_EQ(r->material()->getFloat("_Dissolve"), 0.5f);
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 1.0f);
}

// A model's private copy: it takes the renderer's shared slot (no per-object instance is made
// of it), the tween writes the copy the renderer draws even after the effect was switched off and
// on, a copied object makes a copy of its own, and the copy dies with its object.
TEST_F(TweenersTest, ARendererWithACopiedMaterialAnimatesTheCopyItDraws) {
    SceneObject* o = SceneObject::create("model");
    o->setActive(false);
    auto* r = o->add<MeshRenderer>();
    r->setSharedMaterial(source);
    auto* t = o->add<TweenMatValue>();
    t->bCloneMat = true;
    t->SourceMat = source;
    t->matkey = "_Dissolve";
    t->from = 1.0f;
    t->to = 0.0f;
    t->setDuration(1.0f);
    t->setEnabled(false);
    o->setActive(true);
    Material* copy = t->cloneMat.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    // The component found the MeshRenderer as its target and has no graphic, so the copy goes to
    // the renderer's shared slot.
    EXPECT_EQ(t->m_renderer.get(), r);
    EXPECT_EQ(t->m_graphic.get(), nullptr);
    EXPECT_EQ(r->sharedMaterial(), copy);
    EXPECT_EQ(t->GetTweenMat(), copy);

    // Off: the renderer draws the default material; the tween stays where it was.
    t->OpenEffect(false);
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_FALSE(t->enabled());
    // Half a second passes while switched off. The copy stays at 1, and that time must not count
    // towards the run that follows.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(copy->getFloat("_Dissolve"), 1.0f);
    // On again: the copy is back and the tween plays forward on it.
    t->OpenEffect(true);
    EXPECT_EQ(r->sharedMaterial(), copy);
    EXPECT_TRUE(t->enabled());
    // A quarter second after switching on gives 1 - 0.25 = 0.75; had the pause counted, the value
    // would be 0.25.
    Frame(0.25f);
    EXPECT_NEAR(copy->getFloat("_Dissolve"), 0.75f, 1e-5f);
    EXPECT_EQ(r->sharedMaterial(), copy);  // still the copy, not an instance of it
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 1.0f);

    SceneObject* twin = SceneObject::copy(o);
    auto* t2 = twin->get<TweenMatValue>();
    ASSERT_NE(t2, nullptr);
    Material* copy2 = t2->cloneMat.get();
    ASSERT_NE(copy2, nullptr);
    EXPECT_NE(copy2, copy);
    EXPECT_NE(copy2, source);
    EXPECT_EQ(twin->get<MeshRenderer>()->sharedMaterial(), copy2);
    t2->OpenEffect(true);
    // One full second is enough for the twin to finish, and the first tween, already 0.25 s in,
    // ends on its limit of 0 as well.
    Frame(1.0f);
    EXPECT_FLOAT_EQ(copy2->getFloat("_Dissolve"), 0.0f);
    EXPECT_FLOAT_EQ(copy->getFloat("_Dissolve"), 0.0f);  // its own tween ran on as well
    EXPECT_FLOAT_EQ(source->getFloat("_Dissolve"), 1.0f);

    // Each tween owns its copy: destroying the first object must free the first copy and leave the
    // twin's alive.
    WeakRef<Material> held(copy), held2(copy2);
    Object::destroy(o);
    Frame();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_NE(held2.get(), nullptr);
    Object::destroy(twin);
    Frame();
    EXPECT_EQ(held2.get(), nullptr);
}

TEST_F(TweenersTest, ProgressMovesTheSlidersNormalisedValue) {
    SceneObject* o = Box("bar", canvas, 0, 0, 200, 20);
    auto* s = o->add<Slider>();
    s->setMaxValue(50);
    s->setValueWithoutNotify(10);  // 0.2
    TweenProgress* t = TweenProgress::Begin(o, 1.0f, 0.8f);
    EXPECT_FLOAT_EQ(t->from, 0.2f);
    // The tween works on the normalised value: halfway from 0.2 to 0.8 is 0.5. At the end, 0.8 of
    // the maximum 50 is a slider value of 40.
    Frame(0.5f);
    EXPECT_NEAR(s->normalizedValue(), 0.5f, 1e-5f);
    Frame(0.5f);
    EXPECT_NEAR(s->value(), 40.0f, 1e-4f);
    TweenProgress::Begin(o, 0.0f, 0.1f);
    EXPECT_NEAR(s->normalizedValue(), 0.1f, 1e-6f);
}

TEST_F(TweenersTest, ProgressWithoutASliderReadsZeroAndChangesNothing) {
    SceneObject* o = Rect("noBar", canvas, 0, 0, 10, 10);
    TweenProgress* t = TweenProgress::Begin(o, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(t->value(), 0.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(t->value(), 0.0f);
    // A null object is accepted and answered with null instead of a tween.
    EXPECT_EQ(TweenProgress::Begin(nullptr, 1.0f, 1.0f), nullptr);
}

}  // namespace

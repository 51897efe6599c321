// Post-processing data: profiles hold one setting per kind, copies of a volume get their own
// settings, and templates carry both components.
#include <gtest/gtest.h>

#include "engine/ComponentTypes.h"
#include "engine/Engine.h"
#include "engine/PostProcessing.h"
#include "engine/SceneObject.h"

namespace {

// Both hooks call Engine::reset, so each test here starts on a reset engine and leaves one behind
// for the next suite in the process.
class PostProcessingTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

TEST_F(PostProcessingTest, ProfileKeepsOneSettingPerKindAndCopiesAreIndependent) {
    SceneObject* o = SceneObject::create("PPS");
    auto* v = o->add<PostProcessVolume>();
    Bloom* b = v->profile().add<Bloom>();
    // Adding a kind the profile already holds, by type or by name, must answer the existing
    // object. An unknown name answers null, and so does asking for a kind that was not added.
    EXPECT_EQ(v->profile().add<Bloom>(), b);
    EXPECT_EQ(v->profile().add("Bloom"), b);
    EXPECT_EQ(v->profile().add("Sharpen"), nullptr);
    EXPECT_EQ(v->profile().get<Vignette>(), nullptr);
    // Switched off before the copy is made, so the copy has a state to carry over that differs
    // from a freshly built effect.
    b->setEnabled(false);

    SceneObject* copy = SceneObject::copy(o);
    auto* cv = copy->get<PostProcessVolume>();
    ASSERT_NE(cv, nullptr);
    ASSERT_NE(cv->profile().get<Bloom>(), nullptr);
    EXPECT_NE(cv->profile().get<Bloom>(), b);
    EXPECT_FALSE(cv->profile().get<Bloom>()->enabled());
    // Distinct addresses alone would not rule out shared state, so the copy's flag is flipped and
    // the original read again.
    cv->profile().get<Bloom>()->setEnabled(true);
    EXPECT_FALSE(b->enabled());
}

TEST_F(PostProcessingTest, TemplatesCarryTheVolumeEffectsAndTheirFlags) {
    const ComponentTypes::Factory* f = ComponentTypes::find("PostProcessVolume");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(ComponentTypes::find("PostProcessLayer"), nullptr);
    PropertyBag bag;
    TemplateProperty effects;
    effects.name = "effects";
    effects.type = TemplatePropertyType::StringList;
    // The unknown name must not fail the whole component: the factory is still expected to deliver
    // the other two effects.
    effects.strings = {"Bloom", "Vignette", "Unknown"};
    TemplateProperty off;
    off.name = "disabled";
    off.type = TemplatePropertyType::StringList;
    off.strings = {"Vignette"};
    bag.items = {effects, off};
    TemplateContext ctx;
    std::unique_ptr<Component> c = (*f)(bag, ctx);
    auto* v = dynamic_cast<PostProcessVolume*>(c.get());
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->profile().get<Bloom>(), nullptr);
    EXPECT_TRUE(v->profile().get<Bloom>()->enabled());
    ASSERT_NE(v->profile().get<Vignette>(), nullptr);
    EXPECT_FALSE(v->profile().get<Vignette>()->enabled());
    EXPECT_EQ(v->profile().get<ColorGrading>(), nullptr);
}

}  // namespace

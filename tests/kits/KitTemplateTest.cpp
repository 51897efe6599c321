// The kits' components as templates carry them, and secondary motion's switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KitsFixture.h"
#include "SkeletonTestData.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"
#include "engine/TextAsset.h"
#include "engine/Transform.h"
#include "kits/KitComponentTypes.h"
#include "kits/secondary/SecondaryMotion.h"
#include "kits/skeleton/SkeletonComponents.h"
#include "kits/uitween/Tweeners.h"
#include "tests/engine/TemplateProps.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

using namespace TemplateProps;

// Turns node trees built in a test into live scene objects, with two text assets standing by for
// skeleton references. The inherited TearDown resets the engine before the fixture's members are
// destroyed, so the assets outlive any component that still points at them.
class KitTemplateTest : public KitsTest {
protected:
    void SetUp() override {
        KitsTest::SetUp();
        // Templates name their components by string, so the kits' types are registered before a
        // test decodes one.
        KitComponentTypes::Register();
        skeletonAsset = std::make_unique<TextAsset>("hero_skeleton", kHeroSkeleton);
        // Well-formed JSON with the right format but no version, which the parser reports as
        // version -1.
        brokenAsset = std::make_unique<TextAsset>("broken_skeleton", "{\"format\": \"skeleton\"}");
    }
    // Encodes the nodes and decodes them again, returning only the first root, or null if there is
    // none. A failed decode is recorded without stopping the test, so callers assert the pointer
    // before using it.
    SceneObject* Decode(const std::vector<TemplateNode>& roots) {
        std::vector<SceneObject*> out;
        std::string why;
        // An unknown name resolves to null, which the "nowhere" reference below depends on.
        auto resolve = [this](const std::string& name) -> Object* {
            if (name == "hero_skeleton") return skeletonAsset.get();
            if (name == "broken_skeleton") return brokenAsset.get();
            return nullptr;
        };
        EXPECT_TRUE(TemplateCodec::decode(AssetEncode::Template(roots), nullptr, resolve, out, &why)) << why;
        return out.empty() ? nullptr : out.front();
    }
    std::unique_ptr<TextAsset> skeletonAsset, brokenAsset;
};

TEST_F(KitTemplateTest, ComponentsReadFromATemplateAndCopied) {
    // Model (0) > Hair (1, secondary motion rooted at Tip) > Tip (2); Badge (3, tweener, UI skeleton).
    TemplateNode model;
    model.name = "Model";
    TemplateNode hair;
    hair.name = "Hair";
    // The stiffness of 3 is above the accepted maximum, to show that template values go through
    // the same limit and arrive as 1.
    hair.components.push_back(
        {"SecondaryMotion",
         {Ref("root", 2), Num("damping", 0.4f), Num("stiffness", 3.0f), Int("elasticity", 0)}});
    TemplateNode tip;
    tip.name = "Tip";
    // push_back stores a copy, so a node has to be complete before it is added to its parent.
    hair.children.push_back(tip);
    TemplateNode badge;
    badge.name = "Badge";
    badge.components.push_back({"PositionTweener",
                                {Num("delay", 0.25f), Num("duration", 0.5f), Int("style", 2), Int("ease", 1),
                                 Vec("from", {0, 0, 0}), Vec("to", {4, 0, 0}), Str("curve", "0 0 1")}});
    // Keys are separated by semicolons and start with time and value, so the second one gives 2 at
    // time 1.
    badge.components.push_back({"ScaleTweener", {Str("curve", "0 0 0 0; 1 2 0 0"), Flag("enabled", false)}});
    // UISkeleton has no "speed"; the extra property must cost a warning, not the whole template.
    badge.components.push_back(
        {"UISkeleton",
         {Str("skeletonData", "hero_skeleton", TemplatePropertyType::AssetRef),
          Str("startingAnimation", "attack"), Str("skin", "gold"), Num("timeScale", 2), Num("speed", 1)}});
    model.children.push_back(hair);
    model.children.push_back(badge);

    SceneObject* tpl = Decode({model});
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(log.contains(LogType::Warning, "curve needs keys of four numbers"));
    EXPECT_TRUE(log.contains(LogType::Warning, "UISkeleton has no property \"speed\""));

    // The checks run on a copy, because references and the skeleton instance have to be right
    // there and not just in the decoded template.
    SceneObject* copy = SceneObject::copy(tpl);
    SceneObject* hairCopy = copy->transform()->childByName("Hair")->sceneObject();
    auto* motion = hairCopy->get<SecondaryMotion>();
    ASSERT_TRUE(motion);
    EXPECT_EQ(motion->root(), hairCopy->transform()->childByName("Tip"));  // remapped into the copy
    EXPECT_FLOAT_EQ(motion->damping(), 0.4f);
    EXPECT_FLOAT_EQ(motion->stiffness(), 1.0f);  // clamped
    EXPECT_TRUE(motion->isSimulating());

    SceneObject* badgeCopy = copy->transform()->childByName("Badge")->sceneObject();
    auto* tw = badgeCopy->get<PositionTweener>();
    ASSERT_TRUE(tw);
    EXPECT_EQ(tw->style(), TweenStyle::PingPong);
    EXPECT_FLOAT_EQ(tw->delay(), 0.25f);
    auto* scale = badgeCopy->get<ScaleTweener>();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->curve().keyCount(), 2u);
    EXPECT_FLOAT_EQ(scale->curve().evaluate(1.0f), 2.0f);
    EXPECT_FALSE(scale->enabled());
    auto* sk = badgeCopy->get<UISkeleton>();
    // The state exists before any frame has run, so copying alone is enough to build it.
    ASSERT_TRUE(sk && sk->animationState());
    EXPECT_EQ(sk->skeleton()->skinName(), "gold");
    auto entry = sk->animationState()->getCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->animationName(), "attack");
    frames(3, 0.125f);  // 0.25 s of delay, then 1/4 of the way; the skeleton at double speed
    // Three frames make 0.375 s; less the 0.25 s delay, 0.125 s of the 0.5 s duration has passed,
    // and a quarter of the way from 0 to 4 is 1.
    EXPECT_FLOAT_EQ(badgeCopy->transform()->localPosition().x, 1.0f);
    // 0.375 s at time scale 2 is 0.75, so track time runs on past attack's length of 0.5 s.
    EXPECT_FLOAT_EQ(entry->trackTime(), 0.75f);
}

// Covers an asset that is found but cannot be parsed, and a name that finds no asset. Both are
// logged while decoding, before anything is copied.
TEST_F(KitTemplateTest, BadSkeletonReferencesAreReported) {
    TemplateNode n;
    n.name = "W";
    n.components.push_back({"WorldSkeleton",
                            {Str("skeletonData", "broken_skeleton", TemplatePropertyType::AssetRef),
                             Str("animationName", "idle")}});
    TemplateNode m;
    m.name = "U";
    m.components.push_back({"UISkeleton", {Str("skeletonData", "nowhere", TemplatePropertyType::AssetRef)}});
    SceneObject* w = Decode({n});
    SceneObject* u = Decode({m});
    // A bad reference leaves the component without an animation state, but its object is still
    // created.
    ASSERT_TRUE(w && u);
    EXPECT_TRUE(
        log.contains(LogType::Error, "skeleton data \"broken_skeleton\": version -1 is not supported"));
    EXPECT_TRUE(log.contains(LogType::Error, "skeleton data \"nowhere\" is no text asset"));
    SceneObject* wc = SceneObject::copy(w);
    EXPECT_EQ(wc->get<WorldSkeleton>()->animationState(), nullptr);
    // The name is kept as a setting even though there is no state to play it.
    EXPECT_EQ(wc->get<WorldSkeleton>()->animationName(), "idle");
    frames(2, 0.125f);  // nothing to play, nothing breaks
}

TEST_F(KitTemplateTest, SecondaryMotionFollowsItsSwitchAndTheActiveState) {
    SceneObject* part = SceneObject::create("part");
    auto* m = part->add<SecondaryMotion>();
    EXPECT_TRUE(m->isSimulating());
    // With no root set, the component's own transform serves.
    EXPECT_EQ(m->root(), part->transform());
    part->setActive(false);
    EXPECT_FALSE(m->isSimulating());
    // Reactivated first, so that the component's own switch is the only thing stopping the
    // simulation next.
    part->setActive(true);
    m->setEnabled(false);
    EXPECT_FALSE(m->isSimulating());
    // NaN is refused and the default of 0.1 stays, unlike the finite stiffness above, which was
    // clamped.
    m->setDamping(std::nanf(""));
    EXPECT_FLOAT_EQ(m->damping(), 0.1f);
    EXPECT_TRUE(log.contains(LogType::Error, "damping must be a number"));
}

}  // namespace

/*
 * Checks how LegacyAnimation blends clip states on different layers, fires clip events, takes its
 * turn within a frame and passes its setup on to copies. The fixture gives one model two held
 * poses, one at 10 and one at 20 on a higher layer limited to the spine and below, so a bone's x
 * tells which state drives it and by how much. Tests about events and order add a behaviour that
 * writes to g_notes, step time with frame() and compare the whole list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixture.h"
#include "engine/ComponentTypes.h"

namespace {

// Filled by Receiver and PhaseNotes and shared by the tests, so SetUp empties it; a test that
// steps frames before the part it checks has to clear it again.
std::vector<std::string> g_notes;

class LegacyAnimationLayersTest : public AnimationTest {
protected:
    // The base SetUp comes first, as the model and its bones belong to the base fixture. Automatic
    // play is off, so nothing moves until a test plays a state.
    void SetUp() override {
        AnimationTest::SetUp();
        g_notes.clear();
        anim = model->add<LegacyAnimation>();
        anim->setPlayAutomatically(false);
        low = anim->addClip(hold("low", 10));
        up = anim->addClip(hold("up", 20));
        up->setLayer(5);
        up->addMixingTransform(spine, true);
    }
    LegacyAnimation* anim = nullptr;
    ClipState* low = nullptr;
    ClipState* up = nullptr;
};

// Gives 0 for a state that is not in the list, so a 0 does not tell an absent state from one with
// no weight.
float shareOf(const std::vector<LegacyAnimation::Contribution>& shares, const ClipState* s) {
    for (const auto& c : shares)
        if (c.state == s) return c.weight;
    return 0.0f;
}

TEST_F(LegacyAnimationLayersTest, HigherLayersTakeTheirWeightFirstWithinTheirMixingTransforms) {
    anim->play("low");
    anim->play("up");  // another layer: low keeps playing
    frame(0.1f);
    // The hip lies outside up's mixing transforms, so low drives it alone. On the spine, up's full
    // weight leaves nothing for the layer below.
    EXPECT_EQ(hip->localPosition().x, 10.0f);
    EXPECT_EQ(spine->localPosition().x, 20.0f);
    EXPECT_EQ(head->localPosition().x, 20.0f);  // recursive mixing transform
    EXPECT_EQ(shareOf(anim->contributions(spine), up), 1.0f);
    EXPECT_EQ(shareOf(anim->contributions(spine), low), 0.0f);
    EXPECT_EQ(shareOf(anim->contributions(hip), low), 1.0f);

    // The upper layer at 0.25 leaves 0.75 to the layers below.
    up->setWeight(0.25f);
    // sample() applies the pose at once without advancing time. The spine comes to 5 + 7.5 = 12.5.
    anim->sample();
    EXPECT_FLOAT_EQ(spine->localPosition().x, 0.25f * 20 + 0.75f * 10);
    const auto shares = anim->contributions(spine);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].state, up);  // highest layer first
    EXPECT_FLOAT_EQ(shares[0].weight, 0.25f);
    EXPECT_FLOAT_EQ(shares[1].weight, 0.75f);

    // Not recursive: the spine only.
    up->setWeight(1.0f);
    // Adding the same transform again replaces its recursive flag, so the head falls back to low's
    // 10.
    up->addMixingTransform(spine, false);
    anim->sample();
    EXPECT_EQ(spine->localPosition().x, 20.0f);
    EXPECT_EQ(head->localPosition().x, 10.0f);
    // No mixing transforms: every bone of the clip.
    up->removeMixingTransform(spine);
    // Removing the last mixing transform widens the state to the whole clip instead of leaving it
    // without bones.
    anim->sample();
    EXPECT_EQ(hip->localPosition().x, 20.0f);
    EXPECT_TRUE(anim->contributions(model->transform()).empty());  // not animated
}

TEST_F(LegacyAnimationLayersTest, AnUpperLayerFadesInOverALowerOneThatKeepsItsWeight) {
    anim->play("low");
    anim->blend("up", 1.0f, 0.3f);
    frame(0.15f);
    // Half of the 0.3 s fade gives weight 0.5, and the spine 0.5 * 20 + 0.5 * 10 = 15. low keeps
    // weight 1 throughout; its share shrinks only because the upper layer takes its part first.
    EXPECT_NEAR(up->weight(), 0.5f, 1e-6f);
    EXPECT_NEAR(spine->localPosition().x, 15.0f, 1e-4f);
    EXPECT_EQ(hip->localPosition().x, 10.0f);
    frame(0.15f);
    EXPECT_EQ(spine->localPosition().x, 20.0f);
    EXPECT_EQ(low->weight(), 1.0f);
}

class Receiver : public Behaviour {
public:
    // Returning true marks the event as handled. Without such an answer the animation logs a
    // warning.
    bool onMessage(std::string_view method, std::string_view arg) override {
        g_notes.push_back(std::string(method) + "(" + std::string(arg) + ")");
        return true;
    }
};

TEST_F(LegacyAnimationLayersTest, EventsFireOncePerPassInTimeOrderOnTheObjectsComponents) {
    model->add<Receiver>();
    AnimationClip* c = ramp("swing", 1, WrapMode::Loop);
    // Added out of time order on purpose of the check: the later event goes in first, yet they
    // have to fire by time.
    c->addEvent({0.5f, "Hit", "x"});
    c->addEvent({0.0f, "Start", ""});
    anim->addClip(c);
    anim->play("swing");
    frame(0.25f);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"Start()"}));
    // The steps run from 0.25 to 0.75, to 1.25 and to 2.25. They pass Hit at 0.5, Start at 1, then
    // Hit at 1.5 and Start at 2.
    frame(0.5f);
    frame(0.5f);  // crosses the loop point
    frame(1.0f);  // a whole cycle: both, in time order
    EXPECT_EQ(g_notes, (std::vector<std::string>{"Start()", "Hit(x)", "Start()", "Hit(x)", "Start()"}));
    anim->sample();  // sampling fires nothing
    EXPECT_EQ(g_notes.size(), 5u);
    // Far into a long loop the cycles are still counted exactly.
    anim->state("swing")->setTime(1e9f);
    frame(0.5f);
    EXPECT_EQ(g_notes.size(), 6u);
    EXPECT_EQ(g_notes.back(), "Hit(x)");
    EXPECT_EQ(hip->localPosition().x, 0.5f);
}

TEST_F(LegacyAnimationLayersTest, PingPongFiresOnTheWayBackAndBackwardPlayFiresInReverse) {
    model->add<Receiver>();
    AnimationClip* c = ramp("swing", 1, WrapMode::PingPong);
    c->addEvent({0.25f, "a", ""});
    c->addEvent({0.75f, "b", ""});
    anim->addClip(c);
    anim->play("swing");
    // The first second runs up past 0.25 and 0.75, the second runs back past 0.75 and 0.25.
    frame(1.0f);
    frame(1.0f);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"a()", "b()", "b()", "a()"}));

    g_notes.clear();
    anim->stop();
    ClipState* s = anim->state("swing");
    // The wrap mode set on the state takes the place of the clip's PingPong. Time and speed are
    // set before play(), which keeps them: the first half second goes from 1 down to 0.5.
    s->setWrapMode(WrapMode::Once);
    s->setTime(1.0f);
    s->setSpeed(-1.0f);
    anim->play("swing");
    frame(0.5f);
    EXPECT_EQ(hip->localPosition().x, 0.5f);
    frame(0.5f);  // back at the start: a once state played backward ends there
    EXPECT_EQ(g_notes, (std::vector<std::string>{"b()", "a()"}));
    EXPECT_FALSE(s->enabled());
    EXPECT_EQ(hip->localPosition().x, 0.0f);
}

TEST_F(LegacyAnimationLayersTest, AnEventNobodyHandlesIsReported) {
    AnimationClip* c = ramp("swing", 1, WrapMode::Once);
    c->addEvent({0.5f, "Nobody", ""});
    anim->addClip(c);
    anim->play("swing");
    // Passes the event at 0.5 with no receiver on the model.
    frame(0.6f);
    EXPECT_TRUE(log.contains(LogType::Warning, "\"Nobody\""));
}

// Notes the phases of each frame with the bone's value as that phase sees it.
class PhaseNotes : public Behaviour {
public:
    // Both pointers have to be set before the next frame, as the hooks use them unchecked.
    LegacyAnimation* anim = nullptr;
    Transform* bone = nullptr;
    void note(const char* what) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.2f", what, bone->localPosition().x);
        g_notes.push_back(buf);
    }
    void onFixedStep() override { note("fixed"); }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note(anim->isPlaying() ? "late playing" : "late stopped"); }
    bool onMessage(std::string_view method, std::string_view) override {
        note(std::string(method).c_str());
        return true;
    }
};

TEST_F(LegacyAnimationLayersTest, FrameOrderIsFixedStepsThenFrameHooksThenAnimationThenLateHooks) {
    // The ramp's x equals its time, so each note shows how far the pose has come. The event at
    // 0.01 notes 0.02: the pose of the whole step is applied before events go out.
    AnimationClip* c = ramp("path", 0.04f, WrapMode::Once);
    c->addEvent({0.01f, "event", ""});
    anim->addClip(c);
    auto* notes = model->add<PhaseNotes>();
    notes->anim = anim;
    notes->bone = hip;
    frame(0.0f);  // components start: from the next frame on they get fixed steps too
    g_notes.clear();
    anim->play("path");
    frame(0.02f);
    frame(0.02f);  // the clip ends: its end pose, and the late hook sees it stopped
    EXPECT_EQ(g_notes,
              (std::vector<std::string>{"fixed 0.00", "frame 0.00", "event 0.02", "late playing 0.02",
                                        "fixed 0.02", "frame 0.02", "late stopped 0.04"}));
}

TEST_F(LegacyAnimationLayersTest, TemplateCopiesShareClipsAndRemapMixingTransforms) {
    SceneObject* outside = SceneObject::create("outside");
    // Added and removed again, this must leave low unrestricted: the copy's hip still reaches 10.
    low->addMixingTransform(outside->transform(), true);
    low->removeMixingTransform(outside->transform());
    up->setSpeed(1.5f);
    model->setActive(false);
    SceneObject* copy = SceneObject::copy(model);
    auto* a = copy->get<LegacyAnimation>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->stateCount(), 2u);
    ClipState* cup = a->state("up");
    // The clip is the same object in both, while the state is the copy's own and points back to
    // the copy's animation.
    EXPECT_EQ(cup->clip(), up->clip());
    EXPECT_EQ(cup->speed(), 1.5f);
    EXPECT_EQ(cup->layer(), 5);
    EXPECT_EQ(cup->animation(), a);
    Transform* copySpine = copy->transform()->find("hip/spine");
    ASSERT_EQ(cup->mixingTransforms().size(), 1u);
    // The mixing transform has to move to the copy's spine; one still naming the template's spine
    // would restrict up to bones outside the copy.
    EXPECT_EQ(cup->mixingTransforms()[0].transform.get(), copySpine);
    copy->setActive(true);
    a->play("low");
    a->play("up");
    frame(0.1f);
    EXPECT_EQ(copySpine->localPosition().x, 20.0f);
    EXPECT_EQ(copy->transform()->find("hip")->localPosition().x, 10.0f);
    EXPECT_EQ(spine->localPosition().x, 0.0f);  // the template is untouched
}

TEST_F(LegacyAnimationLayersTest, TheTemplateTypeReadsItsSettingsAndResolvesClips) {
    const ComponentTypes::Factory* f = ComponentTypes::find("LegacyAnimation");
    ASSERT_NE(f, nullptr);
    AnimationClip* idle = ramp("idle", 1, WrapMode::Loop);
    TemplateContext ctx;
    // Knows only idle. The other name resolves to null, which costs a warning and adds no state.
    ctx.resolveAsset = [idle](const std::string& name) -> Object* { return name == "idle" ? idle : nullptr; };
    PropertyBag bag;
    TemplateProperty p;
    p.name = "playAutomatically";
    p.type = TemplatePropertyType::Bool;
    p.b = false;
    bag.items.push_back(p);
    // Clears the fields of the property before, so no old value travels along with the next one.
    p = {};
    p.name = "clips";
    p.type = TemplatePropertyType::StringList;
    p.strings = {"idle", "missing"};
    bag.items.push_back(p);
    p = {};
    p.name = "clip";
    p.type = TemplatePropertyType::AssetRef;
    p.s = "idle";
    bag.items.push_back(p);
    p = {};
    p.name = "speed";
    p.type = TemplatePropertyType::Float;
    bag.items.push_back(p);
    auto c = (*f)(bag, ctx);
    auto* a = dynamic_cast<LegacyAnimation*>(c.get());
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->playAutomatically());
    // One state, although idle is named both in clips and as the default clip.
    EXPECT_EQ(a->stateCount(), 1u);
    EXPECT_EQ(a->defaultClip(), idle);
    EXPECT_TRUE(log.contains(LogType::Warning, "\"missing\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "\"speed\""));
}

}  // namespace

/*
 * Exercises tweeners that live as components on scene objects and advance with the frame loop
 * while enabled. A tweener pays its delay, moves a factor between 0 and 1, shapes it by ease and
 * curve, and hands the result to onUpdate; a once run then calls its finished callbacks and
 * disables itself. A probe subclass records those samples, while the concrete tweeners are checked
 * through the scale, position, colour or alpha they write. Callbacks that restart or destroy the
 * tweener get cases of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitsFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "kits/uitween/Tweeners.h"

namespace {

constexpr float kDt = 0.125f;

// Records every sample it is handed.
class ProbeTweener : public Tweener {
    ENGINE_COMPONENT(ProbeTweener)
public:
    struct Sample {
        int frame;
        float factor;
        bool finished;
    };
    std::vector<Sample> samples;

protected:
    // The factor arrives after easing and the curve, so it can differ from tweenFactor(), which
    // tells how far the run has got.
    void onUpdate(float factor, bool isFinished) override {
        samples.push_back({Time::frameCount(), factor, isFinished});
    }
};

class TweenerTest : public KitsTest {};

TEST_F(TweenerTest, DelayDurationAndTheFinishedCallbackOfAOnceRun) {
    SceneObject* o = SceneObject::create("o");
    auto* t = o->add<ProbeTweener>();
    t->setDelay(0.25f);
    t->setDuration(0.5f);
    int finished = 0;
    t->setOnFinished([&] {
        ++finished;
        // The last sample, marked finished, must have been delivered before the callback runs, so
        // that a callback already sees the end state.
        EXPECT_FALSE(t->samples.empty());
        EXPECT_TRUE(t->samples.back().finished);
    });
    // The run ends on frame 6. The two extra frames would add samples if the tweener had not
    // disabled itself.
    frames(8, kDt);
    // Frame 1 starts the component (it ticks from frame 1); frames 1-2 pay the delay.
    std::vector<float> factors;
    for (auto& s : t->samples) factors.push_back(s.factor);
    // The first sample is 0 because frame 2 uses up the delay exactly and leaves no time to play.
    // From there each frame adds 0.125 / 0.5 = 0.25.
    EXPECT_EQ(factors, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(t->samples.front().frame, 2);
    EXPECT_EQ(t->samples.back().frame, 6);
    EXPECT_TRUE(t->samples.back().finished);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->enabled());
}

TEST_F(TweenerTest, StaggeredDelaysFinishInTurn) {
    // Three tweeners with delays 0.25, 0.375, 0.5 and a duration of 0.125 each.
    std::vector<std::string> order;
    std::vector<ScaleTweener*> ts;
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = SceneObject::create("Toggle_" + std::to_string(i));
        auto* t = o->add<ScaleTweener>();
        t->from = {0, 0, 0};
        t->to = {1, 1, 1};
        t->setDelay(0.25f + 0.125f * i);
        t->setDuration(0.125f);
        // The index is captured by value because the loop variable is gone by the time the
        // callback runs. Tweener 0 uses two frames for its delay and one to play, so it finishes
        // on frame 3, and each extra 0.125 of delay moves the finish by one frame.
        t->setOnFinished(
            [&order, i] { order.push_back(std::to_string(i) + "@" + std::to_string(Time::frameCount())); });
        ts.push_back(t);
    }
    frames(6, kDt);
    EXPECT_EQ(order, (std::vector<std::string>{"0@3", "1@4", "2@5"}));
    for (auto* t : ts) EXPECT_EQ(t->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenerTest, LoopAndPingPongNeverFinish) {
    struct Case {
        TweenStyle style;
        int frames;
        float factor;
        bool forward;
    };
    // Duration 0.5: a quarter per frame. Frame 1 samples 0.25.
    const Case cases[] = {
        {TweenStyle::Loop, 5, 0.25f, true},       // 1.25 wraps
        {TweenStyle::PingPong, 5, 0.75f, false},  // bounced at 1
        {TweenStyle::PingPong, 11, 0.75f, true},  // bounced at 1 and at 0
    };
    for (const Case& c : cases) {
        Engine::reset();
        auto* t = SceneObject::create("o")->add<ProbeTweener>();
        t->setDuration(0.5f);
        t->setStyle(c.style);
        int finished = 0;
        t->setOnFinished([&] { ++finished; });
        // Eleven frames add up to 2.75: up to 1 by frame 4, down to 0 by frame 8, then three
        // quarters up again, so the direction is forward once more. Five frames stop at 1.25,
        // which reflects to 0.75 going back.
        frames(c.frames, kDt);
        EXPECT_FLOAT_EQ(t->tweenFactor(), c.factor) << static_cast<int>(c.style) << " " << c.frames;
        EXPECT_EQ(t->playsForward(), c.forward);
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(t->enabled());
    }
}

TEST_F(TweenerTest, PlayForwardAndBackAndAReentrantFinishedCallback) {
    SceneObject* o = SceneObject::create("o");
    auto* t = o->add<PositionTweener>();
    t->from = {0, 0, 0};
    t->to = {4, 0, 0};
    t->setDuration(0.5f);
    int finishedAt0 = 0;
    // Forward to the end, then the callback plays it back: it must stay enabled.
    t->setOnFinished([&] {
        if (t->playsForward()) {
            // Reversing from within the callback has to win over the switch-off that follows a
            // finished run, otherwise the tweener would stop at 4.
            t->playReverse();
        } else {
            ++finishedAt0;
        }
    });
    frames(4, kDt);
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 4);
    EXPECT_TRUE(t->enabled());
    EXPECT_FALSE(t->playsForward());
    frames(4, kDt);
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 0);
    EXPECT_EQ(finishedAt0, 1);
    EXPECT_FALSE(t->enabled());

    // A stopped tweener played again waits its delay again.
    t->setDelay(0.25f);
    // Playing turns the disabled tweener on again from factor 0. Two frames go to the new delay,
    // and the third covers a quarter of the way to 4, which is 1.
    t->playForward();
    frames(2, kDt);
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 0);
    frames(1, kDt);
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 1);

    // setOnFinished replaces every other callback; addOnFinished adds.
    t->addOnFinished([] {});
    // The callback set at the top of the test is still registered, so adding one makes two.
    EXPECT_EQ(t->onFinishedCount(), 2u);
    t->setOnFinished([] {});
    EXPECT_EQ(t->onFinishedCount(), 1u);
}

TEST_F(TweenerTest, ResetToBeginningSamplesTheStartAndRearmsTheDelay) {
    SceneObject* o = SceneObject::create("o");
    auto* t = o->add<PositionTweener>();
    t->to = {1, 0, 0};
    t->setDuration(0.25f);
    t->setDelay(0.125f);
    frames(2, kDt);
    EXPECT_FLOAT_EQ(t->tweenFactor(), 0.5f);
    // Writes the start value to the target at once, without waiting for a frame, which is why the
    // position is checked before the next step.
    t->resetToBeginning();
    EXPECT_FLOAT_EQ(o->transform()->localPosition().x, 0);
    frames(1, kDt);  // the delay again
    EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
    frames(1, kDt);
    EXPECT_FLOAT_EQ(t->tweenFactor(), 0.5f);
}

TEST_F(TweenerTest, BeginAndTheConcreteTweeners) {
    SceneObject* o = SceneObject::create("o");
    CanvasGroup* cg = o->add<CanvasGroup>();
    // Begin with no duration shows the end at once and stops.
    AlphaTweener* a = AlphaTweener::begin(o, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(cg->alpha(), 0.3f);
    EXPECT_FALSE(a->enabled());
    // Begin again reuses the component, from the current value.
    EXPECT_EQ(AlphaTweener::begin(o, 0.5f, 0.8f), a);
    EXPECT_FLOAT_EQ(a->from, 0.3f);
    frames(2, kDt);
    EXPECT_FLOAT_EQ(cg->alpha(), 0.55f);

    SceneObject* img = SceneObject::create("img");
    Image* image = img->add<Image>();
    ColorTweener::begin(img, 0.25f, Color(0, 0, 0, 1));
    AlphaTweener* ia = AlphaTweener::begin(SceneObject::create("bare"), 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(ia->value(), 1.0f);  // neither group nor graphic
    // Colour and rotation tweeners run side by side on one object. After one of two frames both
    // are halfway: white to black is 0.5, and 90 degrees is 45.
    RotationTweener::begin(img, 0.25f, {0, 0, 90});
    frames(1, kDt);
    EXPECT_EQ(image->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(img->transform()->localEulerAngles().z, 45.0f, 1e-3f);
    frames(1, kDt);
    EXPECT_EQ(image->color(), Color(0, 0, 0, 1));
}

TEST_F(TweenerTest, EaseCurveAndUnscaledTime) {
    SceneObject* o = SceneObject::create("o");
    auto* t = o->add<ProbeTweener>();
    t->setDuration(0.5f);
    t->setEase(Ease::InQuad);
    t->setCurve(AnimationCurve{{0, 0, 0, 0}, {1, 2, 0, 0}});  // doubles at the end, eased in and out
    t->setIgnoreTimeScale(true);
    // With the scale at 0, samples can arrive only because the tweener uses unscaled time.
    Time::setTimeScale(0.0f);
    frames(2, kDt);
    ASSERT_EQ(t->samples.size(), 2u);
    // factor 0.5 -> InQuad 0.25 -> curve: 2 * (3 * 0.0625 - 2 * 0.015625) = 0.3125
    EXPECT_FLOAT_EQ(t->samples[1].factor, 0.3125f);
    Time::setTimeScale(1.0f);
    // Without a curve the eased factor goes through unchanged.
    t->setCurve(AnimationCurve{});
    t->setEase(Ease::Linear);
    // Setting the factor samples immediately, so no frame is needed before the check.
    t->setTweenFactor(0.4f);
    EXPECT_FLOAT_EQ(t->samples.back().factor, 0.4f);
}

TEST_F(TweenerTest, ACopyTakesTheSettingsNotTheCallbacks) {
    SceneObject* tpl = SceneObject::create("tpl");
    // The inactive template does not tick, so its own callback cannot run and any call counted
    // below would have to come from the copy.
    tpl->setActive(false);
    auto* t = tpl->add<ScaleTweener>();
    t->to = {2, 2, 2};
    t->setDelay(0.125f);
    t->setDuration(0.25f);
    int calls = 0;
    t->setOnFinished([&] { ++calls; });
    SceneObject* copy = SceneObject::copy(tpl);
    copy->setActive(true);
    auto* c = copy->get<ScaleTweener>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->onFinishedCount(), 0u);
    EXPECT_FLOAT_EQ(c->delay(), 0.125f);
    // One frame of delay and two of play, so the copy reaches its end exactly here.
    frames(3, kDt);
    EXPECT_EQ(copy->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenerTest, DestroyedInItsOwnFinishedCallback) {
    SceneObject* o = SceneObject::create("o");
    auto* t = o->add<ProbeTweener>();
    t->setDuration(0.125f);
    int second = 0;
    // The first callback destroys the object that owns the list being run. The tweener must notice
    // this and skip the second callback. Neither o nor t may be used after the frames have run.
    t->setOnFinished([&] { Object::destroyImmediate(o); });
    t->addOnFinished([&] { ++second; });
    frames(2, kDt);
    EXPECT_EQ(second, 0);
}

}  // namespace

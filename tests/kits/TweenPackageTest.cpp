/*
 * Runs tweens frame by frame with a fixed delta and compares the target's position, rotation,
 * scale or colour with values worked out by hand. Tweens made through the factory functions are
 * stepped by a shared per-frame pass, so the cases also pin down when a tween joins that pass,
 * what its callbacks may do to other tweens during it, and how the playing count falls as tweens
 * end. Most cases set a linear ease so that progress is simply elapsed time over duration. The
 * last test checks the easing functions on their own, without any frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitsFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "kits/tween/Tweens.h"

namespace {

// Frame deltas that are exact in binary, so frame counts and values compare exactly.
constexpr float kDt = 0.125f;

class TweenPackageTest : public KitsTest {
protected:
    Transform* makeObject(const char* name = "o") { return SceneObject::create(name)->transform(); }
};

float x(Transform* t) {
    return t->localPosition().x;
}

TEST_F(TweenPackageTest, DelayThenDurationThenCompleteOnce) {
    Transform* t = makeObject();
    int completed = 0;
    int completedAtFrame = -1;
    auto tw = Tweens::localMove(t, {8, 0, 0}, 1.0f);
    // The delay is two frames of 0.125 and the duration eight, so the end falls on frame 10. The
    // callback stores the frame number as well as a count, which catches a completion that comes
    // early or late and not just a repeated one.
    tw->setDelay(0.25f).setEase(Ease::Linear).onComplete([&] {
        ++completed;
        completedAtFrame = Time::frameCount();
    });
    EXPECT_EQ(Tweens::playingCount(), 1);

    // Frame: position after it. Two frames pay the delay; then 1/8 of the way per frame.
    struct Step {
        int frame;
        float x;
        bool started;
    };
    // Rows must be in rising frame order, because the loop below only steps forward. Row 2 is the
    // boundary: the delay is used up exactly, so the tween counts as started while no play time
    // has passed and x is still 0. Frame 3 then shows 8 * 0.125 = 1.
    const Step steps[] = {{1, 0, false}, {2, 0, true}, {3, 1, true},
                          {4, 2, true},  {9, 7, true}, {10, 8, true}};
    int frame = 0;
    for (const Step& s : steps) {
        while (frame < s.frame) {
            FrameLoop::step(kDt);
            ++frame;
        }
        EXPECT_FLOAT_EQ(x(t), s.x) << "frame " << s.frame;
        EXPECT_EQ(tw->hasStarted(), s.started) << "frame " << s.frame;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(completedAtFrame, 10);
    EXPECT_FALSE(tw->isActive());
    EXPECT_EQ(Tweens::playingCount(), 0);
    // Runs on past the end to show that a finished tween neither calls back a second time nor
    // moves its target.
    frames(3, kDt);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(x(t), 8);
}

TEST_F(TweenPackageTest, StartValueIsReadWhenTheDelayRunsOut) {
    Transform* t = makeObject();
    auto tw = Tweens::localMove(t, {10, 0, 0}, 0.5f);
    tw->setDelay(0.25f).setEase(Ease::Linear);
    FrameLoop::step(kDt);
    t->setLocalPosition({6, 0, 0});  // moved by other code while the tween waits
    // With the start read at the end of the delay, halfway from 6 to 10 is 8. A start read when
    // the tween was made would be 0 and give 5 here, so the expected value tells the two apart.
    frames(3, kDt);                  // delay paid in frame 2; frame 3 and 4 play a half
    EXPECT_FLOAT_EQ(x(t), 8);
}

TEST_F(TweenPackageTest, LoopsRestartYoyoAndEndless) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int frames;
        float x;
        bool active;
    };
    // Duration 0.5 (4 frames of kDt); the end value 4, so 1 per frame.
    const Case cases[] = {
        {"restart mid second loop", 3, LoopType::Restart, 6, 2, true},
        {"restart at end of the last loop", 3, LoopType::Restart, 12, 4, false},
        {"yoyo going back", 2, LoopType::Yoyo, 5, 3, true},
        {"yoyo ends at the start", 2, LoopType::Yoyo, 8, 0, false},
        {"endless keeps going", -1, LoopType::Restart, 41, 1, true},
        {"endless yoyo", -1, LoopType::Yoyo, 42, 2, true},
    };
    for (const Case& c : cases) {
        // Endless cases leave a running tween behind, so the engine is reset before the next row
        // builds its own object and tween.
        Engine::reset();
        Transform* t = makeObject();
        int completed = 0;
        auto tw = Tweens::localMove(t, {4, 0, 0}, 0.5f);
        tw->setEase(Ease::Linear).setLoops(c.loops, c.type).onComplete([&] { ++completed; });
        // A loop is 4 frames, so the position follows from the remainder. Restart after 41 frames
        // is 1 frame into a loop, giving 1. Yoyo repeats after 8 frames, so 42 leaves 2 and gives
        // 2, while 5 frames is one step back from 4, giving 3.
        frames(c.frames, kDt);
        EXPECT_FLOAT_EQ(x(t), c.x) << c.name;
        EXPECT_EQ(tw->isActive(), c.active) << c.name;
        // Completion belongs to the whole run and not to a single loop: three loops still give one
        // call, and an endless tween gives none.
        EXPECT_EQ(completed, c.active ? 0 : 1) << c.name;
    }
}

TEST_F(TweenPackageTest, EndlessTweenKilledOrCompleted) {
    Transform* t = makeObject();
    int completed = 0;
    auto tw = Tweens::localMove(t, {4, 0, 0}, 0.5f);
    tw->setEase(Ease::Linear).setLoops(-1).onComplete([&] { ++completed; });
    frames(6, kDt);  // 1.5 loops
    EXPECT_EQ(Tweens::playingCount(), 1);
    tw->complete();  // the current loop becomes the last
    EXPECT_FLOAT_EQ(x(t), 4);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::playingCount(), 0);

    auto again = Tweens::localMove(t, {0, 0, 0}, 0.5f);
    again->setLoops(-1);
    frames(1, kDt);
    // The return value is the number of tweens killed on this target. It is 1 although two were
    // made on it, because the first had already completed and left the pass.
    EXPECT_EQ(Tweens::kill(t), 1);
    // The ease is left at its default here, so the position after one frame is read back instead
    // of computed. What matters is that it stays put after the kill, neither jumping to the end
    // nor returning to the start.
    float where = x(t);
    frames(4, kDt);
    EXPECT_FLOAT_EQ(x(t), where);
    EXPECT_EQ(Tweens::playingCount(), 0);
}

// A behaviour that starts a tween in its per-frame hook (before the package's pass).
class Starter : public Behaviour {
public:
    void onFrame() override {
        // Testing for one exact frame makes a single tween. The hook runs ahead of the tween pass,
        // so the new tween is already stepped in frame 2.
        if (Time::frameCount() == 2) made = Tweens::localMove(transform(), {1, 0, 0}, 0.25f);
    }
    std::shared_ptr<Tween> made;
};

TEST_F(TweenPackageTest, MadeInAFrameHookStepsInThatFrameMadeInACallbackInTheNext) {
    SceneObject* o = SceneObject::create("starter");
    Starter* s = o->add<Starter>();
    frames(2, kDt);
    ASSERT_TRUE(s->made);
    EXPECT_TRUE(s->made->hasStarted());
    // Only movement is checked, since one frame of a two-frame tween under the default ease has no
    // round value to compare with.
    EXPECT_GT(x(o->transform()), 0.0f);

    Transform* t = makeObject("second");
    std::shared_ptr<Tween> follower;
    auto first = Tweens::localMove(t, {1, 0, 0}, 0.125f);
    // The follower is made while the pass is running. It must wait for the next frame, otherwise
    // it would use up the same delta that finished the first tween and x would already have left
    // 1.
    first->onComplete([&] { follower = Tweens::localMove(t, {5, 0, 0}, 0.5f); });
    FrameLoop::step(kDt);
    ASSERT_TRUE(follower);
    EXPECT_FALSE(follower->hasStarted());
    EXPECT_FLOAT_EQ(x(t), 1);
    FrameLoop::step(kDt);
    EXPECT_TRUE(follower->hasStarted());
}

TEST_F(TweenPackageTest, CallbacksThatKillStartAndCompleteOtherTweens) {
    Transform* a = makeObject("a");
    Transform* b = makeObject("b");
    Transform* c = makeObject("c");
    std::vector<std::string> order;
    // Creation order matters: a is stepped before b and c, so its callback in frame 2 acts on
    // tweens whose turn in the same pass is still to come.
    auto ta = Tweens::localMove(a, {1, 0, 0}, 0.25f);
    auto tb = Tweens::localMove(b, {1, 0, 0}, 1.0f);
    auto tc = Tweens::localMove(c, {2, 0, 0}, 1.0f);
    tc->setEase(Ease::Linear).onComplete([&] { order.push_back("c"); });
    tb->onComplete([&] { order.push_back("b"); });
    // a ends in frame 2: it kills b (later in the pass, so b is not stepped again) and completes c.
    ta->onComplete([&] {
        order.push_back("a");
        float bBefore = x(b);
        tb->kill();
        // Completing c runs its callback at once, inside a's callback, which is why the expected
        // order is a and then c. The pass must cope with both tweens ending under it.
        tc->complete();
        EXPECT_FLOAT_EQ(x(b), bBefore);
        ta->kill();  // killing itself from its own callback is harmless
    });
    frames(1, kDt);
    float bAfterOne = x(b);
    frames(1, kDt);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    EXPECT_FLOAT_EQ(x(b), bAfterOne);
    EXPECT_FLOAT_EQ(x(c), 2);
    EXPECT_EQ(Tweens::playingCount(), 0);
    // Eight more frames cover the whole second b would have needed, so a killed tween that was
    // still being stepped would show up as a third entry.
    frames(8, kDt);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(TweenPackageTest, KillWithCompleteAndKillAll) {
    Transform* a = makeObject("a");
    Transform* b = makeObject("b");
    int completed = 0;
    Tweens::localMove(a, {3, 0, 0}, 1.0f)->onComplete([&] { ++completed; });
    Tweens::scale(b, 2.0f, 1.0f)->onComplete([&] { ++completed; });
    frames(1, kDt);
    // Passing true finishes the tween before it is removed: the target jumps to 3 and the callback
    // runs. That leaves just the scale tween for killAll to count.
    EXPECT_EQ(Tweens::kill(a, true), 1);
    EXPECT_FLOAT_EQ(x(a), 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::killAll(), 1);
    EXPECT_EQ(completed, 1);  // plain kill: no callback
    EXPECT_EQ(Tweens::playingCount(), 0);
}

TEST_F(TweenPackageTest, DestroyedOrMissingTargets) {
    SceneObject* o = SceneObject::create("o");
    int completed = 0;
    auto tw = Tweens::localMove(o->transform(), {1, 0, 0}, 1.0f);
    tw->onComplete([&] { ++completed; });
    frames(1, kDt);
    Object::destroyImmediate(o);
    // Ten frames go past the remaining duration. The tween must notice that its target is gone and
    // end without completing, so the callback count stays 0.
    frames(10, kDt);
    EXPECT_FALSE(tw->isActive());
    EXPECT_EQ(completed, 0);

    // A null target still yields a tween object, only an inactive one, so callers can chain
    // settings without a null check. The cast picks the CanvasGroup overload, which a bare nullptr
    // would not identify.
    auto none = Tweens::fade(static_cast<CanvasGroup*>(nullptr), 0.0f, 1.0f);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isActive());
    EXPECT_TRUE(log.contains(LogType::Error, "target is missing"));
    none->setDelay(1.0f).setEase(Ease::InQuad).kill();  // chained calls do nothing
    EXPECT_EQ(Tweens::playingCount(), 0);
}

TEST_F(TweenPackageTest, SnappingRoundsEveryStep) {
    Transform* t = makeObject();
    // The last argument turns snapping on. The target x of 10.5 is itself not whole, so the
    // in-between values and not just the end need rounding.
    auto tw = Tweens::localMove(t, {10.5f, 3, 0}, 1.0f, true);
    tw->setEase(Ease::Linear);
    frames(3, kDt);  // 3/8 of the way: 3.9375 and 1.125
    EXPECT_EQ(t->localPosition(), Vector3(4, 1, 0));

    SceneObject* ui = RectTransform::createObject("ui", nullptr);
    auto* rt = static_cast<RectTransform*>(ui->transform());
    auto a = Tweens::anchorMove(rt, {-5, 7.5f}, 0.5f, true);
    a->setEase(Ease::Linear);
    frames(1, kDt);  // a quarter: -1.25, 1.875
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, -1);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 2);
}

TEST_F(TweenPackageTest, RotateModes) {
    struct Case {
        RotateMode mode;
        Vector3 by;
        float yawAtHalf;  // local yaw in [0, 360)
    };
    const Case cases[] = {
        {RotateMode::Fast, {0, 270, 0}, 315},           // the short way: through -45
        {RotateMode::FastBeyond360, {0, 270, 0}, 135},  // angle by angle
        {RotateMode::LocalAxisAdd, {0, 360, 0}, 180},   // a full turn added
        {RotateMode::WorldAxisAdd, {0, 90, 0}, 45},
    };
    for (const Case& c : cases) {
        Engine::reset();
        Transform* t = makeObject();
        auto tw = Tweens::localRotate(t, c.by, 1.0f, c.mode);
        tw->setEase(Ease::Linear);
        // Four frames are half of the one-second duration. Fast treats 270 as a turn of -90, so
        // half is -45, read back as 315. FastBeyond360 takes the angle literally and is at 135.
        frames(4, kDt);
        EXPECT_NEAR(t->localEulerAngles().y, c.yawAtHalf, 0.01f) << static_cast<int>(c.mode);
    }
    EXPECT_EQ(Tweens::rotateModeFromCode(3), RotateMode::LocalAxisAdd);
    // A code that matches no mode falls back to Fast.
    EXPECT_EQ(Tweens::rotateModeFromCode(9), RotateMode::Fast);
}

TEST_F(TweenPackageTest, InterfaceTargets) {
    SceneObject* o = SceneObject::create("ui");
    CanvasGroup* group = o->add<CanvasGroup>();
    Image* image = SceneObject::create("image")->add<Image>();
    Text* text = SceneObject::create("text")->add<Text>();
    float fill = 1.0f;
    Tweens::fade(group, 0.0f, 0.5f)->setEase(Ease::Linear);
    Tweens::fade(text, 0.5f, 0.5f)->setEase(Ease::Linear);
    Tweens::color(image, Color(1, 0, 0, 1), 0.5f)->setEase(Ease::Linear);
    // The generic form reads and writes through two functions, with the image as its target
    // object. Both lambdas hold fill by reference, so fill has to outlive the tween.
    Tweens::value(
        image, [&] { return fill; }, [&](float v) { fill = v; }, 0.3f, 0.5f)
        ->setEase(Ease::Linear);
    // Two of four frames have passed, so all values are halfway: text alpha from 1 to 0.5 is 0.75,
    // fill from 1 to 0.3 is 0.65, and white to red has green and blue at 0.5.
    frames(2, kDt);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(text->color().a, 0.75f);
    EXPECT_EQ(image->color(), Color(1, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(fill, 0.65f);
    frames(2, kDt);
    EXPECT_EQ(image->color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(fill, 0.3f);
}

TEST_F(TweenPackageTest, IgnoringTheTimeScale) {
    Transform* scaled = makeObject("scaled");
    Transform* unscaled = makeObject("unscaled");
    Tweens::localMove(scaled, {1, 0, 0}, 1.0f)->setEase(Ease::Linear);
    Tweens::localMove(unscaled, {1, 0, 0}, 1.0f)->setEase(Ease::Linear).setIgnoreTimeScale(true);
    // The scale is set after both tweens are made, so the choice of clock must take effect while
    // stepping. Four unscaled frames of 0.125 are half the second.
    Time::setTimeScale(0.0f);
    frames(4, kDt);
    EXPECT_FLOAT_EQ(x(scaled), 0);
    EXPECT_FLOAT_EQ(x(unscaled), 0.5f);
    Time::setTimeScale(1.0f);
}

TEST_F(TweenPackageTest, EngineResetDropsEveryTween) {
    auto tw = Tweens::localMove(makeObject(), {1, 0, 0}, 1.0f);
    Engine::reset();
    // The shared pointer keeps the tween object alive past the reset, so its state can still be
    // asked for.
    EXPECT_FALSE(tw->isActive());
    EXPECT_EQ(Tweens::playingCount(), 0);
    // The package hooks itself in again after the reset.
    Transform* t = makeObject();
    Tweens::localMove(t, {1, 0, 0}, 0.125f);
    frames(1, kDt);
    EXPECT_FLOAT_EQ(x(t), 1);
}

TEST(EaseTest, EndsAreExactAndKnownMidpoints) {
    // Walks the enum by number, so the values from 0 to InOutBounce must stay contiguous. The
    // inputs -3 and 7 show that progress outside 0 to 1 is clamped, even for eases that overshoot
    // in between.
    for (int code = 0; code <= static_cast<int>(Ease::InOutBounce); ++code) {
        Ease e = static_cast<Ease>(code);
        EXPECT_EQ(Eases::evaluate(e, 0.0f), 0.0f) << code;
        EXPECT_EQ(Eases::evaluate(e, 1.0f), 1.0f) << code;
        EXPECT_EQ(Eases::evaluate(e, -3.0f), 0.0f) << code;
        EXPECT_EQ(Eases::evaluate(e, 7.0f), 1.0f) << code;
    }
    EXPECT_FLOAT_EQ(Eases::evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Eases::evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Eases::evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Eases::evaluate(Ease::InOutCubic, 0.5f), 0.5f);
    EXPECT_LT(Eases::evaluate(Ease::InBack, 0.2f), 0.0f);  // backs up before it goes
    // Unset is resolved to the default ease when evaluated and has no shape of its own.
    EXPECT_FLOAT_EQ(Eases::evaluate(Ease::Unset, 0.5f), Eases::evaluate(Eases::kDefault, 0.5f));
    // This test has no fixture, so it makes its own log capture, which must exist before the
    // unknown code 99 triggers its warning.
    LogCapture log;
    EXPECT_EQ(Eases::fromCode(6), Ease::OutQuad);
    EXPECT_EQ(Eases::fromCode(99), Eases::kDefault);
    EXPECT_TRUE(log.contains(LogType::Warning, "99"));
}

}  // namespace

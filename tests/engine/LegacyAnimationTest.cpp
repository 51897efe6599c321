/*
 * Drives a LegacyAnimation component and checks what its states do to two bones. Each test gives
 * the component clips, starts states by name, steps the clock with frame() and then reads state
 * times, weights and the hip position. A ramp clip moves the bone's x by one unit per second, so a
 * position doubles as the time at which the clip was sampled, while a hold clip keeps x constant
 * and so shows how weights are mixed. Steps of a quarter second are exact in binary, which is why
 * many float checks can use plain equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AnimationFixture.h"
#include "engine/Time.h"

namespace {

// Automatic playing is switched off here, so no state starts until a test starts it; the last test
// turns it back on.
class LegacyAnimationTest : public AnimationTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the next line adds the component to the fixture's
        // model.
        AnimationTest::SetUp();
        anim = model->add<LegacyAnimation>();
        anim->setPlayAutomatically(false);
    }
    LegacyAnimation* anim = nullptr;
};

// Play acts on one layer by default: it stops the other states there and leaves the named state's
// time alone if it is already running.
TEST_F(LegacyAnimationTest, PlayIsExclusiveInItsLayerAndDoesNotRewind) {
    anim->addClip(ramp("run", 1, WrapMode::Loop));
    anim->addClip(ramp("walk", 1, WrapMode::Loop));
    EXPECT_EQ(anim->stateAt(0)->name(), "run");
    EXPECT_EQ(anim->stateAt(1)->name(), "walk");
    ASSERT_TRUE(anim->play("run"));
    frame(0.25f);
    frame(0.25f);
    EXPECT_TRUE(anim->play("run"));  // already playing: keeps its time
    EXPECT_EQ(anim->state("run")->time(), 0.5f);
    frame(0.25f);
    // 0.5 + 0.25 = 0.75; had the second play rewound the state, this would read 0.25.
    EXPECT_EQ(hip->localPosition().x, 0.75f);
    EXPECT_EQ(head->localPosition().x, 0.75f);

    anim->play("walk");
    EXPECT_FALSE(anim->state("run")->enabled());
    EXPECT_EQ(anim->state("run")->time(), 0.0f);  // stopping rewinds
    frame(0.25f);
    // The hip follows walk alone, from its own start at 0; run no longer adds a share.
    EXPECT_EQ(hip->localPosition().x, 0.25f);

    // Another layer is left alone.
    anim->state("run")->setLayer(1);
    // With run on layer 1 and walk still on layer 0, the default scope does not reach walk.
    // PlayScope::All does.
    anim->play("run");
    EXPECT_TRUE(anim->isPlaying("walk"));
    anim->play("run", PlayScope::All);
    EXPECT_FALSE(anim->isPlaying("walk"));
}

TEST_F(LegacyAnimationTest, MissingStateNamesAnswerFalseOrNull) {
    anim->addClip(ramp("run"));
    EXPECT_EQ(anim->state("nope"), nullptr);
    EXPECT_FALSE(anim->play("nope"));
    EXPECT_FALSE(anim->crossFade("nope", 0.2f));
    EXPECT_FALSE(anim->blend("nope"));
    EXPECT_EQ(anim->playQueued("nope"), nullptr);
    EXPECT_FALSE(anim->stop("nope"));
    EXPECT_FALSE(anim->rewind("nope"));
    EXPECT_FALSE(anim->isPlaying("nope"));
    EXPECT_FALSE(anim->removeClip("nope"));
    // Play without a name falls back on the default clip, and adding a clip does not make it the
    // default.
    EXPECT_FALSE(anim->play());  // no default clip
    EXPECT_EQ(anim->addClip(nullptr, "x"), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "null clip"));
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(LegacyAnimationTest, TimeAdvancesByScaledDeltaTimesSpeedAndRefusesNonFiniteValues) {
    ClipState* s = anim->addClip(ramp("run", 4, WrapMode::Loop));
    s->setSpeed(2.0f);
    anim->play("run");
    Time::setTimeScale(0.5f);
    frame(0.25f);
    // 0.25 s of frame time x 0.5 time scale x 2 speed = 0.25 s of clip time.
    EXPECT_EQ(s->time(), 0.25f);
    EXPECT_EQ(hip->localPosition().x, 0.25f);
    // A refused value leaves the old one in place and logs one error, hence the exact count of
    // three below.
    s->setSpeed(std::nanf(""));
    s->setTime(INFINITY);
    s->setWeight(std::nanf(""));
    EXPECT_EQ(s->speed(), 2.0f);
    EXPECT_EQ(s->time(), 0.25f);
    EXPECT_EQ(s->weight(), 1.0f);
    EXPECT_EQ(log.count(LogType::Error), 3u);
    // A disabled component stands still.
    anim->setEnabled(false);
    frame(0.25f);
    EXPECT_EQ(s->time(), 0.25f);
}

TEST_F(LegacyAnimationTest, WrapModesDecideEndsHoldsAndNormalizedTime) {
    struct Case {
        WrapMode wrap;
        bool playing;
        // Expected normalized time (time over length) and hip x after the five steps.
        float normalized, x;
    } cases[] = {
        {WrapMode::Default, false, 0.0f, 1.0f},       // a default clip plays once
        {WrapMode::Once, false, 0.0f, 1.0f},          // stopped and rewound; its end pose stays
        {WrapMode::Loop, true, 1.25f, 0.25f},         // unwrapped normalized time
        {WrapMode::PingPong, true, 1.25f, 0.75f},     // on its way back
        {WrapMode::ClampForever, true, 1.25f, 1.0f},  // holds the end, still playing
    };
    for (const Case& c : cases) {
        // The first pass has no "r" yet, so the removal just answers false. Later passes drop the
        // state of the case before.
        anim->removeClip("r");
        // Puts the hip back at the origin, so a pose left by the previous case cannot satisfy this
        // one.
        hip->setLocalPosition({});
        ClipState* s = anim->addClip(ramp("r", 1.0f, c.wrap));
        anim->play("r");
        // Five steps make 1.25 s on a 1 s clip, a quarter past the end. Loop then samples 0.25,
        // PingPong 1 - 0.25 = 0.75 and ClampForever 1.
        for (int i = 0; i < 5; ++i) frame(0.25f);
        EXPECT_EQ(s->enabled(), c.playing) << static_cast<int>(c.wrap);
        EXPECT_EQ(s->normalizedTime(), c.normalized) << static_cast<int>(c.wrap);
        EXPECT_EQ(hip->localPosition().x, c.x) << static_cast<int>(c.wrap);
    }
    // The state's own mode overrides the clip's.
    ClipState* s = anim->state("r");
    // The state left over from the loop plays a ClampForever clip, so Loop can come only from the
    // state itself.
    s->setWrapMode(WrapMode::Loop);
    EXPECT_EQ(s->effectiveWrapMode(), WrapMode::Loop);
}

TEST_F(LegacyAnimationTest, ZeroLengthAndMissingPathClipsPlayWhatTheyCan) {
    AnimationClip* pose = make("pose");
    // A single key at time 0 gives a clip of length 0; normalized time must then be 0, not the
    // result of a division by zero.
    pose->setCurve("hip", TransformProperty::PositionY, AnimationCurve({{0, 3, 0, 0}}));
    // No bone answers to this path. The curve is passed over without an error and the hip curve
    // still plays.
    pose->setCurve("hip/nowhere", TransformProperty::PositionY, AnimationCurve({{0, 8, 0, 0}}));
    ClipState* s = anim->addClip(pose);
    EXPECT_EQ(s->normalizedTime(), 0.0f);
    anim->play("pose");
    frame(0.1f);
    EXPECT_EQ(hip->localPosition().y, 3.0f);
    EXPECT_FALSE(s->enabled());  // once, and already at its end
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

TEST_F(LegacyAnimationTest, CrossFadeMovesWeightsLinearlyAndStopsTheLoser) {
    ClipState* a = anim->addClip(hold("a", 10));
    ClipState* b = anim->addClip(hold("b", 20));
    anim->play("a");
    frame(0.1f);
    EXPECT_EQ(hip->localPosition().x, 10.0f);
    ASSERT_TRUE(anim->crossFade("b", 0.4f));
    EXPECT_EQ(b->weight(), 0.0f);  // a stopped state fades in from 0
    // A quarter of the 0.4 s fade has passed: 10 x 0.75 + 20 x 0.25 = 12.5.
    frame(0.1f);
    EXPECT_NEAR(a->weight(), 0.75f, 1e-6f);
    EXPECT_NEAR(b->weight(), 0.25f, 1e-6f);
    EXPECT_NEAR(hip->localPosition().x, 12.5f, 1e-4f);
    auto shares = anim->contributions(hip);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].state, a);
    EXPECT_NEAR(shares[0].weight, 0.75f, 1e-6f);
    frame(0.1f);
    EXPECT_NEAR(hip->localPosition().x, 15.0f, 1e-4f);
    // The steps now add up to the full 0.4 s, so the fading state is stopped and rewound, not just
    // left at weight 0.
    frame(0.2f);
    EXPECT_EQ(hip->localPosition().x, 20.0f);
    EXPECT_FALSE(a->enabled());
    EXPECT_EQ(a->time(), 0.0f);
    EXPECT_EQ(b->weight(), 1.0f);
    EXPECT_FALSE(b->isFading());
    // No time (or a bad one) cross-fades at once.
    anim->crossFade("a", std::nanf(""));
    // Checked without a frame between: the switch happens inside the call.
    EXPECT_FALSE(b->enabled());
    EXPECT_EQ(a->weight(), 1.0f);
}

TEST_F(LegacyAnimationTest, BlendFadesOneStateAndSameLayerWeightsAboveOneAreNormalised) {
    ClipState* a = anim->addClip(hold("a", 10));
    ClipState* b = anim->addClip(hold("b", 20));
    anim->play("a");
    // Unlike a cross-fade, a blend moves the weight of the named state alone, here towards 0.5
    // over 0.2 s; a keeps weight 1.
    ASSERT_TRUE(anim->blend("b", 0.5f, 0.2f));
    frame(0.1f);
    EXPECT_NEAR(b->weight(), 0.25f, 1e-6f);
    EXPECT_EQ(a->weight(), 1.0f);
    // The weights sum to 1.25, so the mix is divided by that sum: 15 / 1.25 = 12.
    EXPECT_NEAR(hip->localPosition().x, (10 * 1.0f + 20 * 0.25f) / 1.25f, 1e-4f);
    frame(0.1f);
    // One step more than the fade needs, showing that the weight stops at its target.
    frame(0.1f);
    EXPECT_EQ(b->weight(), 0.5f);
    EXPECT_NEAR(hip->localPosition().x, (10 + 10) / 1.5f, 1e-4f);
    // Blending to 0 keeps the state playing.
    anim->blend("b", 0.0f, 0.0f);
    frame(0.1f);
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(hip->localPosition().x, 10.0f);
    // A lone state below weight 1 still poses its bones fully.
    a->setWeight(0.3f);
    anim->sample();
    EXPECT_EQ(hip->localPosition().x, 10.0f);
}

TEST_F(LegacyAnimationTest, StopRewindsRewindKeepsPlayingAndSampleAdvancesNothing) {
    ClipState* run = anim->addClip(ramp("run", 1, WrapMode::Loop));
    ClipState* walk = anim->addClip(ramp("walk", 1, WrapMode::Loop));
    // On separate layers both states can run at once.
    walk->setLayer(2);
    anim->play("run");
    anim->play("walk");
    frame(0.25f);
    frame(0.25f);
    EXPECT_TRUE(anim->rewind("run"));
    EXPECT_TRUE(run->enabled());
    EXPECT_EQ(run->time(), 0.0f);
    EXPECT_TRUE(anim->stop("walk"));
    EXPECT_FALSE(walk->enabled());
    EXPECT_EQ(walk->time(), 0.0f);
    run->setTime(0.75f);
    // Setting the time does not pose the bones by itself here; sample writes the pose for the
    // current time and leaves that time as it was.
    anim->sample();
    EXPECT_EQ(hip->localPosition().x, 0.75f);
    EXPECT_EQ(run->time(), 0.75f);
    run->setNormalizedTime(0.5f);
    EXPECT_EQ(run->time(), 0.5f);
    anim->stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(run->time(), 0.0f);
}

TEST_F(LegacyAnimationTest, QueuedPlaysStartWhenTheOthersFinish) {
    anim->addClip(ramp("path", 0.5f, WrapMode::Once));
    anim->addClip(hold("idle", 9));
    anim->play("path");
    // The queued play gets a state of its own, disabled while it waits, so the original "idle"
    // state stays untouched.
    ClipState* q = anim->playQueued("idle");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name(), "idle - Queued Clone");
    EXPECT_TRUE(q->isQueuedClone());
    EXPECT_FALSE(q->enabled());
    EXPECT_FALSE(anim->isPlaying("idle"));
    // A weak reference shows whether the copy has been destroyed; the raw pointer could not be
    // used for that after the stop.
    const WeakRef<ClipState> held(q);
    frame(0.25f);
    EXPECT_EQ(hip->localPosition().x, 0.25f);
    frame(0.25f);  // path ends: its end pose is written, the copy takes over
    EXPECT_EQ(hip->localPosition().x, 0.5f);
    EXPECT_FALSE(anim->isPlaying("path"));
    // Asking for "idle" also finds the running copy, although the state of that name is disabled.
    EXPECT_TRUE(anim->isPlaying("idle"));
    EXPECT_FALSE(anim->state("idle")->enabled());
    EXPECT_TRUE(anim->isPlaying());
    frame(0.25f);
    // The copy took over at the end of the previous frame, so its pose shows one frame later.
    EXPECT_EQ(hip->localPosition().x, 9.0f);
    // A stopped copy goes away.
    EXPECT_TRUE(anim->stop("idle - Queued Clone"));
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(anim->stateCount(), 2u);

    // An exclusive play cancels the queued plays it competes with.
    anim->play("path");
    anim->playQueued("idle");
    anim->playQueued("path");
    // Two added clips plus two waiting copies.
    EXPECT_EQ(anim->stateCount(), 4u);
    anim->play("idle");
    EXPECT_EQ(anim->stateCount(), 2u);
    // Nothing else playing: a queued play starts at once; PlayNow starts at once anyway.
    anim->stop();
    EXPECT_TRUE(anim->playQueued("path")->enabled());
    ClipState* now = anim->playQueued("idle", QueueMode::PlayNow);
    EXPECT_TRUE(now->enabled());
    EXPECT_FALSE(anim->isPlaying("path"));
    // A cross-faded copy fades in while the others fade out.
    anim->stop();
    anim->play("path");
    ClipState* faded = anim->crossFadeQueued("idle", 0.2f, QueueMode::PlayNow);
    EXPECT_TRUE(faded->isFading());
    EXPECT_EQ(faded->weight(), 0.0f);
    EXPECT_TRUE(anim->state("path")->isFading());
    frame(0.1f);
    // Halfway through the 0.2 s fade path stands at 0.1 s, so the hip is at 0.05 + 4.5 = 4.55.
    EXPECT_NEAR(hip->localPosition().x, 0.5f * 0.1f + 0.5f * 9.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, QueuedPlaysRunInTurnAndAClampedHoldCountsAsFinished) {
    anim->addClip(ramp("a", 0.5f, WrapMode::ClampForever));
    anim->addClip(hold("b", 5, 0.5f, WrapMode::Once));
    anim->addClip(hold("c", 7, 0.5f, WrapMode::Loop));
    anim->play("a");
    anim->playQueued("b");
    anim->playQueued("c");
    frame(0.5f);  // a reaches its end and holds: finished for the queue
    // Only the first in the queue starts; c has to wait for b in its turn.
    EXPECT_TRUE(anim->isPlaying("b"));
    EXPECT_FALSE(anim->isPlaying("c"));
    frame(0.25f);
    // A held ClampForever pose from a would pull this away from 5.
    EXPECT_EQ(hip->localPosition().x, 5.0f);
    frame(0.25f);  // b ends: c follows
    EXPECT_TRUE(anim->isPlaying("c"));
    frame(0.25f);
    EXPECT_EQ(hip->localPosition().x, 7.0f);
}

TEST_F(LegacyAnimationTest, PlaysAutomaticallyOnStart) {
    anim->setPlayAutomatically(true);
    // Setting the default clip also adds a state under the clip's name.
    anim->setDefaultClip(ramp("idle", 1, WrapMode::Loop));
    ASSERT_NE(anim->state("idle"), nullptr);
    frame(0.25f);
    EXPECT_TRUE(anim->isPlaying("idle"));
    // The first frame both starts the clip and advances it, so no step is lost.
    EXPECT_EQ(hip->localPosition().x, 0.25f);
}

}  // namespace

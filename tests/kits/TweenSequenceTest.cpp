/*
 * Builds timelines out of tweens, gaps and callbacks, then steps frames and checks both the
 * animated values and the order in which labels were recorded. Children are driven by their
 * sequence and not by the tween pass directly, so a whole timeline counts as one playing tween.
 * Building comes first: once a sequence has started, further changes are refused. The cases also
 * cover long frames, loops, kills from within a callback, and children that bring their own delay
 * or loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitsFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "kits/tween/Tweens.h"

namespace {

// An eighth is exact in binary, so adding frames lands precisely on 0.25, 0.5 and the other
// callback times. With a rounded delta such a callback could slip to the next frame.
constexpr float kDt = 0.125f;

class TweenSequenceTest : public KitsTest {
protected:
    std::vector<std::string> calls;
    // The returned function copies the label but reaches the list through this, so it must not be
    // run after the fixture is gone.
    std::function<void()> note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

// Hands back the same tween, which lets the ease be set inside an append or join call. The
// half-way values expected below depend on it.
Tweens::Ptr linear(Tweens::Ptr t) {
    t->setEase(Ease::Linear);
    return t;
}

TEST_F(TweenSequenceTest, AppendJoinInsertAndCallbacksInTimelineOrder) {
    Transform* a = SceneObject::create("a")->transform();
    Transform* b = SceneObject::create("b")->transform();
    auto seq = Tweens::sequence();
    // Join starts b's scale together with the tween appended before it and, being shorter, does
    // not move the end of the timeline. The next callback therefore sits at 0.5 and not at 0.25.
    // An inserted callback takes an absolute time and adds no length.
    seq->append(linear(Tweens::localMove(a, {1, 0, 0}, 0.5f)))  // a: 0 .. 0.5
        .join(linear(Tweens::scale(b, 3.0f, 0.25f)))            // b scale: 0 .. 0.25
        .appendCallback(note("after first"))                    // 0.5
        .append(linear(Tweens::localMove(b, {0, 2, 0}, 0.5f)))  // b move: 0.5 .. 1.0
        .insertCallback(0.25f, note("quarter"))
        .appendInterval(0.25f)  // length 1.25
        .appendCallback(note("end"));
    seq->onComplete(note("complete"));
    // Callbacks and intervals are not counted as children, just the three tweens.
    EXPECT_EQ(seq->childCount(), 3u);
    EXPECT_FLOAT_EQ(seq->duration(), 1.25f);
    EXPECT_EQ(Tweens::playingCount(), 1);  // the children run inside the sequence

    frames(2, kDt);  // 0.25
    EXPECT_FLOAT_EQ(a->localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(b->localScale().x, 3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter"}));
    frames(4, kDt);  // 0.75
    EXPECT_FLOAT_EQ(a->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(b->localPosition().y, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "after first"}));
    frames(4, kDt);  // 1.25: the end
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "after first", "end", "complete"}));
    EXPECT_FALSE(seq->isActive());
    EXPECT_EQ(Tweens::playingCount(), 0);
}

TEST_F(TweenSequenceTest, OneLongFrameFiresEveryCallbackOnceAndShowsEveryEnd) {
    Transform* a = SceneObject::create("a")->transform();
    auto seq = Tweens::sequence();
    seq->appendCallback(note("0"))
        .append(linear(Tweens::localMove(a, {1, 0, 0}, 0.25f)))
        .appendCallback(note("1"))
        .append(linear(Tweens::localMove(a, {1, 5, 0}, 0.25f)))
        .appendCallback(note("2"));
    // A single step far beyond the 0.5 length must still pass through the timeline in order. The
    // second move has to finish after the first, or a would end with y at 0.
    FrameLoop::step(3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(a->localPosition(), Vector3(1, 5, 0));
}

TEST_F(TweenSequenceTest, EndlessBlinkingFade) {
    // A canvas group fading out over 2.5 s and back over 2.5 s, without end.
    SceneObject* o = SceneObject::create("button");
    CanvasGroup* cg = o->add<CanvasGroup>();
    auto seq = Tweens::sequence();
    // The two fades take 20 frames each, so a loop is 40. The probes add up to 282 frames, which
    // is 7 loops and 2 frames, giving 1 - 2/20 = 0.9. The long last stretch would reveal drift
    // building up over loops.
    seq->append(linear(Tweens::fade(cg, 0.0f, 2.5f))).append(linear(Tweens::fade(cg, 1.0f, 2.5f)));
    seq->setLoops(-1);
    struct Probe {
        int frames;  // of 0.125 s since the last probe
        float alpha;
    };
    const Probe probes[] = {{10, 0.5f}, {10, 0.0f}, {10, 0.5f}, {10, 1.0f},
                            {10, 0.5f}, {30, 1.0f}, {202, 0.9f}};
    float t = 0;
    for (const Probe& p : probes) {
        frames(p.frames, kDt);
        t += p.frames * kDt;
        EXPECT_NEAR(cg->alpha(), p.alpha, 1e-5f) << "at " << t << " s";
    }
    EXPECT_EQ(Tweens::playingCount(), 1);
    EXPECT_TRUE(seq->isPlaying());
}

TEST_F(TweenSequenceTest, LoopingSequenceFiresItsCallbacksEveryLoop) {
    auto seq = Tweens::sequence();
    seq->appendCallback(note("start")).appendInterval(0.25f).appendCallback(note("end"));
    seq->setLoops(3);
    seq->onComplete(note("complete"));
    frames(2, kDt);
    // Frame 2 lands exactly on the end of the first loop, so the end of one loop and the start of
    // the next fire in the same frame, in that order.
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start"}));
    frames(10, kDt);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start", "end", "start", "end", "complete"}));
}

TEST_F(TweenSequenceTest, CallbackKillingItsSequenceStopsTheRest) {
    Transform* a = SceneObject::create("a")->transform();
    auto seq = Tweens::sequence();
    std::shared_ptr<Tween> child = linear(Tweens::localMove(a, {1, 0, 0}, 0.5f));
    seq->appendCallback([&] {
        calls.push_back("kill");
        seq->kill();
    });
    // Sits at time 0 just like the killing callback, so the sequence has to check that it is still
    // alive between two callbacks due at the same moment. The child would start at that time too,
    // and must neither move nor stay active.
    seq->appendCallback(note("never"));
    seq->append(child);
    frames(4, kDt);
    EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
    EXPECT_FALSE(child->isActive());
    EXPECT_FLOAT_EQ(a->localPosition().x, 0.0f);
}

TEST_F(TweenSequenceTest, CallbackStartingATweenAndRefusedChanges) {
    Transform* a = SceneObject::create("a")->transform();
    std::shared_ptr<Tween> started;
    auto seq = Tweens::sequence();
    seq->appendInterval(0.125f).appendCallback([&] { started = Tweens::localMove(a, {2, 0, 0}, 0.25f); });
    frames(1, kDt);
    ASSERT_TRUE(started);
    EXPECT_FALSE(started->hasStarted());  // made inside the pass: steps from the next frame
    frames(2, kDt);
    EXPECT_FALSE(started->isActive());
    EXPECT_FLOAT_EQ(a->localPosition().x, 2.0f);

    // A started sequence refuses changes; a tween can be in one sequence only.
    auto s1 = Tweens::sequence();
    auto s2 = Tweens::sequence();
    auto tw = Tweens::localMove(a, {0, 0, 0}, 1.0f);
    s1->append(tw);
    // The tween already belongs to s1, so s2 logs an error and stays empty. Appending a sequence
    // to itself is likewise refused and leaves the count at 1.
    s2->append(tw);
    EXPECT_EQ(s2->childCount(), 0u);
    EXPECT_TRUE(log.contains(LogType::Error, "in no other sequence"));
    s1->append(s1);
    EXPECT_EQ(s1->childCount(), 1u);
    frames(1, kDt);
    // One frame has started s1, so the interval is dropped with a warning and the duration remains
    // 1 instead of growing to 2.
    s1->appendInterval(1.0f);
    EXPECT_FLOAT_EQ(s1->duration(), 1.0f);
    EXPECT_TRUE(log.contains(LogType::Warning, "already started"));
}

TEST_F(TweenSequenceTest, ChildDelayAndEndlessChildLoops) {
    Transform* a = SceneObject::create("a")->transform();
    auto child = linear(Tweens::localMove(a, {1, 0, 0}, 0.25f));
    // An endless child would give the sequence no end, so it is cut to one loop when appended. Its
    // delay counts towards the length: 0.25 + 0.25 = 0.5. After 3 frames 0.125 of the 0.25 move
    // has played, hence x at 0.5.
    child->setDelay(0.25f).setLoops(-1);
    auto seq = Tweens::sequence();
    seq->append(child).appendCallback(note("after"));
    EXPECT_TRUE(log.contains(LogType::Warning, "endless loops become one loop"));
    EXPECT_FLOAT_EQ(seq->duration(), 0.5f);
    frames(3, kDt);
    EXPECT_FLOAT_EQ(a->localPosition().x, 0.5f);
    EXPECT_TRUE(calls.empty());
    frames(1, kDt);
    EXPECT_FLOAT_EQ(a->localPosition().x, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitsFixture.h"
#include "SkeletonTestData.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kits/skeleton/SkeletonComponents.h"

namespace {

constexpr float kDt = 0.125f;

class SkeletonAnimationTest : public KitsTest {
protected:
    void SetUp() override {
        KitsTest::SetUp();
        data = SkeletonData::parse(kHeroSkeleton);
        ASSERT_TRUE(data);
    }
    // A world skeleton with no starting animation.
    WorldSkeleton* makeWorld(const char* name = "hero") {
        auto* w = SceneObject::create(name)->add<WorldSkeleton>();
        w->setSkeletonData(data);
        return w;
    }
    // Records every notification of an entry as "frame:kind:animation[:event int]".
    void watch(const SkeletonAnimationState::Entry& e) {
        ASSERT_TRUE(e);
        auto tag = [this](const char* kind) {
            return [this, kind](SkeletonTrackEntry& t) {
                seen.push_back(std::to_string(Time::frameCount()) + ":" + kind + ":" + t.animationName());
            };
        };
        e->onStart(tag("start"));
        e->onComplete(tag("complete"));
        e->onEnd(tag("end"));
        e->onDispose(tag("dispose"));
        e->onEvent([this](SkeletonTrackEntry& t, const SkeletonEventKey& k, const SkeletonEventData& ev) {
            seen.push_back(std::to_string(Time::frameCount()) + ":" + ev.name + ":" + t.animationName() +
                           ":" + std::to_string(k.intValue));
        });
    }
    std::shared_ptr<const SkeletonData> data;
    std::vector<std::string> seen;
};

using Lines = std::vector<std::string>;

TEST_F(SkeletonAnimationTest, LoopingAnimationStartsEventsAndCompletesEveryLoop) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    ASSERT_TRUE(st);
    watch(st->setAnimation(0, "idle", true));
    EXPECT_TRUE(seen.empty());  // start arrives with the next update
    frames(10, kDt);            // idle is 1 s: events at 0 and 0.5, complete at 1
    EXPECT_EQ(seen,
              (Lines{"1:start:idle", "1:step:idle:1", "4:step:idle:0", "8:complete:idle", "8:step:idle:1"}));
    EXPECT_EQ(w->animationName(), "idle");
    EXPECT_FLOAT_EQ(st->getCurrent(0)->animationTime(), 0.25f);
}

TEST_F(SkeletonAnimationTest, OnceHoldsAtTheEndAndReplacingEndsAndDisposes) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    auto attack = st->setAnimation(0, "attack", false);
    watch(attack);
    frames(6, kDt);  // 0.5 s: hit at 0.25, complete at 0.5, then it holds
    EXPECT_EQ(seen, (Lines{"1:start:attack", "2:hit:attack:9", "4:complete:attack"}));
    EXPECT_TRUE(attack->isComplete());
    EXPECT_FLOAT_EQ(attack->animationTime(), 0.5f);
    seen.clear();
    watch(st->setAnimation(0, "idle", true));
    frames(1, kDt);
    EXPECT_EQ(seen, (Lines{"7:end:attack", "7:dispose:attack", "7:start:idle", "7:step:idle:1"}));
    EXPECT_TRUE(attack->isDisposed());
}

TEST_F(SkeletonAnimationTest, QueuedEntriesFollowAndTakeTheTimePast) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    watch(st->setAnimation(0, "attack", false));
    auto next = st->addAnimation(0, "idle", true, 0.0f);  // after attack's 0.5 s
    watch(next);
    EXPECT_FLOAT_EQ(next->delay(), 0.5f);
    frames(4, kDt);
    EXPECT_EQ(seen, (Lines{"1:start:attack", "2:hit:attack:9", "4:complete:attack", "4:end:attack",
                           "4:dispose:attack", "4:start:idle", "4:step:idle:1"}));
    EXPECT_EQ(st->getCurrent(0), next);
    frames(1, kDt);
    EXPECT_FLOAT_EQ(next->trackTime(), 0.125f);

    // Setting an animation drops the queue: a queued entry that never played gets only dispose.
    auto never = st->addAnimation(0, "attack", false, 0.25f);
    watch(never);
    seen.clear();
    st->setAnimation(0, "pose", false);
    frames(1, kDt);
    EXPECT_EQ(seen, (Lines{"6:dispose:attack", "6:end:idle", "6:dispose:idle"}));

    // On an empty track an added entry waits its delay, then plays.
    seen.clear();
    auto late = st->addAnimation(1, "attack", false, 0.25f);
    watch(late);
    frames(3, kDt);
    EXPECT_EQ(seen, (Lines{"7:start:attack"}));
    frames(2, kDt);
    EXPECT_EQ(seen, (Lines{"7:start:attack", "10:hit:attack:9"}));
}

TEST_F(SkeletonAnimationTest, MixedOutEntryEndsWhenTheMixIsOver) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    st->setDefaultMix(0.25f);
    auto idle = st->setAnimation(0, "idle", true);
    watch(idle);
    frames(1, kDt);
    auto attack = st->setAnimation(0, "attack", false);
    EXPECT_EQ(attack->mixingFrom(), idle.get());
    frames(1, kDt);
    EXPECT_EQ(seen, (Lines{"1:start:idle", "1:step:idle:1"}));  // still mixing out
    frames(1, kDt);
    EXPECT_EQ(seen, (Lines{"1:start:idle", "1:step:idle:1", "3:end:idle", "3:dispose:idle"}));
    EXPECT_EQ(attack->mixingFrom(), nullptr);
}

TEST_F(SkeletonAnimationTest, ListenersThatSetAndClearAnimations) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    // A once animation that goes back to the default when it completes, the way the interface's
    // wrappers do; the default then plays in the same round.
    auto attack = st->setAnimation(0, "attack", false);
    watch(attack);
    int completions = 0;
    attack->onComplete([&](SkeletonTrackEntry&) {
        ++completions;
        watch(st->setAnimation(0, "idle", true));
    });
    frames(4, kDt);
    EXPECT_EQ(seen, (Lines{"1:start:attack", "2:hit:attack:9", "4:complete:attack", "4:end:attack",
                           "4:dispose:attack", "4:start:idle"}));
    EXPECT_EQ(completions, 1);

    // A start listener that clears every track: the entry still ends and is disposed, once.
    seen.clear();
    auto e = st->setAnimation(1, "pose", false);
    watch(e);
    e->onStart([&](SkeletonTrackEntry&) { st->clearTracks(); });
    frames(1, kDt);
    // What the step had already gathered is still delivered, in the order it happened.
    EXPECT_EQ(seen, (Lines{"5:start:pose", "5:step:idle:1", "5:complete:pose", "5:end:idle", "5:dispose:idle",
                           "5:end:pose", "5:dispose:pose"}));
    EXPECT_EQ(st->getCurrent(0), nullptr);
    EXPECT_EQ(st->getCurrent(1), nullptr);

    // A listener loop (each start sets the animation again) is cut off, not run for ever.
    auto loopy = st->setAnimation(0, "pose", false);
    std::function<void(SkeletonTrackEntry&)> again = [&](SkeletonTrackEntry&) {
        auto n = st->setAnimation(0, "pose", false);
        if (n) n->onStart(again);
    };
    loopy->onStart(again);
    frames(1, kDt);
    EXPECT_TRUE(log.contains(LogType::Error, "keep causing notifications"));
}

TEST_F(SkeletonAnimationTest, ZeroLengthAnimationTimeScalesAndBadCalls) {
    WorldSkeleton* w = makeWorld();
    SkeletonAnimationState* st = w->animationState();
    auto pose = st->setAnimation(0, "pose", false);
    watch(pose);
    frames(3, kDt);
    EXPECT_EQ(seen, (Lines{"1:start:pose", "1:complete:pose"}));

    auto idle = st->setAnimation(0, "idle", true);
    idle->setTimeScale(2.0f);
    st->setTimeScale(0.5f);
    w->setTimeScale(4.0f);
    frames(1, kDt);
    EXPECT_FLOAT_EQ(idle->trackTime(), 0.5f);
    idle->setTimeScale(std::nanf(""));
    st->setTimeScale(INFINITY);
    w->setTimeScale(std::nanf(""));
    EXPECT_FLOAT_EQ(idle->timeScale(), 2.0f);
    EXPECT_FLOAT_EQ(st->timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(w->timeScale(), 4.0f);

    EXPECT_EQ(st->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(st->setAnimation(-1, "idle", true), nullptr);
    EXPECT_EQ(st->addAnimation(SkeletonAnimationState::kMaxTracks, "idle", true, 0), nullptr);
    EXPECT_EQ(st->getCurrent(99), nullptr);
    EXPECT_EQ(st->getCurrent(0), idle);  // unchanged by the refused calls
    EXPECT_TRUE(log.contains(LogType::Error, "no animation \"fly\""));
    EXPECT_TRUE(log.contains(LogType::Error, "track -1 is out of range"));
}

TEST_F(SkeletonAnimationTest, ComponentsPlayTheirConfiguredAnimationAndDisposeWhenDestroyed) {
    // A UI skeleton template with a starting animation; its copy builds its own instance.
    SceneObject* tpl = SceneObject::create("tpl");
    tpl->setActive(false);
    auto* ui = tpl->add<UISkeleton>();
    ui->setSkeletonData(data);
    ui->setStartingAnimation("idle");
    ui->setInitialSkin("gold");
    SceneObject* copy = SceneObject::copy(tpl);
    copy->setActive(true);
    auto* uc = copy->get<UISkeleton>();
    ASSERT_TRUE(uc && uc->animationState());
    EXPECT_NE(uc->animationState(), ui->animationState());
    EXPECT_EQ(uc->skeleton()->skinName(), "gold");
    auto cur = uc->animationState()->getCurrent(0);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->animationName(), "idle");
    EXPECT_TRUE(cur->loop());
    watch(cur);
    frames(2, kDt);
    EXPECT_FLOAT_EQ(cur->trackTime(), 0.25f);
    Object::destroyImmediate(copy);
    EXPECT_EQ(seen.back(), "2:dispose:idle");
    EXPECT_TRUE(cur->isDisposed());

    // A world skeleton's animation name plays at once once it has data.
    auto* wk = SceneObject::create("w")->add<WorldSkeleton>();
    wk->setAnimationName("attack");
    EXPECT_EQ(wk->animationName(), "attack");
    EXPECT_EQ(wk->animationState(), nullptr);
    wk->setSkeletonData(data);
    ASSERT_TRUE(wk->animationState()->getCurrent(0));
    wk->setAnimationName("idle");
    EXPECT_EQ(wk->animationState()->getCurrent(0)->animationName(), "idle");
    wk->setAnimationName("");
    EXPECT_EQ(wk->animationState()->getCurrent(0), nullptr);
    EXPECT_EQ(wk->animationName(), "");
}

}  // namespace

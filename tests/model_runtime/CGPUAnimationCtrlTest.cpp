// The GPU-skinned driver through the model component and the engine's frame loop: the action list
// from the player's clips, clip times as requests start, end and fall back to the default action,
// cross-fades, kills, hold requests, speeds and refused requests.
#include "model_runtime/CGPUAnimationCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/GlobalUpdateManager.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kits/gpuskin/GpuSkinningAnimation.h"
#include "model_runtime/CVornManager.h"

namespace {

class GpuDriver : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        table = std::make_unique<GpuSkinningAnimation>("hero");
        table->addClip({"run", 1.0f, 30.0f, WrapMode::Loop});
        table->addClip({"idle", 2.0f, 30.0f, WrapMode::Loop});
        table->addClip({"attack", 0.5f, 30.0f, WrapMode::Once});
        table->addClip({"skill", 0.41f, 30.0f, WrapMode::Once});
    }
    void TearDown() override {
        Engine::reset();
        table.reset();
    }

    // A model template as the bundles carry one: player, driver, model component; then a copy.
    CVornManager* Spawn(bool driverFirst = true) {
        SceneObject* tpl = SceneObject::create("gpu");
        tpl->setActive(false);
        tpl->add<GpuSkinningPlayer>()->setAnimation(table.get());
        if (driverFirst) tpl->add<CGPUAnimationCtrl>();
        tpl->add<CVornManager>();
        if (!driverFirst) tpl->add<CGPUAnimationCtrl>();
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        return c->get<CVornManager>();
    }
    static GpuSkinningPlayer& Player(CVornManager* m) { return *m->sceneObject()->get<GpuSkinningPlayer>(); }
    static CGPUAnimationCtrl& Driver(CVornManager* m) { return *m->sceneObject()->get<CGPUAnimationCtrl>(); }
    // One frame on which the frame hub updated (or not).
    static void Frame(float dt = 0.1f, bool hubUpdated = true) {
        Saroq::GlobalUpdateManager::bUpdate = hubUpdated;
        FrameLoop::step(dt);
    }

    std::unique_ptr<GpuSkinningAnimation> table;
    LogCapture log;
};

TEST_F(GpuDriver, TheActionListComesFromThePlayersClips) {
    for (bool driverFirst : {true, false}) {
        SCOPED_TRACE(driverFirst);
        CVornManager* m = Spawn(driverFirst);
        ASSERT_EQ(m->CvornMdx(), &Driver(m));
        EXPECT_FALSE(m->bUpdateFrame);
        EXPECT_EQ(m->sceneObject()->get<LegacyAnimation>(), nullptr);
        ASSERT_EQ(m->_AniManeger.size(), 4u);
        const char* names[] = {"run", "idle", "attack", "skill"};
        const int32_t ends[] = {30, 60, 15, 13};  // the next whole frame at or above length x rate
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(m->_AniManeger[i]._AniName, names[i]);
            EXPECT_EQ(m->_AniManeger[i].startFrame, 0);
            EXPECT_EQ(m->_AniManeger[i].EndFrame, ends[i]);
            EXPECT_EQ(m->_AniManeger[i]._Clip.get(), nullptr);
        }
        EXPECT_EQ(Driver(m).GetDefaultAnim(), "idle");
        EXPECT_EQ(m->GetDefaultAnim(), "idle");
        EXPECT_TRUE(m->IsValidAnimate("anything"));
        EXPECT_TRUE(m->beReadyToUse());
        EXPECT_TRUE(Player(m).initialised());
    }
    // "Idle" is the default only because it comes first: the name test is exact.
    table->clearClips();
    table->addClip({"Idle", 1.0f, 30.0f, WrapMode::Loop});
    table->addClip({"run", 1.0f, 30.0f, WrapMode::Loop});
    EXPECT_EQ(Spawn()->GetDefaultAnim(), "Idle");
}

TEST_F(GpuDriver, ClipTimesFollowTheRequestThenTheDefaultLoop) {
    CVornManager* m = Spawn();
    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, [&](const std::string& a) { ended.push_back(a); });
    EXPECT_EQ(Player(m).playingClipName(), "attack");
    EXPECT_EQ(Player(m).wrapMode(), WrapMode::ClampForever);
    struct Row {
        const char* clip;
        float clipTime;
        size_t ended;
    } rows[] = {
        {"attack", 0.1f, 0}, {"attack", 0.2f, 0}, {"attack", 0.3f, 0},
        {"attack", 0.4f, 0}, {"attack", 0.5f, 0},  // at its end: found ended on the next frame
        {"idle", 0.1f, 1},                         // the default loops from its start in that frame
        {"idle", 0.2f, 1},
    };
    for (const Row& r : rows) {
        Frame();
        EXPECT_EQ(Player(m).playingClipName(), r.clip);
        EXPECT_NEAR(Player(m).clipTime(), r.clipTime, 1e-5);
        EXPECT_EQ(ended.size(), r.ended);
    }
    EXPECT_EQ(ended, std::vector<std::string>{"attack"});
    EXPECT_EQ(Player(m).wrapMode(), WrapMode::Loop);
    EXPECT_EQ(m->GetCurAnim(), "idle");
    EXPECT_EQ(Driver(m).GetTaskNum(), 0);
    EXPECT_NEAR(m->GetCurrentAnimTime(), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(Driver(m).getAnimClipLength(), 2.0f);
}

TEST_F(GpuDriver, QueuedRequestsPlayInOrderAndTheFourthIsDropped) {
    CVornManager* m = Spawn();
    for (const char* a : {"attack", "skill", "attack", "run"})
        m->SetAnimImmediate(a, 0, 0, eNormalPlay, 2, nullptr);
    EXPECT_EQ(Driver(m).GetTaskNum(), 3);
    std::vector<std::string> clips;
    for (int i = 0; i < 12; ++i) {
        Frame();
        if (clips.empty() || clips.back() != Player(m).playingClipName())
            clips.push_back(Player(m).playingClipName());
    }
    // At speed 2 the 0.5 s attack ends in 3 frames, the 0.41 s skill in 3.
    EXPECT_EQ(clips, (std::vector<std::string>{"attack", "skill", "attack", "idle"}));
}

TEST_F(GpuDriver, TheFirstCrossFadeEndsWithThePlayersCycle) {
    CVornManager* m = Spawn();
    // Something played the player directly before the driver's first request: 0.75 of "run".
    Player(m).play("run");
    Player(m).advance(0.75f);
    m->SetAnimCrossFade("attack", 0.5f, 0, 0, eNormalPlay, 1);
    EXPECT_TRUE(Player(m).isFading());
    EXPECT_NEAR(Player(m).fadeLength(), 0.25f, 1e-6);
    m->ClearAnim();
    m->SetAnimCrossFade("run", 0.5f, 0, 1, eNormalPlay, 1);
    EXPECT_NEAR(Player(m).fadeLength(), 0.5f, 1e-6);
    EXPECT_EQ(Player(m).wrapMode(), WrapMode::Loop);
    // A request with a 150 ms blend taken from the queue fades over 0.15 s.
    m->ClearAnim();
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    m->SetAnimation("skill", 0, 0, eNormalPlay, 0, 1, 0.15f, nullptr);
    for (int i = 0; i < 6 && Player(m).playingClipName() != "skill"; ++i) Frame();
    EXPECT_EQ(Player(m).playingClipName(), "skill");
    EXPECT_NEAR(Player(m).fadeLength(), 0.15f, 1e-6);
}

TEST_F(GpuDriver, KillLoopsTheDefaultAndLeavesTheRequestAtTheHead) {
    CVornManager* m = Spawn();
    int ended = 0;
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, [&](const std::string&) { ++ended; });
    Frame();
    Driver(m).KillCurAnim();
    EXPECT_EQ(Player(m).playingClipName(), "idle");
    EXPECT_FALSE(Player(m).isFading());
    EXPECT_EQ(Driver(m).GetTaskNum(), 1);
    for (int i = 0; i < 19; ++i) Frame();  // idle runs its 2 s cycle
    EXPECT_EQ(ended, 0);
    Frame();
    Frame();
    // Found ended with the idle cycle: its end callback runs, and it waits (it is not the action
    // playing) until the owner clears the queue.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Driver(m).GetTaskNum(), 1);
    m->ClearAnim();
    EXPECT_EQ(Driver(m).GetTaskNum(), 0);
}

TEST_F(GpuDriver, AHoldRequestHoldsItsLastFrameUntilItsEndTime) {
    CVornManager* m = Spawn();
    int ended = 0;
    m->SetAnimImmediate("attack", 0, 0, eHoldOnLastFrame, 1, [&](const std::string&) { ++ended; });
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Player(m).playingClipName(), "attack");
    EXPECT_FLOAT_EQ(Player(m).clipTime(), 0.5f);
    EXPECT_EQ(Driver(m).GetTaskNum(), 1);
    Driver(m).SetCurrentAnimSPlayTaskEndtime(Time::time() - 1);
    Frame();
    EXPECT_EQ(Driver(m).GetTaskNum(), 0);
    EXPECT_EQ(Player(m).playingClipName(), "idle");
    EXPECT_EQ(Player(m).wrapMode(), WrapMode::Loop);
}

TEST_F(GpuDriver, NothingMovesOnFramesTheHubDidNotUpdate) {
    CVornManager* m = Spawn();
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    for (int i = 0; i < 10; ++i) Frame(0.1f, false);
    EXPECT_EQ(Driver(m).GetTaskNum(), 1);
    EXPECT_EQ(Player(m).playingClipName(), "attack");
    Frame();
    EXPECT_EQ(Player(m).playingClipName(), "idle");
}

TEST_F(GpuDriver, Speeds) {
    CVornManager* m = Spawn();
    m->SetAnimImmediate("idle", 0, 1, eNormalPlay, 1, nullptr);
    m->setCurrentAnimSpeed(0);  // 0 is taken as 1 unless forced
    EXPECT_FLOAT_EQ(m->getCurrentAnimSpeed(), 1);
    m->setCurrentAnimSpeed(0.5f);
    EXPECT_FLOAT_EQ(Driver(m).getCurrentAnimSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(Player(m).speed(), 0.5f);
    EXPECT_FLOAT_EQ(Driver(m).DefaultAnimSpeed, 0.5f);  // the default action plays
    m->setCurrentAnimSpeed(0, true);
    EXPECT_FLOAT_EQ(Player(m).speed(), 0);
    m->setCurrentAnimSpeed(std::nanf(""), true);
    m->setCurrentAnimSpeed(INFINITY);
    EXPECT_FLOAT_EQ(m->getCurrentAnimSpeed(), 0);
    EXPECT_FLOAT_EQ(Player(m).speed(), 0);
    // A request at speed NaN plays at 1.
    m->ClearAnim();
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, std::nanf(""), nullptr);
    Frame();
    EXPECT_NEAR(Player(m).clipTime(), 0.1f, 1e-5);
}

TEST_F(GpuDriver, RefusedRequestsAndMissingClips) {
    CVornManager* m = Spawn();
    m->SetAnimImmediate("fly", 0, 0, eNormalPlay, 1, nullptr);  // the player lacks it
    EXPECT_EQ(Driver(m).GetTaskNum(), 0);
    EXPECT_EQ(m->GetCurAnim(), "");
    // A default the player lacks: a kill plays nothing and the current action stays what plays,
    // so the queue still moves on when that clip ends.
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    m->SetAnimImmediate("skill", 0, 0, eNormalPlay, 1, nullptr);
    Driver(m).SetDefaultAnim("fly", 1);
    Driver(m).KillCurAnim();
    EXPECT_EQ(m->GetCurAnim(), "attack");
    for (int i = 0; i < 7; ++i) Frame();
    EXPECT_EQ(Player(m).playingClipName(), "skill");
    for (int i = 0; i < 10; ++i) Frame();
    // The queue ran out and the default is missing: the last clip holds its end.
    EXPECT_EQ(Player(m).playingClipName(), "skill");
    EXPECT_EQ(Driver(m).GetTaskNum(), 0);

    // Without a player: nothing plays and the reads answer none.
    SceneObject* bare = SceneObject::create("bare");
    auto* d = bare->add<CGPUAnimationCtrl>();
    EXPECT_FALSE(d->PlayAnim("run", false, 0, 0, 1, 0));
    EXPECT_FLOAT_EQ(d->getCurrentAnimTime(), 0);
    EXPECT_FLOAT_EQ(d->getAnimClipLength(), -1);
    d->pushAnim(std::make_unique<SPlayTask>());
    EXPECT_EQ(d->GetTaskNum(), 0);
    d->SetDefaultAnim("run", 2);
    EXPECT_EQ(d->GetDefaultAnim(), "");
    EXPECT_TRUE(d->beReadyToUse());
}

}  // namespace

// Play requests through the model component and the whole-body driver on an imported hero: the
// queue and its cut rules, play-once and loop, hold modes, speeds, cross-fades, the poses the
// clips write, and bad input.
#include <cmath>
#include <limits>

#include "engine/Time.h"
#include "tests/model_runtime/ModelFixture.h"

namespace {

// Fixture of the play tests: a spawned hero whose default action already runs, so a test can push
// requests at once and expect "Idle" whenever the queue has run dry. m is a plain pointer; a test
// that destroys the model or resets the engine must stop using it or spawn again.
class PlayRequestTest : public ModelRuntimeTest {
protected:
    void SetUp() override {
        ModelRuntimeTest::SetUp();
        Import(Hero());
        m = Spawn();
        // Until a frame has run, no action is current and Cur() would be empty.
        Frame();  // the default action starts
    }
    std::string Cur() { return m->GetCurAnim(); }
    // The callback keeps a reference to the vector, so the vector must outlive every request it is
    // given to.
    SPlayTask::AnimCallBack Record(std::vector<std::string>& into) {
        return [&into](const std::string& a) { into.push_back(a); };
    }
    // The condition is tested before each frame, so one that already holds steps no frame. It is
    // evaluated once more for the result, so a condition with side effects must bear the extra
    // call. The default limit of 400 frames at 1/30 s is about 13 seconds.
    bool FramesUntil(const std::function<bool()>& cond, int max = 400) {
        for (int i = 0; i < max && !cond(); ++i) Frame();
        return cond();
    }
    CVornManager* m = nullptr;
};

}  // namespace

TEST_F(PlayRequestTest, TheDefaultActionLoopsWhenNothingIsRequested) {
    EXPECT_EQ(Cur(), "Idle");
    EXPECT_EQ(State(m, "Idle")->wrapMode(), WrapMode::Loop);
    Frames(60);  // two loops
    EXPECT_EQ(Cur(), "Idle");
    EXPECT_TRUE(State(m, "Idle")->enabled());
}

TEST_F(PlayRequestTest, FourthRequestIsDroppedAndTheOthersPlayInOrder) {
    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    m->SetAnimation("run", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    m->SetAnimation("run", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    // The playing request stays in the queue and counts: attack, run and attack make 3, and the
    // fourth push finds no room.
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 3);
    EXPECT_EQ(Cur(), "attack");
    EXPECT_EQ(State(m, "attack")->wrapMode(), WrapMode::ClampForever);
    std::vector<std::string> seen{Cur()};
    ASSERT_TRUE(FramesUntil([&] {
        // Only changes of action are recorded. That shows every request here because no two
        // neighbours in the queue share a name.
        if (Cur() != seen.back()) seen.push_back(Cur());
        return ended.size() == 3 && Cur() == "Idle";
    }));
    EXPECT_EQ(ended, (std::vector<std::string>{"attack", "run", "attack"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"attack", "run", "attack", "Idle"}));
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
}

// A looping request does not end by itself, so the attack behind it stays queued, however many
// loops go by.
TEST_F(PlayRequestTest, LoopingRequestHoldsTheQueueUntilCleared) {
    m->SetAnimImmediate("run", 0, 1, eNormalPlay, 1, nullptr);
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    Frames(90);  // three loops of run
    EXPECT_EQ(Cur(), "run");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 2);
    // Clearing empties the queue at once but does not cut the action being played; the default
    // takes over some frames later, hence the wait below.
    m->ClearAnim();
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
    ASSERT_TRUE(FramesUntil([&] { return Cur() == "Idle"; }));
}

TEST_F(PlayRequestTest, HoldOnLastFrameWaitsForItsEndTime) {
    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eHoldOnLastFrame, 0, 1, 0, Record(ended));
    // Reaching the last frame already runs the end callback, although the request keeps its place
    // in the queue until its end time.
    ASSERT_TRUE(FramesUntil([&] { return !ended.empty(); }));
    EXPECT_EQ(ended, std::vector<std::string>{"attack"});
    Frames(30);
    EXPECT_EQ(Cur(), "attack");  // the last frame is held, the callback ran once
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_GE(State(m, "attack")->normalizedTime(), 1.0f);
    // An end time one second in the past makes the next update release the held request, and the
    // default starts in that same frame.
    m->CvornMdx()->SetCurrentAnimSPlayTaskEndtime(Time::time() - 1);
    Frame();
    EXPECT_EQ(Cur(), "Idle");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
}

TEST_F(PlayRequestTest, KilledActionEndsAtTheNextUpdate) {
    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    Frames(3);
    // Killing only marks the end: the following update runs the callback as for a normal end and
    // starts the next request, all in one frame.
    m->CvornMdx()->KillCurAnim();
    Frame();
    EXPECT_EQ(ended, std::vector<std::string>{"attack"});
    EXPECT_EQ(Cur(), "run");
}

TEST_F(PlayRequestTest, CrossFadesLastTheirBlendTimeFromThePushAndFromTheQueue) {
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0.3f, nullptr);
    // The blend is given in seconds and kept in whole milliseconds: 0.3 becomes 300.
    EXPECT_EQ(m->CvornMdx()->getCurrentAnimSPlayTask()->dwNeedBlendingTime, 300u);
    Frames(5);  // 0.167 s of 0.3
    EXPECT_TRUE(State(m, "run")->isFading());
    // The weight grows linearly with time: 5 frames are 0.167 s, and 0.167 / 0.3 is about 0.56.
    EXPECT_NEAR(State(m, "run")->weight(), 5 / 30.0f / 0.3f, 0.02f);
    EXPECT_TRUE(State(m, "Idle")->enabled());
    // Ten frames make 0.333 s, past the 0.3 s fade, so run has full weight and the action it
    // replaced is switched off.
    Frames(5);
    EXPECT_FLOAT_EQ(State(m, "run")->weight(), 1.0f);
    EXPECT_FALSE(State(m, "Idle")->enabled());

    // Started later from the queue: the same fade.
    m->ClearAnim();
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0.15f, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return Cur() == "run"; }));
    EXPECT_TRUE(State(m, "run")->isFading());
    // Five frames, 0.167 s, just outlast the 0.15 s fade, which began when run left the queue and
    // not when it was pushed.
    Frames(5);
    EXPECT_FALSE(State(m, "run")->isFading());
}

TEST_F(PlayRequestTest, RequestFieldsAndSpeeds) {
    struct Case {
        const char* name;
        float speed;
        int32_t animtype;
        float stateSpeed;
        bool upper, full;
    };
    const Case cases[] = {
        {"speed 0 plays at 1", 0, 0, 1, false, false},
        {"speed 2", 2, 1, 2, true, false},
        {"NaN plays at 1", std::numeric_limits<float>::quiet_NaN(), 2, 1, false, true},
        {"backwards", -1, 7, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run of the previous case loops and would stay at the head, so the checks below would
        // read the old request.
        m->ClearAnim();
        m->SetAnimation("run", c.animtype, 1, eNormalPlay, 0.5f, c.speed, 0, nullptr);
        SPlayTask* t = m->CvornMdx()->getCurrentAnimSPlayTask();
        ASSERT_NE(t, nullptr);
        // Type 1 sets the upper body flag and type 2 the full one; 0 and the unknown 7 set
        // neither.
        EXPECT_EQ(t->bUpperBody, c.upper);
        EXPECT_EQ(t->bForceFullAnim, c.full);
        EXPECT_TRUE(t->bLoopPlay);
        EXPECT_FLOAT_EQ(State(m, "run")->speed(), c.stateSpeed);
        // The start point is a fraction of the clip, so 0.5 begins halfway, whatever the speed or
        // its sign.
        EXPECT_NEAR(State(m, "run")->normalizedTime(), 0.5f, 1e-4);
        EXPECT_FLOAT_EQ(m->getCurrentAnimSpeed(), c.stateSpeed);
        Frames(40);
        EXPECT_EQ(Cur(), "run");
        // Forty frames carry the action past an end of the clip in either direction, and the
        // reported frame must still wrap within 30 to 59.
        EXPECT_GE(m->CurFrame, 30);
        EXPECT_LE(m->CurFrame, 59);
    }
    // A plain 0 is taken as 1, as in a request; only the second argument lets a real 0 through and
    // freezes the action.
    m->setCurrentAnimSpeed(0);
    EXPECT_FLOAT_EQ(m->getCurrentAnimSpeed(), 1);
    m->setCurrentAnimSpeed(0, true);
    EXPECT_FLOAT_EQ(m->getCurrentAnimSpeed(), 0);
    m->setCurrentLowAnimSpeed(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(m->getCurrentUpperAnimSpeed(), 0);  // ignored
    // The default action's speed is remembered for its next loop. A looping action at speed 0
    // never ends, so the default waits for it to move again.
    m->ClearAnim();
    Frames(40);
    EXPECT_EQ(Cur(), "run");
    m->setCurrentAnimSpeed(1);
    ASSERT_TRUE(FramesUntil([&] { return Cur() == "Idle"; }));
    m->setCurrentAnimSpeed(1.5f);
    EXPECT_FLOAT_EQ(Driver(m)->DefaultAnimSpeed, 1.5f);
}

TEST_F(PlayRequestTest, TheClipsPoseTheBones) {
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    Frames(12);
    Transform* spine = m->GetBondTransByName("Bip001 Spine1");
    AnimationClip* clip = m->GetAniSquene("attack")->_Clip.get();
    ASSERT_NE(clip, nullptr);
    // The clip is sampled onto a separate copy of the template, so the expected pose is worked out
    // without touching the model under test.
    SceneObject* ref = SceneObject::copy(tpl);
    clip->sampleOnto(ref, State(m, "attack")->time());
    Transform* refSpine = ref->transform()->find("Bip001/Bip001 Spine1");
    ASSERT_NE(refSpine, nullptr);
    const Quaternion a = spine->localRotation(), b = refSpine->localRotation();
    // The absolute dot product of two unit quaternions is 1 when they are the same rotation; the
    // absolute value is needed because q and -q turn a bone alike.
    EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-4);
    // And the pose moved from the action's first frame.
    clip->sampleOnto(ref, 0);
    const Quaternion c = refSpine->localRotation();
    // A dot product of 0.999 is a turn of about 5 degrees, so the bone must have moved by more
    // than that.
    EXPECT_LT(std::fabs(a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w), 0.999f);
}

TEST_F(PlayRequestTest, BadInputIsDroppedOrMadeSafe) {
    m->SetAnimImmediate("fly", 0, 1, eNormalPlay, 1, nullptr);
    m->SetAnimation("", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    m->PushAnimation(nullptr);
    // A task built by hand skips the name arguments of the other calls, yet an unknown action in
    // it must be refused as well.
    auto t = std::make_unique<SPlayTask>();
    t->strActionName = "nope";
    m->PushAnimation(std::move(t));
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 0);
    EXPECT_FALSE(m->IsValidAnimate("fly"));
    EXPECT_EQ(Cur(), "Idle");
    // A NaN start point or blend leaves the clip where it was and plays without fading.
    m->SetAnimation("run", 0, 1, eNormalPlay, std::numeric_limits<float>::quiet_NaN(), 1,
                    std::numeric_limits<float>::quiet_NaN(), nullptr);
    EXPECT_EQ(m->CvornMdx()->getCurrentAnimSPlayTask()->dwNeedBlendingTime, 0u);
    EXPECT_FALSE(State(m, "run")->isFading());
    // A negative blend is no blend.
    m->ClearAnim();
    m->SetAnimCrossFade("attack", -2, 0, 0, 0, 1);
    EXPECT_EQ(m->CvornMdx()->getCurrentAnimSPlayTask()->dwNeedBlendingTime, 0u);
}

TEST_F(PlayRequestTest, ModelDestroyedByAnEndCallback) {
    bool ran = false;
    // The weak reference becomes empty when the object is destroyed, which can be checked without
    // touching m, by then dangling.
    WeakRef<SceneObject> obj(m->sceneObject());
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, [&](const std::string&) {
        ran = true;
        Object::destroyImmediate(obj.get());
    });
    // With a request still waiting, an update that carried on after the callback would go on to
    // use the destroyed model.
    m->SetAnimation("run", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    Frames(40);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(obj);
}

TEST_F(PlayRequestTest, CallbackThatClearsTheQueueStopsTheUpdate) {
    std::vector<std::string> ended;
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, [&](const std::string& a) {
        ended.push_back(a);
        // This runs inside the driver's update and removes the second attack too. The update must
        // not go on with the old queue: that attack neither plays nor reports an end, and run is
        // the one task left.
        m->ClearAnim();
        m->SetAnimImmediate("run", 0, 1, eNormalPlay, 1, nullptr);
    });
    m->SetAnimation("attack", 0, 0, eNormalPlay, 0, 1, 0, Record(ended));
    ASSERT_TRUE(FramesUntil([&] { return !ended.empty(); }));
    Frames(3);
    EXPECT_EQ(ended, std::vector<std::string>{"attack"});
    EXPECT_EQ(Cur(), "run");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 1);
}

TEST_F(PlayRequestTest, DriversWaitForAFrameOnWhichTheHubUpdated) {
    Engine::reset();
    EXPECT_FALSE(Saroq::GlobalUpdateManager::bUpdate);  // no updating frame yet
    XFILE::CVornPrefabManagerEngine::ResetForTests();
    Import(Hero());
    // The pointer from SetUp belongs to the engine state that was reset, so the model is spawned
    // anew.
    m = Spawn();
    // The false marks frames on which the hub did not update.
    for (int i = 0; i < 5; ++i) Frame(1.0f / 30, false);
    EXPECT_EQ(Cur(), "");  // the default action waits for the hub
    Frame();
    EXPECT_EQ(Cur(), "Idle");
}

TEST_F(PlayRequestTest, DisableForgetsTheCurrentActionAndRestsInTheFirstPose) {
    m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, nullptr);
    Frames(10);
    m->sceneObject()->setActive(false);
    EXPECT_EQ(Cur(), "");
    EXPECT_FALSE(State(m, "attack")->enabled());
    m->sceneObject()->setActive(true);
    // The request left at the head no longer plays: it waits until the owner clears the queue.
    Frames(40);
    EXPECT_EQ(Cur(), "");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 1);
    m->ClearAnim();
    // One frame is enough here, since disabling left no current action that would have to finish
    // first.
    Frame();
    EXPECT_EQ(Cur(), "Idle");
}

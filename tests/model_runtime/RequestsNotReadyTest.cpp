// Requests and default actions held for models that are not ready, replayed once they are.
#include "tests/model_runtime/ModelFixture.h"

namespace {

class NotReadyTest : public ModelRuntimeTest {
protected:
    SPlayTask::AnimCallBack rec0;
    void TearDown() override {
        if (CVornManagerHelper::HasInstance()) CVornManagerHelper::Instance()->Destory();
        ModelRuntimeTest::TearDown();
    }
    CVornManagerHelper& h() { return *CVornManagerHelper::Instance(); }
};

}  // namespace

TEST_F(NotReadyTest, RequestsQueuedWhileLoadingReplayInOrder) {
    const uint32_t id = h().RegisterAnimationQueue();
    EXPECT_NE(id, 0u);
    std::vector<std::string> ended;
    auto rec = [&](const std::string& a) { ended.push_back(a); };
    h().SetAnimation(id, "attack", 0, 0, eNormalPlay, 0, 1, 0.2f, rec);
    h().SetAnimImmediate(id, "run", 0, 0, eNormalPlay, 1, rec);
    h().SetAnimCrossFade(id, "fly", 0.1f, 0, 0, eNormalPlay, 1);  // the model lacks it
    h().SetDefaultAnimate(id, "run");
    EXPECT_TRUE(h().HasAnimationQueue(id));
    EXPECT_EQ(h().m_dicAnimationQueue[id].front()->dwNeedBlendingTime, 200u);
    EXPECT_FALSE(h().m_dicAnimationQueue[id].front()->_CallBegin);

    Import(Hero());
    CVornManager* m = Spawn();
    ASSERT_TRUE(m->beReadyToUse());
    h().PushAnimationQueue(id, m);
    EXPECT_FALSE(h().HasAnimationQueue(id));
    EXPECT_EQ(m->GetCurAnim(), "attack");
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 2);  // "fly" was dropped by the model
    EXPECT_EQ(m->CvornMdx()->GetDefaultAnim(), "run");
    // With blend the replay carries no begin callback; without, the model adds its own.
    EXPECT_FALSE(m->CvornMdx()->getCurrentAnimSPlayTask()->_CallBegin);
    for (int i = 0; i < 200 && ended.size() < 2; ++i) Frame();
    EXPECT_EQ(ended, (std::vector<std::string>{"attack", "run"}));
}

TEST_F(NotReadyTest, DefaultTheModelLacksLeavesItsOwn) {
    const uint32_t id = h().RegisterAnimationQueue();
    h().SetDefaultAnimate(id, "swim");
    Import(Hero());
    CVornManager* m = Spawn();
    h().PushAnimationQueue(id, m);
    EXPECT_EQ(m->CvornMdx()->GetDefaultAnim(), "Idle");
}

TEST_F(NotReadyTest, ClearUnregisterAndMissingModels) {
    const uint32_t a = h().RegisterAnimationQueue();
    const uint32_t b = h().RegisterAnimationQueue();
    EXPECT_NE(a, b);
    h().SetAnimImmediate(a, "run", 0, 1, 0, 1, nullptr);
    h().ClearAnimationQueue(a, nullptr);
    EXPECT_FALSE(h().HasAnimationQueue(a));

    // Replayed onto no model: dropped, nothing waits.
    h().SetAnimImmediate(b, "run", 0, 1, 0, 1, nullptr);
    h().PushAnimationQueue(b, nullptr);
    EXPECT_FALSE(h().HasAnimationQueue(b));

    // A model destroyed while its owner's requests wait: the replay drops them.
    Import(Hero());
    CVornManager* m = Spawn();
    WeakRef<CVornManager> gone(m);
    h().SetAnimImmediate(b, "run", 0, 1, 0, 1, nullptr);
    Object::destroyImmediate(m->sceneObject());
    h().PushAnimationQueue(b, gone.get());
    EXPECT_FALSE(h().HasAnimationQueue(b));

    // The default survives unregistration for the id's next owner.
    h().SetDefaultAnimate(a, "run");
    h().UnRegisterAnimationQueue(a);
    EXPECT_EQ(h().m_dicAnimationQueue.count(a), 0u);
    EXPECT_EQ(h().m_dicDefaultAnimation[a], "run");
    // A request for an id without a queue makes one.
    h().SetAnimImmediate(900, "run", 0, 1, 0, 1, nullptr);
    EXPECT_TRUE(h().HasAnimationQueue(900));
}

TEST_F(NotReadyTest, ReplayOfMoreThanThreeKeepsTheFirstThree) {
    const uint32_t id = h().RegisterAnimationQueue();
    for (const char* a : {"attack", "run", "attack", "run", "attack"})
        h().SetAnimImmediate(id, a, 0, 0, 0, 1, nullptr);
    Import(Hero());
    CVornManager* m = Spawn();
    m->SetAnimImmediate("run", 0, 1, 0, 1, nullptr);  // cleared by the replay
    h().PushAnimationQueue(id, m);
    EXPECT_EQ(m->CvornMdx()->GetTaskNum(), 3);
    EXPECT_EQ(m->GetCurAnim(), "attack");
}

// Requests that wait while the model loads and then can no longer reach a model end at once with
// their end callbacks (each once, with its action name), so nothing waits on them for ever.
TEST_F(NotReadyTest, RequestsThatCanNoLongerPlayEndWithTheirCallbacks) {
    struct Case {
        const char* what;
        bool destroyBeforeReplay;  // else no model is given at all
    };
    for (const Case c : {Case{"no model", false}, Case{"model destroyed while loading", true}}) {
        SCOPED_TRACE(c.what);
        const uint32_t id = h().RegisterAnimationQueue();
        std::vector<std::string> ended;
        auto rec = [&](const std::string& a) { ended.push_back(a); };
        h().SetAnimation(id, "attack", 0, 0, eNormalPlay, 0, 1, 0.2f, rec);
        h().SetAnimCrossFade(id, "run", 0.1f, 0, 0, eNormalPlay, 1);  // no callback to run
        h().SetAnimImmediate(id, "skill", 0, 0, eNormalPlay, 1, rec);
        CVornManager* model = nullptr;
        if (c.destroyBeforeReplay) {
            if (!tpl) Import(Hero());
            CVornManager* m = Spawn();
            WeakRef<CVornManager> gone(m);
            Object::destroyImmediate(m->sceneObject());
            model = gone.get();
        }
        h().PushAnimationQueue(id, model);
        EXPECT_EQ(ended, (std::vector<std::string>{"attack", "skill"}));
        EXPECT_FALSE(h().HasAnimationQueue(id));
        Frames(5);
        EXPECT_EQ(ended.size(), 2u);  // once only
    }
}

// Replayed requests the driver still holds when the model goes end with it: the playing one
// first, each once; a request pushed by one of those callbacks is refused, not left waiting.
TEST_F(NotReadyTest, AModelDestroyedWithRequestsInItsDriverEndsThem) {
    const uint32_t id = h().RegisterAnimationQueue();
    Import(Hero());
    CVornManager* m = Spawn();
    std::vector<std::string> ended;
    auto rec = [&](const std::string& a) {
        ended.push_back(a);
        m->SetAnimImmediate("attack", 0, 0, eNormalPlay, 1, rec0);
    };
    rec0 = [&](const std::string& a) { ended.push_back("late " + a); };
    h().SetAnimImmediate(id, "attack", 0, 0, eNormalPlay, 1, rec);
    h().SetAnimImmediate(id, "run", 0, 0, eNormalPlay, 1, rec);
    h().PushAnimationQueue(id, m);
    ASSERT_EQ(m->GetCurAnim(), "attack");
    ASSERT_EQ(m->CvornMdx()->GetTaskNum(), 2);
    Object::destroyImmediate(m->sceneObject());
    EXPECT_EQ(ended, (std::vector<std::string>{"attack", "run"}));
}

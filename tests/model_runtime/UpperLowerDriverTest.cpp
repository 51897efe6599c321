// The upper/lower driver on the legacy animation component, carried by an imported hero's
// template and driven through the model component: upper actions on layer 5 over the spine,
// whole-body requests, blend times, held requests, a missing spine bone and callbacks.
#include "engine/Time.h"
#include "model_runtime/CvornAnimationUpperAndLower.h"
#include "tests/model_runtime/LayeredFixture.h"

namespace {

class UpperLowerDriverTest : public LayeredTest {
protected:
    void SetUp() override {
        LayeredTest::SetUp();
        Import(LayeredHero());
    }
    // A copy of the template carrying the driver (with its spine bone, or none), started.
    CVornManager* Start(bool spine = true) {
        // Importing ran the model's set-up once, which added the whole-body driver.
        if (auto* full = tpl->get<CvornAnimationFull>()) Object::destroyImmediate(full);
        auto* d = tpl->add<CvornAnimationUpperAndLower>();
        if (spine) d->SetSpineBoneID(Bone(tpl, "Bip01 Spine1"));
        m = Spawn();
        obj = m->sceneObject();
        driver = obj->get<CvornAnimationUpperAndLower>();
        Frame();  // the default action comes in
        return m;
    }
    ClipState* S(const std::string& name) { return obj->get<LegacyAnimation>()->state(name); }
    bool FramesUntil(const std::function<bool()>& cond, int max = 200) {
        for (int i = 0; i < max && !cond(); ++i) Frame();
        return cond();
    }
    CVornManager* m = nullptr;
    SceneObject* obj = nullptr;
    CvornAnimationUpperAndLower* driver = nullptr;
};

}  // namespace

TEST_F(UpperLowerDriverTest, TheModelPlaysThroughTheDriverItsTemplateCarries) {
    Start();
    EXPECT_EQ(m->CvornMdx(), static_cast<ICvornMdxAnimationInterface*>(driver));
    EXPECT_EQ(obj->get<CvornAnimationFull>(), nullptr);
    EXPECT_EQ(driver->m_nSpineBoneID.get(), Bone(obj, "Bip01 Spine1"));  // the copy's own bone
    EXPECT_EQ(driver->getCurrentLowerAnim(), "idle");
    EXPECT_EQ(S("idle")->wrapMode(), WrapMode::Loop);
}

TEST_F(UpperLowerDriverTest, AnUpperActionPlaysOverTheSpineWhileTheLegsRun) {
    Start();
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    m->SetAnimation("cast", 1, 0, eNormalPlay, 0, 1, 0, nullptr);
    m->SetAnimation("wave", 1, 0, eNormalPlay, 0, 1, 0, nullptr);
    EXPECT_EQ(driver->getCurrentUpperAnim(), "cast");
    EXPECT_EQ(driver->getCurrentLowerAnim(), "run");
    EXPECT_EQ(S("cast")->layer(), CvornAnimationUpperAndLower::kUpperLayer);
    EXPECT_EQ(S("cast")->wrapMode(), WrapMode::ClampForever);
    Frames(12);  // the 0.3 s blend is over
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kCast);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kCast);
    // Held on its last frame until it ends; then the next upper request starts.
    ASSERT_TRUE(FramesUntil([&] { return driver->getCurrentUpperAnim() == "wave"; }));
    EXPECT_FALSE(S("cast")->enabled());  // it gave way
    Frames(12);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kWave);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    // With none left the upper clip stops and the upper body follows the run again.
    ASSERT_TRUE(FramesUntil([&] { return driver->getCurrentUpperAnim().empty(); }));
    EXPECT_FALSE(S("wave")->enabled());
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kRun);
}

TEST_F(UpperLowerDriverTest, WholeBodyRequestsTakeTheUpperBodyBack) {
    Start();
    m->SetAnimation("cast", 1, 0, eNormalPlay, 0, 1, 0, nullptr);
    Frames(12);
    ASSERT_EQ(ActionAt(obj, "Bip01 R Hand"), kCast);
    // Another state: the upper action ends with it.
    m->SetAnimation("wave", 2, 0, eNormalPlay, 0, 1, 0, nullptr);
    EXPECT_EQ(driver->getCurrentUpperAnim(), "");
    EXPECT_FALSE(S("cast")->enabled());
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kWave);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kWave);

    // The state that last played as an upper action: every clip stops, it moves to layer 0.
    m->ClearAnim();
    driver->PlayAnim("cast", false, 0, 1, 1, 0);
    ASSERT_EQ(S("cast")->layer(), CvornAnimationUpperAndLower::kUpperLayer);
    ASSERT_FALSE(S("cast")->mixingTransforms().empty());
    driver->PlayAnim("cast", false, 0, 2, 1, 0);
    EXPECT_EQ(S("cast")->layer(), 0);
    EXPECT_TRUE(S("cast")->mixingTransforms().empty());
    EXPECT_FALSE(S("wave")->enabled());
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kCast);
}

TEST_F(UpperLowerDriverTest, LowerBlendTimesCrossfadeAtOnceAndFromTheQueue) {
    Start();
    Frames(5);
    m->SetAnimation("run", 0, 0, eNormalPlay, 0, 1, 0.15f, nullptr);
    EXPECT_TRUE(S("run")->isFading());
    Frames(2);
    EXPECT_NEAR(S("run")->weight(), (2.0f / 30.0f) / 0.15f, 0.02f);
    m->SetAnimation("cast", 0, 0, eNormalPlay, 0, 1, 0.15f, nullptr);
    EXPECT_EQ(driver->GetTaskNum(), 2);  // no cut of three here
    for (int i = 0; i < 4; ++i) m->SetAnimation("wave", 0, 0, eNormalPlay, 0, 1, 0, nullptr);
    EXPECT_EQ(driver->GetTaskNum(), 6);
    ASSERT_TRUE(FramesUntil([&] { return driver->getCurrentLowerAnim() == "cast"; }));
    EXPECT_TRUE(S("cast")->isFading());
    Frames(2);  // three frames since it started
    EXPECT_NEAR(S("cast")->weight(), (3.0f / 30.0f) / 0.15f, 0.02f);
}

TEST_F(UpperLowerDriverTest, AHeldLowerRequestEndsAtItsEndTime) {
    Start();
    int ended = 0;
    m->SetAnimation("cast", 0, 0, eHoldOnLastFrame, 0, 1, 0, [&](const std::string&) { ++ended; });
    ASSERT_TRUE(FramesUntil([&] { return ended == 1; }));
    Frames(20);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(driver->getCurrentLowerAnim(), "cast");
    driver->SetCurrentAnimSPlayTaskEndtime(Time::time() - 1.0f);
    Frame();
    EXPECT_EQ(driver->GetTaskNum(), 0);
    EXPECT_EQ(driver->getCurrentLowerAnim(), "idle");
    EXPECT_TRUE(S("idle")->isFading());  // over DefaultBlendTime
    Frames(3);
    EXPECT_EQ(S("idle")->weight(), 1.0f);
}

TEST_F(UpperLowerDriverTest, WithoutASpineBoneUpperRequestsPlayNothing) {
    Start(false);
    m->SetAnimation("run", 0, 1, eNormalPlay, 0, 1, 0, nullptr);
    m->SetAnimation("cast", 1, 0, eNormalPlay, 0, 1, 0, nullptr);
    m->SetAnimation("wave", 1, 0, eNormalPlay, 0, 1, 0, nullptr);
    EXPECT_FALSE(driver->PlayAnim("cast", false, 0, 1, 1, 0));
    Frames(60);
    EXPECT_EQ(driver->getCurrentUpperAnim(), "");
    EXPECT_EQ(driver->getCurrentUpperAnimSPlayTask()->strActionName, "cast");  // never advances
    EXPECT_FALSE(S("cast")->enabled());
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kRun);
}

TEST_F(UpperLowerDriverTest, BadRequestsAndCallbacksThatDestroyTheModel) {
    Start();
    for (const char* bad : {"", "nope"}) {
        auto t = std::make_unique<SPlayTask>();
        t->strActionName = bad;
        driver->pushAnim(std::move(t));
    }
    driver->pushAnim(nullptr);
    EXPECT_EQ(driver->GetTaskNum(), 0);
    driver->setCurrentAnimSpeed(std::nanf(""));
    EXPECT_EQ(driver->getCurrentAnimSpeed(), 1.0f);
    EXPECT_TRUE(driver->PlayAnim("run", true, std::nanf(""), 0, std::nanf(""), std::nanf("")));
    EXPECT_EQ(S("run")->speed(), 1.0f);
    driver->KillCurAnim();
    EXPECT_FALSE(S("run")->enabled());

    WeakRef<SceneObject> alive(obj);
    m->SetAnimation("cast", 0, 0, eNormalPlay, 0, 1, 0, [this](const std::string&) {});
    auto t = std::make_unique<SPlayTask>();
    t->strActionName = "wave";
    t->_CallBegin = [this](const std::string&) { Object::destroyImmediate(obj); };
    driver->pushAnim(std::move(t));
    for (int i = 0; i < 60 && alive; ++i) Frame();
    EXPECT_FALSE(alive);
    Frames(2);
}

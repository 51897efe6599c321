// The task controllers on the layered animation component, on an imported hero: the whole-body
// one (cut of three, hold and loop rules, the default's cross-fade) and the upper/lower one (legs
// running while the upper body casts, whole-body requests, the lower action holding the upper
// queue), bad input, callbacks that destroy the model, and the template types.
#include "engine/ComponentTypes.h"
#include "model_runtime/CvornMdxAnimFull.h"
#include "model_runtime/CvornMdxAnimUpperAndLower.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/model_runtime/LayeredFixture.h"

namespace {

// Fields of one request, in the order the tests' brace lists fill them; trailing fields left out
// keep the defaults here. {"cast", 0, 1.0f, eNormalPlay, false, true} therefore sets upper and
// leaves whole false. Reordering the fields would change what those lists mean, and two
// neighbouring bools could swap without a compile error.
struct Req {
    std::string name;
    uint32_t blendMs = 0;
    float speed = 1.0f;
    uint32_t mode = eNormalPlay;
    bool loop = false;
    bool upper = false;
    bool whole = false;
};

// SetUp imports the hero and makes one bare object; each test then puts the controller it wants on
// that object, so both kinds run against the same bones and clips.
class TaskControllerTest : public LayeredTest {
protected:
    void SetUp() override {
        LayeredTest::SetUp();
        Import(LayeredHero());
        obj = Bare();
    }
    // Fills states 0 to 3 with idle, run, cast and wave, makes idle the default, then runs frames
    // until the controller reports ready. The slots are sized before they are filled. Waiting
    // matters because a request pushed too early is dropped.
    template <class C>
    C* Add(bool ready = true) {
        auto* c = obj->add<C>();
        c->SetStatesCount(4);
        int i = 0;
        for (const char* n : {"idle", "run", "cast", "wave"}) c->AddState(i++, Clip(n), n);
        c->SetDefaultAnim("idle");
        if (ready) {
            for (int k = 0; k < 5 && !c->beReadyToUse(); ++k) Frame();
            EXPECT_TRUE(c->beReadyToUse());
        }
        return c;
    }
    // Leaves both callbacks unset. A test that needs one sets it on the returned task before
    // moving it into pushAnim, which takes ownership.
    static std::unique_ptr<SPlayTask> Task(const Req& r) {
        auto t = std::make_unique<SPlayTask>();
        t->strActionName = r.name;
        t->dwNeedBlendingTime = r.blendMs;
        t->fAnimSpeed = r.speed;
        t->dwPlayMode = r.mode;
        t->bLoopPlay = r.loop;
        t->bUpperBody = r.upper;
        t->bForceFullAnim = r.whole;
        return t;
    }
    CvornMdxAnimCtrl* Ctrl() { return obj->get<CvornMdxAnimCtrl>(); }
    // Asks the animation component for the state on every call, so each check reads current
    // values. Layer 0 carries whole-body and lower actions, layer 1 the upper-body ones.
    std::unique_ptr<::State> St(const std::string& name, int layer = 0) {
        return Ctrl()->GetState(name, layer);
    }
    // Tests the condition before each frame, so one that already holds costs no frame. After
    // success the condition is evaluated once more for the return value, so a condition with side
    // effects must tolerate being called again in the same frame.
    bool FramesUntil(const std::function<bool()>& cond, int max = 200) {
        for (int i = 0; i < max && !cond(); ++i) Frame();
        return cond();
    }
    // A plain pointer that dangles once a test destroys the model; such a test has to watch the
    // object through a WeakRef.
    SceneObject* obj = nullptr;
};

}  // namespace

// ---- The whole-body controller ----

TEST_F(TaskControllerTest, WholeBodyDefaultCrossfadesInAndReplays) {
    auto* c = Add<CvornMdxAnimFull>();
    Frame();  // nothing current: the default comes in
    EXPECT_EQ(c->getCurrentAnim(), "idle");
    EXPECT_TRUE(St("idle")->enabled());
    EXPECT_NEAR(St("idle")->weight(), (1.0f / 30.0f) / 0.2f, 1e-3f);  // fading in over 0.2 s
    // Eight frames in all make about 0.27 s, past the 0.2 s fade, so the weight has reached
    // exactly 1.
    Frames(7);
    EXPECT_EQ(St("idle")->weight(), 1.0f);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kIdle);
    // Played once, it is started again each time it is done.
    ASSERT_TRUE(FramesUntil([&] { return St("idle")->time() > 0.9f; }));
    // The wait above left the time over 0.9 s, so it can drop under 0.1 s only if the clip was
    // started again.
    ASSERT_TRUE(FramesUntil([&] { return St("idle")->time() < 0.1f; }));
    EXPECT_TRUE(St("idle")->enabled());
}

TEST_F(TaskControllerTest, WholeBodyBlendTimesCrossfadeAtSpeedOneAndNoBlendPlaysAtItsSpeed) {
    auto* c = Add<CvornMdxAnimFull>();
    // Lets the default's own fade-in finish first, so that the run fades in against a settled
    // idle.
    Frames(8);
    c->pushAnim(Task({"run", 250, 2.0f}));
    EXPECT_EQ(c->getCurrentAnim(), "run");
    EXPECT_EQ(St("run")->speed(), 1.0f);  // cross-fades always run at speed 1
    Frames(4);
    // Four frames of 1/30 s are 0.133 s of the 0.25 s blend, a weight of about 0.53.
    EXPECT_NEAR(St("run")->weight(), (4.0f / 30.0f) / 0.25f, 1e-3f);
    EXPECT_TRUE(St("idle")->enabled());

    // Without this the cast would queue behind the unfinished run, and the checks right after the
    // push would fail.
    c->ClearTask(0);
    c->pushAnim(Task({"cast", 0, 2.0f}));
    EXPECT_EQ(St("cast")->speed(), 2.0f);
    EXPECT_EQ(St("cast")->weight(), 1.0f);
    EXPECT_FALSE(St("run")->enabled());
    EXPECT_FALSE(St("idle")->enabled());
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kCast);

    // One started later from the queue cross-fades over its own blend time too.
    c->pushAnim(Task({"wave", 250}));
    ASSERT_TRUE(FramesUntil([&] { return c->getCurrentAnim() == "wave"; }));
    // The wait ends on the very frame the wave became current, so exactly one frame of its fade
    // has passed: 0.033 / 0.25, about 0.13.
    EXPECT_NEAR(St("wave")->weight(), (1.0f / 30.0f) / 0.25f, 1e-3f);
}

TEST_F(TaskControllerTest, WholeBodyKeepsThreeRequestsAndStillSetsTheFourthsWrapMode) {
    auto* c = Add<CvornMdxAnimFull>();
    std::vector<std::string> ended;
    for (const char* n : {"cast", "run", "wave"}) {
        auto t = Task({n});
        t->_CallBack = [&ended](const std::string& a) { ended.push_back(a); };
        c->pushAnim(std::move(t));
    }
    // The queue is full with three, so this request is not kept, yet its hold mode has already
    // been applied to the shared idle state.
    c->pushAnim(Task({"idle", 0, 1.0f, eHoldOnLastFrame}));
    EXPECT_EQ(c->m_TaskManager->GetBodyAnimCount(), 3);
    EXPECT_EQ(St("idle")->wrapMode(), WrapMode::ClampForever);  // changed though refused
    // Seeded with the current action so that seen.back() is valid on the first call; after that
    // only changes are recorded, which makes repeated evaluation harmless.
    std::vector<std::string> seen{c->getCurrentAnim()};
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (c->getCurrentAnim() != seen.back()) seen.push_back(c->getCurrentAnim());
            return ended.size() == 3 && c->getCurrentAnim() == "idle";
        },
        200));
    // The closing idle is the default coming back once the queue is empty, not the refused fourth
    // request.
    EXPECT_EQ(seen, (std::vector<std::string>{"cast", "run", "wave", "idle"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"cast", "run", "wave"}));
}

TEST_F(TaskControllerTest, WholeBodyHoldAndLoopRequestsStayUntilCleared) {
    auto* c = Add<CvornMdxAnimFull>();
    int ended = 0;
    // This mode reports its end through the callback but keeps its place at the head of the queue,
    // so the run behind it never starts.
    auto hold = Task({"cast", 0, 1.0f, eWaitOnLastFrame});
    hold->_CallBack = [&](const std::string&) { ++ended; };
    c->pushAnim(std::move(hold));
    c->pushAnim(Task({"run"}));
    ASSERT_TRUE(FramesUntil([&] { return ended == 1; }));
    EXPECT_GE(St("cast")->normalizedTime(), 0.985f);
    // One more second at the held pose must not bring a second end callback.
    Frames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(St("cast")->speed(), 0.0f);  // the pose holds
    EXPECT_EQ(c->getCurrentAnim(), "cast");
    EXPECT_EQ(c->m_TaskManager->GetBodyAnimCount(), 2);
    c->ClearTask(0);
    ASSERT_TRUE(FramesUntil([&] { return c->getCurrentAnim() == "idle"; }));

    // A looping normal request plays its clip again each time it is done.
    c->pushAnim(Task({"run", 0, 1.0f, eNormalPlay, true}));
    c->pushAnim(Task({"wave"}));
    int restarts = 0;
    float last = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Frame();
        // Playing forward only raises the time, so a drop marks a restart. Starting from 0 keeps
        // the first frame from counting as one.
        if (St("run")->time() < last) ++restarts;
        last = St("run")->time();
    }
    EXPECT_GE(restarts, 2);
    EXPECT_EQ(c->getCurrentAnim(), "run");
    EXPECT_FALSE(St("wave")->enabled());
}

TEST_F(TaskControllerTest, WholeBodyStateListsAndBadRequests) {
    // Added by hand instead of through Add, because the test needs a partly filled state list and
    // a controller that has not run yet.
    auto* c = obj->add<CvornMdxAnimFull>();
    c->SetStatesCount(4);
    c->AddState(1, Clip("run"), "run");
    c->AddState(-1, Clip("cast"), "cast");  // refused with an error
    EXPECT_TRUE(log.contains(LogType::Error, "cannot be negative"));
    // A negative count is ignored: the four slots and their contents stay.
    c->SetStatesCount(-3);
    ASSERT_EQ(Ctrl()->m_StatesList[0].states->size(), 4u);
    EXPECT_EQ((*Ctrl()->m_StatesList[0].states)[0].clip.get(), nullptr);
    EXPECT_EQ((*Ctrl()->m_StatesList[0].states)[2].clip.get(), nullptr);
    EXPECT_EQ((*Ctrl()->m_StatesList[0].states)[3].clip.get(), nullptr);
    // Requests before the component first ran find no layer and are dropped.
    c->pushAnim(Task({"run"}));
    EXPECT_EQ(c->m_TaskManager->GetBodyAnimCount(), 0);
    Frames(3);
    // Empty slots are not counted, only the one holding the run clip.
    EXPECT_EQ(Ctrl()->GetClipCount(0), 1);
    // "Run" is among the bad names because state names are matched with their case.
    for (const char* bad : {"", "nope", "Run"}) c->pushAnim(Task({bad}));
    c->pushAnim(nullptr);
    EXPECT_EQ(c->m_TaskManager->GetBodyAnimCount(), 0);
    EXPECT_FALSE(c->PlayAnim("nope", false, 0.0f, 0, 1.0f));
    EXPECT_FALSE(c->PlayAnim("", false, 0.0f, 0, 1.0f));
    c->pushAnim(Task({"run", 0, std::nanf("")}));
    EXPECT_EQ(c->getCurrentAnim(), "run");
    EXPECT_EQ(St("run")->speed(), 1.0f);  // a NaN speed is refused
    c->setCurrentAnimSpeed(std::nanf(""));
    EXPECT_EQ(c->getCurrentAnimSpeed(), 1.0f);
    EXPECT_EQ(c->getAnimClipLength(), Clip("run")->length());
}

TEST_F(TaskControllerTest, AnEndCallbackMayDestroyTheModel) {
    auto* c = Add<CvornMdxAnimFull>();
    auto t = Task({"cast"});
    // The controller is in the middle of its own step when its object goes, so after the callback
    // it must not touch its members or the queue.
    t->_CallBack = [this](const std::string&) { Object::destroyImmediate(obj); };
    c->pushAnim(std::move(t));
    // A second request is waiting, so there would be something to start next if the controller
    // carried on after the callback.
    c->pushAnim(Task({"run"}));
    WeakRef<SceneObject> alive(obj);
    for (int i = 0; i < 60 && alive; ++i) Frame();
    EXPECT_FALSE(alive);
    // Further frames show that nothing still steps the destroyed controller.
    Frames(2);
}

// ---- The upper/lower controller ----

TEST_F(TaskControllerTest, LegsRunWhileTheUpperBodyCasts) {
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    EXPECT_EQ(c->m_nSpineBoneID.get(), Bone(obj, "Bip01 Spine1"));
    EXPECT_EQ(c->getCurrentLowerAnim(), "idle");  // the first state is the default
    // The looping run holds the lower body for the whole test, so the upper body has an action to
    // fall back to when the cast ends.
    c->pushAnim(Task({"run", 0, 1.0f, eNormalPlay, true}));
    c->pushAnim(Task({"cast", 0, 1.0f, eNormalPlay, false, true}));
    EXPECT_EQ(c->getCurrentUpperAnim(), "cast");
    EXPECT_EQ(c->getCurrentLowerAnim(), "run");
    EXPECT_EQ(c->getCurrentAnim(), "cast");
    Frames(5);
    EXPECT_EQ(ActionAt(obj, "Bip01"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    // Spine1 is where the body splits: it and the bones under it take the upper action, while the
    // root and the legs keep the lower one.
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kCast);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kCast);
    // The cast plays once and stops; the upper body follows the run again.
    Frames(40);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
}

TEST_F(TaskControllerTest, AWholeBodyRequestStopsTheUpperLayer) {
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    Frames(2);
    c->pushAnim(Task({"cast", 0, 1.0f, eNormalPlay, false, true}));
    Frames(3);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kCast);
    // Both the upper and the whole flag are set, and whole wins: the wave goes to the lower layer
    // and the upper layer is stopped, so no cast is left covering the arms.
    c->pushAnim(Task({"wave", 0, 1.0f, eNormalPlay, false, true, true}));
    EXPECT_EQ(c->getCurrentUpperAnim(), "");
    EXPECT_EQ(c->getCurrentLowerAnim(), "wave");
    EXPECT_FALSE(Ctrl()->IsPlaying(1, "cast"));
    Frame();
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kWave);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kWave);
}

TEST_F(TaskControllerTest, UpperLowerBlendTimesAreOnOrOff) {
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    Frames(2);
    c->pushAnim(Task({"run", 1, 2.0f}));  // 1 ms: a 0.3 s cross-fade at speed 1
    EXPECT_EQ(St("run")->speed(), 1.0f);
    Frames(3);
    // The 1 ms only switches blending on; three frames are 0.1 s of the fixed 0.3 s, a weight of
    // about 0.33.
    EXPECT_NEAR(St("run")->weight(), (3.0f / 30.0f) / 0.3f, 1e-3f);
    c->ClearTask(0);
    c->pushAnim(Task({"cast", 0, 2.0f}));  // no blend: at once, at its own speed
    EXPECT_EQ(St("cast")->speed(), 2.0f);
    EXPECT_EQ(St("cast")->weight(), 1.0f);
    EXPECT_FALSE(St("run")->enabled());
}

TEST_F(TaskControllerTest, UpperRequestsWaitWhileTheLowerActionRuns) {
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    Frames(2);
    c->pushAnim(Task({"run", 0, 0.5f}));  // about 1.9 s
    c->pushAnim(Task({"cast", 0, 1.0f, eNormalPlay, false, true}));
    c->pushAnim(Task({"wave", 0, 1.0f, eNormalPlay, false, true}));
    Frames(40);  // the cast is over, the run is not
    EXPECT_FALSE(Ctrl()->IsPlaying(1, "cast"));
    // The finished cast keeps its place at the head of the upper queue while the run lasts, which
    // is why two requests are still counted.
    EXPECT_EQ(c->getCurrentUpperAnim(), "cast");
    EXPECT_EQ(c->m_TaskManager_upper->GetBodyAnimCount(), 2);
    ASSERT_TRUE(FramesUntil([&] { return c->getCurrentUpperAnim() == "wave"; }, 60));
    EXPECT_TRUE(Ctrl()->IsPlaying(1, "wave"));
    EXPECT_EQ(c->getCurrentLowerAnim(), "idle");  // the run was done: the default came back

    // Clearing with 2 leaves the waiting wave request in the upper queue; clearing with 1 is what
    // empties that queue.
    c->ClearTask(2);
    EXPECT_EQ(c->m_TaskManager_upper->GetBodyAnimCount(), 1);
    c->ClearTask(1);
    EXPECT_EQ(c->m_TaskManager_upper->GetBodyAnimCount(), 0);
}

TEST_F(TaskControllerTest, UpperLowerSpeedsAndCallbacks) {
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    Frames(2);
    bool called = false;
    auto t = Task({"run"});
    t->_CallBack = [&](const std::string&) { called = true; };
    t->_CallBegin = [&](const std::string&) { called = true; };
    c->pushAnim(std::move(t));
    Frames(40);
    EXPECT_FALSE(called);  // this controller runs no callbacks
    ASSERT_EQ(c->getCurrentLowerAnim(), "idle");
    c->UpperAnim.clear();
    c->setCurrentLowAnimSpeed(1.5f);
    EXPECT_EQ(St("idle")->speed(), 1.5f);
    // The default is the action playing, so the new speed is also kept as the default state's
    // speed.
    EXPECT_EQ(c->KDefaultStateSpeed, 1.5f);
    c->setCurrentLowAnimSpeed(std::nanf(""));
    EXPECT_EQ(c->getCurrentLowAnimSpeed(), 1.5f);
    for (const char* bad : {"", "nope"}) c->pushAnim(Task({bad, 0, 1.0f, eNormalPlay, false, true}));
    EXPECT_EQ(c->m_TaskManager_upper->GetBodyAnimCount(), 0);
}

TEST_F(TaskControllerTest, WithoutASpineBoneUpperActionsMoveNoBone) {
    // Renamed before the controller is added, since the controller looks the bone up by name while
    // it gets ready.
    Bone(obj, "Bip01 Spine1")->sceneObject()->setName("Spine");
    auto* c = Add<CvornMdxAnimUpperAndLower>();
    EXPECT_TRUE(log.contains(LogType::Error, "no bone Bip01 Spine1"));
    c->pushAnim(Task({"run", 0, 1.0f, eNormalPlay, true}));
    c->pushAnim(Task({"cast", 0, 1.0f, eNormalPlay, false, true}));
    Frames(3);
    // The upper layer still plays the cast, but with no spine bone it has no bones to drive, so
    // the run shows undisturbed.
    EXPECT_TRUE(Ctrl()->IsPlaying(1, "cast"));
    EXPECT_EQ(ActionAt(obj, "Bip01"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
}

TEST_F(TaskControllerTest, TemplatesCarryTheControllersWithTheirStates) {
    ModelRuntimeComponentTypes::Register();
    TemplateContext ctx;
    ctx.resolveAsset = [&](const std::string& name) -> Object* { return Clip(name); };
    PropertyBag bag;
    bag.items.resize(2);
    bag.items[0].name = "States";
    bag.items[0].type = TemplatePropertyType::StringList;
    // Four names, one of them without a clip: the template warns about it and the copies end up
    // with three clips.
    bag.items[0].strings = {"idle", "run", "missing", "cast"};
    bag.items[1].name = "DefaultAnim";
    bag.items[1].type = TemplatePropertyType::String;
    // Deliberately not the first state, so the checks can tell a default that was carried over
    // from a fallback to the first state.
    bag.items[1].s = "run";
    for (const char* type : {"CvornMdxAnimFull", "CvornMdxAnimUpperAndLower"}) {
        SCOPED_TRACE(type);
        const ComponentTypes::Factory* f = ComponentTypes::find(type);
        ASSERT_NE(f, nullptr);
        SceneObject* o = Bare();
        // Kept inactive so that the template itself does not run; only the activated copy plays,
        // which shows that the states survive copying.
        o->setActive(false);
        o->addComponent((*f)(bag, ctx));
        EXPECT_TRUE(log.contains(LogType::Warning, "no animation clip \"missing\""));
        SceneObject* copy = SceneObject::copy(o);
        copy->setActive(true);
        Frames(4);
        auto* ctrl = copy->get<CvornMdxAnimCtrl>();
        ASSERT_NE(ctrl, nullptr);
        EXPECT_EQ(ctrl->GetClipCount(0), 3);
        EXPECT_EQ(ctrl->KDefaultStateName(), "run");
        EXPECT_TRUE(ctrl->IsPlaying(0, "run"));
    }
}

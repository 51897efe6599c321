// The state table of one layer, on an engine graph that drives an imported hero: plays, fades,
// weight normalisation, play-once ends, the queue and its copies, handles, enumerators and bad
// input.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "model_runtime/CvornMdxAnimCtrlPlayable.h"
#include "tests/model_runtime/LayeredFixture.h"

namespace {

// Exercises one layer's table of named animation states on a graph that moves only when a test
// evaluates it. SetUp imports the hero, makes the layer the source of an animator output and adds
// four clips; a test then issues plays, blends or queued requests and calls Step. State values
// such as enabled and weight are read through handles, often straight after a request, while mixer
// weights and bone poses are read after a step. One step is 1/30 s, so fades and clip ends can be
// worked out as step counts.
constexpr float kDt = 1.0f / 30.0f;

class LayerStatePlayableTest : public LayeredTest {
protected:
    void SetUp() override {
        LayeredTest::SetUp();
        Import(LayeredHero());
        obj = Bare();
        graph = PlayableGraph::create("layer");
        // In manual mode time passes only through evaluate, which keeps the step counts in the
        // tests exact.
        graph.setTimeUpdateMode(GraphTimeMode::Manual);
        layer = graph.createScript(std::make_unique<CvornMdxAnimCtrlPlayable>(), 1);
        // The graph owns the behaviour and t merely borrows it, so t must not be used once the
        // graph is destroyed.
        t = static_cast<CvornMdxAnimCtrlPlayable*>(layer.behaviour());
        graph.setOutputSource(graph.addAnimationOutput("out", obj->add<Animator>()), layer);
        // The order matters: the clips take slots 0 to 3 in turn, and the enumerator test counts
        // on run being in slot 1.
        for (const char* n : {"idle", "run", "cast", "wave"}) ASSERT_TRUE(t->AddClip(Clip(n), n));
    }
    void TearDown() override {
        // Some tests have destroyed the graph already, so this call must also cope with a graph
        // that is gone.
        graph.destroy();
        LayeredTest::TearDown();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) graph.evaluate(kDt);
    }
    // Use it only for names known to exist, since value() throws on an empty optional.
    StateHandle S(const std::string& name) { return t->GetState(name).value(); }
    // A state's index is also its input number on the mixer.
    float MixerWeight(const std::string& name) { return t->m_Mixer.inputWeight(S(name).m_Index); }
    // Turns a thrown standard exception into its message, so that a test can compare the text; a
    // call that returns normally gives "no error".
    template <class F>
    static std::string ErrorOf(F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    SceneObject* obj = nullptr;
    PlayableGraph graph;
    Playable layer;
    CvornMdxAnimCtrlPlayable* t = nullptr;
};

}  // namespace

TEST_F(LayerStatePlayableTest, PlayDrivesTheModelAndStopsTheOthers) {
    EXPECT_FALSE(t->AddClip(Clip("run"), "run"));  // the name exists
    EXPECT_TRUE(t->AddClip(Clip("run"), "run2"));  // one clip under two names
    EXPECT_EQ(t->GetClipCount(), 5);
    ASSERT_TRUE(t->Play("run", 1.0f));
    Step(3);
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    EXPECT_EQ(ActionAt(obj, "Bip01 R Hand"), kRun);
    EXPECT_TRUE(t->Play("cast", 1.0f));
    // Checked before a step: Play switches the other states off within the call.
    EXPECT_FALSE(S("run").enabled());
    EXPECT_EQ(S("run").weight(), 0.0f);
    Step();
    EXPECT_EQ(ActionAt(obj, "Bip01 Spine1"), kCast);
    // "Run" is in the list because names are matched with their case. An unknown name is answered
    // with false or an empty result, not an exception.
    for (const char* unknown : {"", "Run", "nope"}) {
        EXPECT_FALSE(t->Play(unknown, 1.0f));
        EXPECT_FALSE(t->Stop(unknown));
        EXPECT_FALSE(t->Blend(unknown, 1.0f, 0.1f));
        EXPECT_FALSE(t->Crossfade(unknown, 0.1f, 1.0f));
        EXPECT_FALSE(t->PlayQueued(unknown, QueueMode::CompleteOthers));
        EXPECT_FALSE(t->RemoveClip(std::string(unknown)));
        EXPECT_FALSE(t->GetState(unknown).has_value());
    }
}

TEST_F(LayerStatePlayableTest, CrossfadeOverZeroIsAPlayAndOtherwiseFadesEveryEnabledState) {
    t->Play("idle", 1.0f);
    // A blend without a fade enables cast beside idle, so the crossfade has two states to stop.
    t->Blend("cast", 1.0f, 0.0f);
    ASSERT_TRUE(t->Crossfade("run", 0.0f, 2.0f));
    EXPECT_FALSE(S("idle").enabled());
    EXPECT_FALSE(S("cast").enabled());
    EXPECT_EQ(S("run").weight(), 1.0f);
    EXPECT_EQ(S("run").speed(), 2.0f);

    t->Play("idle", 1.0f);
    ASSERT_TRUE(t->Crossfade("run", 0.3f, 2.0f));
    // The state fading out runs at the new speed too.
    EXPECT_EQ(S("idle").speed(), 2.0f);
    Step(4);  // 0.133 s of 0.3
    // Four steps are 4/30 s, and 4/30 divided by 0.3 is 4/9; idle has the remaining 5/9.
    EXPECT_NEAR(S("run").weight(), 4.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(S("idle").weight(), 5.0f / 9.0f, 1e-3f);
    Step(6);
    EXPECT_EQ(S("run").weight(), 1.0f);
    EXPECT_FALSE(S("idle").enabled());  // faded to 0, stopped
}

TEST_F(LayerStatePlayableTest, AFasterRunningFadeToTheSameTargetIsKept) {
    t->Crossfade("run", 0.1f, 1.0f);
    t->Blend("run", 1.0f, 1.0f);  // slower, same target
    // Four steps make 0.133 s. The 0.1 s fade is over by then, while the 1 s fade would have come
    // only about 0.13 of the way.
    Step(4);
    EXPECT_EQ(S("run").weight(), 1.0f);

    t->Stop("run");
    t->Blend("run", 1.0f, 1.0f);
    t->Blend("run", 1.0f, 0.1f);  // faster: replaces the slow one
    Step(4);
    EXPECT_EQ(S("run").weight(), 1.0f);
}

TEST_F(LayerStatePlayableTest, MixerWeightsAreNormalised) {
    t->Blend("idle", 0.5f, 0.0f);
    t->Blend("run", 1.5f, 0.0f);
    Step();
    // The sum is 0.5 + 1.5 = 2, which gives 0.5 / 2 = 0.25 and 1.5 / 2 = 0.75.
    EXPECT_FLOAT_EQ(MixerWeight("idle"), 0.25f);
    EXPECT_FLOAT_EQ(MixerWeight("run"), 0.75f);
    EXPECT_FLOAT_EQ(MixerWeight("cast"), 0.0f);
    S("idle").setWeight(0.0f);
    S("run").setWeight(0.0f);
    // With a sum of 0 there is nothing to divide by, and the inputs must come out as 0 rather than
    // NaN.
    Step();
    EXPECT_EQ(MixerWeight("idle"), 0.0f);
    EXPECT_EQ(MixerWeight("run"), 0.0f);
}

TEST_F(LayerStatePlayableTest, PlayOnceStatesStopAtTheirEndEitherWay) {
    const float length = Clip("cast")->length();
    t->Play("cast", 1.0f);
    int frames = 0;
    // The limit of 100 turns a state that never stops into a failed count instead of an endless
    // loop. A clip of 0.95 s would take 28.5 steps, rounded up to 29, plus one pass to stop, so
    // 30.
    while (S("cast").enabled() && frames < 100) {
        Step();
        ++frames;
    }
    // The pass after the time reached the length stops it.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(length / kDt)) + 1);
    EXPECT_EQ(S("cast").weight(), 0.0f);
    EXPECT_EQ(S("cast").time(), 0.0f);

    // Played backwards from time 0, the state passes its end on the first step and is stopped one
    // pass later, the same delay as forwards.
    t->Play("cast", -1.0f);
    Step();
    EXPECT_TRUE(S("cast").enabled());
    Step();  // its time went below 0
    EXPECT_FALSE(S("cast").enabled());
}

TEST_F(LayerStatePlayableTest, DoneTestsByWrapMode) {
    StateHandle cast = S("cast");
    cast.setWrapMode(WrapMode::ClampForever);
    EXPECT_EQ(Clip("cast")->wrapMode(), WrapMode::ClampForever);  // the clip follows
    t->Play("cast", 1.0f);
    // The two values bracket the point, just short of the full length, from which a clamp-forever
    // state counts as done.
    cast.setNormalizedTime(0.984f);
    EXPECT_FALSE(t->isDone("cast"));
    cast.setNormalizedTime(0.986f);
    EXPECT_TRUE(t->isDone("cast"));
    Step(40);
    EXPECT_TRUE(cast.enabled());  // clamp-forever holds

    t->Play("run", 1.0f);
    EXPECT_FALSE(t->isDone("run"));
    S("run").setTime(Clip("run")->length());
    EXPECT_TRUE(t->isDone("run"));  // the playable's done flag

    log.clear();
    // An unknown name counts as done, so a caller waiting for it does not wait for ever; the error
    // in the log is the only sign.
    EXPECT_TRUE(t->isDone("nope"));
    EXPECT_EQ(log.count(LogType::Error), 1u);
}

TEST_F(LayerStatePlayableTest, QueuedPlaysWaitForTheOthersOnCopies) {
    S("idle").setWrapMode(WrapMode::Loop);
    t->Play("idle", 1.0f);
    ASSERT_TRUE(t->PlayQueued("run", QueueMode::CompleteOthers));
    ASSERT_TRUE(t->GetState("runQueued Clone").has_value());
    // The queued play added a state of its own to the four clips, and it is counted like the
    // others.
    EXPECT_EQ(t->GetClipCount(), 5);
    Step(60);  // two loops of idle: nothing starts while a looping state plays
    EXPECT_FALSE(t->IsPlaying("run"));
    t->Stop("idle");
    Step();
    EXPECT_TRUE(t->IsPlaying("run"));  // through its copy
    // The original state is untouched; IsPlaying answers for the name because it also takes the
    // copy into account.
    EXPECT_FALSE(S("run").enabled());
    Step();
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    Step(40);  // the copy played once and was removed
    EXPECT_FALSE(t->GetState("runQueued Clone").has_value());
    EXPECT_EQ(t->GetClipCount(), 4);
    EXPECT_TRUE(t->m_StateQueue.empty());

    // A crossfade queued behind a play-once state starts when the time left is within its fade.
    t->Play("cast", 1.0f);
    t->CrossfadeQueued("wave", 0.5f, QueueMode::CompleteOthers);
    Step(10);  // 0.33 s of 0.97: 0.63 s left
    EXPECT_FALSE(t->IsPlaying("wave"));
    Step(6);  // 0.43 s left
    EXPECT_TRUE(t->IsPlaying("wave"));
    EXPECT_TRUE(S("cast").enabled());  // fading out

    // Play-now copies start at once.
    t->PlayQueued("run", QueueMode::PlayNow);
    EXPECT_TRUE(t->IsPlaying("run"));
    EXPECT_FALSE(S("cast").enabled());
}

TEST_F(LayerStatePlayableTest, RemovingAStateTakesItsCopiesAlong) {
    S("idle").setWrapMode(WrapMode::Loop);
    t->Play("idle", 1.0f);
    t->PlayQueued("run", QueueMode::CompleteOthers);
    t->CrossfadeQueued("run", 0.2f, QueueMode::CompleteOthers);
    EXPECT_EQ(t->GetClipCount(), 6);
    // Removes run and its two queued copies, so 6 states become 3. The explicit std::string picks
    // removal by name; passing a clip, as below, removes the states that use that clip.
    ASSERT_TRUE(t->RemoveClip(std::string("run")));
    EXPECT_TRUE(t->m_StateQueue.empty());
    EXPECT_EQ(t->GetClipCount(), 3);

    t->PlayQueued("cast", QueueMode::CompleteOthers);
    t->AddClip(Clip("cast"), "cast2");
    ASSERT_TRUE(t->RemoveClip(Clip("cast")));  // cast, cast2 and the copy
    // Idle, cast, wave, the queued copy and cast2 made five; the three built on the cast clip are
    // gone, leaving idle and wave.
    EXPECT_EQ(t->GetClipCount(), 2);
    EXPECT_FALSE(t->RemoveClip(Clip("cast")));
    // The copy's queue entry went stale: it is dropped, nothing else starts.
    t->Stop("idle");
    Step(2);
    EXPECT_TRUE(t->m_StateQueue.empty());
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(LayerStatePlayableTest, HandlesOfRemovedStatesStayInvalid) {
    StateHandle run = S("run");
    // Kept to show that the slot number alone does not identify a state: the new state gets the
    // same slot, yet the old handle must not reach it.
    const int32_t slot = run.m_Index;
    t->RemoveClip(std::string("run"));
    ASSERT_TRUE(t->AddClip(Clip("run"), "again"));
    EXPECT_EQ(S("again").m_Index, slot);  // the slot was reused
    EXPECT_FALSE(run.IsValid());
    EXPECT_EQ(ErrorOf([&] { run.time(); }), "This StateHandle is not valid");
    EXPECT_EQ(ErrorOf([&] { run.setWeight(1.0f); }), "This StateHandle is not valid");
    StateHandle again = S("again");
    graph.destroy();
    EXPECT_FALSE(again.IsValid());  // the graph took its layer along
    // IsValid answers false quietly, but access through the handle throws, even with the layer
    // itself gone.
    EXPECT_EQ(ErrorOf([&] { again.enabled(); }), "This StateHandle is not valid");
}

TEST_F(LayerStatePlayableTest, EnumeratorsSeeTheSlotsAndRefuseAChangedTable) {
    t->RemoveClip(std::string("run"));  // leaves slot 1 empty
    StateEnumerator e = t->GetStates().GetEnumerator();
    // A new enumerator stands before the first state, so MoveNext has to come before Current.
    EXPECT_EQ(ErrorOf([&] { e.Current(); }), "Enumerator is invalid");
    std::vector<std::string> names;
    while (e.MoveNext()) names.push_back(e.Current().name());
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "cast", "wave"}));
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    // Refilling the empty slot counts as a change too, and after it even Reset is refused.
    t->AddClip(Clip("run"), "run");
    EXPECT_EQ(ErrorOf([&] { e.MoveNext(); }), "The collection has been modified, this Enumerator is invalid");
    EXPECT_EQ(ErrorOf([&] { e.Reset(); }), "The collection has been modified, this Enumerator is invalid");
}

TEST_F(LayerStatePlayableTest, BadValuesAreRefusedAndChangeNothing) {
    StateHandle run = S("run");
    // Bad weights and null names throw from the handle, whereas the bad speeds, times and blend
    // targets further down are logged and ignored.
    EXPECT_EQ(ErrorOf([&] { run.setWeight(-0.5f); }), "Weights cannot be negative");
    EXPECT_NE(ErrorOf([&] { run.setWeight(std::nanf("")); }), "no error");
    EXPECT_EQ(ErrorOf([&] { run.setName(std::nullopt); }), "A null string is not a valid name");
    EXPECT_EQ(run.weight(), 0.0f);
    EXPECT_EQ(run.name(), "run");

    t->Play("run", 1.0f);
    log.clear();
    t->Play("run", std::nanf(""));
    EXPECT_EQ(run.speed(), 1.0f);
    run.setSpeed(std::numeric_limits<float>::infinity());
    EXPECT_EQ(run.speed(), 1.0f);
    run.setTime(std::nanf(""));
    EXPECT_EQ(run.time(), 0.0f);
    EXPECT_FALSE(t->Blend("cast", std::nanf(""), 0.2f));
    EXPECT_FALSE(t->Blend("cast", -1.0f, 0.2f));
    EXPECT_FALSE(S("cast").enabled());
    // One error for each refused call since the log was cleared: the play, the speed, the time and
    // the two blends.
    EXPECT_EQ(log.count(LogType::Error), 5u);
    Step();
    // A NaN that had slipped into a weight would show up here through the normalisation.
    EXPECT_EQ(MixerWeight("run"), 1.0f);

    // A negative or NaN fade time is no fade.
    t->Crossfade("cast", -1.0f, 1.0f);
    EXPECT_EQ(S("cast").weight(), 1.0f);
    EXPECT_FALSE(run.enabled());
    t->Blend("wave", 1.0f, std::nanf(""));
    EXPECT_EQ(S("wave").weight(), 1.0f);

    log.clear();
    EXPECT_FALSE(t->CrossfadeQueued("nope", 0.2f, QueueMode::CompleteOthers));
    EXPECT_TRUE(log.contains(
        LogType::Error,
        "Cannot queue crossfade to state with name nope because there is no state with that name"));
}

TEST_F(LayerStatePlayableTest, TheDoneCallbackMayDestroyTheGraph) {
    Playable other = graph.createScript(std::make_unique<CvornMdxAnimCtrlPlayable>(), 1);
    auto* fresh = static_cast<CvornMdxAnimCtrlPlayable*>(other.behaviour());
    int done = 0;
    // Destroying the graph also destroys the layer that is running this callback, so the layer
    // must not touch its own members after the callback returns.
    fresh->onDone = [&] {
        ++done;
        graph.destroy();
    };
    // A new state is disabled: the layer turns done at once and its callback ends the graph.
    EXPECT_TRUE(fresh->AddClip(Clip("run"), "run"));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(graph.isValid());
}

TEST_F(LayerStatePlayableTest, StoppedStatesCanBeKeptOffTheMixer) {
    t->setKeepStoppedPlayablesConnected(false);
    // Applies the new setting to states that are already stopped, without waiting for a step.
    t->UpdateStoppedPlayablesConnections();
    EXPECT_TRUE(t->GetInput(S("run").m_Index).isNull());
    t->Play("run", 1.0f);
    Step();
    EXPECT_FALSE(t->GetInput(S("run").m_Index).isNull());
    EXPECT_EQ(ActionAt(obj, "Bip01 L Thigh"), kRun);
    t->Play("cast", 1.0f);
    Step();
    // Run keeps its slot and its index while stopped; only its connection to the mixer is gone.
    EXPECT_TRUE(t->GetInput(S("run").m_Index).isNull());
    // An index beyond the table gives a null playable instead of an error.
    EXPECT_TRUE(t->GetInput(99).isNull());
    t->setKeepStoppedPlayablesConnected(true);
    t->UpdateStoppedPlayablesConnections();
    EXPECT_FALSE(t->GetInput(S("run").m_Index).isNull());
}

// Playable graphs on real frames: clip playables mixed by weight into an animator's bones, time,
// speed, duration and done flags, paused subtrees, manual graphs, script behaviours that rewire
// the graph while it evaluates, layer mixers with masks, refused links and handle validity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnimationFixture.h"
#include "engine/Animator.h"
#include "engine/PlayableGraph.h"

namespace {

class PlayableGraphTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        animator = model->add<Animator>();
        graph = PlayableGraph::create("test");
        output = graph.addAnimationOutput("anim", animator);
    }
    Animator* animator = nullptr;
    PlayableGraph graph;
    int output = -1;
};

TEST_F(PlayableGraphTest, MixersBlendClipsByWeightAndEmptyWeightsLeaveTheRestPose) {
    hip->setLocalPosition(Vector3{1, 7, 0});  // the rest pose, taken at the first evaluation
    Playable mixer = graph.createMixer(2);
    Playable a = graph.createClip(hold("two", 2.0f));
    Playable b = graph.createClip(hold("six", 6.0f));
    ASSERT_TRUE(graph.connect(a, mixer, 0, 0.25f));
    ASSERT_TRUE(graph.connect(b, mixer, 1, 0.75f));
    graph.setOutputSource(output, mixer);
    graph.play();
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(hip->localPosition().y, 7.0f) << "components no curve drives keep the rest value";
    EXPECT_FLOAT_EQ(head->localPosition().x, 5.0f);

    // Half the weight: the other half is the rest pose.
    mixer.setInputWeight(1, 0.0f);
    mixer.setInputWeight(0, 0.5f);
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 0.5f * 2.0f + 0.5f * 1.0f);
    mixer.setInputWeight(0, 0.0f);
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 1.0f);

    // A normalising mixer divides by the weights' sum.
    Playable norm = graph.createMixer(2, true);
    Playable c = graph.createClip(hold("two'", 2.0f));
    Playable d = graph.createClip(hold("six'", 6.0f));
    graph.connect(c, norm, 0, 0.5f);
    graph.connect(d, norm, 1, 1.5f);
    graph.setOutputSource(output, norm);
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 0.25f * 2.0f + 0.75f * 6.0f);

    // An animator switched off is not written.
    animator->setEnabled(false);
    hip->setLocalPosition(Vector3{-3, 0, 0});
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, -3.0f);
}

TEST_F(PlayableGraphTest, TimeSpeedDurationDoneAndPausedSubtrees) {
    Playable mixer = graph.createMixer(1);
    Playable clip = graph.createClip(ramp("ramp", 2.0f));
    graph.connect(clip, mixer, 0, 1.0f);
    graph.setOutputSource(output, mixer);
    clip.setSpeed(2.0);
    clip.setDuration(1.0);
    graph.play();
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.5);
    EXPECT_NEAR(hip->localPosition().x, 0.5f, 1e-5);
    EXPECT_FALSE(clip.isDone());
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 1.0);
    EXPECT_TRUE(clip.isDone()) << "done when the time reaches the duration";
    clip.setDone(false);
    clip.setTime(0.25);
    EXPECT_FALSE(clip.isDone()) << "setting the time leaves the done flag alone";

    // A paused clip holds; a paused mixer holds everything under it; the mixer's speed scales its
    // inputs' delta.
    clip.pause();
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.25);
    clip.play();
    mixer.pause();
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.25);
    mixer.play();
    mixer.setSpeed(0.5);
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.5);

    // Stopped and manual graphs move only when evaluated by hand.
    graph.stop();
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.5);
    graph.setTimeUpdateMode(GraphTimeMode::Manual);
    graph.play();
    frame(0.25f);
    EXPECT_DOUBLE_EQ(clip.time(), 0.5);
    graph.evaluate(0.5f);  // 0.5 x the mixer's 0.5 x the clip's 2
    EXPECT_DOUBLE_EQ(clip.time(), 1.0);
    EXPECT_NEAR(hip->localPosition().x, 1.0f, 1e-5);
}

// A layer that cross-fades its two inputs from its prepare hook, records its hooks, and can be
// told to destroy things while the graph evaluates.
class Fader : public PlayableBehaviour {
public:
    explicit Fader(std::vector<std::string>* log) : log_(log) {}
    void onPlayableCreate(Playable self) override {
        log_->push_back("create:" + std::to_string(self.inputCount()));
    }
    void onGraphStart(Playable) override { log_->push_back("start"); }
    void onGraphStop(Playable) override { log_->push_back("stop"); }
    void onPlayableDestroy(Playable) override { log_->push_back("destroy"); }
    void prepareFrame(Playable self, const FrameData& info) override {
        log_->push_back("prepare:" + std::to_string(static_cast<int>(info.deltaTime * 100)));
        Playable mixer = self.input(0);
        fade = std::min(1.0f, fade + info.deltaTime * 2.0f);
        mixer.setInputWeight(0, 1.0f - fade);
        mixer.setInputWeight(1, fade);
        if (destroyInput) self.graph().destroySubgraph(mixer.input(1));
        if (destroyGraph) self.graph().destroy();
    }
    float fade = 0.0f;
    bool destroyInput = false;
    bool destroyGraph = false;

private:
    std::vector<std::string>* log_;
};

TEST_F(PlayableGraphTest, ScriptBehavioursRunTheirHooksAndMayRewireTheGraphWhileItEvaluates) {
    std::vector<std::string> log;
    Playable layer = graph.createScript(std::make_unique<Fader>(&log), 1);
    auto* fader = static_cast<Fader*>(layer.behaviour());
    Playable mixer = graph.createMixer(2);
    graph.connect(graph.createClip(hold("from", 0.0f)), mixer, 0, 1.0f);
    graph.connect(graph.createClip(hold("to", 10.0f)), mixer, 1, 0.0f);
    graph.connect(mixer, layer, 0, 1.0f);
    graph.setOutputSource(output, layer);
    graph.play();
    frame(0.25f);
    // The weights the hook set apply in the same evaluation.
    EXPECT_FLOAT_EQ(hip->localPosition().x, 5.0f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 10.0f);
    graph.stop();
    EXPECT_EQ(log, (std::vector<std::string>{"create:1", "start", "prepare:25", "prepare:25", "stop"}));

    // A hook that destroys a part of the graph: the rest goes on.
    graph.play();
    fader->destroyInput = true;
    frame(0.02f);
    EXPECT_FALSE(mixer.input(1).isValid());
    EXPECT_EQ(graph.playableCount(), 3);
    // A hook that destroys the graph: it goes once the evaluation is over.
    fader->destroyInput = false;
    fader->destroyGraph = true;
    log.clear();
    frame(0.02f);
    EXPECT_FALSE(graph.isValid());
    EXPECT_FALSE(layer.isValid());
    EXPECT_EQ(log, (std::vector<std::string>{"prepare:2", "stop", "destroy"}));
    frame(0.02f);  // nothing left to run
}

TEST_F(PlayableGraphTest, LayerMixersLayUpperLayersOverLowerOnesWithinTheirMasks) {
    Playable layers = graph.createLayerMixer(2);
    graph.connect(graph.createClip(hold("base", 2.0f)), layers, 0, 1.0f);
    graph.connect(graph.createClip(hold("upper", 8.0f)), layers, 1, 1.0f);
    AvatarMask upperBody;
    upperBody.addTransformPath(model->transform(), spine, true);
    layers.setLayerMask(1, upperBody);
    graph.setOutputSource(output, layers);
    graph.play();
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(spine->localPosition().x, 8.0f);
    EXPECT_FLOAT_EQ(head->localPosition().x, 8.0f);
    layers.setInputWeight(1, 0.5f);
    frame(0.02f);
    EXPECT_FLOAT_EQ(spine->localPosition().x, 5.0f);
    // Without a mask the layer covers every bone.
    layers.setLayerMask(1, AvatarMask{});
    frame(0.02f);
    EXPECT_FLOAT_EQ(hip->localPosition().x, 5.0f);
    EXPECT_EQ(upperBody.transformCount(), 2);
    EXPECT_TRUE(upperBody.admits("hip/spine/head"));
    EXPECT_FALSE(upperBody.admits("hip"));
}

TEST_F(PlayableGraphTest, RefusedLinksAndHandlesThatNeverRevive) {
    Playable a = graph.createMixer(1);
    Playable b = graph.createMixer(1);
    Playable c = graph.createMixer(1);
    PlayableGraph other = PlayableGraph::create("other");
    Playable foreign = other.createMixer();
    ASSERT_TRUE(graph.connect(a, b, 0));
    struct Case {
        const char* what;
        Playable source, dest;
        int port;
    };
    const Case refused[] = {
        {"port taken", c, b, 0}, {"source already feeds", a, c, 0}, {"cycle", b, a, 0},
        {"self", c, c, 0},       {"other graph", foreign, c, 0},    {"null", Playable(), c, 0},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(graph.connect(k.source, k.dest, k.port));
    }
    EXPECT_EQ(b.input(0), a);
    EXPECT_EQ(a.output(), b);
    EXPECT_TRUE(b.input(5).isNull());
    ASSERT_TRUE(graph.connect(c, b, 3, 0.5f));  // grows the ports
    EXPECT_EQ(b.inputCount(), 4);
    b.setInputCount(1);
    EXPECT_TRUE(c.output().isNull());

    graph.destroyPlayable(a);
    EXPECT_FALSE(a.isValid());
    EXPECT_TRUE(b.input(0).isNull());
    Playable reused = graph.createMixer();  // takes a's slot
    EXPECT_TRUE(reused.isValid());
    EXPECT_FALSE(a.isValid()) << "a handle never matches a later playable in its slot";
    EXPECT_NE(reused, a);
    graph.destroy();
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(graph.isValid());
    EXPECT_TRUE(other.isValid());
    other.destroy();

    EXPECT_EQ(Animator::stringToHash("isHello"), Animator::stringToHash(std::string("is") + "Hello"));
    EXPECT_NE(Animator::stringToHash("a"), Animator::stringToHash("b"));
    animator->setBool("isHello", true);
    EXPECT_TRUE(animator->getBool(Animator::stringToHash("isHello")));
    EXPECT_FALSE(animator->getBool("other"));
}

}  // namespace

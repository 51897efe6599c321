// The GPU-skinning player driven through real frames: its clip table, preparation, time advance in
// the animation phase, wrap-mode ends and cross-fades.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GpuSkinningFixture.h"
#include "engine/AnimationClip.h"
#include "engine/Time.h"

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

TEST_F(GpuSkinningTest, TableKeepsClipsInOrderAndRefusesBadEntries) {
    ASSERT_EQ(player->clips().size(), 3u);
    EXPECT_EQ(player->clips()[0].name, "run");
    EXPECT_EQ(player->clips()[1].name, "idle");
    EXPECT_EQ(player->clips()[2].name, "attack");
    EXPECT_FLOAT_EQ(player->clips()[1].length, 2.0f);
    EXPECT_FLOAT_EQ(player->clips()[1].frameRate, 30.0f);
    // Queries answer before init.
    EXPECT_TRUE(player->hasAction("attack"));
    EXPECT_FALSE(player->hasAction("Attack"));
    EXPECT_FALSE(player->hasAction(""));
    EXPECT_FLOAT_EQ(player->animationLength("attack"), 0.5f);
    EXPECT_FLOAT_EQ(player->animationLength("missing"), 0.0f);

    struct Case {
        GpuSkinningClip clip;
        const char* why;
    };
    const std::vector<Case> bad = {
        {{"", 1.0f, 30.0f}, "no name"},      {{"run", 3.0f, 30.0f}, "already has"},
        {{"a", -1.0f, 30.0f}, "length"},     {{"b", kNaN, 30.0f}, "length"},
        {{"c", kInf, 30.0f}, "length"},      {{"d", 1.0f, 0.0f}, "frame rate"},
        {{"e", 1.0f, -30.0f}, "frame rate"}, {{"f", 1.0f, kNaN}, "frame rate"},
    };
    for (const Case& c : bad) {
        log.clear();
        EXPECT_FALSE(table->addClip(c.clip)) << c.clip.name;
        EXPECT_TRUE(log.contains(LogType::Error, c.why)) << c.clip.name;
    }
    EXPECT_EQ(table->clips().size(), 3u);
    EXPECT_FLOAT_EQ(table->find("run")->length, 1.0f);    // the duplicate replaced nothing
    EXPECT_TRUE(table->addClip({"still", 0.0f, 30.0f}));  // zero length is a valid clip
}

TEST_F(GpuSkinningTest, EngineClipsBakeTheirTiming) {
    AnimationClip clip("jump");
    clip.setCurve("", TransformProperty::PositionY, AnimationCurve::linear(0, 0, 1.25f, 2));
    clip.setFrameRate(24.0f);
    clip.setWrapMode(WrapMode::ClampForever);
    ASSERT_TRUE(table->addClip(clip));
    const GpuSkinningClip* baked = table->find("jump");
    ASSERT_NE(baked, nullptr);
    EXPECT_FLOAT_EQ(baked->length, 1.25f);
    EXPECT_FLOAT_EQ(baked->frameRate, 24.0f);
    EXPECT_EQ(baked->wrapMode, WrapMode::ClampForever);
}

TEST_F(GpuSkinningTest, PlayNeedsInitAndInitNeedsATable) {
    EXPECT_FALSE(player->play("run"));
    EXPECT_TRUE(log.contains(LogType::Error, "init() has not run"));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->playingClipName(), "");

    auto* bare = model->add<GpuSkinningPlayer>();
    EXPECT_FALSE(bare->init());
    EXPECT_FALSE(bare->initialised());
    EXPECT_TRUE(log.contains(LogType::Error, "no baked clip table"));
    EXPECT_TRUE(bare->clips().empty());
    EXPECT_FALSE(bare->hasAction("run"));

    ASSERT_TRUE(player->init());
    EXPECT_TRUE(player->init());  // again: no change
    EXPECT_TRUE(player->play("run"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->playingClipName(), "run");
    log.clear();
    EXPECT_FALSE(player->play("fly"));
    EXPECT_TRUE(log.contains(LogType::Warning, "no clip \"fly\""));
    EXPECT_EQ(player->playingClipName(), "run");  // a refused play changes nothing
}

// Records what the player shows in each hook of a frame, so the animation phase's place shows.
class PlayerProbe : public Behaviour {
public:
    GpuSkinningPlayer* player = nullptr;
    bool playInFrame = false;
    float seenInFrame = -1, seenLate = -1;
    void onFrame() override {
        if (playInFrame) {
            player->play("idle");
            playInFrame = false;
        }
        seenInFrame = player->normalizedTime();
    }
    void onLateFrame() override { seenLate = player->normalizedTime(); }
};

TEST_F(GpuSkinningTest, TimeMovesOncePerFrameInTheAnimationPhaseByScaledDeltaTimesSpeed) {
    ASSERT_TRUE(player->init());
    auto* probe = model->add<PlayerProbe>();
    probe->player = player;
    frame(0.1f);  // starts the probe
    probe->playInFrame = true;
    frame(0.1f);
    // Played during the frame's hooks, the clip moved in the same frame's animation phase.
    EXPECT_FLOAT_EQ(probe->seenInFrame, 0.0f);
    EXPECT_NEAR(probe->seenLate, 0.05f, 1e-6);  // 0.1 s of a 2 s clip

    player->setSpeed(2.0f);
    Time::setTimeScale(0.5f);
    frame(0.2f);  // scaled delta 0.1, x2
    EXPECT_NEAR(player->normalizedTime(), 0.05f + 0.1f, 1e-6);
    EXPECT_NEAR(probe->seenInFrame, 0.05f, 1e-6);
    Time::setTimeScale(1.0f);

    player->setSpeed(kNaN);
    EXPECT_TRUE(log.contains(LogType::Error, "speed nan refused"));
    player->setSpeed(kInf);
    EXPECT_FLOAT_EQ(player->speed(), 2.0f);
    // A play passing a non-finite speed plays on at the speed kept.
    EXPECT_TRUE(player->play("run", WrapMode::Loop, kNaN, 0.0f));
    EXPECT_FLOAT_EQ(player->speed(), 2.0f);
    frame(0.1f);
    EXPECT_NEAR(player->normalizedTime(), 0.2f, 1e-6);

    player->setSpeed(-1.0f);  // backward
    frame(0.1f);
    EXPECT_NEAR(player->normalizedTime(), 0.1f, 1e-6);
    player->setSpeed(0.0f);
    frame(0.5f);
    EXPECT_NEAR(player->normalizedTime(), 0.1f, 1e-6);
}

TEST_F(GpuSkinningTest, WrapModesDecideEndsHoldsAndClipTime) {
    ASSERT_TRUE(player->init());
    struct Case {
        const char* clip;
        WrapMode wrap;
        float speed;
        float begin;
        int frames;  // of 0.1 s; "run" and "idle" are 1 and 2 s long, "attack" 0.5 s
        bool playing;
        float normalized;
        float clipTime;
        WrapMode mode;
    };
    const std::vector<Case> cases = {
        // Once stops on its end frame at normalized time 1, its name kept.
        {"attack", WrapMode::Default, 1, 0, 4, true, 0.8f, 0.4f, WrapMode::Once},
        {"attack", WrapMode::Default, 1, 0, 5, false, 1.0f, 0.5f, WrapMode::Once},
        {"attack", WrapMode::Once, 1, 0, 9, false, 1.0f, 0.5f, WrapMode::Once},
        // Backward once stops at the start.
        {"attack", WrapMode::Once, -1, 0.6f, 4, false, 0.0f, 0.0f, WrapMode::Once},
        // Loop: normalized time unwrapped, clip time wrapped.
        {"run", WrapMode::Default, 1, 0, 13, true, 1.3f, 0.3f, WrapMode::Loop},
        {"run", WrapMode::Loop, -1, 0, 3, true, -0.3f, 0.7f, WrapMode::Loop},
        // Clamp-forever keeps playing, holding its end frame.
        {"attack", WrapMode::ClampForever, 1, 0, 8, true, 1.6f, 0.5f, WrapMode::ClampForever},
        // Ping-pong runs back from the end.
        {"run", WrapMode::PingPong, 1, 0, 13, true, 1.3f, 0.7f, WrapMode::PingPong},
        // The start point is a normalized time.
        {"idle", WrapMode::Loop, 1, 0.75f, 1, true, 0.8f, 1.6f, WrapMode::Loop},
        {"run", WrapMode::Loop, 1, 2.5f, 0, true, 2.5f, 0.5f, WrapMode::Loop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " frames " + std::to_string(c.frames));
        ASSERT_TRUE(player->play(c.clip, c.wrap, c.speed, c.begin));
        frames(c.frames, 0.1f);
        EXPECT_EQ(player->isPlaying(), c.playing);
        EXPECT_EQ(player->playingClipName(), c.clip);
        EXPECT_NEAR(player->normalizedTime(), c.normalized, 1e-5);
        EXPECT_NEAR(player->clipTime(), c.clipTime, 1e-5);
        EXPECT_EQ(player->wrapMode(), c.mode);
    }

    // A start point that is not finite starts at 0.
    EXPECT_TRUE(player->play("idle", WrapMode::Loop, 1, kNaN));
    EXPECT_TRUE(log.contains(LogType::Error, "not finite; it starts at 0"));
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);
    // A once clip that ended plays again from its start point.
    ASSERT_TRUE(player->play("attack"));
    frames(6, 0.1f);
    ASSERT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->play("attack"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);
}

TEST_F(GpuSkinningTest, ZeroLengthClipsEndOrMoveAtTheirFirstFrame) {
    ASSERT_TRUE(table->addClip({"pose", 0.0f, 30.0f, WrapMode::Once}));
    ASSERT_TRUE(player->init());
    ASSERT_TRUE(player->play("pose"));
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);
    frame(0.0f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);
    EXPECT_FLOAT_EQ(player->clipTime(), 0.0f);

    ASSERT_TRUE(player->play("pose", WrapMode::Loop));
    frame(0.1f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);
    EXPECT_FALSE(std::isnan(player->clipTime()));
}

TEST_F(GpuSkinningTest, CrossFadeShowsTheOutgoingClipAndEndsAfterItsLengthOfScaledTime) {
    ASSERT_TRUE(player->init());
    // With nothing played yet a cross-fade plays at once.
    ASSERT_TRUE(player->crossFade("run", 0.3f, WrapMode::Loop));
    EXPECT_FALSE(player->isFading());
    EXPECT_FLOAT_EQ(player->fadeWeight(), 1.0f);
    frames(5, 0.1f);  // run at 0.5

    player->setSpeed(1.0f);
    ASSERT_TRUE(player->crossFade("idle", 0.4f, WrapMode::Loop, 2.0f, 0.25f));
    EXPECT_TRUE(player->isFading());
    EXPECT_EQ(player->playingClipName(), "idle");
    EXPECT_EQ(player->fadingFromClipName(), "run");
    EXPECT_FLOAT_EQ(player->fadeLength(), 0.4f);
    EXPECT_FLOAT_EQ(player->fadeWeight(), 0.0f);
    EXPECT_NEAR(player->fadingFromNormalizedTime(), 0.5f, 1e-5);
    EXPECT_NEAR(player->normalizedTime(), 0.25f, 1e-6);

    frame(0.1f);
    // Speed moves both clips; the fade itself runs on scaled time.
    EXPECT_NEAR(player->fadeWeight(), 0.25f, 1e-5);
    EXPECT_NEAR(player->fadingFromNormalizedTime(), 0.7f, 1e-5);
    EXPECT_NEAR(player->fadingFromClipTime(), 0.7f, 1e-5);
    EXPECT_NEAR(player->normalizedTime(), 0.35f, 1e-5);
    Time::setTimeScale(0.5f);
    frame(0.2f);
    EXPECT_NEAR(player->fadeWeight(), 0.5f, 1e-5);
    Time::setTimeScale(1.0f);
    frame(0.1f);
    EXPECT_TRUE(player->isFading());
    frame(0.1f);  // 0.4 s in: the fade ends on this frame
    EXPECT_FALSE(player->isFading());
    EXPECT_EQ(player->fadingFromClipName(), "");
    EXPECT_FLOAT_EQ(player->fadeWeight(), 1.0f);
    EXPECT_FLOAT_EQ(player->fadeLength(), 0.0f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->normalizedTime(), 0.65f, 1e-5);

    // A fade of 0 or less, or not finite, plays at once.
    for (float len : {0.0f, -1.0f, kNaN, kInf}) {
        ASSERT_TRUE(player->crossFade("run", len, WrapMode::Loop));
        EXPECT_FALSE(player->isFading()) << len;
        EXPECT_EQ(player->fadingFromClipName(), "");
    }
    // A missing clip leaves the play as it was.
    EXPECT_FALSE(player->crossFade("fly", 0.2f));
    EXPECT_EQ(player->playingClipName(), "run");
    EXPECT_FALSE(player->isFading());
}

TEST_F(GpuSkinningTest, FadesInterruptedOrEndedEarlyKeepOneOutgoingClip) {
    ASSERT_TRUE(player->init());
    ASSERT_TRUE(player->play("run", WrapMode::Loop));
    frames(2, 0.1f);
    // A cross-fade during a fade: the clip fading in becomes the outgoing one, at its time.
    ASSERT_TRUE(player->crossFade("idle", 0.5f, WrapMode::Loop));
    frames(2, 0.1f);
    ASSERT_TRUE(player->crossFade("attack", 0.5f, WrapMode::ClampForever));
    EXPECT_EQ(player->fadingFromClipName(), "idle");
    EXPECT_NEAR(player->fadingFromNormalizedTime(), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(player->fadeWeight(), 0.0f);
    // A play drops the fade.
    ASSERT_TRUE(player->play("run"));
    EXPECT_FALSE(player->isFading());
    EXPECT_EQ(player->fadingFromClipName(), "");

    // A cross-fade to the clip playing restarts it from the start point, fading from where it was.
    frames(3, 0.1f);
    ASSERT_TRUE(player->crossFade("run", 0.2f, WrapMode::Loop));
    EXPECT_EQ(player->fadingFromClipName(), "run");
    EXPECT_NEAR(player->fadingFromNormalizedTime(), 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.0f);

    // A once clip that ends while fading in ends the fade with it.
    ASSERT_TRUE(player->crossFade("attack", 2.0f, WrapMode::Once));
    frames(5, 0.1f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isFading());
    EXPECT_EQ(player->fadingFromClipName(), "");
    EXPECT_FLOAT_EQ(player->normalizedTime(), 1.0f);
    // ...and a cross-fade from an ended once clip fades from its held end frame.
    ASSERT_TRUE(player->crossFade("idle", 0.2f, WrapMode::Loop));
    EXPECT_TRUE(player->isFading());
    EXPECT_EQ(player->fadingFromClipName(), "attack");
    frame(0.1f);
    EXPECT_FLOAT_EQ(player->fadingFromClipTime(), 0.5f);
}

TEST_F(GpuSkinningTest, DisabledInactiveDestroyedAndCopiedPlayers) {
    ASSERT_TRUE(player->init());
    ASSERT_TRUE(player->play("idle", WrapMode::Loop));
    frame(0.2f);
    ASSERT_NEAR(player->normalizedTime(), 0.1f, 1e-6);

    player->setEnabled(false);
    frame(0.2f);
    EXPECT_NEAR(player->normalizedTime(), 0.1f, 1e-6);
    player->setEnabled(true);
    model->setActive(false);
    frame(0.2f);
    EXPECT_NEAR(player->normalizedTime(), 0.1f, 1e-6);
    model->setActive(true);
    frame(0.2f);
    EXPECT_NEAR(player->normalizedTime(), 0.2f, 1e-6);

    // A copy shares the table, takes the play state as it stands and then moves on its own.
    SceneObject* copy = SceneObject::copy(model);
    auto* twin = copy->get<GpuSkinningPlayer>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->animation(), table.get());
    EXPECT_TRUE(twin->initialised());
    EXPECT_EQ(twin->playingClipName(), "idle");
    EXPECT_NEAR(twin->normalizedTime(), 0.2f, 1e-6);
    twin->setSpeed(3.0f);
    frame(0.2f);
    EXPECT_NEAR(player->normalizedTime(), 0.3f, 1e-6);
    EXPECT_NEAR(twin->normalizedTime(), 0.5f, 1e-6);

    // A player destroyed during the frame leaves the others moving.
    Object::destroyImmediate(model);
    frame(0.2f);
    EXPECT_NEAR(twin->normalizedTime(), 0.8f, 1e-6);

    // After an engine reset a new player is run by the animation phase again.
    Engine::reset();
    auto fresh = std::make_unique<GpuSkinningAnimation>("fresh");
    fresh->addClip({"walk", 1.0f, 30.0f, WrapMode::Loop});
    auto* again = SceneObject::create("again")->add<GpuSkinningPlayer>();
    again->setAnimation(fresh.get());
    ASSERT_TRUE(again->init());
    ASSERT_TRUE(again->play("walk"));
    frame(0.25f);
    EXPECT_NEAR(again->normalizedTime(), 0.25f, 1e-6);
}

TEST_F(GpuSkinningTest, ChangingOrLosingTheTable) {
    ASSERT_TRUE(player->init());
    ASSERT_TRUE(player->crossFade("run", 0.2f, WrapMode::Loop));
    frame(0.1f);

    // Another table stops the play; the player stays prepared.
    GpuSkinningAnimation other("other");
    other.addClip({"walk", 1.0f, 30.0f, WrapMode::Loop});
    player->setAnimation(&other);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->playingClipName(), "");
    EXPECT_TRUE(player->initialised());
    EXPECT_FALSE(player->hasAction("run"));
    ASSERT_TRUE(player->play("walk", WrapMode::Loop));

    // A table destroyed mid-play: the clip playing runs on its copied timing, queries answer none.
    table.reset();
    player->setAnimation(nullptr);
    EXPECT_FALSE(player->initialised());
    auto doomed = std::make_unique<GpuSkinningAnimation>("doomed");
    doomed->addClip({"spin", 1.0f, 30.0f, WrapMode::Loop});
    player->setAnimation(doomed.get());
    ASSERT_TRUE(player->init());
    ASSERT_TRUE(player->play("spin"));
    doomed.reset();
    EXPECT_FALSE(player->hasAction("spin"));
    EXPECT_TRUE(player->clips().empty());
    frame(0.5f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->normalizedTime(), 0.5f, 1e-6);
    EXPECT_FALSE(player->play("spin"));
}

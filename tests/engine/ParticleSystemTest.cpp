// Particle systems follow duration, loop, start delay and simulation speed over frames, count
// what they emit, and keep their module values; curves and gradients evaluate by their rules.
#include <cmath>
#include <limits>

#include "engine/FrameLoop.h"
#include "engine/Gradient.h"
#include "engine/ParticleCurve.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneObject.h"
#include "tests/engine/EngineFixture.h"

namespace {

class ParticleSystemTest : public EngineTest {
protected:
    // A stopped system that does not play on its own, emitting nothing unless told.
    static ParticleSystem* Quiet(float duration, bool loop) {
        SceneObject* o = SceneObject::create("fx");
        o->setActive(false);
        auto* ps = o->add<ParticleSystem>();
        ps->main().playOnAwake = false;
        ps->main().setDuration(duration);
        ps->main().loop = loop;
        ps->emission().rateOverTime = 0.0f;
        o->setActive(true);
        return ps;
    }
    // Frames of 0.1 s until the time passed reaches seconds (within a frame).
    static void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 10.0f)); ++i) FrameLoop::step(0.1f);
    }
};

TEST_F(ParticleSystemTest, PlayingFollowsDurationLoopDelayAndSpeed) {
    struct Case {
        const char* what;
        float duration;
        bool loop;
        float delay;
        float speed;
        float stillPlayingAt;
        float stoppedBy;
    };
    const Case cases[] = {
        {"one-shot", 1.0f, false, 0.0f, 1.0f, 0.9f, 1.1f},
        {"with a start delay", 1.0f, false, 0.5f, 1.0f, 1.4f, 1.6f},
        {"at double speed", 1.0f, false, 0.0f, 2.0f, 0.4f, 0.6f},
        {"delayed at half speed", 1.0f, false, 0.5f, 0.5f, 2.9f, 3.1f},
        {"looping", 1.0f, true, 0.0f, 1.0f, 5.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem* ps = Quiet(c.duration, c.loop);
        ps->main().startDelay = c.delay;
        ps->main().setSimulationSpeed(c.speed);
        EXPECT_TRUE(ps->isStopped());
        ps->play();
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->isEmitting(), c.delay == 0.0f);
        Run(c.stillPlayingAt);
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_TRUE(ps->isEmitting());
        if (c.stoppedBy > 0) {
            Run(c.stoppedBy - c.stillPlayingAt);
            EXPECT_TRUE(ps->isStopped());
            EXPECT_FALSE(ps->isEmitting());
        } else {
            EXPECT_LT(ps->time(), c.duration);  // in its sixth cycle
        }
        Object::destroyImmediate(ps->sceneObject());
    }
}

TEST_F(ParticleSystemTest, EmissionCountsRateBurstsAndTheMaximum) {
    // The importer's slow emitter: one particle every 0.05 s from a burst repeating without end.
    ParticleSystem* slow = Quiet(100, true);
    ParticleBurst every;
    every.count = 1.0f;
    every.cycleCount = 0;
    every.repeatInterval = 0.05f;
    every.time = 0.01f;  // keeps the fires off the frame boundaries
    slow->emission().bursts = {every};
    slow->main().startLifetime = 10.0f;
    // A squirt: one burst of 20 at time 0, no loop, lifetime 2.
    ParticleSystem* squirt = Quiet(100, false);
    ParticleBurst once;
    once.count = 20.0f;
    squirt->emission().bursts = {once};
    squirt->main().startLifetime = 2.0f;
    squirt->main().setMaxParticles(20);
    // A continuous rate of 30 per second, capped at 25 alive.
    ParticleSystem* steady = Quiet(100, true);
    steady->emission().rateOverTime = 30.0f;
    steady->main().startLifetime = 100.0f;
    steady->main().setMaxParticles(25);
    for (ParticleSystem* ps : {slow, squirt, steady}) ps->play();

    Run(0.5f);
    EXPECT_EQ(slow->particleCount(), 10);
    EXPECT_EQ(squirt->particleCount(), 20);
    EXPECT_EQ(steady->particleCount(), 15);
    Run(0.5f);
    EXPECT_EQ(slow->particleCount(), 20);
    EXPECT_EQ(squirt->particleCount(), 20);  // the burst fires once
    EXPECT_EQ(steady->particleCount(), 25);  // capped
    Run(1.2f);
    EXPECT_EQ(squirt->particleCount(), 0);  // lived 2 s
    EXPECT_TRUE(squirt->isPlaying());       // a one-shot plays on to its duration
    EXPECT_EQ(slow->particleCount(), 44);

    // Emission switched off: nothing more, the live ones stay.
    slow->emission().enabled = false;
    Run(1.0f);
    EXPECT_EQ(slow->particleCount(), 44);
}

TEST_F(ParticleSystemTest, StopPauseClearEmitAndSimulate) {
    ParticleSystem* ps = Quiet(10, false);
    ps->emission().rateOverTime = 10.0f;
    ps->main().startLifetime = 1.0f;
    ps->play();
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped());
    Run(2.0f);  // paused: nothing ages, nothing is emitted
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);
    ps->play();  // resumes where it was
    Run(0.2f);
    EXPECT_NEAR(ps->time(), 0.7f, 1e-4f);
    ps->stop();
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(ps->isAlive());  // the particles die on
    Run(1.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
    ps->emit(3);  // emits whatever the state
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_TRUE(ps->isStopped());
    ps->stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->play();  // a new run from the start
    EXPECT_EQ(ps->time(), 0.0f);

    // Simulate runs at once and leaves the system paused.
    ps->main().loop = true;
    ps->main().setDuration(1);
    ps->simulate(2.5f);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);
    EXPECT_NEAR(ps->particleCount(), 10, 1);  // only about the last second's particles live
    ps->simulate(0.25f, false);
    EXPECT_NEAR(ps->time(), 0.75f, 1e-4f);
    // Even a huge time runs in a bounded number of steps.
    ps->simulate(1e9f);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_LE(ps->particleCount(), 11);
    ps->main().loop = false;
    ps->simulate(5.0f);  // a one-shot run that ended
    EXPECT_TRUE(ps->isStopped());
    ps->simulate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(log.contains(LogType::Error, "simulate"));
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndCopiesStartFromTheirSettings) {
    SceneObject* o = SceneObject::create("fx");
    auto* ps = o->add<ParticleSystem>();  // plays on awake by default
    EXPECT_TRUE(ps->isPlaying());
    ps->main().playOnAwake = false;
    ps->stop();
    o->setActive(false);
    o->setActive(true);
    EXPECT_TRUE(ps->isStopped());
    ps->main().playOnAwake = true;
    ps->emit(4);
    o->setActive(false);
    SceneObject* copy = SceneObject::copy(o);  // inactive template: not yet awake
    auto* cps = copy->get<ParticleSystem>();
    EXPECT_TRUE(cps->isStopped());
    EXPECT_EQ(cps->particleCount(), 0);  // particles are not copied
    copy->setActive(true);
    EXPECT_TRUE(cps->isPlaying());
}

TEST_F(ParticleSystemTest, ModuleSettersRefuseWhatTheTimingCannotUse) {
    ParticleMainModule m;
    m.setDuration(0);
    EXPECT_EQ(m.duration(), 0.05f);  // clamped
    m.setDuration(std::nanf(""));
    m.setSimulationSpeed(-1);
    m.setSimulationSpeed(std::numeric_limits<float>::infinity());
    m.setMaxParticles(-5);
    EXPECT_EQ(m.duration(), 0.05f);
    EXPECT_EQ(m.simulationSpeed(), 1.0f);
    EXPECT_EQ(m.maxParticles(), 1000);
    EXPECT_EQ(log.count(LogType::Error), 4u);
    m.startDelay = 0.75f;
    EXPECT_EQ(m.startDelayMultiplier(), 0.75f);
    m.setStartDelayMultiplier(0.0f);
    EXPECT_EQ(m.startDelay.evaluate(), 0.0f);
}

TEST_F(ParticleSystemTest, CurvesAndGradientsEvaluateByTheirRules) {
    const ParticleCurve two = ParticleCurve::twoConstants(2, 4);
    EXPECT_EQ(two.evaluate(0, 0.5f), 3.0f);
    EXPECT_EQ(two.maxValue(), 4.0f);
    EXPECT_EQ(two.multiplier(), 4.0f);
    // Out of order keys are sorted; flat outside the keys; scaled by the multiplier.
    const ParticleCurve c = ParticleCurve::curve({{1, 0.5f}, {0, 1}, {0.25f, 2}}, 2);
    EXPECT_EQ(c.keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate(-1), 2.0f);
    EXPECT_FLOAT_EQ(c.evaluate(0.125f), 3.0f);
    EXPECT_FLOAT_EQ(c.evaluate(0.625f), 2.5f);
    EXPECT_FLOAT_EQ(c.evaluate(2), 1.0f);
    EXPECT_FLOAT_EQ(c.maxValue(), 4.0f);
    EXPECT_EQ(ParticleCurve::curve({}).evaluate(0.5f), 0.0f);
    EXPECT_EQ(ParticleCurve::curve({{0, std::nanf("")}, {1, 1}}).keys().size(), 1u);

    // The importer's gradient: three colour and three alpha keys.
    Gradient g;
    ASSERT_TRUE(g.setKeys({{Color(1, 0, 0), 0}, {Color(0, 1, 0), 0.4f}, {Color(0, 0, 1), 1}},
                          {{0, 0}, {1, 0.4f}, {0.5f, 1}}));
    EXPECT_EQ(g.evaluate(0), Color(1, 0, 0, 0));
    EXPECT_EQ(g.evaluate(0.2f), Color(0.5f, 0.5f, 0, 0.5f));
    EXPECT_EQ(g.evaluate(0.7f), Color(0, 0.5f, 0.5f, 0.75f));
    EXPECT_EQ(g.evaluate(1.5f), Color(0, 0, 1, 0.5f));
    g.setMode(GradientMode::Fixed);
    EXPECT_EQ(g.evaluate(0.7f), Color(0, 1, 0, 1));
    EXPECT_FALSE(g.setKeys(std::vector<GradientColorKey>(9), {}));
    EXPECT_EQ(g.colorKeys().size(), 3u);
    EXPECT_EQ(Gradient().evaluate(0.5f), Color::white());
}

}  // namespace

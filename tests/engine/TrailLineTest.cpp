// Trails sample their object's path while emitting and forget samples older than their time;
// lines hold the points they are given.
#include <cmath>

#include "engine/FrameLoop.h"
#include "engine/LineRenderer.h"
#include "engine/SceneObject.h"
#include "engine/TrailRenderer.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

class TrailLineTest : public EngineTest {};

TEST_F(TrailLineTest, ATrailSamplesItsPathAndAgesSamplesOut) {
    SceneObject* o = SceneObject::create("sword");
    auto* trail = o->add<TrailRenderer>();
    trail->setTime(0.25f);
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 3; ++i) {
        o->transform()->setPosition({static_cast<float>(i), 0, 0});
        FrameLoop::step(0.1f);
    }
    ASSERT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->getPosition(0), Vector3(0, 0, 0));
    EXPECT_EQ(trail->getPosition(2), Vector3(2, 0, 0));
    EXPECT_EQ(trail->getPosition(3), Vector3::zero());
    // Closer than the minimum distance: no new sample.
    o->transform()->setPosition({2.2f, 0, 0});
    FrameLoop::step(0.1f);
    EXPECT_EQ(trail->positionCount(), 2);  // the first sample is 0.3 s old
    EXPECT_EQ(trail->getPosition(1), Vector3(2, 0, 0));
    // Not emitting: the samples age out, none is added.
    trail->setEmitting(false);
    o->transform()->setPosition({5, 0, 0});
    FrameLoop::step(0.1f);
    FrameLoop::step(0.1f);
    FrameLoop::step(0.1f);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->setEmitting(true);
    FrameLoop::step(0.1f);
    EXPECT_EQ(trail->positionCount(), 1);
    trail->clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->setTime(std::nanf(""));
    trail->setTime(-1);
    EXPECT_EQ(trail->time(), 0.25f);
    EXPECT_EQ(log.count(LogType::Error), 2u);
    // A copy keeps the settings, not the samples.
    FrameLoop::step(0.1f);
    SceneObject* copy = SceneObject::copy(o);
    EXPECT_EQ(copy->get<TrailRenderer>()->time(), 0.25f);
    EXPECT_EQ(copy->get<TrailRenderer>()->positionCount(), 0);
}

TEST_F(TrailLineTest, AnAutodestructTrailGoesWhenItsLastSampleDoes) {
    SceneObject* o = SceneObject::create("spark");
    auto* trail = o->add<TrailRenderer>();
    trail->setTime(0.15f);
    trail->autodestruct = true;
    FrameLoop::step(0.1f);
    trail->setEmitting(false);
    WeakRef<SceneObject> ref(o);
    FrameLoop::step(0.1f);
    EXPECT_TRUE(ref);
    FrameLoop::step(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(TrailLineTest, ALineHoldsItsPointsAndRefusesIndicesOutside) {
    SceneObject* o = SceneObject::create("beam");
    o->transform()->setPosition({1, 0, 0});
    auto* line = o->add<LineRenderer>();
    // The tether rule: ends 10 apart in segments of 3 give points at 0, 3, 6, 9 and the end.
    line->setPositionCount(5);
    for (int i = 0; i < 4; ++i) line->setPosition(i, {3.0f * i, 0, 0});
    line->setPosition(4, {10, 0, 0});
    ASSERT_EQ(line->positionCount(), 5);
    EXPECT_EQ(line->getPosition(3), Vector3(9, 0, 0));
    line->setPosition(5, {1, 1, 1});
    line->setPosition(-1, {1, 1, 1});
    EXPECT_EQ(line->getPosition(7), Vector3::zero());
    line->setPositionCount(-2);
    EXPECT_EQ(line->positionCount(), 5);
    EXPECT_EQ(log.count(LogType::Error), 4u);
    // World points seen from the object, which stands at x = 1.
    EXPECT_EQ(line->localBounds().min(), Vector3(-1, 0, 0));
    EXPECT_EQ(line->localBounds().max(), Vector3(9, 0, 0));
    line->useWorldSpace = false;
    EXPECT_EQ(line->bounds().max(), Vector3(11, 0, 0));
    line->setPositionCount(2);  // cuts the end
    EXPECT_EQ(line->getPosition(1), Vector3(3, 0, 0));
    line->setPositions({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    EXPECT_EQ(line->positionCount(), 3);
}

}  // namespace

// The line effect: equal segments between its two ends on every fixed step, on a line renderer
// built by hand and on one copied from a packed template.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/EffectsComponentTypes.h"
#include "effects/LineEffect.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/LineRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "tests/fixtures/PackedSource.h"

namespace fs = std::filesystem;

namespace {

class LineEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        beam = SceneObject::create("Beam");
        start = SceneObject::create("Start", beam->transform());
        end = SceneObject::create("End", beam->transform());
        line = beam->add<LineRenderer>();
        line->startWidth = 0.4f;
        line->endWidth = 0.1f;
        effect = beam->add<LineEffect>();
        effect->startTrans = WeakRef<Transform>(start->transform());
        effect->endTrans = WeakRef<Transform>(end->transform());
        effect->lineRenderer = WeakRef<LineRenderer>(line);
        Frame();  // components start after the frame's fixed steps: from the next frame on they step
        line->setPositionCount(0);
    }
    void TearDown() override { Engine::reset(); }
    // One frame with exactly one fixed step.
    static void Frame() { FrameLoop::step(0.02f); }
    std::vector<float> XsOfPoints() const {
        std::vector<float> xs;
        for (const Vector3& p : line->positions()) xs.push_back(p.x);
        return xs;
    }

    SceneObject* beam = nullptr;
    SceneObject* start = nullptr;
    SceneObject* end = nullptr;
    LineRenderer* line = nullptr;
    LineEffect* effect = nullptr;
};

TEST_F(LineEffectTest, SegmentsOfTheLengthWithTheLastPointOnTheEnd) {
    struct Case {
        float from, to, length;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {0, 10, 3, {0, 3, 6, 9, 10}},  // a shorter last segment
        {0, 9, 3, {0, 3, 6, 9}},       // ends exactly on a segment
        {2, 7, 0, {2, 7}},             // no segment length: one segment
        {2, 7, -1, {2, 7}},
        {5, 5, 3, {5}},           // ends in one place: the end alone
        {4, -4, 5, {4, -1, -4}},  // toward -x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to) + " length " +
                     std::to_string(c.length));
        effect->lineLength = c.length;
        effect->SetPosition({c.from, 1, 0}, {c.to, 1, 0});
        Frame();
        EXPECT_EQ(XsOfPoints(), c.xs);
        for (const Vector3& p : line->positions()) EXPECT_EQ(p.y, 1);
    }
}

TEST_F(LineEffectTest, EveryFixedStepFollowsTheEndsAndKeepsTheWidths) {
    effect->lineLength = 2;
    effect->SetPosition({0, 0, 0}, {0, 0, 4});
    Frame();
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_TRUE((line->getPosition(1) == Vector3{0, 0, 2}));
    // The ends moved by their parent: the next step follows without a SetPosition.
    beam->transform()->setPosition({10, 0, 0});
    Frame();
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_TRUE((line->getPosition(0) == Vector3{10, 0, 0}));
    EXPECT_TRUE((line->getPosition(2) == Vector3{10, 0, 4}));
    // Longer: more points; shorter again: fewer.
    effect->SetPosition({10, 0, 0}, {10, 0, 7});
    Frame();
    EXPECT_EQ(line->positionCount(), 5);
    effect->SetPosition({10, 0, 0}, {10, 0, 1});
    Frame();
    EXPECT_EQ(line->positionCount(), 2);
    // A frame too short for a fixed step leaves the points as they are.
    effect->SetPosition({10, 0, 0}, {10, 0, 9});
    FrameLoop::step(0.001f);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->startWidth, 0.4f);
    EXPECT_EQ(line->endWidth, 0.1f);
}

TEST_F(LineEffectTest, AMissingEndOrRendererLeavesTheLineAlone) {
    effect->lineLength = 1;
    effect->SetPosition({0, 0, 0}, {3, 0, 0});
    Frame();
    ASSERT_EQ(line->positionCount(), 4);
    Object::destroyImmediate(end);
    effect->SetPosition({0, 0, 0}, {8, 0, 0});  // the start still moves
    Frame();
    EXPECT_EQ(line->positionCount(), 4);
    EXPECT_TRUE((start->transform()->position() == Vector3{0, 0, 0}));
    effect->lineRenderer = {};
    Frame();  // nothing to draw on
}

TEST(LineEffectTemplateTest, ACopiedTemplateDrawsBetweenItsOwnEnds) {
    Engine::reset();
    EffectsComponentTypes::Register();
    PackedSource src("line_effect");
    src.OneBundle("fx", "GameResources/fx/");
    src.Write("GameResources/fx/tether.prefab", R"({
      "name": "Tether",
      "components": [
        {"type": "LineEffect", "startTrans": {"ref": "A"}, "endTrans": {"ref": "B"},
         "lineRenderer": {"ref": "Line"}, "lineLength": 1.5}],
      "children": [{"name": "A"}, {"name": "B", "position": [0, 0, 3]},
                   {"name": "Line", "components": [{"type": "LineRenderer", "startWidth": 0.5, "endWidth": 0.25}]}]
    })");
    SceneObject* tpl = src.Template("fx", "GameResources/fx/tether.prefab");
    ASSERT_NE(tpl, nullptr);
    SceneObject* copy = SceneObject::copy(tpl);
    auto* fx = copy->get<LineEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->lineLength, 1.5f);
    EXPECT_EQ(fx->startTrans.get(), copy->transform()->childByName("A"));
    SceneObject* lineObj = copy->transform()->childByName("Line")->sceneObject();
    EXPECT_EQ(fx->lineRenderer.get(), lineObj->get<LineRenderer>());
    FrameLoop::step(0.02f);  // the copy's components start
    FrameLoop::step(0.02f);
    auto* lr = lineObj->get<LineRenderer>();
    ASSERT_EQ(lr->positionCount(), 3);  // 0, 1.5, 3
    EXPECT_TRUE((lr->getPosition(1) == Vector3{0, 0, 1.5f}));
    EXPECT_EQ(lr->startWidth, 0.5f);
    EXPECT_EQ(tpl->transform()->childByName("Line")->sceneObject()->get<LineRenderer>()->positionCount(),
              0);  // the template stays as it was
    src.bundle.reset();
    AssetBundle::unloadAll();
    Engine::reset();
}

}  // namespace

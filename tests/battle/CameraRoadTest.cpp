// Camera roads: Bezier evaluation, building a road from waypoint objects and the preview that
// steps the main camera along it.
#include <gtest/gtest.h>

#include "battle/CameraRoadBezierDrawLine.h"
#include "engine/Camera.h"
#include "engine/ComponentTypes.h"
#include "engine/DebugLines.h"
#include "engine/FrameLoop.h"
#include "tests/battle/CameraTestKit.h"

namespace {

using Saroq::BezierDataConfig;
using Saroq::BezierDrawLine;

class CameraRoadTest : public CameraFixture {};

TEST_F(CameraRoadTest, BezierLevelsAgreeWithTheClosedForms) {
    const Vector3 p0(0, 0, 0), p1(4, 8, 0), p2(8, 0, 4), p3(2, 2, 2);
    EXPECT_TRUE(Near(BezierDrawLine::MyBezier(0.25f, {p0, p1}), p0 * 0.75f + p1 * 0.25f));
    EXPECT_TRUE(Near(BezierDrawLine::MyBezier(0.5f, {p0, p1, p2}), p0 * 0.25f + p1 * 0.5f + p2 * 0.25f));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const float u = 1 - t;
        // The cubic weights written out; at t = 0.3 they are 0.343, 0.441, 0.189 and 0.027. The
        // values 0 and 1 check that the curve starts on p0 and ends on p3.
        const Vector3 cubic =
            p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        EXPECT_TRUE(Near(BezierDrawLine::Bezier(p0, p1, p2, p3, t), cubic)) << t;
        EXPECT_TRUE(Near(BezierDrawLine::MyBezier(t, {p0, p1, p2, p3}), cubic)) << t;
        EXPECT_TRUE(Near(BezierDrawLine::Bezier(p0, p1, p2, t), BezierDrawLine::MyBezier(t, {p0, p1, p2})));
    }
    // A single point is its own curve, whatever t is.
    EXPECT_TRUE(Near(BezierDrawLine::MyBezier(0.7f, {p2}), p2));
    EXPECT_TRUE(Near(BezierDrawLine::MyBezier(0.7f, {}), Vector3()));
    // The empty list yields the zero vector and logs an error. A count of exactly one also shows
    // that the calls before it logged none.
    EXPECT_EQ(capture->count(LogType::Error), 1);

    // The point-list form draws one line per pair at every level: 3 + 2 + 1 for four points.
    const Vector3 drawn = BezierDrawLine::Bezier(0.3f, std::vector<Vector3>{p0, p1, p2, p3});
    EXPECT_TRUE(Near(drawn, BezierDrawLine::MyBezier(0.3f, {p0, p1, p2, p3})));
    // The count covers the whole test, so it also requires that the evaluations above draw
    // nothing.
    EXPECT_EQ(DebugLines::live().size(), 6u);
}

TEST_F(CameraRoadTest, SettingARoadTwiceKeepsOnlyTheSecondList) {
    BezierDataConfig cfg;
    cfg.SetBlueRoadList({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, true);
    cfg.SetBlueRoadList({{9, 9, 9}}, true);
    // One point and not four: the second call replaces the list. The flag true selects the road to
    // the other side, so the road to the own side stays empty.
    ASSERT_EQ(cfg.data.wayPoint_Blue2Red.size(), 1u);
    EXPECT_TRUE(Near(cfg.data.wayPoint_Blue2Red[0], {9, 9, 9}));
    EXPECT_TRUE(cfg.data.wayPoint_Blue2Blue.empty());
    cfg.SetRedRoadList({{5, 5, 5}}, true);
    EXPECT_EQ(cfg.data.wayPoint_Red2Blue.size(), 1u);
    EXPECT_TRUE(cfg.data.wayPoint_Red2Red.empty());
}

class BezierDrawLineTest : public CameraFixture {
protected:
    // This object is the parent of the points and also the one that carries the BezierDrawLine.
    // Build must run before Line, which adds the component to it.
    SceneObject* pointsObj = nullptr;
    SceneObject* target = nullptr;
    Camera* cam = nullptr;

    // Four waypoints and four shake points under `name`; a main camera; the road config asset.
    void Build(const std::string& name) {
        // The configuration source has to be written before Pack, which puts it in the bundle that
        // StartUp then makes available.
        Roads(BezierDataConfig());
        Pack();
        StartUp();
        pointsObj = SceneObject::create(name);
        // Kept inactive so that Line can fill in the component's fields before it comes alive.
        pointsObj->setActive(false);
        for (int i = 0; i < 8; ++i) {
            SceneObject* c = SceneObject::create("p" + std::to_string(i), pointsObj->transform());
            // Waypoints 0 to 3 lie on z = 0 and shake points 4 to 7 on z = 54 to 57, so a point
            // from the wrong group is easy to tell.
            c->transform()->setPosition({float(i * 10), 5, float(i < 4 ? 0 : 50 + i)});
        }
        SceneObject* camObj = SceneObject::create("Main Camera");
        cam = camObj->add<Camera>();
        cam->setMain(true);
        // The yaw of 90 is neither of the values the roads set (180 and 0), so the tests can see
        // it change while the pitch of 30 must survive.
        camObj->transform()->setLocalEulerAngles({30, 90, 0});
        target = SceneObject::create("target");
        target->transform()->setPosition({100, 0, -100});
    }
    // The last shakePoints children become shake points and those before them waypoints: 4 splits
    // the eight evenly, 8 leaves no waypoint.
    BezierDrawLine* Line(int shakePoints) {
        auto* line = pointsObj->add<BezierDrawLine>();
        line->points = pointsObj->transform();
        line->shakePointNum = shakePoints;
        pointsObj->setActive(true);  // created now: the configuration is requested
        return line;
    }
};

TEST_F(BezierDrawLineTest, RoadHasTheSamplesThenTheShakePointsAndThePreviewTurnsOnlyOnTheCurve) {
    Build("blueRoad");
    BezierDrawLine* line = Line(4);
    // The road configuration arrives over several frames, and the preview starts only once the
    // road is built.
    ASSERT_TRUE(FramesUntil([&] { return line->isMove; }));
    EXPECT_TRUE(line->hasBezData);
    ASSERT_EQ(line->wayPoint.size(), 4u);
    ASSERT_EQ(line->shakePoint.size(), 4u);
    // 100 samples of the curve followed by the 4 shake points, which are appended as they are.
    ASSERT_EQ(line->linePointList.size(), 104u);
    EXPECT_TRUE(Near(line->linePointList[0], {0, 5, 0}));
    EXPECT_FALSE(Near(line->linePointList[99], {30, 5, 0})) << "the last waypoint is never sampled";
    EXPECT_TRUE(Near(line->linePointList[100], {40, 5, 54}));
    EXPECT_NEAR(cam->transform()->localEulerAngles().y, 180, 1e-3f);
    EXPECT_NEAR(cam->transform()->localEulerAngles().x, 30, 1e-3f);

    line->targetTransform = target->transform();
    // The preview may already have advanced while the test waited, so it is rewound: the next
    // frame shows point 1.
    line->_curTimer = 0;
    line->lineItem = 1;
    Transform* ct = cam->transform();
    for (int item = 1; item < 104; ++item) {
        // A rotation the preview would not produce is set before each frame. If it is still there
        // afterwards, the preview did not turn the camera: it turns for items 1 to 99 and leaves
        // the rotation alone for the shake points 100 to 103.
        const Quaternion odd = Quaternion::euler(1, 2, 3);
        ct->setRotation(odd);
        FrameLoop::step(0.02f);
        EXPECT_TRUE(Near(ct->localPosition(), line->linePointList[item])) << item;
        EXPECT_EQ(!(ct->rotation() == odd), item < 100) << item;
    }
    // At the end it waits timeRestart seconds, then shows point 2 first.
    const Vector3 last = ct->localPosition();
    // 150 frames of 0.02 s make the three seconds; the bound of 400 keeps a preview that never
    // restarts from hanging the test.
    int waited = 0;
    while (line->lineItem != 2 && waited < 400) {
        FrameLoop::step(0.02f);
        ++waited;
    }
    EXPECT_GE(waited, 150) << "about three seconds at the end";
    // Moving lineItem back to 2 does not move the camera yet; the following frame does.
    EXPECT_TRUE(Near(ct->localPosition(), last));
    FrameLoop::step(0.02f);
    EXPECT_TRUE(Near(ct->localPosition(), line->linePointList[2]));
}

TEST_F(BezierDrawLineTest, RedRoadFacesYawZeroAndNoWaypointsKeepThePreviewOff) {
    Build("redRoad");
    BezierDrawLine* line = Line(8);  // every child is a shake point
    Frames(10);
    EXPECT_NEAR(cam->transform()->localEulerAngles().y, 0, 1e-3f);
    EXPECT_TRUE(line->wayPoint.empty());
    // Without waypoints there are no curve samples, so the list holds the eight shake points
    // alone.
    EXPECT_EQ(line->linePointList.size(), 8u);
    EXPECT_FALSE(line->isMove);
}

TEST_F(BezierDrawLineTest, TemplatesCarryTheRoadBuilder) {
    BezierDrawLine::Register();
    const ComponentTypes::Factory* f = ComponentTypes::find("BezierDrawLine");
    ASSERT_NE(f, nullptr);
    SceneObject* a = SceneObject::create("points");
    SceneObject* b = SceneObject::create("look");
    TemplateContext ctx;
    // An ObjectRef property holds an index into this list: 0 resolves to a and 1 to b, and the
    // component keeps their transforms.
    ctx.objects = {a, b};
    PropertyBag bag;
    // Appends a property and returns a reference to it. Each caller uses the reference within its
    // own statement, so a later append cannot leave it dangling.
    auto prop = [&](const char* name, TemplatePropertyType type) -> TemplateProperty& {
        bag.items.emplace_back();
        bag.items.back().name = name;
        bag.items.back().type = type;
        return bag.items.back();
    };
    prop("points", TemplatePropertyType::ObjectRef).i = 0;
    prop("targetTransform", TemplatePropertyType::ObjectRef).i = 1;
    prop("shakePointNum", TemplatePropertyType::Int).i = 4;
    prop("timeRestart", TemplatePropertyType::Float).f = 1.5f;
    std::unique_ptr<Component> c = (*f)(bag, ctx);
    auto* line = dynamic_cast<BezierDrawLine*>(c.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points.get(), a->transform());
    EXPECT_EQ(line->targetTransform.get(), b->transform());
    EXPECT_EQ(line->shakePointNum, 4);
    // The bag has no pointCount, so the component's default stays.
    EXPECT_EQ(line->pointCount, 100);
    EXPECT_FLOAT_EQ(line->timeRestart, 1.5f);
    // The type table is shared by the whole process, so the entry is taken out again for the tests
    // that follow.
    ComponentTypes::remove("BezierDrawLine");
}

}  // namespace

/*
 * Checks Tool's maths and scene helpers together with small components and classes such as
 * Parabola, InstanceManager, Delay and Play, against a live but empty engine. Engine::reset runs
 * before and after each test, so objects made by one test do not show up in the next. Components
 * are driven either by FrameLoop::step, which starts them and advances time, or by calling their
 * frame method directly. The pointer tests build a canvas with an image and an EventSystem, then
 * ask Tool what lies under a screen point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Delay.h"
#include "core/InputProgress.h"
#include "core/InstanceManager.h"
#include "core/LockTransformLocalPosition.h"
#include "core/Parabola.h"
#include "core/Play.h"
#include "core/Tool.h"
#include "engine/Canvas.h"
#include "engine/DebugLines.h"
#include "engine/DevicePaths.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Image.h"
#include "engine/Layers.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"

namespace {

class ToolSceneTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(ToolSceneTest, RotationsAndAngles) {
    ExpectNear(Tool::Rotate(Vector3{1, 0, 0}, Vector3{0, 1, 0}, 90), Vector3{0, 0, -1});
    // The point is turned about (1, 1): its offset (1, 0) becomes (0, 1), giving (1, 2).
    Vector2 r = Tool::Rotate(Vector2{2, 1}, Vector2{1, 1}, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(r.x, 1, 1e-5);
    EXPECT_NEAR(r.y, 2, 1e-5);
    EXPECT_NEAR(Tool::Angle(Vector2{1, 0}, Vector2{0, 1}), -90, 1e-3);    // +90 counter-clockwise
    EXPECT_NEAR(Tool::Angle(Vector2{1, 0}, Vector2{0, -1}), -270, 1e-3);  // -90 gets 360 added
    EXPECT_NEAR(Tool::Angle(Vector2{1, 0}, Vector2{1, 0}), 0, 1e-3);

    // The axis-angle matrix with the row-vector product rotates a point about the axis.
    Matrix4x4 m;
    // The angle is in radians here, while the Vector3 form of Rotate above takes degrees.
    Tool::kmMat4RotationAxisAngle(m, Vector3{0, 0, 1}, static_cast<float>(M_PI / 2));
    ExpectNear(Tool::VxM(Vector3{1, 0, 0}, m), Vector3{0, 1, 0});
    EXPECT_FLOAT_EQ(m(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(m(0, 3), 0.0f);
    m(3, 0) = 5;  // translation lives in row 3
    ExpectNear(Tool::VxM(Vector3{0, 0, 0}, m), Vector3{5, 0, 0});
}

TEST_F(ToolSceneTest, TransformHelpers) {
    SceneObject* root = SceneObject::create("root");
    root->transform()->setLocalScale(Vector3{2, 2, 2});
    SceneObject* mid = SceneObject::create("mid", root->transform());
    mid->transform()->setLocalScale(Vector3{1, 3, 1});
    SceneObject* leaf = SceneObject::create("leaf", mid->transform());
    leaf->transform()->setLocalScale(Vector3{7, 7, 7});
    // Only ancestors count, not the object's own scale: 2 * 1, 2 * 3 and 2 * 1 give (2, 6, 2), and
    // a root with no parent gives ones.
    ExpectNear(Tool::GetGlobalToLocalScaleFactor(leaf->transform()), Vector3{2, 6, 2});
    ExpectNear(Tool::GetGlobalToLocalScaleFactor(root->transform()), Vector3{1, 1, 1});

    leaf->transform()->setLocalPosition(Vector3{1, 2, 3});
    leaf->transform()->setLocalRotation(Quaternion::euler(10, 20, 30));
    Tool::IdentityPosition(leaf->transform());
    ExpectNear(leaf->transform()->localPosition(), Vector3{0, 0, 0});
    EXPECT_NE(leaf->transform()->localScale(), Vector3::one());
    Tool::Identity(leaf->transform());
    ExpectNear(leaf->transform()->localScale(), Vector3{1, 1, 1});
    EXPECT_NEAR(Quaternion::angle(leaf->transform()->localRotation(), Quaternion::identity()), 0, 1e-3);
}

TEST_F(ToolSceneTest, ChangeLayerSkipsInactiveDescendants) {
    SceneObject* root = SceneObject::create("root");
    SceneObject* on = SceneObject::create("on", root->transform());
    SceneObject* off = SceneObject::create("off", root->transform());
    // Active in itself, but cut off because its parent is inactive: the walk does not go below an
    // inactive object.
    SceneObject* under = SceneObject::create("under", off->transform());
    off->setActive(false);
    Tool::ChangeLayer(root, 5);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(on->layer(), 5);
    EXPECT_EQ(off->layer(), 0);
    EXPECT_EQ(under->layer(), 0);
}

TEST_F(ToolSceneTest, DestroyChildrenAtOnce) {
    SceneObject* root = SceneObject::create("root");
    WeakRef<SceneObject> a(SceneObject::create("a", root->transform()));
    WeakRef<SceneObject> b(SceneObject::create("b", root->transform()));
    // The children must be gone when the call returns, as no flush follows; the root's own
    // destruction is checked only after flushDestroys.
    Tool::DestroyChildren(root->transform());
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(root->transform()->childCount(), 0u);
    WeakRef<SceneObject> r(root);
    Tool::DestroyGameObject(root);
    Object::flushDestroys();
    EXPECT_FALSE(r);
}

TEST_F(ToolSceneTest, AnimateTimes) {
    SceneObject* o = SceneObject::create("model");
    CVornManager* vm = o->add<CVornManager>();
    vm->SetAniSquenes({{"attack", 10, 55}, {"Attack", 0, 3}, {"odd", 0, 1}});
    // Times are in milliseconds at 30 frames a second: (55 - 10) * 1000 / 30 = 1500, and one frame
    // gives 33.3, cut to 33. Two of the names differ by case only, so the lookup must be
    // case-sensitive.
    EXPECT_EQ(Tool::GetAnimateTimes(vm, "attack"), 1500);
    EXPECT_EQ(Tool::GetAnimateTimes(vm, "Attack"), 100);
    EXPECT_EQ(Tool::GetAnimateTimes(vm, "odd"), 33);  // truncated
    EXPECT_EQ(Tool::GetAnimateTimes(vm, "run"), 0);
    EXPECT_EQ(Tool::GetAnimateTimes(nullptr, "attack"), 0);
    // The frame difference alone does not fit in an int32_t, so a plain 32-bit subtraction would
    // overflow before any clamping.
    vm->SetAniSquenes({{"far", INT32_MIN, INT32_MAX}});
    EXPECT_EQ(Tool::GetAnimateTimes(vm, "far"), INT32_MAX);  // saturates, no overflow
}

TEST_F(ToolSceneTest, ParabolaPassesThroughTop) {
    // Here 2 is the height of the curve at its middle, while Parabola3D takes a full point to pass
    // through at 0.5.
    Parabola p(Vector3{0, 0, 0}, 2, Vector3{10, 0, 0});
    ExpectNear(p.GetPoint(0.5f), Vector3{5, 2, 0});
    ExpectNear(p.GetPoint(1), Vector3{10, 0, 0});
    ExpectNear(p.GetPoint(0), Vector3{0, 0, 0});

    Vector3 start{1, 0, 2}, end{7, 0, 10}, top{4, 3, 6};
    Parabola3D q(start, end, top);
    EXPECT_TRUE(q.IsValid());
    ExpectNear(q.GetPoint(0), start);
    ExpectNear(q.GetPoint(1), end, 1e-3f);
    ExpectNear(q.GetPoint(0.5f), top, 1e-3f);
    q.Set(start, start, start);  // degenerate: no plane, no curve
    EXPECT_FALSE(q.IsValid());
}

TEST_F(ToolSceneTest, InstanceManagerReusesParkedCopies) {
    SceneObject* tmpl = SceneObject::create("bulletTmpl");
    SceneObject* pool = SceneObject::create("bulletPool");
    // Template and pool are found by object name, so both exist before the manager is used.
    InstanceManager m("bulletTmpl", "bulletPool");
    SceneObject* a = m.GetInstance();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, tmpl);
    EXPECT_TRUE(a->activeInHierarchy());
    SceneObject::create("kid", a->transform());
    // True strips the children added while in use, so the kid does not come back with the next
    // GetInstance.
    m.DelInstance(a, true);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_EQ(a->transform()->childCount(), 0u);
    EXPECT_EQ(m.GetInstance(), a);
    EXPECT_TRUE(a->activeInHierarchy());

    // A parked copy destroyed meanwhile is replaced by a new one.
    m.DelInstance(a, false);
    Object::destroyImmediate(a);
    SceneObject* b = m.GetInstance();
    // The new copy is not compared with the old pointer: that object no longer exists, and the new
    // one may lie at the same address.
    ASSERT_NE(b, nullptr);

    InstanceManager none("noSuchTemplate", "noSuchPool");
    EXPECT_EQ(none.GetInstance(), nullptr);
}

TEST_F(ToolSceneTest, LockedAxesKeepTheirCreationValues) {
    SceneObject* o = SceneObject::create("o");
    o->transform()->setLocalPosition(Vector3{1, 2, 3});
    // The position to hold is captured on add, (1, 2, 3). After the move to (9, 8, 7) only the
    // unlocked y keeps its new value.
    auto* lock = o->add<LockTransformLocalPosition>();
    lock->_lockY = false;
    o->transform()->setLocalPosition(Vector3{9, 8, 7});
    lock->onLateFrame();
    ExpectNear(o->transform()->localPosition(), Vector3{1, 8, 3});
    ExpectNear(lock->_currentLocalPosition, Vector3{1, 8, 3});
}

TEST_F(ToolSceneTest, DelayHidesThenShowsAfterItsTime) {
    SceneObject* o = SceneObject::create("delayed");
    auto* d = o->add<Delay>();
    d->delayTime = 0.5f;
    FrameLoop::step(0.1f);  // starts: hidden
    EXPECT_FALSE(o->activeInHierarchy());
    FrameLoop::step(0.2f);
    EXPECT_FALSE(o->activeInHierarchy());
    FrameLoop::step(0.3f);
    // The 0.2 s and 0.3 s frames add up to just 0.5 s, so one further frame takes the test clear
    // of the boundary.
    FrameLoop::step(0.1f);
    EXPECT_TRUE(o->activeInHierarchy());
    FrameLoop::step(1.0f);  // started once only: stays shown
    EXPECT_TRUE(o->activeInHierarchy());
}

TEST_F(ToolSceneTest, InputRecordsMarkOnlyRealChanges) {
    InputProgress in;
    // A fresh InputProgress reports a change before anything is set, whereas the fresh TouchData
    // below stays unchanged when given a finger id of 0.
    EXPECT_TRUE(in.InputChange());
    auto& m = in.mouseTouchData;
    m.setPos(Vector3{1, 2, 0});
    EXPECT_TRUE(m.IsChange());
    m.ResultChange();
    m.setPos(Vector3{1, 2, 0});
    m.setPos(Vector3{1, 2.000001f, 0});  // within the approximate equality
    EXPECT_FALSE(m.IsChange());
    m.setMouse1Down(true);
    EXPECT_TRUE(m.IsChange());
    m.ResultChange();
    // ResultChange clears the button press along with the change mark but keeps the position.
    EXPECT_FALSE(m.mouse1Down());
    EXPECT_FLOAT_EQ(m.pos().x, 1.0f);
    InputProgress::TouchData t;
    t.setFingerId(0);
    EXPECT_FALSE(t.IsChange());
    t.setTouchPhase(3);
    EXPECT_TRUE(t.IsChange());
}

TEST_F(ToolSceneTest, DevicePathForms) {
    DevicePaths::setStreaming("/data/streaming");
    // Set with a trailing slash, and streaming without one, the reverse of what the getters
    // return, so the test sees the slash both added and removed.
    DevicePaths::setPersistent("/data/persistent/");
    EXPECT_EQ(Tool::GetStreamingAssetsPath(), "/data/streaming/");
    EXPECT_EQ(Tool::GetAssertSavePath(), "/data/streaming/");
    EXPECT_EQ(Tool::GetPersistentDataPath(), "/data/persistent");
}

TEST_F(ToolSceneTest, WalkMaskViewerMarksCellsOfItsWindow) {
    auto* mask = new Texture2D("mask", 250, 250);
    const Color32 walk{255, 255, 255, 255};
    // Pixel rows run against x: row 250 - 200 - 1 = 49 stands for x 200, and row 0 for x 249. The
    // pixel column becomes the cell's z.
    mask->setPixel(170, 250 - 200 - 1, walk);  // column 170, x 200: inside the window
    mask->setPixel(100, 10, walk);             // column 100: outside
    mask->setPixel(180, 0, walk);              // x 249: outside
    SceneObject* cubeTmpl = SceneObject::create("cube");
    SceneObject* viewer = SceneObject::create("viewer");
    // Kept inactive until the mask and the cube template are set, so Play cannot start without
    // them.
    viewer->setActive(false);
    Play* play = viewer->add<Play>();
    play->walkMask = mask;
    play->cube = cubeTmpl;
    viewer->setActive(true);
    FrameLoop::step(0.02f);
    ExpectNear(viewer->transform()->localScale(), Vector3{0.8f, 1, 0.8f});
    ASSERT_EQ(viewer->transform()->childCount(), 1u);
    Transform* c = viewer->transform()->child(0);
    // The half added to x and z puts the cube at the centre of its cell.
    ExpectNear(c->localPosition(), Vector3{200.5f, 0, 170.5f});
    ExpectNear(c->localScale(), Vector3{1.4f, 1.4f, 1.5f});
    // The same flip on a 10 by 10 map: 10 - 4 - 1 = 5 becomes x, and 3 becomes y.
    Vector2 t = Play::Translate(Vector2{3, 4}, Vector2{10, 10});
    EXPECT_FLOAT_EQ(t.x, 5);
    EXPECT_FLOAT_EQ(t.y, 3);
    Object::destroyImmediate(mask);
}

// An overlay canvas with one image covering (0, 0)-(100, 100) of the screen.
SceneObject* PointerTarget(int layer) {
    SceneObject* canvas = RectTransform::createObject("ui");
    canvas->add<Canvas>();
    SceneObject* img = RectTransform::createObject("img", canvas->transform());
    auto* rt = static_cast<RectTransform*>(img->transform());
    rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
    rt->setPivot(Vector2{0, 0});
    rt->setSizeDelta(Vector2{100, 100});
    img->add<Image>();
    img->setLayer(layer);
    return img;
}

TEST_F(ToolSceneTest, PointerOverInterfaceNeedsAnEventSystem) {
    SceneObject* img = PointerTarget(0);
    EXPECT_FALSE(Tool::IsPointerOverGameObject(50, 50, -1));
    EXPECT_FALSE(Tool::IsPointerOverGameObject(Vector3{50, 50, 0}));
    EXPECT_FALSE(Tool::IsPointerOverGameObject());

    auto* events = SceneObject::create("events")->add<EventSystem>();
    EXPECT_TRUE(Tool::IsPointerOverGameObject(50, 50, -1));
    // Only x and y matter; z is ignored.
    EXPECT_TRUE(Tool::IsPointerOverGameObject(Vector3{50, 50, 7}));
    EXPECT_FALSE(Tool::IsPointerOverGameObject(Vector3{150, 50, 0}));
    EXPECT_FALSE(Tool::IsPointerOverGameObject(150, 50, -1));
    // The bare form asks about the selection, not the pointer.
    EXPECT_FALSE(Tool::IsPointerOverGameObject());
    events->setSelected(img);
    EXPECT_TRUE(Tool::IsPointerOverGameObject());
    // A disabled EventSystem counts as none, even with an object still selected.
    events->setEnabled(false);
    EXPECT_FALSE(Tool::IsPointerOverGameObject());
    EXPECT_FALSE(Tool::IsPointerOverGameObject(50, 50, -1));
}

TEST_F(ToolSceneTest, PointerOverInterfaceLayerMask) {
    // An ordinary mask counts a hit when (1 << layer) & mask is above 0 as a signed 32-bit value:
    // layer 5 with 1 << 5 gives 32, with ~(1 << 5) gives 0, and layer 31 with its own bit gives a
    // negative number.
    struct Case {
        int layer;
        int32_t mask;
        bool over;
    } cases[] = {
        {5, 1 << 5, true},
        {5, ~(1 << 5), false},
        {5, 0, false},
        {0, 1, true},
        {30, 1 << 30, true},
        // Layer 31's bit is the sign bit: never above 0, so never counted.
        {31, static_cast<int32_t>(0x80000000u), false},
        {31, 0x7FFFFFFF, false},
        {31, -2, false},
        {31, -1, true},  // -1 counts any hit
    };
    for (const Case& c : cases) {
        // Without the reset, the target of the previous case would still be on screen and could be
        // hit.
        Engine::reset();
        PointerTarget(c.layer);
        SceneObject::create("events")->add<EventSystem>();
        EXPECT_EQ(Tool::IsPointerOverGameObject(50, 50, c.mask), c.over) << c.layer << " " << c.mask;
    }

    // Any counting hit will do, not only the front-most.
    Engine::reset();
    SceneObject* back = PointerTarget(8);
    SceneObject* front = RectTransform::createObject("front", back->transform());
    // Moved to be a sibling of the back image, placed after it and so in front.
    front->transform()->setParent(back->transform()->parent(), false);
    static_cast<RectTransform*>(front->transform())->setSizeDelta(Vector2{4000, 4000});
    front->add<Image>();
    SceneObject::create("events")->add<EventSystem>();
    // Checks the setup: if the back image were hit first, the next line would prove nothing about
    // hits further behind.
    ASSERT_EQ(EventSystem::raycastAll(Vector2{50, 50}).front().object, front);
    EXPECT_TRUE(Tool::IsPointerOverGameObject(50, 50, 1 << 8));
    EXPECT_FALSE(Tool::IsPointerOverGameObject(50, 50, 1 << 9));
}

TEST_F(ToolSceneTest, ParabolaDebugDrawRecordsTwentySegments) {
    Parabola3D p(Vector3{0, 0, 0}, Vector3{10, 0, 0}, Vector3{5, 4, 0});
    FrameLoop::step(0.02f);
    p.DebugDraw(Color{1, 0, 0, 1}, 0.5f);
    std::vector<DebugLine> lines = DebugLines::live();
    ASSERT_EQ(lines.size(), 20u);
    for (size_t i = 0; i < lines.size(); ++i) {
        ExpectNear(lines[i].start, p.GetPoint(static_cast<float>(i) / 20));
        ExpectNear(lines[i].end, p.GetPoint(static_cast<float>(i + 1) / 20));
        EXPECT_EQ(lines[i].color, (Color{1, 0, 0, 1}));
        EXPECT_FLOAT_EQ(lines[i].duration, 0.5f);
    }
    ExpectNear(lines[10].start, Vector3{5, 4, 0});  // through the given point half-way
    // 20 frames of 0.02 s make 0.4 s, within the 0.5 s duration; six more make 0.52 s and the
    // lines expire.
    for (int i = 0; i < 20; ++i) FrameLoop::step(0.02f);
    EXPECT_EQ(DebugLines::live().size(), 20u);
    for (int i = 0; i < 6; ++i) FrameLoop::step(0.02f);
    EXPECT_TRUE(DebugLines::live().empty());
}

}  // namespace

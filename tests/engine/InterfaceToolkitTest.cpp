// The interface core: rect layout, canvases over the screen, canvas groups and graphic ray casts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/DebugLines.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Quaternion.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace {

// Adds no state to EngineTest, whose log the tests read. Tests that go through several scenes call
// Engine::reset() between them.
class InterfaceToolkitTest : public EngineTest {};

// The cast is unchecked, so the object has to come from RectTransform::createObject; with a plain
// Transform the behaviour is undefined. Where the type itself is in question, the tests use
// dynamic_cast instead.
RectTransform* Rt(SceneObject* o) {
    return static_cast<RectTransform*>(o->transform());
}

// Compares each axis with an absolute tolerance of 0.001, as world corners pass through scales,
// rotations and projections that do not come out exact in float.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// Counts the size notifications its object gets, which lets a test tell a resize from a mere move.
struct SizeCounter : Component {
    ENGINE_COMPONENT(SizeCounter)
public:
    void onRectSizeChanged() override { ++count; }
    int count = 0;
};

// An image of the given rect under parent: anchored at the parent's bottom-left corner.
SceneObject* ImageAt(const char* name, Transform* parent, float x, float y, float w, float h) {
    // With anchors and pivot all at (0, 0), the anchored position is the bottom-left corner and
    // the size delta is the size itself. So x, y, w and h read as a plain rectangle in the
    // parent's units, before any scale above it.
    SceneObject* o = RectTransform::createObject(name, parent);
    RectTransform* rt = Rt(o);
    rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
    rt->setPivot(Vector2{0, 0});
    rt->setAnchoredPosition(Vector2{x, y});
    rt->setSizeDelta(Vector2{w, h});
    o->add<Image>();
    return o;
}

// Sets no render mode and relies on a new canvas being a screen overlay.
SceneObject* OverlayCanvas(const char* name, int sortingOrder = 0) {
    SceneObject* o = RectTransform::createObject(name);
    o->add<Canvas>()->setSortingOrder(sortingOrder);
    return o;
}

// Keeps the order of raycastAll, front-most first. Tests compare the whole list, so a wrong order,
// a lost hit and an extra hit all fail.
std::vector<std::string> HitNames(const Vector2& p) {
    std::vector<std::string> names;
    for (const InterfaceHit& h : EventSystem::raycastAll(p)) names.push_back(h.object->name());
    return names;
}

TEST_F(InterfaceToolkitTest, AnchorsPivotAndSizePlaceTheRect) {
    SceneObject* parent = RectTransform::createObject("parent");
    Rt(parent)->setSizeDelta(Vector2{200, 100});
    Rt(parent)->setAnchoredPosition(Vector2{100, 50});  // a root: covers (0, 0)-(200, 100)

    // Stretched with a margin of 10 by 5 on every side.
    SceneObject* fill = RectTransform::createObject("fill", parent->transform());
    Rt(fill)->setAnchors(Vector2{0, 0}, Vector2{1, 1});
    Rt(fill)->setSizeDelta(Vector2{-20, -10});
    // rect() is measured from the object's own pivot. The size is 200 - 20 = 180 by 100 - 10 = 90,
    // and the centred pivot puts the corner at minus half of that.
    EXPECT_EQ(Rt(fill)->rect(), (Rect{-90, -45, 180, 90}));

    // Pinned to the top-right corner by its bottom-left pivot.
    SceneObject* badge = RectTransform::createObject("badge", parent->transform());
    Rt(badge)->setAnchors(Vector2{1, 1}, Vector2{1, 1});
    Rt(badge)->setPivot(Vector2{0, 0});
    Rt(badge)->setAnchoredPosition(Vector2{-40, -20});
    Rt(badge)->setSizeDelta(Vector2{40, 20});
    // The anchor point is the parent's corner (200, 100). Adding (-40, -20) gives (160, 80) for
    // the pivot, here the bottom-left corner, and the size of 40 by 20 reaches back to (200, 100).
    auto c = Rt(badge)->worldCorners();
    ExpectNear(c[0], Vector3{160, 80, 0});   // bottom-left
    ExpectNear(c[1], Vector3{160, 100, 0});  // top-left
    ExpectNear(c[2], Vector3{200, 100, 0});  // top-right
    ExpectNear(c[3], Vector3{200, 80, 0});   // bottom-right

    // Resizing the parent carries both along and tells the stretched child.
    auto* counter = fill->add<SizeCounter>();
    // The counter was added after the layout above, so it starts at 0 and counts this one change.
    Rt(parent)->setSizeDelta(Vector2{400, 100});
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(Rt(fill)->rect().width, 380);
    // The parent grows about its centre at x = 100 and now spans -100 to 300, so its right edge
    // carries the badge 100 to the right.
    ExpectNear(Rt(badge)->worldCorners()[2], Vector3{200 + 100, 100, 0});
    Rt(parent)->setAnchoredPosition(Vector2{0, 0});  // a move is no resize
    EXPECT_EQ(counter->count, 1);

    // setSize works out the size delta under stretched anchors.
    Rt(fill)->setSize(Vector2{50, 60});
    // The delta is the wanted size less the anchored span of the parent: 50 - 400 = -350 and 60 -
    // 100 = -40.
    EXPECT_EQ(Rt(fill)->sizeDelta(), (Vector2{-350, -40}));
    EXPECT_EQ(Rt(fill)->rect().size(), (Vector2{50, 60}));

    // Moved under another parent, the anchored values hold against the new parent's rect.
    SceneObject* other = RectTransform::createObject("other");
    Rt(other)->setSizeDelta(Vector2{10, 10});
    Rt(badge)->setParent(other->transform());
    // The new parent is 10 by 10 about the origin, so its top-right corner is (5, 5), and the
    // badge's unchanged offset of (-40, -20) is added to that.
    ExpectNear(Rt(badge)->worldCorners()[0], Vector3{5 - 40, 5 - 20, 0});
}

TEST_F(InterfaceToolkitTest, ScreenPointContainmentFollowsRotationAndScale) {
    SceneObject* root = RectTransform::createObject("root");
    Rt(root)->setLocalScale(Vector3{2, 2, 1});
    Rt(root)->setPivot(Vector2{0, 0});
    Rt(root)->setAnchoredPosition(Vector2{100, 100});
    SceneObject* box = ImageAt("box", root->transform(), 0, 0, 10, 5);  // world (100,100)-(120,110)
    // No canvas stands above the box, so the points are compared directly with its world x and y.
    // The root's scale of 2 makes the 10 by 5 box 20 by 10.
    struct Case {
        Vector2 p;
        bool in;
    } cases[] = {{{110, 105}, true},
                 {{100, 100}, true},
                 {{120, 110}, true},  // edges count
                 {{121, 105}, false},
                 {{110, 99}, false}};
    for (const Case& c : cases) EXPECT_EQ(Rt(box)->containsScreenPoint(c.p), c.in) << c.p.x << "," << c.p.y;

    // A quarter turn about Z stands the box up: (100,100)-(90,120) in world.
    Rt(box)->setLocalEulerAngles(Vector3{0, 0, 90});
    // The box turns about its pivot at (100, 100), so its width of 20 points up and its height of
    // 10 points left. The second point, (110, 105), was inside before the turn.
    EXPECT_TRUE(Rt(box)->containsScreenPoint(Vector2{95, 115}));
    EXPECT_FALSE(Rt(box)->containsScreenPoint(Vector2{110, 105}));
    // Edge-on to the screen it holds no point.
    Rt(box)->setLocalEulerAngles(Vector3{0, 90, 0});
    // The point is the pivot itself, which lies on the line the box has shrunk to. Edges count in
    // the cases above, yet a rect seen without any area has to refuse even this point.
    EXPECT_FALSE(Rt(box)->containsScreenPoint(Vector2{100, 100}));
}

TEST_F(InterfaceToolkitTest, OverlayCanvasCoversTheScreen) {
    Screen::setSize(800, 600);
    SceneObject* o = OverlayCanvas("ui");
    Canvas* canvas = o->get<Canvas>();
    canvas->setScaleFactor(2);
    // The size is in canvas units, pixels divided by the scale factor: 800 / 2 = 400 and 600 / 2 =
    // 300. The world corners come out in pixels again.
    canvas->fitToScreen();
    EXPECT_EQ(Rt(o)->rect().size(), (Vector2{400, 300}));
    auto c = Rt(o)->worldCorners();
    ExpectNear(c[0], Vector3{0, 0, 0});
    ExpectNear(c[2], Vector3{800, 600, 0});

    // Refused values change nothing.
    canvas->setScaleFactor(0);
    // One bad dimension refuses the whole call: the width stays at 800. Together with the scale
    // factor of 0 that makes the two logged errors.
    Screen::setSize(0, 10);
    EXPECT_EQ(canvas->scaleFactor(), 2);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(log.count(LogType::Error), 2);

    // A camera canvas without its camera shows as an overlay; with one, or in the world, it does not.
    canvas->setRenderMode(CanvasRenderMode::ScreenSpaceCamera);
    EXPECT_TRUE(canvas->usesScreenCoordinates());
    canvas->setCamera(canvas->sceneObject()->add<Camera>());
    EXPECT_FALSE(canvas->usesScreenCoordinates());
    canvas->setRenderMode(CanvasRenderMode::WorldSpace);
    EXPECT_FALSE(canvas->usesScreenCoordinates());
}

// Enabled event systems behave like a list with the newest at the end. Disabling or destroying the
// last one falls back to the one before it, and enabling it again puts it back at the end.
TEST_F(InterfaceToolkitTest, CurrentEventSystemIsTheLastEnabled) {
    EXPECT_EQ(EventSystem::current(), nullptr);
    auto* a = SceneObject::create("a")->add<EventSystem>();
    SceneObject* bo = SceneObject::create("b");
    auto* b = bo->add<EventSystem>();
    EXPECT_EQ(EventSystem::current(), b);
    b->setEnabled(false);
    EXPECT_EQ(EventSystem::current(), a);
    b->setEnabled(true);
    EXPECT_EQ(EventSystem::current(), b);
    Object::destroyImmediate(bo);
    EXPECT_EQ(EventSystem::current(), a);

    SceneObject* pick = SceneObject::create("pick");
    // The selection does not keep its object alive: once the object is destroyed, selected() gives
    // null and not a stale pointer.
    a->setSelected(pick);
    EXPECT_EQ(a->selected(), pick);
    Object::destroyImmediate(pick);
    EXPECT_EQ(a->selected(), nullptr);
}

// Canvases are ordered by sorting order first. Within one order the hierarchy decides: what comes
// later in a depth-first walk lies in front, so children cover their parents and later siblings
// cover earlier ones.
TEST_F(InterfaceToolkitTest, RaycastOrdersFrontMostFirst) {
    SceneObject* low = OverlayCanvas("low", 0);
    ImageAt("back", low->transform(), 0, 0, 100, 100);
    SceneObject* mid = ImageAt("mid", low->transform(), 0, 0, 100, 100);
    ImageAt("front", mid->transform(), 0, 0, 50, 50);  // a child draws over its parent
    SceneObject* high = OverlayCanvas("high", 5);
    ImageAt("top", high->transform(), 0, 0, 100, 100);
    // A nested canvas draws with its root's order unless it overrides it.
    SceneObject* nested = RectTransform::createObject("nested", low->transform());
    // Full stretch with no size delta lays the nested canvas exactly over low, so its image starts
    // at the same corner as the others.
    Rt(nested)->setAnchors(Vector2{0, 0}, Vector2{1, 1});
    Rt(nested)->setSizeDelta(Vector2{0, 0});
    nested->add<Canvas>();
    ImageAt("nestedImage", nested->transform(), 0, 0, 100, 100);

    // The point lies in all five images. top leads with its order of 5; the others share order 0
    // and follow the hierarchy from last to first.
    EXPECT_EQ(HitNames(Vector2{10, 10}),
              (std::vector<std::string>{"top", "nestedImage", "front", "mid", "back"}));
    // Only front, 50 by 50, is missed here.
    EXPECT_EQ(HitNames(Vector2{75, 75}), (std::vector<std::string>{"top", "nestedImage", "mid", "back"}));
    // With the override the nested canvas sorts by its own 9, ahead of high's 5, instead of taking
    // 0 from low.
    nested->get<Canvas>()->setOverrideSorting(true);
    nested->get<Canvas>()->setSortingOrder(9);
    EXPECT_EQ(HitNames(Vector2{75, 75}), (std::vector<std::string>{"nestedImage", "top", "mid", "back"}));
    EXPECT_TRUE(HitNames(Vector2{500, 500}).empty());
}

TEST_F(InterfaceToolkitTest, RaycastSkipsWhatCannotBeHit) {
    // Each case changes one thing that has to take the image out of ray casts. The lambdas capture
    // nothing, as they are stored as plain function pointers, and so get the canvas and the image
    // as arguments. In the group cases blocksRaycasts is set to false, which lets the point pass
    // through the graphics.
    struct Case {
        const char* name;
        void (*arrange)(SceneObject* canvas, SceneObject* image);
    } cases[] = {
        {"not a target", [](SceneObject*, SceneObject* i) { i->get<Image>()->setRaycastTarget(false); }},
        {"graphic disabled", [](SceneObject*, SceneObject* i) { i->get<Image>()->setEnabled(false); }},
        {"object inactive", [](SceneObject*, SceneObject* i) { i->setActive(false); }},
        {"canvas disabled", [](SceneObject* c, SceneObject*) { c->get<Canvas>()->setEnabled(false); }},
        {"canvas inactive", [](SceneObject* c, SceneObject*) { c->setActive(false); }},
        {"world canvas",
         [](SceneObject* c, SceneObject*) { c->get<Canvas>()->setRenderMode(CanvasRenderMode::WorldSpace); }},
        {"group blocks",
         [](SceneObject* c, SceneObject*) { c->add<CanvasGroup>()->setBlocksRaycasts(false); }},
        {"own group blocks",
         [](SceneObject*, SceneObject* i) { i->add<CanvasGroup>()->setBlocksRaycasts(false); }},
    };
    for (const Case& c : cases) {
        Engine::reset();
        SceneObject* canvas = OverlayCanvas("ui");
        SceneObject* image = ImageAt("img", canvas->transform(), 0, 0, 100, 100);
        // The image has to be hit before the change; otherwise the empty result afterwards would
        // prove nothing.
        ASSERT_EQ(HitNames(Vector2{50, 50}).size(), 1u) << c.name;
        c.arrange(canvas, image);
        EXPECT_TRUE(HitNames(Vector2{50, 50}).empty()) << c.name;
    }

    // A group that ignores its parents lets ray casts through a blocking group above; a disabled
    // group says nothing.
    Engine::reset();
    SceneObject* canvas = OverlayCanvas("ui");
    canvas->add<CanvasGroup>()->setBlocksRaycasts(false);
    SceneObject* image = ImageAt("img", canvas->transform(), 0, 0, 100, 100);
    auto* own = image->add<CanvasGroup>();
    // The search up the parents stops at this group, so the false on the canvas no longer reaches
    // the image.
    own->setIgnoreParentGroups(true);
    EXPECT_EQ(HitNames(Vector2{50, 50}).size(), 1u);
    // Disabling the group also drops its ignore flag, so the canvas group's false applies again.
    own->setEnabled(false);
    EXPECT_TRUE(HitNames(Vector2{50, 50}).empty());
}

// A camera canvas fills its camera's view, so touches reach it through the camera's rays, wherever
// the camera and the root above them stand.
TEST_F(InterfaceToolkitTest, CameraCanvasTakesTouchesThroughItsCamera) {
    // Both projections have to give the same pixels, although the view's size at the plane follows
    // the orthographic size in one and the field of view and distance in the other.
    for (bool orthographic : {false, true}) {
        Engine::reset();
        Screen::setSize(800, 600);
        SceneObject* root = SceneObject::create("UIRoot");
        // The root's offset and scale act on camera and canvas alike, and the camera is moved and
        // turned as well, so a canvas placed by local values alone would miss the view.
        root->transform()->setPosition(Vector3{5, -3, 40});
        root->transform()->setLocalScale(Vector3{2, 2, 2});
        SceneObject* camObj = SceneObject::create("UICamera");
        camObj->transform()->setParent(root->transform(), false);
        camObj->transform()->setLocalPosition(Vector3{1, 2, -10});
        camObj->transform()->setLocalRotation(Quaternion::euler(Vector3{10, 30, 0}));
        Camera* cam = camObj->add<Camera>();
        cam->setOrthographic(orthographic);
        cam->setOrthographicSize(3);
        SceneObject* ui = RectTransform::createObject("Canvas", root->transform());
        Canvas* canvas = ui->add<Canvas>();
        canvas->setRenderMode(CanvasRenderMode::ScreenSpaceCamera);
        canvas->setCamera(cam);
        canvas->setScaleFactor(2);
        canvas->setPlaneDistance(20);
        // From 10 * 2 = 20 to (10 + 100) * 2 = 220 with the scale factor of 2.
        ImageAt("button", ui->transform(), 10, 10, 100, 100);  // pixels 20..220 on both axes

        // The points sit close to the edges: 215 is just inside 220, and 15 just outside 20, so a
        // small error in scale or offset shows.
        EXPECT_EQ(HitNames(Vector2{30, 30}), std::vector<std::string>{"button"}) << orthographic;
        EXPECT_EQ(HitNames(Vector2{215, 215}), std::vector<std::string>{"button"}) << orthographic;
        EXPECT_TRUE(HitNames(Vector2{15, 30}).empty()) << orthographic;
        EXPECT_TRUE(HitNames(Vector2{300, 300}).empty()) << orthographic;
        // The canvas corners are the screen corners, at the plane distance.
        auto c = Rt(ui)->worldCorners();
        // The z of a screen point is its distance from the camera. It stays at 20 although the
        // root scales by 2, so the plane distance counts in world units.
        ExpectNear(cam->worldToScreenPoint(c[0]), Vector3{0, 0, 20});
        ExpectNear(cam->worldToScreenPoint(c[2]), Vector3{800, 600, 20});

        // An overlay draws over what the camera sees, whatever the sorting orders say.
        SceneObject* overlay = OverlayCanvas("overlay", -5);
        ImageAt("popup", overlay->transform(), 0, 0, 100, 100);
        canvas->setSortingOrder(7);
        EXPECT_EQ(HitNames(Vector2{30, 30}), (std::vector<std::string>{"popup", "button"})) << orthographic;
    }
}

TEST_F(InterfaceToolkitTest, CopiedInterfaceKeepsItsLayoutAndTakesRaycasts) {
    SceneObject* tmpl = OverlayCanvas("panel");
    SceneObject* img = ImageAt("img", tmpl->transform(), 10, 20, 30, 40);
    img->get<Image>()->setColor(Color{0, 1, 0, 0.5f});
    // With the template inactive, the ray cast below can only meet the copy. The copy starts out
    // inactive too and has to be switched on.
    tmpl->setActive(false);

    SceneObject* copy = SceneObject::copy(tmpl);
    copy->setActive(true);
    SceneObject* copiedImg = copy->transform()->child(0)->sceneObject();
    auto* rt = dynamic_cast<RectTransform*>(copiedImg->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{10, 20}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{30, 40}));
    EXPECT_EQ(copiedImg->get<Image>()->color(), (Color{0, 1, 0, 0.5f}));
    // Inside the image, which covers (10, 20) to (40, 60).
    std::vector<InterfaceHit> hits = EventSystem::raycastAll(Vector2{25, 45});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, copiedImg);
    EXPECT_EQ(hits[0].canvas, copy->get<Canvas>());
}

TEST_F(InterfaceToolkitTest, CanvasGroupAlphaCombines) {
    SceneObject* a = RectTransform::createObject("a");
    a->add<CanvasGroup>()->setAlpha(0.5f);
    SceneObject* b = RectTransform::createObject("b", a->transform());
    auto* g = b->add<CanvasGroup>();
    g->setAlpha(2.0f);  // clamped
    EXPECT_FLOAT_EQ(g->alpha(), 1.0f);
    g->setAlpha(0.5f);
    // Multiplies the alphas going up the parents: 0.5 * 0.5 = 0.25. Once b ignores its parents,
    // only its own 0.5 is left.
    EXPECT_FLOAT_EQ(CanvasGroup::combinedAlpha(b), 0.25f);
    g->setIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::combinedAlpha(b), 0.5f);
}

TEST_F(InterfaceToolkitTest, DebugLinesLastTheirDuration) {
    FrameLoop::step(0.1f);
    DebugLines::draw(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Color{1, 0, 0, 1}, 0.25f);
    DebugLines::draw(Vector3{0, 0, 0}, Vector3{0, 1, 0}, Color{0, 1, 0, 1});  // this frame only
    // A negative duration counts as none: the line is there for this frame and gone after the next
    // step.
    DebugLines::draw(Vector3{0, 0, 0}, Vector3{0, 0, 1}, Color{0, 0, 1, 1}, -5.0f);
    ASSERT_EQ(DebugLines::live().size(), 3u);
    EXPECT_EQ(DebugLines::live()[0].color, (Color{1, 0, 0, 1}));
    FrameLoop::step(0.1f);
    // Only the line of 0.25 s outlives the step. It is still there 0.2 s after drawing and gone at
    // 0.3 s.
    ASSERT_EQ(DebugLines::live().size(), 1u);
    EXPECT_EQ(DebugLines::live()[0].end, (Vector3{1, 0, 0}));
    FrameLoop::step(0.1f);
    EXPECT_EQ(DebugLines::live().size(), 1u);
    FrameLoop::step(0.1f);  // 0.3 s after drawing
    EXPECT_TRUE(DebugLines::live().empty());
}

}  // namespace

// Injected touches and mouse reach real handlers through the event system: press, release and
// click, multi-clicks, enter and exit along the hovered chain, drags past the threshold, drops,
// the wheel, selection, cameras, filters, canvas groups and hits of other ray casters.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Collider.h"
#include "engine/EventDispatch.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/PhysicsRaycaster.h"
#include "engine/PointerEventData.h"
#include "engine/PointerInputModule.h"
#include "engine/PointerRaycaster.h"
#include "engine/RaycastFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "tests/engine/InterfaceFixture.h"

namespace {

// Handlers placed on scene objects append "object:event" strings to this one log. Most tests set
// input state, run a frame so that the event system acts on it, and then compare the whole log, so
// an event that is extra, missing or out of order fails the test. Take empties the log between
// steps, which makes each comparison cover only what happened since the last one. Recorder leaves
// drags out and Dragger logs nothing else, so the two can share an object without logging an event
// twice.
std::vector<std::string> g_events;

// A null object gives "none", so a drop whose dragged object is gone can still be logged.
std::string NameOf(const SceneObject* o) {
    return o ? o->name() : "none";
}

// Logs every kind of event but drags as "object:event".
class Recorder : public Behaviour,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public DropHandler,
                 public ScrollHandler,
                 public SelectHandler,
                 public DeselectHandler {
    ENGINE_COMPONENT(Recorder)
public:
    void onPointerEnter(PointerEventData&) override { Log("enter"); }
    void onPointerExit(PointerEventData&) override { Log("exit"); }
    void onPointerDown(PointerEventData&) override { Log("down"); }
    void onPointerUp(PointerEventData&) override { Log("up"); }
    void onPointerClick(PointerEventData& d) override {
        // The count and the button go into the text: a second quick left click reads "click2", a
        // single right click "click1R". Only the right button gets a suffix.
        Log("click" + std::to_string(d.clickCount) + (d.button == PointerButton::Right ? "R" : ""));
        // Keeps a copy, because the tests read the press position, pointer id and cameras after
        // the frame has ended.
        last = d;
    }
    // Names the dragged object after the receiver: "bin:drop<list" means that the list was dropped
    // on the bin.
    void onDrop(PointerEventData& d) override { Log("drop<" + NameOf(d.pointerDrag.get())); }
    void onScroll(PointerEventData& d) override {
        // The cast cuts off fractions, so tests should scroll by whole steps: 3 gives "scroll3".
        Log("scroll" + std::to_string(static_cast<int>(d.scrollDelta.y)));
    }
    void onSelect(BaseEventData&) override { Log("select"); }
    void onDeselect(BaseEventData&) override { Log("deselect"); }
    void Log(const std::string& e) { g_events.push_back(sceneObject()->name() + ":" + e); }
    PointerEventData last;
};

// Takes clicks and nothing else, so a press, hover or wheel event on its object leaves no entry
// from it and can pass to a handler further up.
class ClickOnly : public Behaviour, public PointerClickHandler {
    ENGINE_COMPONENT(ClickOnly)
public:
    void onPointerClick(PointerEventData& d) override {
        g_events.push_back(sceneObject()->name() + ":click" + std::to_string(d.clickCount));
    }
};

// Logs each stage of a drag with the pointer's x cut to an integer, such as "list:drag@62", so a
// test can tell which position an event carried.
class Dragger : public Behaviour,
                public InitializePotentialDragHandler,
                public BeginDragHandler,
                public DragHandler,
                public EndDragHandler {
    ENGINE_COMPONENT(Dragger)
public:
    void onInitializePotentialDrag(PointerEventData& d) override {
        g_events.push_back(sceneObject()->name() + ":potential");
        // This runs at the press, before any movement is measured, so the change already holds for
        // the first move of the same press.
        if (noThreshold) d.useDragThreshold = false;
    }
    void onBeginDrag(PointerEventData& d) override { Log("begin", d); }
    void onDrag(PointerEventData& d) override { Log("drag", d); }
    void onEndDrag(PointerEventData& d) override { Log("end", d); }
    void Log(const char* e, const PointerEventData& d) {
        g_events.push_back(sceneObject()->name() + ":" + e + "@" +
                           std::to_string(static_cast<int>(d.position.x)));
    }
    bool noThreshold = false;
};

class PointerEventsTest : public InterfaceTest {
protected:
    void SetUp() override {
        // The log is global and outlives a test, so entries left by an earlier one have to go
        // before the new one starts.
        g_events.clear();
        InterfaceTest::SetUp();
    }
    // Returns what was logged since the last call and empties the log. Tests also call it without
    // using the result, to drop entries from a setup step.
    static std::vector<std::string> Take() {
        std::vector<std::string> e = g_events;
        g_events.clear();
        return e;
    }
    // Press and release fall in separate frames. The mouse stays where it clicked, so a later
    // click on the same object logs no new enter, and no exit follows as it does when a finger
    // lifts. Button 1 is the right one.
    static void Click(Vector2 at, int button = 0) {
        Input::setMousePosition(at);
        Input::setMouseButton(button, true);
        Frame();
        Input::setMouseButton(button, false);
        Frame();
    }
};

using V = std::vector<std::string>;

// The point (20, 20) lies in both boxes and the label is in front, but it has no handlers, so the
// events climb to its parent.
TEST_F(PointerEventsTest, TapReachesTheFirstHandlerAboveTheHit) {
    SceneObject* button = Box("button", canvas, 0, 0, 200, 100);
    button->add<Recorder>();
    Box("label", button, 10, 10, 50, 20);  // over the button, without handlers
    Tap(0, Vector2{20, 20});
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:up", "button:click1", "button:exit"}));
    // Elsewhere: nothing.
    Tap(0, Vector2{500, 500});
    EXPECT_TRUE(Take().empty());
}

TEST_F(PointerEventsTest, ReleaseAwayFromThePressedObjectIsNoClick) {
    Box("button", canvas, 0, 0, 100, 100)->add<Recorder>();
    Input::beginTouch(4, Vector2{50, 50});
    Frame();
    Input::moveTouch(4, Vector2{300, 50});
    Frame();
    Input::endTouch(4);
    Frame();
    // The release still goes to the object that was pressed, although the pointer left it at x
    // 300; only the click is withheld.
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:exit", "button:up"}));
    // Back over the object before the release: a click again (later than a double click).
    Frame(0.4f);
    Input::beginTouch(4, Vector2{50, 50});
    Frame();
    Input::moveTouch(4, Vector2{300, 50});
    Frame();
    Input::moveTouch(4, Vector2{60, 50});
    Frame();
    Input::endTouch(4);
    Frame();
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:exit", "button:enter", "button:up",
                         "button:click1", "button:exit"}));
}

// Each finger has its own press and hover state, so lifting finger 1 clicks the right box while
// the left one stays pressed.
TEST_F(PointerEventsTest, FingersArePointersOfTheirOwnAndACancelNeverClicks) {
    Box("left", canvas, 0, 0, 100, 100)->add<Recorder>();
    Box("right", canvas, 200, 0, 100, 100)->add<Recorder>();
    Input::beginTouch(0, Vector2{50, 50});
    Input::beginTouch(1, Vector2{250, 50});
    Frame();
    EXPECT_EQ(Take(), (V{"left:enter", "left:down", "right:enter", "right:down"}));
    Input::endTouch(1);
    Frame();
    EXPECT_EQ(Take(), (V{"right:up", "right:click1", "right:exit"}));
    Input::cancelTouch(0);
    Frame();
    // A cancel still sends up and exit, so a handler that changed its state at the press can undo
    // it.
    EXPECT_EQ(Take(), (V{"left:up", "left:exit"}));
    // A finger that vanishes with the input (a reset) is cancelled too.
    Input::beginTouch(2, Vector2{50, 50});
    Frame();
    // Drops the enter and down of the new touch, so the next check sees only what the reset
    // causes.
    Take();
    Input::reset();
    Frame();
    EXPECT_EQ(Take(), (V{"left:up", "left:exit"}));
}

TEST_F(PointerEventsTest, QuickPressesOnOneObjectCountClicks) {
    SceneObject* b = Box("button", canvas, 0, 0, 100, 100);
    auto* rec = b->add<Recorder>();
    Click(Vector2{10, 10});
    Click(Vector2{12, 10});
    // Waiting 20 frames lets the double-click time run out, so the next left click counts from 1
    // again.
    for (int i = 0; i < 20; ++i) Frame();  // 0.4 s
    Click(Vector2{12, 10});
    Click(Vector2{12, 10}, 1);
    V want{"button:enter", "button:down",   "button:up",     "button:click1", "button:down",
           "button:up",    "button:click2", "button:down",   "button:up",     "button:click1",
           "button:down",  "button:up",     "button:click1R"};
    // The enter appears once because the mouse never leaves the button. Moving from x 10 to 12
    // does not break the count, and the right click starts at 1 although a left click came just
    // before it.
    EXPECT_EQ(Take(), want);
    EXPECT_EQ(rec->last.pointerId, PointerEventData::kMouseRightId);
    EXPECT_TRUE(rec->last.pressPosition == Vector2(12, 10));
    EXPECT_EQ(rec->last.pressEventCamera(), nullptr);  // over the screen
    // A press and release between two frames is still a click.
    Input::setMouseButton(0, true);
    Input::setMouseButton(0, false);
    Frame();
    // The count is 2: this press follows the last left click closely, and the right click in
    // between did not reset the left button's count.
    EXPECT_EQ(Take(), (V{"button:down", "button:up", "button:click2"}));
    // A press elsewhere in between breaks the count.
    Click(Vector2{500, 500});
    Click(Vector2{12, 10});
    EXPECT_EQ(Take(), (V{"button:exit", "button:enter", "button:down", "button:up", "button:click1"}));
}

// The panel spans x 0 to 400, with "a" at 0 to 100 and "b" at 200 to 300, so x 150 is over the
// panel alone and x 900 is over nothing.
TEST_F(PointerEventsTest, EnterAndExitFollowTheHoveredChain) {
    SceneObject* panel = Box("panel", canvas, 0, 0, 400, 100);
    panel->add<Recorder>();
    Box("a", panel, 0, 0, 100, 100)->add<Recorder>();
    Box("b", panel, 200, 0, 100, 100)->add<Recorder>();
    Input::setMousePosition(Vector2{50, 50});
    Frame();
    // Enter goes to the hovered object first and then to its parents.
    EXPECT_EQ(Take(), (V{"a:enter", "panel:enter"}));
    Input::setMousePosition(Vector2{150, 50});  // the panel only
    Frame();
    // The panel gets no event, because it was in the hovered chain before the move and still is.
    EXPECT_EQ(Take(), (V{"a:exit"}));
    Input::setMousePosition(Vector2{250, 50});
    Frame();
    EXPECT_EQ(Take(), (V{"b:enter"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    Input::setMousePosition(Vector2{900, 50});
    Frame();
    EXPECT_EQ(Take(), (V{"b:exit", "panel:exit"}));
    // The hovered object destroyed: the pointer enters what is there now.
    Input::setMousePosition(Vector2{50, 50});
    Frame();
    Take();
    Object::destroyImmediate(panel->transform()->child(0)->sceneObject());
    Frame();
    // The destroyed child logs nothing. The panel is left and entered again even though the
    // pointer did not move.
    EXPECT_EQ(Take(), (V{"panel:exit", "panel:enter"}));
}

TEST_F(PointerEventsTest, DragBeginsPastTheThresholdAndTakesThePressOver) {
    SceneObject* list = Box("list", canvas, 0, 0, 400, 400);
    auto* dragger = list->add<Dragger>();
    Box("item", list, 0, 0, 100, 100)->add<Recorder>();
    Box("bin", canvas, 500, 0, 100, 100)->add<Recorder>();
    // The distances below depend on this value: a move of 5 must stay under it and one of 12 must
    // pass it.
    ASSERT_EQ(system->dragThreshold(), 10);

    Input::beginTouch(1, Vector2{50, 50});
    Frame();
    EXPECT_EQ(Take(), (V{"item:enter", "item:down", "list:potential"}));
    Input::moveTouch(1, Vector2{55, 50});  // below the threshold
    Frame();
    EXPECT_TRUE(Take().empty());
    // x 62 is 12 away from the press at 50 but only 7 from the last position, so the threshold has
    // to be measured from the press.
    Input::moveTouch(1, Vector2{62, 50});
    Frame();
    // The list takes the press over: the item is let go of and can no longer click.
    EXPECT_EQ(Take(), (V{"list:begin@62", "item:up", "list:drag@62"}));
    Input::moveTouch(1, Vector2{550, 50});
    Frame();
    Frame();  // stationary: no drag event
    // The hover is updated before the drag event is sent, so exit and enter come first.
    EXPECT_EQ(Take(), (V{"item:exit", "bin:enter", "list:drag@550"}));
    Input::endTouch(1);
    Frame();
    // The drop reaches its target before the drag ends on its source. No "item:up" follows, as the
    // item got it when the drag began.
    EXPECT_EQ(Take(), (V{"bin:drop<list", "list:end@550", "bin:exit"}));

    // Dropped back on the item, which was let go of: a drop, no click.
    Input::beginTouch(2, Vector2{50, 50});
    Frame();
    Input::moveTouch(2, Vector2{80, 50});
    Frame();
    Input::endTouch(2);
    Frame();
    EXPECT_EQ(Take(), (V{"item:enter", "item:down", "list:potential", "list:begin@80", "item:up",
                         "list:drag@80", "item:drop<list", "list:end@80", "item:exit"}));

    // The potential-drag handler may drop the threshold: the first movement drags.
    dragger->noThreshold = true;
    Input::beginTouch(3, Vector2{50, 50});
    Frame();
    Input::moveTouch(3, Vector2{51, 50});
    Frame();
    Input::endTouch(3);
    Frame();
    EXPECT_EQ(Take(), (V{"item:enter", "item:down", "list:potential", "list:begin@51", "item:up",
                         "list:drag@51", "item:drop<list", "list:end@51", "item:exit"}));
}

TEST_F(PointerEventsTest, WheelScrollsTheFirstScrollHandler) {
    Box("view", canvas, 0, 0, 300, 300)->add<Recorder>();
    // The row lies over the view at (10, 10) and has no scroll handler, so the wheel event has to
    // climb to its parent.
    Box("row", canvas->transform()->child(0)->sceneObject(), 0, 0, 100, 30)->add<ClickOnly>();
    Input::setMousePosition(Vector2{10, 10});
    Frame();
    Take();
    Input::scrollMouse(Vector2{0, 3});
    Frame();
    EXPECT_EQ(Take(), (V{"view:scroll3"}));
    Frame();
    // The wheel's movement counts for one frame only; without new scrolling nothing more is sent.
    EXPECT_TRUE(Take().empty());
}

TEST_F(PointerEventsTest, PressElsewhereClearsTheSelection) {
    SceneObject* field = Box("field", canvas, 0, 0, 100, 100);
    field->add<Recorder>();
    Box("caret", field, 0, 0, 10, 10);
    Box("other", canvas, 200, 0, 100, 100)->add<ClickOnly>();
    system->setSelected(field);
    // The selection sends its events straight away, without waiting for a frame.
    EXPECT_EQ(Take(), (V{"field:select"}));
    system->setSelected(field);  // no change, no event
    EXPECT_TRUE(Take().empty());
    Tap(0, Vector2{5, 5});  // on the selection's child: kept
    EXPECT_EQ(system->selected(), field);
    Take();
    Tap(0, Vector2{250, 50});
    EXPECT_EQ(system->selected(), nullptr);
    // The deselect comes at the press and so before the click, which needs the release. The other
    // box cannot be selected, so the selection ends up null.
    EXPECT_EQ(Take(), (V{"field:deselect", "other:click1"}));
}

// Through a camera canvas: the hit carries the camera; filters beside and above the graphic and
// the graphic's own test are asked with it.
class HalfFilter : public Behaviour, public RaycastFilter {
    ENGINE_COMPONENT(HalfFilter)
public:
    bool isRaycastLocationValid(const Vector2& p, const Camera* cam) const override {
        seen = cam;
        return p.x >= 100;
    }
    // Mutable because the test is a const method, yet has to note which camera it was asked with.
    mutable const Camera* seen = nullptr;
};

class RoundImage : public Image {
    ENGINE_COMPONENT(RoundImage)
public:
    bool acceptsRaycast(const Vector2& p, const Camera* cam) const override {
        seen = cam;
        // Together with the filter on the panel this leaves x from 100 and y below 150 as the part
        // of the button that takes a press.
        return p.y < 150;
    }
    mutable const Camera* seen = nullptr;
};

TEST_F(PointerEventsTest, CameraCanvasFiltersAndGroups) {
    Camera* cam = SceneObject::create("UICamera")->add<Camera>();
    Canvas* c = canvas->get<Canvas>();
    c->setRenderMode(CanvasRenderMode::ScreenSpaceCamera);
    c->setCamera(cam);
    SceneObject* panel = RectTransform::createObject("panel", canvas->transform());
    // Anchors in opposite corners and a size delta of zero stretch the panel over the whole
    // canvas. It has no graphic of its own, so it matters only through the filter, and later the
    // group, that it puts above the button.
    Rt(panel)->setAnchors(Vector2{0, 0}, Vector2{1, 1});
    Rt(panel)->setSizeDelta(Vector2{0, 0});
    auto* filter = panel->add<HalfFilter>();
    SceneObject* b = RectTransform::createObject("button", panel->transform());
    Rt(b)->setAnchors(Vector2{0, 0}, Vector2{0, 0});
    Rt(b)->setPivot(Vector2{0, 0});
    Rt(b)->setSizeDelta(Vector2{200, 200});
    auto* img = b->add<RoundImage>();
    auto* rec = b->add<Recorder>();

    // x 150 passes the filter and y 50 passes the image's own test, so this press gets through.
    Click(Vector2{150, 50});
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:up", "button:click1"}));
    EXPECT_EQ(rec->last.pressEventCamera(), cam);
    EXPECT_EQ(rec->last.enterEventCamera(), cam);
    EXPECT_GT(rec->last.pointerPressRaycast.distance, 0.0f);
    EXPECT_EQ(filter->seen, cam);
    EXPECT_EQ(img->seen, cam);
    Click(Vector2{50, 50});    // the filter above refuses
    Click(Vector2{150, 180});  // the graphic's own test refuses
    // The first refused click takes the pointer off the button, hence one exit; the second finds
    // nothing hovered and nothing to press.
    EXPECT_EQ(Take(), (V{"button:exit"}));

    // A group that blocks lets the press through to what lies behind.
    SceneObject* back = Box("back", canvas, 0, 0, 400, 400);
    // The first sibling is drawn first, so the panel's button stays in front although this box was
    // made later.
    back->transform()->setSiblingIndex(0);
    back->add<Recorder>();
    Click(Vector2{150, 50});
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:up", "button:click1"}));
    // The group sits on the panel but covers the button below it too, so the same point now
    // reaches the box behind.
    panel->add<CanvasGroup>()->setBlocksRaycasts(false);
    Click(Vector2{150, 50});
    EXPECT_EQ(Take(), (V{"button:exit", "back:enter", "back:down", "back:up", "back:click1"}));
    // The component ray caster casts its own canvas alone, in the same order.
    std::vector<RaycastResult> hits;
    canvas->add<GraphicRaycaster>()->raycast(Vector2{150, 50}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, back);
}

// Stands for the collider ray caster: one object seen through a camera at a distance.
class FakeRaycaster : public Behaviour, public PointerRaycaster {
    ENGINE_COMPONENT(FakeRaycaster)
public:
    // Registration follows the enabled state, so disabling or destroying the component also takes
    // it out of the casts. The end of the next test relies on this.
    void onEnabled() override { EventSystem::addRaycaster(this); }
    void onDisabled() override { EventSystem::removeRaycaster(this); }
    void raycast(const Vector2& p, std::vector<RaycastResult>& out) override {
        // The target is a weak reference, so a destroyed object gives no hit. The limit at x 300
        // leaves part of the screen empty for this caster.
        if (!target.get() || p.x > 300) return;
        RaycastResult r;
        r.object = target.get();
        r.camera = sceneObject()->get<Camera>();
        r.distance = 12;
        r.overlay = false;
        r.screenPosition = p;
        out.push_back(r);
    }
    WeakRef<SceneObject> target;
};

TEST_F(PointerEventsTest, ObjectsOfOtherRaycastersGetTheSameEvents) {
    SceneObject* camObj = SceneObject::create("MainCamera");
    camObj->add<Camera>();
    auto* caster = camObj->add<FakeRaycaster>();
    SceneObject* unit = SceneObject::create("unit");
    SceneObject* body = SceneObject::create("body", unit->transform());
    caster->target = body;
    unit->add<Recorder>();
    Tap(0, Vector2{100, 100});
    // The hit is on the body, which has no handlers, so its parent receives the events just as it
    // would in a canvas.
    EXPECT_EQ(Take(), (V{"unit:enter", "unit:down", "unit:up", "unit:click1", "unit:exit"}));
    // The interface over it takes the touch.
    Box("hud", canvas, 0, 0, 200, 200)->add<ClickOnly>();
    Tap(0, Vector2{100, 100});
    EXPECT_EQ(Take(), (V{"hud:click1"}));
    EXPECT_TRUE(EventSystem::isPointerOverInterface(Vector2{100, 100}));
    EXPECT_FALSE(EventSystem::isPointerOverInterface(Vector2{250, 250}));
    // (250, 250) is outside the 200 wide hud but within the fake caster's range, so there is one
    // hit and it is not an interface one.
    EXPECT_EQ(EventSystem::raycastAll(Vector2{250, 250}).size(), 1u);
    Object::destroyImmediate(caster);
    EXPECT_TRUE(EventSystem::raycastAll(Vector2{250, 250}).empty());
}

TEST_F(PointerEventsTest, CollidersSeenByACameraTakeTouchesAndDrags) {
    SceneObject* camObj = SceneObject::create("MainCamera");
    camObj->add<Camera>();
    auto* caster = camObj->add<PhysicsRaycaster>();
    SceneObject* unit = SceneObject::create("unit");
    unit->transform()->setPosition(Vector3{0, 0, 10});
    unit->add<Recorder>();
    unit->add<Dragger>();
    SceneObject* body = SceneObject::create("body", unit->transform());
    body->add<BoxCollider>()->setSize(Vector3{2, 2, 2});
    // Nearer, off to the right: only pointers over it hit it.
    SceneObject* crate = SceneObject::create("crate");
    crate->transform()->setPosition(Vector3{3, 0, 8});
    // The crate spans x 2.5 to 3.5 and the body -1 to 1, so a ray down the middle misses the crate
    // although it is nearer.
    crate->add<SphereCollider>()->setRadius(0.5f);
    crate->add<Recorder>();

    const Vector2 centre{640, 360};
    // Projecting the crate's centre gives the pointer position for it, so the test needs no fixed
    // numbers that depend on the camera's view.
    const Vector3 crateOnScreen = camObj->get<Camera>()->worldToScreenPoint(Vector3{3, 0, 8});
    Tap(0, centre);
    EXPECT_EQ(Take(),
              (V{"unit:enter", "unit:down", "unit:potential", "unit:up", "unit:click1", "unit:exit"}));
    Tap(1, Vector2{crateOnScreen.x, crateOnScreen.y});
    EXPECT_EQ(Take(), (V{"crate:enter", "crate:down", "crate:up", "crate:click1", "crate:exit"}));

    // A drag from the unit reports positions and ends over the crate.
    Input::beginTouch(2, centre);
    Frame();
    Input::moveTouch(2, Vector2{crateOnScreen.x, crateOnScreen.y});
    Frame();
    Input::endTouch(2);
    Frame();
    const int x = static_cast<int>(crateOnScreen.x);
    // The unit both took the press and drags, so it is let go of only at the release.
    EXPECT_EQ(Take(), (V{"unit:enter", "unit:down", "unit:potential", "unit:exit", "crate:enter",
                         "unit:begin@" + std::to_string(x), "unit:drag@" + std::to_string(x), "unit:up",
                         "crate:drop<unit", "unit:end@" + std::to_string(x), "crate:exit"}));

    // Layers outside the event mask take nothing; nor does anything without the caster.
    body->setLayer(8);
    // Clears bit 8 alone. The layer that counts is that of the body, which holds the collider; the
    // unit with the handlers stays on its own layer.
    caster->setEventMask(~(1 << 8));
    Tap(0, centre);
    EXPECT_TRUE(Take().empty());
    // Opens every layer again, so that the next empty result can only come from the disabled
    // caster.
    caster->setEventMask(-1);
    caster->setEnabled(false);
    Tap(0, centre);
    EXPECT_TRUE(Take().empty());
}

// World canvases and colliders seen by one camera come front to back by distance; the graphics of
// one canvas keep their draw order among themselves.
TEST_F(PointerEventsTest, WorldCanvasesAndCollidersSortByDistance) {
    // Keeps the fixture's own canvas out of the hit lists.
    canvas->setActive(false);
    SceneObject* camObj = SceneObject::create("MainCamera");
    Camera* cam = camObj->add<Camera>();
    camObj->add<PhysicsRaycaster>();
    // Builds a square canvas with an image and a centred child image of half its size. A ray
    // through the middle hits both, and the child comes first because it is drawn over its parent.
    auto worldCanvas = [&](const char* name, float z, float size) {
        SceneObject* o = RectTransform::createObject(name);
        Canvas* c = o->add<Canvas>();
        c->setRenderMode(CanvasRenderMode::WorldSpace);
        c->setCamera(cam);
        o->transform()->setPosition(Vector3{0, 0, z});
        Rt(o)->setSizeDelta(Vector2{size, size});
        o->add<Image>();
        SceneObject* child = RectTransform::createObject(std::string(name) + "Child", o->transform());
        Rt(child)->setSizeDelta(Vector2{size / 2, size / 2});
        child->add<Image>();
        return o;
    };
    worldCanvas("far", 10, 4);
    SceneObject* nearCanvas = worldCanvas("near", 5, 2);
    SceneObject* box = SceneObject::create("box");
    box->transform()->setPosition(Vector3{0, 0, 20});
    box->add<BoxCollider>();
    // Casts anew at each call, so a moved box or a changed sorting order shows without running a
    // frame.
    auto names = [] {
        std::vector<std::string> out;
        for (const RaycastResult& h : EventSystem::raycastAll(Vector2{640, 360}))
            out.push_back(h.object->name());
        return out;
    };
    // Distance orders the groups: the near canvas at z 5, the far one at 10, and the front face of
    // the box at 20 - 0.5 = 19.5.
    EXPECT_EQ(names(), (V{"nearChild", "near", "farChild", "far", "box"}));
    box->transform()->setPosition(Vector3{0, 0, 3});
    // The front face is now at 2.5, ahead of both canvases.
    EXPECT_EQ(names(), (V{"box", "nearChild", "near", "farChild", "far"}));
    // A higher sorting order goes first whatever the distance; a world canvas without an event
    // camera takes nothing.
    SceneObject* farCanvas = SceneObject::find("far");
    farCanvas->get<Canvas>()->setSortingOrder(1);
    // Sorting order 1 puts the far canvas at z 10 ahead of the box at 2.5; the others stay ordered
    // by distance.
    EXPECT_EQ(names(), (V{"farChild", "far", "box", "nearChild", "near"}));
    nearCanvas->get<Canvas>()->setCamera(nullptr);
    EXPECT_EQ(names(), (V{"farChild", "far", "box"}));
    const std::vector<RaycastResult> hits = EventSystem::raycastAll(Vector2{640, 360});
    // The first hit is on the far canvas at z 10. Its distance is counted from the camera's near
    // plane, not from the camera itself.
    EXPECT_NEAR(hits[0].distance, 10 - cam->nearClipPlane(), 1e-3f);
    EXPECT_EQ(hits[0].camera.get(), cam);
    EXPECT_FALSE(hits[0].overlay);
}

class Thrower : public Behaviour, public PointerDownHandler {
    ENGINE_COMPONENT(Thrower)
public:
    void onPointerDown(PointerEventData&) override { throw std::runtime_error("handler broke"); }
};

TEST_F(PointerEventsTest, DispatchSurvivesThrowingAndDestroyingHandlers) {
    SceneObject* b = Box("button", canvas, 0, 0, 100, 100);
    b->add<Thrower>();
    b->add<Recorder>();
    Tap(0, Vector2{50, 50});
    // The Recorder shares the object with the Thrower, so "button:down" here shows that an
    // exception in one handler keeps neither the other handler nor the later events from running.
    EXPECT_EQ(Take(), (V{"button:enter", "button:down", "button:up", "button:click1", "button:exit"}));
    EXPECT_TRUE(log.contains(LogType::Exception, "handler broke"));

    // The pressed object goes away before the release.
    Input::beginTouch(0, Vector2{50, 50});
    Frame();
    Object::destroyImmediate(b);
    Input::endTouch(0);
    Frame();
    Frame();
    // The press ends without up, click or exit, since the object that would receive them is gone.
    EXPECT_EQ(Take(), (V{"button:enter", "button:down"}));

    // Disabled handlers take nothing; nor does anything when the module is off.
    SceneObject* c = Box("c", canvas, 0, 0, 100, 100);
    c->add<Recorder>()->setEnabled(false);
    Tap(0, Vector2{50, 50});
    EXPECT_TRUE(Take().empty());
    // Enabled again, so that the module is the only thing switched off in the last check.
    c->get<Recorder>()->setEnabled(true);
    system->sceneObject()->get<PointerInputModule>()->setEnabled(false);
    Tap(0, Vector2{50, 50});
    EXPECT_TRUE(Take().empty());
}

TEST_F(PointerEventsTest, SendToOneObjectAndUpTheHierarchy) {
    SceneObject* parent = Box("parent", canvas, 0, 0, 100, 100);
    parent->add<Recorder>();
    SceneObject* child = Box("child", parent, 0, 0, 10, 10);
    // Fresh event data with no press behind it has a click count of 0, hence "click0" at the end.
    PointerEventData data(system);
    EXPECT_FALSE(EventDispatch::send(child, &PointerClickHandler::onPointerClick, data));
    // Returns the object whose handler took the event, here the parent, because the child has
    // none.
    EXPECT_EQ(EventDispatch::sendUpHierarchy(child, &PointerClickHandler::onPointerClick, data), parent);
    // Looks the handler up without calling it, so no drop entry appears in the log.
    EXPECT_EQ(EventDispatch::handlerObject<DropHandler>(child), parent);
    EXPECT_EQ(EventDispatch::handlerObject<DragHandler>(child), nullptr);
    EXPECT_EQ(EventDispatch::handlerObject<PointerClickHandler>(nullptr), nullptr);
    child->setActive(false);
    child->add<Recorder>();
    EXPECT_FALSE(EventDispatch::send(child, &PointerClickHandler::onPointerClick, data));  // inactive
    // One entry only: the two direct sends to the child were refused, first for want of a handler
    // and then because it was inactive.
    EXPECT_EQ(Take(), (V{"parent:click0"}));
}

}  // namespace

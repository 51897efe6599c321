// The pointer event listener: every delegate through injected mouse and touch input, the scroll
// view relay, forwarding to the descendants, the last event and the life steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EventHandlers.h"
#include "engine/ScrollView.h"
#include "tests/ui/UiFixture.h"
#include "ui/EventListener.h"

namespace {

using V = std::vector<std::string>;

// Logs the events a forwarded child receives.
class ChildLog : public Behaviour, public PointerClickHandler, public PointerDownHandler, public DragHandler {
    ENGINE_COMPONENT(ChildLog)
public:
    // Shared by all instances because add<ChildLog>() passes no arguments. It does not own the
    // vector, and it must be set before a child receives its first event.
    static inline V* out = nullptr;
    void onPointerClick(PointerEventData&) override { out->push_back(sceneObject()->name() + ":click"); }
    void onPointerDown(PointerEventData&) override { out->push_back(sceneObject()->name() + ":down"); }
    void onDrag(PointerEventData&) override { out->push_back(sceneObject()->name() + ":drag"); }
};

class EventListenerTest : public UiTest {
protected:
    V events;
    void SetUp() override {
        UiTest::SetUp();
        // Each test runs in its own fixture object, so the pointer is set anew here; the vector of
        // the test before is gone.
        ChildLog::out = &events;
    }
    // Every delegate logs "object:event".
    EventListener* Listening(SceneObject* o) {
        EventListener* l = EventListener::Get(o);
        // Builds a logging delegate for one event name. The inner lambda keeps only the pointer to
        // that name, so pass string literals, which outlive every listener.
        auto v = [this](const char* what) {
            return [this, what](SceneObject* go) { events.push_back(go->name() + ":" + what); };
        };
        // The right-button delegate is not set here, and the click test relies on that when it
        // expects a right click to log only press and release.
        l->onClick = v("click");
        l->onDoubleClick = v("double");
        l->onMiddleBtnClick = v("middle");
        l->onPress = [this](SceneObject* go, bool on) {
            events.push_back(go->name() + (on ? ":press" : ":release"));
        };
        l->onHover = [this](SceneObject* go, bool on) {
            events.push_back(go->name() + (on ? ":enter" : ":exit"));
        };
        l->onDropDelegate = [this](SceneObject* go, SceneObject* from) {
            events.push_back(go->name() + ":drop<" + (from ? from->name() : "none"));
        };
        l->onBeginDragDelegate = v("begin");
        l->onDragDelegate = v("drag");
        l->onEndDragDelegate = v("end");
        return l;
    }
    // Empties the log as it returns it, so each expectation covers only what happened since the
    // last call.
    V Take() {
        V e = events;
        events.clear();
        return e;
    }
    // Button 0 is the left one, 1 the right and 2 the middle, as in the expectations of the click
    // test.
    static void Click(int button = 0) {
        MouseButton(true, button);
        MouseButton(false, button);
    }
};

TEST_F(EventListenerTest, ClicksGoByButtonAndCount) {
    SceneObject* b = Box("b", canvas, 0, 0, 100, 100);
    EventListener* l = Listening(b);
    MouseTo(Vector2{50, 50});
    EXPECT_EQ(Take(), (V{"b:enter"}));
    Click();
    EXPECT_EQ(Take(), (V{"b:press", "b:release", "b:click"}));
    Click();  // within 0.3 s of the first: a double click, not a click
    EXPECT_EQ(Take(), (V{"b:press", "b:release", "b:double"}));
    EXPECT_EQ(EventListener::curEventData.clickCount, 2);
    Click(2);
    EXPECT_EQ(Take(), (V{"b:press", "b:release", "b:middle"}));
    Click(1);  // no right-button delegate: only press and release
    EXPECT_EQ(Take(), (V{"b:press", "b:release"}));
    l->onRightBtnClick = [this](SceneObject* go) { events.push_back(go->name() + ":right"); };
    // Half a second is longer than the 0.3 s double-click window, so the next right click counts
    // as a first one.
    Frame(0.5f);
    Click(1);
    EXPECT_EQ(Take(), (V{"b:press", "b:release", "b:right"}));
    MouseTo(Vector2{500, 500});
    EXPECT_EQ(Take(), (V{"b:exit"}));
    EXPECT_EQ(EventListener::curEventData.position, (Vector2{500, 500}));
}

TEST_F(EventListenerTest, DragsAndDropsReachBothEnds) {
    SceneObject* item = Box("item", canvas, 0, 0, 100, 100);
    SceneObject* bin = Box("bin", canvas, 300, 0, 100, 100);
    Listening(item);
    Listening(bin);
    // The move to 70 starts the drag and already counts as its first drag event; the move to 350
    // gives the second and ends over the bin, which spans 300 to 400.
    Drag(Vector2{50, 50}, {Vector2{70, 50}, Vector2{350, 50}});
    // The enters and exits of the touch along its way are not the point here.
    V got;
    for (const std::string& s : Take())
        if (s.find(":enter") == std::string::npos && s.find(":exit") == std::string::npos) got.push_back(s);
    // On letting go, the item hears its release first, then the bin gets the drop, and the item's
    // end comes last.
    EXPECT_EQ(got, (V{"item:press", "item:begin", "item:drag", "item:drag", "item:release", "bin:drop<item",
                      "item:end"}));
}

TEST_F(EventListenerTest, ARelayedDragScrollsTheViewAndStillCallsItsDelegate) {
    SceneObject* viewObj = Box("view", canvas, 100, 100, 200, 100);
    auto* view = viewObj->add<ScrollView>();
    SceneObject* contentObj = RectTransform::createObject("content", viewObj->transform());
    RectTransform* content = Rt(contentObj);
    content->setAnchors(Vector2{0, 1}, Vector2{1, 1});
    content->setPivot(Vector2{0, 1});
    content->setSizeDelta(Vector2{0, 500});
    view->setContent(content);
    view->setHorizontal(false);
    // Without inertia the content stops where the finger does, so its position can be compared
    // exactly.
    view->setInertia(false);
    SceneObject* row = Box("row", contentObj, 0, 400, 200, 100);  // the top row, in view
    EventListener* l = Listening(row);
    // The step from 120 to 131 only begins the drag. The 50 units from 131 to 181 are what the
    // view scrolls by once the relay is set.
    Drag(Vector2{150, 120}, {Vector2{150, 131}, Vector2{150, 181}});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0.0f);  // the listener took the drag alone
    l->scrollRect = view;
    // Throws away the log of the first drag, so the "row:drag" found later must come from the
    // relayed one.
    Take();
    Drag(Vector2{150, 120}, {Vector2{150, 131}, Vector2{150, 181}});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 50.0f);
    const V e = Take();
    EXPECT_NE(std::find(e.begin(), e.end(), "row:drag"), e.end());
}

TEST_F(EventListenerTest, ForwardingReachesActiveDescendantsDepthFirst) {
    SceneObject* parent = Box("parent", canvas, 0, 0, 100, 100);
    SceneObject* a = Rect("a", parent, 0, 0, 10, 10);
    SceneObject* a1 = Rect("a1", a, 0, 0, 10, 10);
    SceneObject* b = Rect("b", parent, 0, 0, 10, 10);
    SceneObject* off = Rect("off", parent, 0, 0, 10, 10);
    SceneObject* underOff = Rect("underOff", off, 0, 0, 10, 10);  // own flag on, parent off
    for (SceneObject* o : {a, a1, b, off, underOff}) o->add<ChildLog>();
    off->setActive(false);
    // The parent's listener gets no delegates, so the log holds only what the children received.
    EventListener* l = EventListener::Get(parent);
    l->sendMessageToChild = true;
    Tap(0, Vector2{50, 50});
    // Each event goes through the whole tree before the next: a, then its child a1, then b for the
    // press, and the same again for the click.
    EXPECT_EQ(Take(), (V{"a:down", "a1:down", "b:down", "a:click", "a1:click", "b:click"}));
    EXPECT_EQ(EventListener::Get(parent), l);  // one listener per object
    EXPECT_EQ(parent->getAll<EventListener>().size(), 1u);
}

TEST_F(EventListenerTest, LifeStepsCallTheirDelegates) {
    SceneObject* o = Box("life", canvas, 0, 0, 10, 10);
    EventListener* l = EventListener::Get(o);
    auto v = [this](const char* what) {
        return [this, what](SceneObject* go) { events.push_back(go->name() + ":" + what); };
    };
    // The delegates are set once the listener is already running, so its first enabling is not
    // logged and the list starts with a disable.
    l->onEnable = v("enable");
    l->onDisable = v("disable");
    l->onDestroy = v("destroy");
    o->setActive(false);
    o->setActive(true);
    // This logs the second disable. The destroy that follows finds the listener already off and
    // adds only "destroy", with no third disable.
    l->setEnabled(false);
    Object::destroy(o);
    Frame();
    EXPECT_EQ(Take(), (V{"life:disable", "life:enable", "life:disable", "life:destroy"}));
    EXPECT_EQ(EventListener::Get(nullptr), nullptr);
}

}  // namespace

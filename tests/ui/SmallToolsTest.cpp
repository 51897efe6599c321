// Slider texts, the end-of-drag slider, drag relays, the rect-size callback to the scripts, the
// frame-rate counter and the resource movie, driven by real drags and frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "engine/EventHandlers.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/VideoPlayer.h"
#include "lua/LuaEnv.h"
#include "tests/ui/UiFixture.h"
#include "ui/FPSCounterTool.h"
#include "ui/PlayerMovie.h"
#include "ui/SlideText.h"
#include "ui/UIBaehaviour.h"
#include "ui/UICanvasRaycastFilter.h"
#include "ui/UIDragScrollRect.h"

namespace {

// Counts the drag moves that reach its object. The relay test uses it as the receiver; begin and
// end of a drag are not counted.
class DragCount : public Behaviour, public DragHandler {
    ENGINE_COMPONENT(DragCount)
public:
    int drags = 0;
    void onDrag(PointerEventData&) override { ++drags; }
};

// Builds the two controls that several tests drag: a horizontal slider and a vertical list in a
// view. Their sizes are chosen so that pointer distances convert to values by simple arithmetic.
class SmallToolsTest : public UiTest {
protected:
    // A slider over (0, 0, 200, 40) with fill and handle, and its two texts.
    Slider* MakeSlider(SceneObject* o) {
        // The slider must already be on the object. This also finds a derived one, which is how
        // the ExtendSlider test uses this helper.
        auto* s = o->get<Slider>();
        SceneObject* fill = Box("fill", o, 0, 0, 0, 0);
        SceneObject* handle = Box("handle", o, 0, 0, 0, 0);
        Rt(handle)->setSizeDelta(Vector2{20, 0});
        // With the pivot in the middle, the handle's centre marks the value: on the 200 wide
        // slider, x = 160 is 0.8.
        Rt(handle)->setPivot(Vector2{0.5f, 0.5f});
        s->setFillRect(Rt(fill));
        s->setHandleRect(Rt(handle));
        return s;
    }
    // A 200 x 100 view at (100, 100) over a 200 x 500 list whose top is at the view's top.
    ScrollView* MakeView(SceneObject*& contentObj) {
        SceneObject* viewObj = Box("view", canvas, 100, 100, 200, 100);
        auto* view = viewObj->add<ScrollView>();
        contentObj = RectTransform::createObject("content", viewObj->transform());
        RectTransform* content = Rt(contentObj);
        // Anchored to the top edge and stretched in width, with the pivot at the top, the
        // content's anchored y is the distance scrolled: 0 at the top and at most 500 - 100 = 400.
        content->setAnchors(Vector2{0, 1}, Vector2{1, 1});
        content->setPivot(Vector2{0, 1});
        content->setSizeDelta(Vector2{0, 500});
        view->setContent(content);
        view->setHorizontal(false);
        // Without inertia the content stops where the drag ends, so positions can be compared
        // exactly.
        view->setInertia(false);
        view->setMovementType(ScrollView::MovementType::Clamped);
        return view;
    }
};

// The number is the slider's value and the percentage its normalized value, each rounded on its
// own. For 0.375 that is 0.375 * 200 = 75 and 37.5, a tie that goes to the even 38%; 0.125 gives
// 12.5 and so 12%.
TEST_F(SmallToolsTest, SlideTextShowsTheValueAndItsPercentRoundedHalfToEven) {
    SceneObject* o = Box("slider", canvas, 0, 0, 200, 40);
    o->setActive(false);
    auto* s = o->add<Slider>();
    s->setMaxValue(200);
    s->setValueWithoutNotify(50);
    auto* num = Rect("num", canvas, 0, 100, 10, 10)->add<Text>();
    auto* pct = Rect("pct", canvas, 0, 120, 10, 10)->add<Text>();
    auto* t = o->add<SlideText>();
    t->numText = num;
    t->valueText = pct;
    o->setActive(true);  // created: shown once at once
    EXPECT_EQ(num->text(), "50");
    EXPECT_EQ(pct->text(), "25%");

    struct Case {
        float normalized;
        const char* num;
        const char* pct;
    };
    for (Case c : {Case{0.125f, "25", "12%"}, Case{0.375f, "75", "38%"}, Case{0.0025f, "0", "0%"},
                   Case{0.0075f, "2", "1%"}}) {
        SCOPED_TRACE(c.normalized);
        // Setting the value notifies the listener at once, so the texts can be read without a
        // frame.
        s->setNormalizedValue(c.normalized);
        EXPECT_EQ(num->text(), c.num);
        EXPECT_EQ(pct->text(), c.pct);
    }
    // The minimum goes first, so the range never becomes empty on the way from 0..200 to -1..0. At
    // the middle the value is -0.5, and the percentage still works because it does not divide by
    // the maximum.
    s->setMinValue(-1);
    s->setMaxValue(0);
    s->setNormalizedValue(0.5f);
    EXPECT_EQ(num->text(), "");  // a maximum of 0 shows no number
    EXPECT_EQ(pct->text(), "50%");
}

// The component adds one listener to the slider and must take it off when destroyed, or the slider
// would go on calling a component that is gone.
TEST_F(SmallToolsTest, SlideTextStopsListeningWhenRemoved) {
    SceneObject* o = Box("slider", canvas, 0, 0, 200, 40);
    auto* s = o->add<Slider>();
    auto* t = o->add<SlideText>();
    EXPECT_EQ(s->onValueChanged().listenerCount(), 1u);
    Object::destroy(t);
    Frame();
    EXPECT_EQ(s->onValueChanged().listenerCount(), 0u);
    // Without a slider it shows the value it is given.
    auto* loose = Rect("loose", canvas, 0, 0, 10, 10)->add<SlideText>();
    auto* pct = Rect("pct", canvas, 0, 0, 10, 10)->add<Text>();
    loose->valueText = pct;
    // The number text is unset here and is skipped; the given value is taken as a fraction, so 0.5
    // becomes 50%.
    loose->OnValueChange(0.5f);
    EXPECT_EQ(pct->text(), "50%");
}

TEST_F(SmallToolsTest, ExtendSliderReportsTheEndOfADragOnce) {
    SceneObject* o = Box("slider", canvas, 0, 0, 200, 40);
    o->add<ExtendSlider>();
    auto* s = static_cast<ExtendSlider*>(MakeSlider(o));
    // The press at x = 40 is already at 40 / 200 = 0.2, so it changes nothing and only the three
    // moves are reported: 0.4, 0.6 and 0.8.
    s->setValueWithoutNotify(0.2f);
    std::vector<float> moved, ended;
    s->onValueChanged().addListener([&](float v) { moved.push_back(v); });
    s->endDrag().addListener([&](float v) { ended.push_back(v); });
    Drag(Vector2{40, 20}, {Vector2{80, 20}, Vector2{120, 20}, Vector2{160, 20}});
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_FLOAT_EQ(moved.back(), 0.8f);
    EXPECT_EQ(ended, (std::vector<float>{0.8f}));
}

TEST_F(SmallToolsTest, DragRelayScrollsTheViewItNamesOrTheOneAboveIt) {
    SceneObject* content = nullptr;
    ScrollView* view = MakeView(content);
    // Outside the view, naming it: dragging it scrolls the view.
    SceneObject* handle = Box("handle", canvas, 400, 100, 100, 100);
    handle->add<UIDragScrollRect>()->dragScrollRect = view;
    // The first move of 11 pixels only gets the drag going and does not scroll. The 100 pixels
    // from 131 to 231 do, so the offset is 100 and not 111.
    Drag(Vector2{450, 120}, {Vector2{450, 131}, Vector2{450, 231}});
    EXPECT_FLOAT_EQ(Rt(content)->anchoredPosition().y, 100.0f);

    // Inside the content, the view above it is found at start.
    SceneObject* item = Box("item", content, 0, 400, 200, 100);  // the top row, in view
    auto* relay = item->add<UIDragScrollRect>();
    item->add<DragCount>();
    // The search for a view above happens at start, so it needs a frame; until then the field is
    // empty.
    Frame();
    EXPECT_EQ(relay->dragScrollRect.get(), view);
    Drag(Vector2{150, 120}, {Vector2{150, 131}, Vector2{150, 181}});
    // The offset adds to the first drag: 100 + (181 - 131) = 150.
    EXPECT_FLOAT_EQ(Rt(content)->anchoredPosition().y, 150.0f);
}

// With no view named and none above it, the reference stays null, and a drag must pass without an
// exception being logged.
TEST_F(SmallToolsTest, DragRelayWithoutAViewIgnoresDrags) {
    SceneObject* loose = Box("loose", canvas, 400, 100, 100, 100);
    auto* relay = loose->add<UIDragScrollRect>();
    Frame();
    EXPECT_EQ(relay->dragScrollRect.get(), nullptr);
    Drag(Vector2{450, 120}, {Vector2{450, 131}, Vector2{450, 231}});
    EXPECT_EQ(log.count(LogType::Exception), 0u);
}

// Passing drags on depends on a UICanvasRaycastFilter on the same object. The receiver lies far
// from both boxes, so any drag it counts must have been forwarded.
TEST_F(SmallToolsTest, ReceiveEventsInsteadPassesDragsWhileItHasAFilter) {
    SceneObject* target = Rect("target", canvas, 600, 600, 10, 10);
    auto* got = target->add<DragCount>();
    SceneObject* a = Box("a", canvas, 0, 0, 100, 100);
    a->add<UICanvasRaycastFilter>();
    a->add<ReceiveEventsInstead>()->ReceiveTransform = target;
    SceneObject* b = Box("b", canvas, 200, 0, 100, 100);  // no filter
    b->add<ReceiveEventsInstead>()->ReceiveTransform = target;
    Frame();
    Drag(Vector2{50, 50}, {Vector2{50, 70}, Vector2{50, 90}});
    EXPECT_EQ(got->drags, 2);
    Drag(Vector2{250, 50}, {Vector2{250, 70}, Vector2{250, 90}});
    // Still 2, as the box without the filter forwarded nothing.
    EXPECT_EQ(got->drags, 2);
}

TEST_F(SmallToolsTest, RectResizeTellsTheScripts) {
    LuaEnv env;
    // The script adds 1 plus the number of arguments, so a final 1 proves a single call without
    // arguments; one extra argument would make it 2.
    env.DoString(
        "resized = 0 function OnRectTransformDimensionsChange(...) resized = resized + 1 + select('#', ...) "
        "end",
        "test");
    CSharpCallLuaUtil::RegisitLuaFunction(env, eGameLUAInteractionType::eOnRectTransformDimensionsChange,
                                          "OnRectTransformDimensionsChange");
    SceneObject* o = Rect("panel", canvas, 0, 0, 100, 100);
    o->add<UIBaehaviour>();
    Rt(o)->setSizeDelta(Vector2{200, 100});
    Rt(o)->setAnchoredPosition(Vector2{50, 50});  // a move is no resize
    EXPECT_EQ(env.DoStringResult<int>("return resized"), 1);
    // The binding is cleared while env is still alive. The resize after it must then find no
    // function to call.
    CSharpCallLuaUtil::ClearFuncation();
    Rt(o)->setSizeDelta(Vector2{300, 100});  // unbound: nothing happens
}

TEST_F(SmallToolsTest, FrameRateIsCountedOverHalfSeconds) {
    auto* text = Rect("fps", canvas, 0, 0, 10, 10)->add<Text>();
    text->sceneObject()->add<FPSCounterTool>();
    Frame(0.0f);  // started (and counted): the first period ends half a second from now
    // These 29 frames and the starting one make 30, with 29 / 60 = 0.483 s gone. The next 0.02 s
    // crosses the half second with 31 frames, and 31 / 0.5 = 62.
    for (int i = 0; i < 29; ++i) Frame(1.0f / 60);
    EXPECT_EQ(text->text(), "");  // 0.483 s: not past the period yet
    Frame(0.02f);
    EXPECT_EQ(text->text(), "62fps");  // 31 frames counted in the period
    // These frames run at 100 a second but add only 0.1 s, so the second period is still open and
    // the old text stays.
    for (int i = 0; i < 10; ++i) Frame(0.01f);
    EXPECT_EQ(text->text(), "62fps");  // at most twice a second
}

TEST_F(SmallToolsTest, MovieLoopsItsResourceVideo) {
    SceneObject* o = Rect("movie", canvas, 0, 0, 10, 10);
    // The path is set before activation, so it is in place when the component starts and hands it
    // to the player.
    o->setActive(false);
    auto* player = o->add<VideoPlayer>();
    auto* m = o->add<PlayerMovie>();
    m->urlpath = "file:///videos/intro.mp4";
    o->setActive(true);
    Frame();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isLooping());
    EXPECT_TRUE(player->waitForFirstFrame());
    EXPECT_EQ(player->url(), "file:///videos/intro.mp4");

    // One object has a player but no path, the next a path but no player. Both cases must stay
    // quiet: nothing plays and no error is logged.
    SceneObject* silent = Rect("silent", canvas, 0, 0, 10, 10);
    auto* p2 = silent->add<VideoPlayer>();
    silent->add<PlayerMovie>();  // no path
    Rect("noPlayer", canvas, 0, 0, 10, 10)->add<PlayerMovie>()->urlpath = "file:///x.mp4";
    Frame();
    EXPECT_FALSE(p2->isPlaying());
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

}  // namespace

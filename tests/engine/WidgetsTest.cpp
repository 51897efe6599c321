// Interface controls driven by real injected touches, mouse and typing through the event system:
// buttons, toggles and their groups, sliders, scroll views with scroll bars, input fields and
// the grid layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Selectable.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "tests/engine/InterfaceFixture.h"

namespace {

using V = std::vector<std::string>;

// Listeners add their names to the event list in the order they run, so the tests can compare the
// order as well as the number of calls.
class WidgetsTest : public InterfaceTest {
protected:
    V events;

    using InterfaceTest::Tap;
    // Takes the position first, unlike the fixture's version. The using declaration above is
    // needed because this overload would otherwise hide the inherited one.
    static void Tap(Vector2 at, int finger = 0) { InterfaceTest::Tap(finger, at); }
    // A press at from, moves through the points (one frame each), release at the last.
    static void Drag(Vector2 from, std::initializer_list<Vector2> path, int finger = 1) {
        // Each step gets its own frame, so the event system sees the press, every move and the
        // release one after another. Without the frames, several moves could count as one.
        Input::beginTouch(finger, from);
        Frame();
        for (Vector2 p : path) {
            Input::moveTouch(finger, p);
            Frame();
        }
        Input::endTouch(finger);
        Frame();
    }
    // The whole text arrives in a single frame, so an input field reports one change per call, not
    // one per character.
    static void Type(const std::string& text) {
        Input::typeText(text);
        Frame();
    }
    // Returns the events since the last call and empties the list, so each check covers only what
    // happened just before it.
    V Take() {
        V e = events;
        events.clear();
        return e;
    }
};

TEST_F(WidgetsTest, ButtonsRunTheirClickListenersOnlyWhenInteractable) {
    SceneObject* o = Box("ok", canvas, 0, 0, 100, 50);
    Button* button = o->add<Button>();
    // The returned handle is the only way used here to remove a single listener; removing it a
    // second time reports false.
    const auto first = button->onClick().addListener([&] { events.push_back("first"); });
    button->onClick().addListener([&] { events.push_back("second"); });
    Tap(Vector2{10, 10});
    EXPECT_EQ(Take(), (V{"first", "second"}));
    EXPECT_EQ(system->selected(), o);  // a press selects the control

    EXPECT_TRUE(button->onClick().removeListener(first));
    EXPECT_FALSE(button->onClick().removeListener(first));
    Tap(Vector2{10, 10});
    EXPECT_EQ(Take(), (V{"second"}));

    struct Case {
        const char* what;
        std::function<void(bool)> block;
    };
    CanvasGroup* group = canvas->add<CanvasGroup>();
    // Three separate ways to block the same button. Each entry can also undo its block, so that
    // the next case is tested alone.
    const Case blocked[] = {
        {"own flag", [&](bool on) { button->setInteractable(!on); }},
        {"canvas group", [&](bool on) { group->setInteractable(!on); }},
        {"disabled component", [&](bool on) { button->setEnabled(!on); }},
    };
    for (const Case& c : blocked) {
        SCOPED_TRACE(c.what);
        c.block(true);
        Tap(Vector2{10, 10});
        EXPECT_TRUE(Take().empty());
        c.block(false);
    }
    // Shows that all the blocks were really lifted, and that blocked taps were not kept for later.
    Tap(Vector2{10, 10});
    EXPECT_EQ(Take(), (V{"second"}));
    // After the release the button is still the selected control, so it does not return to its
    // normal state. Being disabled takes precedence over being selected.
    EXPECT_EQ(button->currentState(), Selectable::State::Selected);
    button->setInteractable(false);
    EXPECT_EQ(button->currentState(), Selectable::State::Disabled);
    button->setInteractable(true);

    // A listener that removes every listener while the pass runs: the rest of the pass is skipped,
    // nothing runs twice.
    button->onClick().removeAllListeners();
    // The first tap runs only this listener: the one after it is already removed, and the one
    // added inside waits for the second tap. The lambda uses its captures again after removing
    // itself, so the event has to keep it alive until it returns.
    button->onClick().addListener([&] {
        events.push_back("clearing");
        button->onClick().removeAllListeners();
        button->onClick().addListener([&] { events.push_back("added later"); });
    });
    button->onClick().addListener([&] { events.push_back("removed before its turn"); });
    Tap(Vector2{10, 10});
    Tap(Vector2{10, 10});
    EXPECT_EQ(Take(), (V{"clearing", "added later"}));
}

TEST_F(WidgetsTest, ToggleGroupsKeepOneOnAndValueEventsMayReenter) {
    ToggleGroup* group = SceneObject::create("Group")->add<ToggleGroup>();
    Toggle* t[3];
    for (int i = 0; i < 3; ++i) {
        // The toggles are 90 wide and start at x 0, 100 and 200, so taps at 110 and 210 hit the
        // second and the third.
        SceneObject* o = Box(("t" + std::to_string(i)).c_str(), canvas, 100.0f * i, 0, 90, 50);
        t[i] = o->add<Toggle>();
        SceneObject* mark = Box("mark", o, 0, 0, 10, 10);
        t[i]->setGraphic(mark->get<Image>());
        t[i]->setGroup(group);
        // The index is captured by value because the loop variable is gone by the time the
        // listener runs.
        t[i]->onValueChanged().addListener(
            [this, i](bool on) { events.push_back("t" + std::to_string(i) + (on ? ":on" : ":off")); });
    }
    t[0]->setIsOn(true);
    EXPECT_EQ(Take(), (V{"t0:on"}));
    Tap(Vector2{110, 10});  // t1
    EXPECT_EQ(Take(), (V{"t0:off", "t1:on"})) << "the others go off before the new one reports";
    EXPECT_FALSE(t[0]->graphic()->enabled());
    EXPECT_TRUE(t[1]->graphic()->enabled());

    // The last one on stays on: a click on it changes nothing.
    Tap(Vector2{110, 10});
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(t[1]->isOn());
    group->setAllowSwitchOff(true);
    Tap(Vector2{110, 10});
    EXPECT_EQ(Take(), (V{"t1:off"}));
    EXPECT_FALSE(group->anyTogglesOn());
    // Forbidding it again does not force a toggle on while all are off: the next events start with
    // the tapped toggle.
    group->setAllowSwitchOff(false);

    // A listener that turns another toggle on from inside its own notification.
    t[2]->onValueChanged().addListener([&](bool on) {
        // The order on the next tap: t2 reports on, and this listener then turns t0 on. The group
        // switches t2 off first, which reports from inside the running notification, and only then
        // does t0 report. The condition keeps that nested "off" call from acting again.
        if (on) t[0]->setIsOn(true);
    });
    Tap(Vector2{210, 10});
    EXPECT_EQ(Take(), (V{"t2:on", "t2:off", "t0:on"}));
    EXPECT_EQ(group->activeToggles(), (std::vector<Toggle*>{t[0]}));

    // Neither side reports: t1 goes on and the group turns t0 off, both silently.
    t[1]->setIsOnWithoutNotify(true);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(t[0]->isOn()) << "the group still keeps one on";
    // Turns off even the last toggle although switching off is not allowed, and unlike the silent
    // call above it does report.
    group->setAllTogglesOff();
    EXPECT_EQ(Take(), (V{"t1:off"}));
    EXPECT_TRUE(group->activeToggles().empty());

    // A copy of the whole group stays a group of its own.
    SceneObject* holder = RectTransform::createObject("Holder", canvas->transform());
    // The toggle and its group go under one parent so that a single copy takes both. The copied
    // toggle can then point to the copied group.
    t[0]->sceneObject()->transform()->setParent(holder->transform());
    group->sceneObject()->transform()->setParent(holder->transform());
    SceneObject* copy = SceneObject::copy(holder, canvas->transform());
    Toggle* copied = copy->getInChildren<Toggle>(true);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->group(), copy->getInChildren<ToggleGroup>(true));
    // Listeners added in code stay with the original and are not carried over to the copy.
    EXPECT_EQ(copied->onValueChanged().listenerCount(), 0u);
}

// A slider that commits its value once a drag ends.
class CommittingSlider : public Slider {
    ENGINE_COMPONENT(CommittingSlider)
public:
    void onEndDrag(PointerEventData&) override { committed.push_back(value()); }
    std::vector<float> committed;
};

TEST_F(WidgetsTest, SlidersFollowThePointerAlongTheirAxis) {
    // Area 0..200 wide at (0, 0); the handle inside it.
    SceneObject* o = Box("slider", canvas, 0, 0, 200, 40);
    auto* slider = o->add<CommittingSlider>();
    SceneObject* fill = Box("fill", o, 0, 0, 0, 0);
    SceneObject* handle = Box("handle", o, 0, 0, 0, 0);
    Rt(handle)->setSizeDelta(Vector2{20, 0});
    // The centred pivot puts the middle of the handle on the value's position.
    Rt(handle)->setPivot(Vector2{0.5f, 0.5f});
    slider->setFillRect(Rt(fill));
    slider->setHandleRect(Rt(handle));
    slider->setMaxValue(100);
    std::vector<float> seen;
    slider->onValueChanged().addListener([&](float v) { seen.push_back(v); });

    // 50 of 200 is 0.25, which is 25 on the range 0 to 100. The fill's end and the handle's anchor
    // move to the same fraction.
    Tap(Vector2{50, 20});  // a quarter in
    EXPECT_FLOAT_EQ(slider->value(), 25.0f);
    EXPECT_FLOAT_EQ(Rt(fill)->anchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(Rt(handle)->anchorMin().x, 0.25f);

    // The press alone sets 75, as 150 / 200 is 0.75; the moves give 80 and then the maximum. The
    // earlier tap's 25 is also in the list of seen values, but it committed nothing, since a tap
    // is not a drag.
    Drag(Vector2{150, 20}, {Vector2{160, 20}, Vector2{400, 20}});  // past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
    EXPECT_EQ(seen, (std::vector<float>{25, 75, 80, 100}));
    EXPECT_EQ(slider->committed, (std::vector<float>{100})) << "end of drag, once";

    struct Case {
        const char* what;
        SlideDirection dir;
        bool whole;
        float min, max;
        Vector2 at;
        float expected;
    };
    // The first case measures from the right: 1 - 50 / 200 = 0.75. The second gives 112.5 / 200 *
    // 8 = 4.5, which rounds to the even 4 and not to 5. In the third the range runs downward: 10 +
    // 0.75 * (0 - 10) = 2.5.
    const Case cases[] = {
        {"right to left", SlideDirection::RightToLeft, false, 0, 100, {50, 20}, 75},
        {"whole numbers round half to even", SlideDirection::LeftToRight, true, 0, 8, {112.5f, 20}, 4},
        {"minimum above maximum", SlideDirection::LeftToRight, false, 10, 0, {150, 20}, 2.5f},
    };
    // The cases share one slider, so each sets the direction, rounding and both ends anew and
    // nothing is left over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider->setDirection(c.dir);
        slider->setWholeNumbers(c.whole);
        slider->setMinValue(c.min);
        slider->setMaxValue(c.max);
        Tap(c.at);
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
    }
    const float before = slider->value();
    // A value that is not a number is ignored and the last one stays.
    slider->setValue(std::nanf(""));
    EXPECT_EQ(slider->value(), before);
}

TEST_F(WidgetsTest, ScrollViewsDragClampBounceGlideAndReportTheirPosition) {
    // A 200 x 100 view over a 200 x 500 list, its top at the view's top.
    SceneObject* viewObj = Box("view", canvas, 100, 100, 200, 100);
    ScrollView* view = viewObj->add<ScrollView>();
    SceneObject* contentObj = RectTransform::createObject("content", viewObj->transform());
    RectTransform* content = Rt(contentObj);
    // The content hangs from the view's top edge and stretches across its width, so a width delta
    // of 0 means as wide as the view. With the pivot at the top, the anchored y is the distance
    // scrolled: 0 at the top, 500 - 100 = 400 at the bottom.
    content->setAnchors(Vector2{0, 1}, Vector2{1, 1});
    content->setPivot(Vector2{0, 1});
    content->setSizeDelta(Vector2{0, 500});
    view->setContent(content);
    view->setHorizontal(false);
    std::vector<Vector2> reported;
    view->onValueChanged().addListener([&](Vector2 p) { reported.push_back(p); });
    SceneObject* barObj = Box("bar", canvas, 310, 100, 20, 100);
    Scrollbar* bar = barObj->add<Scrollbar>();
    // From bottom to top, the bar's value 1 means the top of the list, just like the view's
    // normalized position.
    bar->setDirection(SlideDirection::BottomToTop);
    bar->setHandleRect(Rt(Box("handle", barObj, 0, 0, 0, 0)));
    view->setVerticalScrollbar(bar);
    Frame();
    EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1.0f);  // at the top
    // The handle covers the visible part of the list, 100 of 500.
    EXPECT_NEAR(bar->size(), 0.2f, 1e-5);
    // Drops the reports made while the view was set up.
    reported.clear();

    // Drag the list up by 200: the content follows the finger exactly.
    view->setInertia(false);
    // The drag begins past the threshold (11 pixels) and follows from there.
    Drag(Vector2{150, 120}, {Vector2{150, 131}, Vector2{150, 331}});
    // The move from 131 to 331 scrolls by 200, half of the 400 available. The finger leaves the
    // view, which ends at y 200, and the drag still follows it.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.0f);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.5f, 1e-5);
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back().y, 0.5f, 1e-5);

    // Clamped: a drag past the bottom edge stops there.
    view->setMovementType(ScrollView::MovementType::Clamped);
    // The list starts at 200 and the finger moves 769 further, far more than the 200 that are
    // left, so the position stops at 400.
    Drag(Vector2{150, 120}, {Vector2{150, 131}, Vector2{150, 900}});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 400.0f);
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.0f, 1e-5);

    // Elastic: pulled past the top, it gives less than the finger moved and springs back.
    view->setMovementType(ScrollView::MovementType::Elastic);
    view->setVerticalNormalizedPosition(1.0f);
    Frame();
    // The touch is driven by hand because the position has to be read while the finger still holds
    // the list; Drag would have released it.
    Input::beginTouch(2, Vector2{150, 120});
    Frame();
    Input::moveTouch(2, Vector2{150, 108});
    Frame();
    Input::moveTouch(2, Vector2{150, 20});
    Frame();
    const float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -90.0f);
    Input::endTouch(2);
    // The spring moves the list back a little each frame after the release, so it needs some
    // frames to settle. Inertia is still off here, so only the spring moves it.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);

    // Inertia: a quick drag keeps gliding after the release, slowing down.
    view->setInertia(true);
    // Several moves in a row give the view a speed to keep after the release.
    Drag(Vector2{150, 120}, {Vector2{150, 130}, Vector2{150, 150}, Vector2{150, 170}});
    const float released = content->anchoredPosition().y;
    Frame();
    const float next = content->anchoredPosition().y;
    EXPECT_GT(next, released);
    EXPECT_GT(view->velocity().y, 0.0f);
    // Without the stop, the glide would go on moving the list while the bar sets its position
    // below.
    view->stopMovement();

    // The bar drives the view, and the wheel scrolls it.
    bar->setValue(0.0f);
    Frame();
    EXPECT_NEAR(view->verticalNormalizedPosition(), 0.0f, 1e-4);
    view->setMovementType(ScrollView::MovementType::Clamped);
    // From the top and clamped, the wheel's 30 units give exactly 30, with no spring acting on the
    // result.
    view->setVerticalNormalizedPosition(1.0f);
    // The wheel acts on what lies under the mouse, so the pointer is placed inside the view first.
    Input::setMousePosition(Vector2{150, 150});
    Input::scrollMouse(Vector2{0, -30});  // toward the user: the list moves up
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 30.0f);
}

TEST_F(WidgetsTest, InputFieldsEditWhileSelectedAndCountTheLimitInUtf16Units) {
    SceneObject* o = Box("name", canvas, 0, 0, 200, 40);
    InputField* field = o->add<InputField>();
    SceneObject* label = Box("label", o, 0, 0, 200, 40);
    // The label and the hint cover the whole field. If they took part in raycasts, a tap could hit
    // them in place of the field.
    label->get<Image>()->setRaycastTarget(false);
    Text* text = label->add<Text>();
    SceneObject* hint = Box("hint", o, 0, 0, 200, 40);
    hint->get<Image>()->setRaycastTarget(false);
    field->setTextComponent(text);
    field->setPlaceholder(hint->get<Image>());
    field->setCharacterLimit(5);
    V changes, ends;
    field->onValueChanged().addListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit().addListener([&](const std::string& s) { ends.push_back(s); });
    // The placeholder shows while the field is empty and goes away once there is text.
    EXPECT_TRUE(hint->get<Image>()->enabled());

    Type("ignored");  // not focused
    EXPECT_TRUE(field->text().empty());
    Tap(Vector2{10, 10});
    EXPECT_TRUE(field->isFocused());
    // Against the limit of 5: "ab" takes 2 units and the emoji 2 more, although it is 4 bytes long
    // in UTF-8. One unit is left, so "c" goes in and "def" is dropped.
    Type("ab");
    Type("\xF0\x9F\x98\x80");  // one character, two units
    Type("cdef");              // only "c" fits
    // The literal is split because "\x80c" would be read as one longer hex escape.
    EXPECT_EQ(field->text(),
              "ab\xF0\x9F\x98\x80"
              "c");
    EXPECT_EQ(InputField::lengthOf(field->text()), 5u);
    EXPECT_EQ(text->text(), field->text());
    EXPECT_FALSE(hint->get<Image>()->enabled());
    // The second backspace removes the emoji as a whole; taking only one unit or byte of it would
    // leave broken text.
    Type("\b\b");
    EXPECT_EQ(field->text(), "ab");
    Type("x\ny");  // Enter ends editing; "y" goes nowhere
    EXPECT_EQ(field->text(), "abx");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (V{"abx"}));
    // One entry per change in text: the two backspaces arrived in one frame and made one. The text
    // typed before the field had focus and the "y" after Enter made none.
    EXPECT_EQ(changes, (V{"a"
                          "b",
                          "ab\xF0\x9F\x98\x80",
                          "ab\xF0\x9F\x98\x80"
                          "c",
                          "ab", "abx"}));

    // A press elsewhere ends editing too.
    Tap(Vector2{10, 10});
    // Tapping the field again keeps its text, and new typing goes on at the end.
    Type("z");
    Tap(Vector2{900, 900});
    EXPECT_EQ(ends, (V{"abx", "abxz"}));
    // A lower limit also cuts text that is already there, here "abxz" to its first two units.
    field->setCharacterLimit(2);
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(WidgetsTest, GridLayoutPlacesActiveChildrenFromItsStartCorner) {
    SceneObject* gridObj = Box("grid", canvas, 0, 0, 330, 400);
    GridLayout* grid = gridObj->add<GridLayout>();
    grid->setCellSize(Vector2{100, 50});
    grid->setSpacing(Vector2{10, 5});
    // With 5 on the left and right, 320 of the 330 remain, exactly three cells of 100 with two
    // gaps of 10. Any more padding or spacing would leave room for only two.
    grid->setPadding({5, 5, 10, 0});
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 5; ++i) kids.push_back(Box(("c" + std::to_string(i)).c_str(), gridObj, 0, 0, 1, 1));
    // Each child's top-left corner relative to the grid's top-left, in layout order.
    auto corners = [&] {
        std::vector<Vector2> out;
        for (SceneObject* k : kids) {
            // Children that are off are left out, so an index into the result can differ from the
            // one in the list of children.
            if (!k->activeSelf()) continue;
            const RectTransform* rt = Rt(k);
            // Takes the pivot's share of the size off the position to get the left edge, adds the
            // rest of the height to get the top, and flips the sign so that y counts downward.
            out.push_back(Vector2{rt->anchoredPosition().x - rt->sizeDelta().x * rt->pivot().x,
                                  -(rt->anchoredPosition().y + rt->sizeDelta().y * (1 - rt->pivot().y))});
        }
        return out;
    };
    struct Case {
        const char* what;
        GridLayout::Corner corner;
        GridLayout::Axis axis;
        GridLayout::Constraint constraint;
        int count;
        std::vector<Vector2> expected;
    };
    using G = GridLayout;
    // Cells step by 110 across and 55 down, from (5, 10). From the lower right, the five children
    // fill the bottom row leftwards first, so the free cell ends up at the top left. Down the
    // columns, two rows fill before the next column starts.
    const Case cases[] = {
        {"three fit per row",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::Flexible,
         0,
         {{5, 10}, {115, 10}, {225, 10}, {5, 65}, {115, 65}}},
        {"two columns fixed",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         2,
         {{5, 10}, {115, 10}, {5, 65}, {115, 65}, {5, 120}}},
        {"from the lower right",
         G::Corner::LowerRight,
         G::Axis::Horizontal,
         G::Constraint::Flexible,
         0,
         {{225, 65}, {115, 65}, {5, 65}, {225, 10}, {115, 10}}},
        {"down the columns",
         G::Corner::UpperLeft,
         G::Axis::Vertical,
         G::Constraint::FixedRowCount,
         2,
         {{5, 10}, {5, 65}, {115, 10}, {115, 65}, {225, 10}}},
    };
    // All four settings are written for each case, since the grid is shared between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->setStartCorner(c.corner);
        grid->setStartAxis(c.axis);
        grid->setConstraint(c.constraint);
        grid->setConstraintCount(c.count);
        // The new settings take effect when the layout runs during the frame, so the corners are
        // read only afterwards.
        Frame();
        const std::vector<Vector2> got = corners();
        // Fatal, because the loop below indexes both lists by the same count.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-3) << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-3) << i;
        }
    }
    // A child switched off leaves its cell to the next; the layout notices on the next frame.
    grid->setStartCorner(G::Corner::UpperLeft);
    grid->setStartAxis(G::Axis::Horizontal);
    grid->setConstraint(G::Constraint::Flexible);
    Frame();
    kids[1]->setActive(false);
    // Switching a child off does not mark the grid itself, so until the next frame the cells are
    // still the old ones.
    EXPECT_FALSE(grid->isDirty());
    Frame();
    // With the second child off, index 1 is now the third one, which has moved from x 225 to 115.
    EXPECT_NEAR(corners()[1].x, 115.0f, 1e-3);
    // The layout also sets the size: the children were made 1 by 1 and now have the cell's size.
    EXPECT_EQ(Rt(kids[2])->sizeDelta(), (Vector2{100, 50}));
}

}  // namespace

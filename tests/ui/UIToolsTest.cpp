// UITools: text, time, number bases and bits as tables; layout and hierarchy chores on real
// interface objects.
#include <cstdlib>

#include "engine/GridLayout.h"
#include "engine/Toggle.h"
#include "tests/ui/UiFixture.h"
#include "ui/LocalPlacement.h"
#include "ui/UITools.h"

namespace {

// Fixture that gives each test a UITools of its own on top of the interface fixture. Most tests
// are tables of inputs and expected results for text, time and number helpers; the later ones
// build real rects, grids and scroll views and check what the helpers did to them. Several count
// logged errors, so the order of the calls within a test matters to the totals.
class UIToolsTest : public UiTest {
protected:
    UITools* tools = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        // Pins local time to UTC so that dates do not depend on the machine; tzset makes the C
        // library read the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        // Drops the shared instance first, so Instance() cannot hand back one that still carries
        // state from an earlier test.
        UITools::SetInstance(nullptr);
        tools = UITools::Instance();
    }
};

TEST_F(UIToolsTest, WeightedLengthsCountChineseDouble) {
    // One for each ASCII letter and two for the Chinese one: 1 + 1 + 2 = 4.
    EXPECT_EQ(tools->GetStringLength("ab中"), 4);
    EXPECT_EQ(UITools::GetStringLengthByGBStandard("ab中"), 4);
    // The limit is a weight, not a character count. After "ab" one unit is left, too little for a
    // character of weight 2, so it is dropped whole; with 4 it fits.
    EXPECT_EQ(tools->GetSubString("ab中文", 3), "ab");
    EXPECT_EQ(tools->GetSubString("ab中文", 4), "ab中");
    EXPECT_EQ(tools->GetSubString("ab", 10), "ab");
    EXPECT_EQ(tools->GetSubString("ab", -1), "");
    // Text below the weight limit (4 of 10) gets the limit itself back. The next text weighs
    // exactly 10, and there the answer is its number of characters, 5.
    EXPECT_EQ(UITools::GetCharacterLimitGB("中文", 10), 10);
    EXPECT_EQ(UITools::GetCharacterLimitGB("中文中文中", 10), 5);
}

TEST_F(UIToolsTest, AllowedWordsAndNumbers) {
    EXPECT_EQ(std::string(UITools::kAllowWords).size() > 0, true);
    std::string unused;
    EXPECT_FALSE(tools->JudgeAllowWords("a_b", unused));
    EXPECT_EQ(unused, "_");
    // The full-width underscore is allowed where the ASCII one is not. The out string is rewritten
    // on each call, so the "_" from before is gone.
    EXPECT_TRUE(tools->JudgeAllowWords("a＿b", unused));
    EXPECT_EQ(unused, "");
    EXPECT_FALSE(tools->JudgeAllowWords("a b!!", unused));
    // Rejected characters are collected in order, repeats and spaces included.
    EXPECT_EQ(unused, " !!");
    // Greek and Cyrillic are listed, and everything from U+0800 on counts as a letter; é is neither.
    EXPECT_FALSE(tools->JudgeAllowWords("名字Ωю€é", unused));
    EXPECT_EQ(unused, "é");
    // At least one digit and nothing else, save a single newline at the end. Digits of other
    // scripts count; a sign, an inner space or a lone newline does not.
    for (auto [text, number] : {std::pair{"123", true},
                                {"123\n", true},
                                {"١٢٣", true},
                                {"12a", false},
                                {"", false},
                                {"\n", false},
                                {"-1", false},
                                {"1 2", false}})
        EXPECT_EQ(tools->CheckStringIsNumber(text), number) << text;
    // Both outputs start non-empty to show that the calls clear them even when they find nothing.
    std::string r = "x";
    std::vector<std::string> l{"x"};
    EXPECT_FALSE(tools->JudgeForbiddenWords("anything", r));
    EXPECT_FALSE(tools->JudgeForbiddenWords("anything", l));
    EXPECT_TRUE(r.empty() && l.empty());
    EXPECT_EQ(tools->ReplaceForbiddenWords("keep"), "keep");
    EXPECT_EQ(tools->FilterForbiddenWords("keep"), "keep");
}

TEST_F(UIToolsTest, SecondsToText) {
    struct Case {
        double t;
        bool english;
        const char* text;
    };
    // 3725 is 1 * 3600 + 2 * 60 + 5. The English form pads to two digits and leaves out leading
    // zero units, but keeps later ones ("01:00:00"). The Chinese form leaves out every zero unit,
    // so 0 gives an empty string. Fractions are cut, not rounded: 59.9 gives "59".
    for (const Case& c : {Case{3725, true, "01:02:05"}, Case{65, true, "01:05"}, Case{3600, true, "01:00:00"},
                          Case{5, true, "05"}, Case{3725, false, "1时2分5秒"}, Case{3600, false, "1时"},
                          Case{0, false, ""}, Case{59.9, true, "59"}})
        EXPECT_EQ(tools->SecondToString(c.t, c.english), c.text) << c.t;
}

TEST_F(UIToolsTest, TimeStampsAndDates) {
    const UIDateTime d = tools->GetTime("86400");
    EXPECT_EQ(d.year, 1970);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.hour, 16);  // a day less eight hours
    // This direction applies no eight-hour shift: one day and 30 s is 86400 + 30. GetTime and
    // ConvertDateTimeInt are therefore not inverses of each other.
    EXPECT_EQ(tools->ConvertDateTimeInt(UIDateTime{1970, 1, 2, 0, 0, 30}), 86430);
    const UIDateTime bad = tools->GetTime("12x");
    // Unreadable text is logged and still yields a date; 1969 is where a stamp of zero lands once
    // eight hours are taken off.
    EXPECT_EQ(bad.year, 1969);
    EXPECT_EQ(log.count(LogType::Error), 1u);
    int runs = 0;
    // The callable runs once, before the call returns, and the result is the elapsed time.
    EXPECT_GE(tools->PrintCodeRunTime([&runs] { ++runs; }), 0.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(UIToolsTest, DigestsTagsAndCharacters) {
    EXPECT_EQ(tools->CreateMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Non-ASCII characters are hashed as '?'.
    EXPECT_EQ(tools->CreateMD5Hash("a中"), tools->CreateMD5Hash("a?"));
    EXPECT_EQ(UITools::GetUGUITextStr("<color=#ff0000>Hi</color> <b>x</b>"), "Hi x");
    EXPECT_EQ(UITools::GetUGUITextStr("a < b"), "a < b");
    // A tag cannot contain another '<', so only "<b>" is removed and the first '<' stays as text.
    // In "a < b" no '>' follows, so nothing is removed.
    EXPECT_EQ(UITools::GetUGUITextStr("<<b>x"), "<x");
    EXPECT_EQ(UITools::NumberToChar(0x41), "A");
    // Only the low 16 bits are used: 0x14E2D becomes 0x4E2D.
    EXPECT_EQ(UITools::NumberToChar(0x10000 + 0x4E2D), "中");
}

TEST_F(UIToolsTest, NumberBases) {
    EXPECT_EQ(UITools::ConvertH2X(255, 16), "FF");
    // The sign is dropped and the magnitude converted: 10 is 1010 in base 2. Zero has no digits at
    // all and gives an empty string.
    EXPECT_EQ(UITools::ConvertH2X(-10, 2), "1010");
    EXPECT_EQ(UITools::ConvertH2X(0, 2), "");
    // The magnitude is 2^63, one more than int64_t can hold. In base 2 it is a 1 followed by 63
    // zeros, 64 digits.
    EXPECT_EQ(UITools::ConvertH2X(INT64_MIN, 2).size(), 64u);
    // Surrounding spaces and tabs are ignored and lower case is accepted: 15 * 16 + 15 = 255.
    EXPECT_EQ(UITools::ConvertX2H("  ff \t", 16), 255);
    EXPECT_EQ(UITools::ConvertX2H("", 16), 0);
    EXPECT_EQ(log.count(LogType::Error), 0u);
    // The digit 2 does not exist in base 2. It is logged and adds nothing, while the valid 1 still
    // counts.
    EXPECT_EQ(UITools::ConvertX2H("21", 2), 1);
    ASSERT_EQ(log.count(LogType::Error), 1u);
    EXPECT_EQ(UITools::ConvertH2X(5, 1), "");
    EXPECT_EQ(UITools::ConvertX2H("zzzzzzzzzzzzzzzzzz", 36), 0);  // beyond 64 bits
    // One error for the bad digit, one for base 1 and one for the overflow.
    EXPECT_EQ(log.count(LogType::Error), 3u);
}

TEST_F(UIToolsTest, Bits) {
    // The lowest bit comes first: 5 is binary 0101, read from the right as 1, 0, 1, 0.
    EXPECT_EQ(tools->GetMask(5, 4), (std::vector<bool>{true, false, true, false}));
    // The length is capped at the 64 bits of the value; a negative length gives an empty list.
    EXPECT_EQ(tools->GetMask(~0ull, 99).size(), 64u);
    EXPECT_TRUE(tools->GetMask(1, -3).empty());
    // Rank n is bit n - 1, so rank 3 tests the value 4. The casts choose between the 32-bit and
    // 64-bit forms, and rank 40 needs the latter.
    EXPECT_TRUE(tools->CanReceiveRewardRank(3, int32_t{4}));
    EXPECT_FALSE(tools->CanReceiveRewardRank(2, int32_t{4}));
    EXPECT_TRUE(tools->CanReceiveRewardRank(40, int64_t{1} << 39));
    // All bits are set here, so the refusal comes from the range: ranks 0 and 33 lie outside the 1
    // to 32 of a 32-bit value.
    EXPECT_FALSE(tools->CanReceiveRewardRank(0, int32_t{-1}));
    EXPECT_FALSE(tools->CanReceiveRewardRank(33, int32_t{-1}));
}

TEST_F(UIToolsTest, GridContentSizeFollowsTheScrollAxis) {
    ScrollParts p = MakeScroll(true, 0, 0, 400, 300, 10, 10);
    // The template row would count as a grid child, so it is removed at once, before the cells are
    // added.
    Object::destroyImmediate(p.row);
    auto* grid = p.content->add<GridLayout>();
    grid->setConstraint(GridLayout::Constraint::FixedColumnCount);
    grid->setConstraintCount(3);
    grid->setCellSize(Vector2{100, 50});
    grid->setSpacing(Vector2{10, 5});
    for (int i = 0; i < 7; ++i) RectTransform::createObject("c", p.content->transform());
    tools->GridReposition(grid, nullptr, false);
    // Seven cells in three columns need three rows. Height is 3 * (50 + 5) = 165, a spacing after
    // every row; width is 3 * 100 + 2 * 10 = 320, spacings only between columns.
    EXPECT_EQ(Rt(p.content)->sizeDelta(), (Vector2{320, 165}));
    EXPECT_EQ(p.scroll->movementType(), ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(p.scroll->elasticity(), 0.0f);
    EXPECT_FLOAT_EQ(Rt(p.content)->localPosition().y, 0.0f);
    p.scroll->setVertical(false);
    p.scroll->setHorizontal(true);
    grid->setConstraint(GridLayout::Constraint::FixedRowCount);
    tools->CaculateGridSizeDelta(grid, p.scroll, false);
    // Now the view scrolls sideways: three fixed rows need three columns, and the width along the
    // scroll axis is 3 * (100 + 10) = 330.
    EXPECT_EQ(Rt(p.content)->sizeDelta(), (Vector2{330, 165}));
    // A view scrolling both ways leaves the size alone.
    p.scroll->setVertical(true);
    Rt(p.content)->setSizeDelta(Vector2{1, 1});
    tools->CaculateGridSizeDelta(grid, p.scroll, false);
    EXPECT_EQ(Rt(p.content)->sizeDelta(), (Vector2{1, 1}));
    // Null grid and view are accepted; the check is that the call returns.
    tools->CaculateGridSizeDelta(nullptr, nullptr, false);
}

TEST_F(UIToolsTest, RowsCentreAndScrollBottoms) {
    std::vector<Transform*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(RectTransform::createObject("i", canvas->transform())->transform());
    auto xs = [&items](int n) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i)
            v.push_back(LocalPlacement::GetLocalPosition(items[static_cast<size_t>(i)]).x);
        return v;
    };
    UITools::LayoutItemList(items, Vector3{}, 3, 100);
    // Item i sits at (i - (n - 1) / 2) * 100, which centres the row on the given position: -100,
    // 0, 100 for three, and half steps from -150 for four.
    EXPECT_EQ(xs(3), (std::vector<float>{-100, 0, 100}));
    UITools::LayoutItemList(items, Vector3{}, 4, 100);
    EXPECT_EQ(xs(4), (std::vector<float>{-150, -50, 50, 150}));
    UITools::LayoutItemList(items, Vector3{}, 9, 100);  // more than the list holds: those laid out
    EXPECT_EQ(log.count(LogType::Error), 1u);

    ScrollParts p = MakeScroll(true, 0, 0, 100, 100, 10, 10);
    // The content is 10000 taller than the view, so 0.0001 of the scroll range is one whole unit
    // and the two positions below stay apart. The limit 0.05 itself still counts as the bottom.
    Rt(p.content)->setSizeDelta(Vector2{100, 10100});
    p.scroll->setVerticalNormalizedPosition(0.05f);
    EXPECT_TRUE(tools->ScrollViewReachBottom(p.scroll));
    p.scroll->setVerticalNormalizedPosition(0.0501f);
    EXPECT_FALSE(tools->ScrollViewReachBottom(p.scroll));
    EXPECT_FALSE(tools->ScrollViewReachBottom(nullptr));
}

TEST_F(UIToolsTest, HierarchyChores) {
    SceneObject* root = RectTransform::createObject("Window", canvas->transform());
    SceneObject* panel = RectTransform::createObject("Panel", root->transform());
    RectTransform::createObject("OkButton", panel->transform());
    // An empty name finds nothing, although it is part of every name. Otherwise part of a name is
    // enough, and the search includes the start object, as "ind" in "Window" shows.
    EXPECT_EQ(UITools::GetTransformRecursively(root->transform(), ""), nullptr);
    EXPECT_EQ(UITools::GetTransformRecursively(root->transform(), "Button")->sceneObject()->name(),
              "OkButton");
    EXPECT_EQ(UITools::GetTransformRecursively(root->transform(), "ind")->sceneObject(), root);
    EXPECT_EQ(UITools::GetTransformRecursively(root->transform(), "nothing"), nullptr);

    // A copy is reset under its parent, takes the parent's layer and loses "(Clone)".
    root->setLayer(5);
    SceneObject* tmpl = Box("Row", canvas, 40, 40, 10, 10);
    // Position and scale differ from the defaults so that the reset of the copy can be seen.
    tmpl->transform()->setLocalScale(Vector3{2, 2, 2});
    SceneObject* row = UITools::AddChild(panel, tmpl);
    EXPECT_EQ(row->name(), "Row");
    EXPECT_EQ(row->transform()->parent(), panel->transform());
    EXPECT_EQ(row->layer(), 0);  // the panel's layer
    EXPECT_EQ(LocalPlacement::GetLocalPosition(row->transform()), Vector3{});
    EXPECT_EQ(row->transform()->localScale(), (Vector3{1, 1, 1}));

    // Clearing a grid detaches its children at once; the range form skips inactive children.
    SceneObject* grid = RectTransform::createObject("Grid", canvas->transform());
    for (int i = 0; i < 5; ++i) RectTransform::createObject("c" + std::to_string(i), grid->transform());
    grid->transform()->child(1)->sceneObject()->setActive(false);
    tools->CleanUIGrid(grid->transform(), 1, 4);
    EXPECT_EQ(grid->transform()->childCount(), 5u);  // the inactive child at 1 stays and blocks
    tools->CleanUIGrid(grid->transform(), 0, 2);
    // c0 is removed, then the inactive c1 moves up to index 0 and stops the rest: one child fewer.
    // The form without a range also removes inactive children.
    EXPECT_EQ(grid->transform()->childCount(), 4u);
    tools->CleanUIGrid(grid->transform());
    EXPECT_EQ(grid->transform()->childCount(), 0u);
    Frame();

    // Gray and white, and the toggle on the target.
    SceneObject* t = Box("T", canvas, 0, 0, 10, 10);
    Box("Icon", t, 0, 0, 5, 5);
    auto* toggle = t->add<Toggle>();
    // Switched on first so that SetDisable can be seen turning the toggle off as well as disabling
    // it.
    toggle->setIsOn(true);
    UITools::SetDisable(t);
    EXPECT_EQ(t->getInChildren<Image>()->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(toggle->enabled());
    UITools::SetEnable(t);
    EXPECT_EQ(t->get<Image>()->color(), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(toggle->enabled());
    tools->UpdateChildrenAlpha(t, 0.25f);
    EXPECT_FLOAT_EQ(t->get<Image>()->color().a, 0.25f);
    EXPECT_TRUE(UITools::GetActive(t));
    // The cast gives the null pointer a SceneObject type; null counts as not active.
    EXPECT_FALSE(UITools::GetActive(static_cast<SceneObject*>(nullptr)));
    EXPECT_EQ(tools->GetChildList(t->transform(), false).size(), 1u);

    tools->SetCursor(toggle, true);
    // Adding the same toggle twice keeps a single entry, so one removal is enough to empty the
    // list.
    tools->SetCursor(toggle, true);
    EXPECT_EQ(tools->m_listCursorReference.size(), 1u);
    tools->SetCursor(toggle, false);
    EXPECT_TRUE(tools->m_listCursorReference.empty());
}

TEST_F(UIToolsTest, AreasKeepPopUpsOnTheScreenAndPixelsNeedACamera) {
    EXPECT_EQ(tools->ScreenRect.x, -640.0f);
    EXPECT_EQ(tools->ScreenRect.height, 720.0f);
    auto* c = canvas->get<Canvas>();
    // A pop-up hanging off the right edge of the canvas flips its pivot to the right.
    SceneObject* pop = RectTransform::createObject("Pop", canvas->transform());
    Rt(pop)->setSizeDelta(Vector2{200, 100});
    // 200 wide around its centre at x = 600, the pop-up reaches from 500 to 700, past the area's
    // right edge at 640.
    Rt(pop)->setAnchoredPosition(Vector2{600, 0});
    const ::Rect area{-640, -360, 1280, 720};
    const Vector2 side = tools->SetUIArea(Rt(pop), area, c);
    // The result names the side overrun: 1 in x for the right, 0 in y because the height fits.
    // Only the pivot's x changes to match.
    EXPECT_EQ(side, (Vector2{1, 0}));
    EXPECT_EQ(Rt(pop)->pivot(), (Vector2{1, 0.5f}));

    SceneObject* child = RectTransform::createObject("Child", pop->transform());
    // Without a camera for the object's layer the point comes back unchanged and an error is
    // logged.
    EXPECT_EQ(tools->ScreenToParentPixels(Vector2{3, 4}, child->transform()), (Vector2{3, 4}));
    EXPECT_EQ(log.count(LogType::Error), 1u);
    EXPECT_TRUE(log.contains(LogType::Error, "No camera found for layer 0"));
}

}  // namespace

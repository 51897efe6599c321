// The recycled scroll list with script-given row sizes, driven through a real scroll view.
#include <map>
#include <set>

#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "tests/ui/UiFixture.h"
#include "ui/UIScrollWarpContent.h"

namespace {

constexpr float kRow = 100.0f;

class ScrollWarpTest : public UiTest {
protected:
    ScrollParts parts;
    UIScrollWarpContent* list = nullptr;
    std::vector<std::pair<int, std::string>> changes;

    void SetUp() override {
        UiTest::SetUp();
        parts = MakeScroll(true, 100, 100, 400, 500, 400, kRow);
        list = parts.content->add<UIScrollWarpContent>();
        list->createLength = 7;
        list->onGetItemBounds = [](int) { return Bounds{Vector3{200, -kRow / 2, 0}, Vector3{400, kRow, 0}}; };
        list->onItemValueChange = [this](int row, SceneObject* go) { changes.emplace_back(row, go->name()); };
    }

    std::vector<UIScrollWarpContentItem*> Active() const {
        std::vector<UIScrollWarpContentItem*> out;
        for (UIScrollWarpContentItem* i : list->itemObjs())
            if (i && i->sceneObject()->activeSelf()) out.push_back(i);
        return out;
    }
    // Scrolls the content so that its top lies `offset` above the view's top edge.
    void ScrollTo(float offset) {
        RectTransform* c = Rt(parts.content);
        c->setAnchoredPosition(Vector2{0, offset});
        Frame();
    }
    // Every row the view shows at this offset is shown by exactly one active item, at its place.
    void ExpectVisibleRowsShownOnce(float offset) {
        std::map<int, int> shown;
        for (UIScrollWarpContentItem* i : Active()) {
            ++shown[i->index()];
            EXPECT_EQ(i->sceneObject()->name(), UIScrollWarpRowName(i->index()));
            EXPECT_FLOAT_EQ(Rt(i->sceneObject())->anchoredPosition().y,
                            -kRow * static_cast<float>(i->index()));
        }
        const int first = static_cast<int>(offset / kRow);
        const int last = std::min(list->dataCount() - 1, static_cast<int>((offset + 500 - 1) / kRow));
        for (int r = first; r <= last; ++r) ASSERT_EQ(shown[r], 1) << "row " << r << " at offset " << offset;
    }
};

TEST_F(ScrollWarpTest, FirstFillBindsTheTemplateThenCopiesAndNamesRows) {
    list->RefreshAllItem(20);
    ASSERT_EQ(list->itemCount(), 7u);
    EXPECT_EQ(list->itemObjs()[0]->sceneObject(), parts.row);
    EXPECT_TRUE(parts.row->activeSelf());
    std::vector<std::string> names;
    for (UIScrollWarpContentItem* i : list->itemObjs()) names.push_back(i->sceneObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06"}));
    // Three excursions and an interval after every row.
    list->excursion = Vector2{0, 5};
    list->interval = Vector2{0, 2};
    list->RefreshDragSize();
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, 5 + 20 * (kRow + 2) + 10);
    EXPECT_FLOAT_EQ(list->GetLocalPositionByIndex(3).y, -(5 + 3 * (kRow + 2) + 0));
}

TEST_F(ScrollWarpTest, WindowStartsOneRowBeforeTheRowReachingTheStartAndWrapsPastTheEnd) {
    list->RefreshAllItem(10);
    list->Reposition(-550.0f);
    EXPECT_EQ(list->startDataIndex(), 4);
    std::set<int> rows;
    for (UIScrollWarpContentItem* i : Active()) rows.insert(i->index());
    EXPECT_EQ(rows, (std::set<int>{4, 5, 6, 7, 8, 9}));
    list->Reposition(-5000.0f);
    EXPECT_EQ(list->startDataIndex(), 0);
}

TEST_F(ScrollWarpTest, TenThousandRowsScrolledEndToEndKeepSevenItemsAndShowEveryVisibleRowOnce) {
    list->RefreshAllItem(10000);
    Frame();
    const float height = Rt(parts.content)->sizeDelta().y;
    ASSERT_FLOAT_EQ(height, 10000 * kRow);
    // The wheel over the view scrolls it like a user would, at first.
    Input::setMousePosition(Vector2{300, 300});
    for (int i = 0; i < 5; ++i) {
        Input::scrollMouse(Vector2{0, -3});
        Frame();
    }
    EXPECT_GT(Rt(parts.content)->anchoredPosition().y, 0.0f);
    for (float offset = 0; offset <= height - 500; offset += 437) {
        ScrollTo(offset);
        ExpectVisibleRowsShownOnce(offset);
        ASSERT_LE(list->itemCount(), 7u);
    }
    ScrollTo(height - 500);
    ExpectVisibleRowsShownOnce(height - 500);
    EXPECT_EQ(list->itemCount(), 7u);
    for (float offset = height - 500; offset >= 0; offset -= 9973) ScrollTo(offset);
    ScrollTo(0);
    ExpectVisibleRowsShownOnce(0);
    EXPECT_EQ(list->itemCount(), 7u);
}

TEST_F(ScrollWarpTest, ZeroRowsHideEverythingAndNegativeCountsAreRefused) {
    list->excursion = Vector2{0, 4};
    list->RefreshAllItem(5);
    list->RefreshAllItem(0);
    EXPECT_TRUE(Active().empty());
    EXPECT_FALSE(parts.row->activeSelf());
    for (UIScrollWarpContentItem* i : list->itemObjs()) EXPECT_EQ(i->index(), -1);
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, 12.0f);
    EXPECT_EQ(list->itemObjs()[1]->sceneObject()->name(), "-01");

    list->RefreshAllItem(3);
    list->SetDataCount(-4, true);
    EXPECT_EQ(list->dataCount(), 0);
    EXPECT_EQ(log.count(LogType::Error), 1u);
}

TEST_F(ScrollWarpTest, ARowTemplateHoldingTheListIsRefused) {
    // The list sits on the row template itself: copying rows would copy the list with them.
    auto* inner = parts.row->add<UIScrollWarpContent>();
    EXPECT_EQ(inner->itemTemplate(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Error, "the row template holds the list itself"));
    inner->createLength = 3;
    inner->onGetItemBounds = list->onGetItemBounds;
    inner->RefreshAllItem(10);
    EXPECT_EQ(inner->itemCount(), 0u);
}

TEST_F(ScrollWarpTest, SameCountChangesNothingAndOutOfRangeEditsAreIgnored) {
    list->RefreshAllItem(10);
    changes.clear();
    list->SetDataCount(10, true);
    EXPECT_TRUE(changes.empty());
    list->AddItem(-1);
    list->AddItem(11);
    list->RemoveItem(10);
    list->SelectItem(10);
    EXPECT_EQ(list->dataCount(), 10);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollWarpTest, InsertingShiftsTheRowsBelowAndRemovingPlacesTheContentAsTheScriptsSay) {
    list->RefreshAllItem(10);
    list->AddItem(2);
    EXPECT_EQ(list->dataCount(), 11);
    std::map<int, int> rows;
    for (UIScrollWarpContentItem* i : list->itemObjs()) ++rows[i->index()];
    // The window (rows 0..6) still holds each row once; the old row 6 fell out.
    for (int r = 0; r < 7; ++r) EXPECT_EQ(rows[r], 1) << r;

    // Scrolled down 300, a removal above loses 100 of height: -1 snaps to the end, 1 stays.
    list->RefreshAllItem(30);
    ScrollTo(300);
    int answer = 1;
    list->onGetContentLocation = [&answer](int& num) { num = answer; };
    list->RemoveItem(0);
    EXPECT_FLOAT_EQ(Rt(parts.content)->anchoredPosition().y, 300.0f);
    answer = -1;
    list->RemoveItem(0);
    Frame();
    EXPECT_FLOAT_EQ(parts.scroll->verticalNormalizedPosition(), 0.0f);
    answer = 0;
    ScrollTo(400);
    list->RemoveItem(list->startDataIndex() + 1);
    EXPECT_FLOAT_EQ(Rt(parts.content)->anchoredPosition().y, 300.0f);
}

TEST_F(ScrollWarpTest, ItemsMeasureThemselvesAtTheEndOfTheFrameAndTheListRelaysOutNext) {
    list->RefreshAllItem(3);
    UIScrollWarpContentItem* first = list->itemObjs()[0];
    EXPECT_FALSE(first->canUseBound);
    EXPECT_FALSE(list->updatePos);
    Frame();
    EXPECT_TRUE(first->canUseBound);
    EXPECT_FLOAT_EQ(first->bound().size().x, 400.0f);
    EXPECT_FLOAT_EQ(first->bound().size().y, kRow);
    EXPECT_TRUE(list->updatePos);
    Frame();
    EXPECT_FALSE(list->updatePos);
    // Frozen: a pending request waits.
    list->isStopUpdateMove = true;
    list->updatePos = true;
    Frame();
    EXPECT_TRUE(list->updatePos);
}

TEST_F(ScrollWarpTest, SelectingARowScrollsItToTheTop) {
    list->RefreshAllItem(50);
    list->SelectItem(20);
    // The content's local y is the row's distance from the top; the view here hangs the content
    // from its top edge, 500 above its own origin, so row 15 is the top one shown.
    EXPECT_FLOAT_EQ(Rt(parts.content)->localPosition().y, 20 * kRow);
    std::set<int> rows;
    for (UIScrollWarpContentItem* i : Active()) rows.insert(i->index());
    EXPECT_EQ(rows, (std::set<int>{13, 14, 15, 16, 17, 18, 19}));
}

}  // namespace

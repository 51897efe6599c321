// The second recycled-list family: fixed-size cells and script-sized rows per line.
#include <map>
#include <set>

#include "tests/ui/UiFixture.h"
#include "ui/UIScrollWarpContentBase.h"

namespace {

// Checks the two variants of the second list family by giving them a row count and cell sizes,
// then reading back positions, content length and the items shown. The fixed-size list works out
// its cells per line from the content width, so Configure sets bound and interval before asking
// for the recount. The custom list is told its cells per line and asks a callback for sizes.
// Scrolling is done by moving the content and running a frame, in which the list rebinds its
// items.
class FixedSizeTest : public UiTest {
protected:
    ScrollParts parts;
    UIScrollWarpContent_FixedSize* list = nullptr;

    // A vertical view 500 wide and 400 high; cells of 100 x 100 with 10 between them across.
    void SetUp() override {
        UiTest::SetUp();
        parts = MakeScroll(true, 100, 100, 500, 400, 100, 100);
        list = parts.content->add<UIScrollWarpContent_FixedSize>();
        // Set before the first row-count pass (the template's settings arrive with the component).
        list->setEnabled(true);
    }
    void Configure(int createLength, float intervalX = 10, float intervalY = 0) {
        list->fixedBound = Bounds{Vector3{0, 0, 0}, Vector3{100, 100, 0}};
        list->interval = Vector2{intervalX, intervalY};
        list->createLength = createLength;
        list->RefreshRowCount();
    }
    // Keyed by row, so two active items on the same row would collapse into one entry and make the
    // size checks fail.
    std::map<int, SceneObject*> Shown() const {
        std::map<int, SceneObject*> out;
        for (UIScrollWarpItem* i : list->itemObjs())
            if (i && i->sceneObject()->activeSelf()) out[i->index()] = i->sceneObject();
        return out;
    }
};

TEST_F(FixedSizeTest, FourCellsFitAcrossAndCentreOnTheLine) {
    Configure(8);
    // Four cells need 4 * 100 + 3 * 10 = 430 of the 500 available; a fifth would need 540.
    EXPECT_EQ(list->rowCount(), 4);
    list->SetDataCount(6, false);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) xs.push_back(list->GetLocalPositionByIndex(i).x);
    // The line is 430 wide and centred on 0, so the first cell's centre is at -215 + 50 = -165 and
    // the next ones follow in steps of 110.
    EXPECT_EQ(xs, (std::vector<float>{-165, -55, 55, 165}));
    list->excursion = Vector2{7, 0};
    list->fixedBound.center = Vector3{3, 0, 0};
    // Row 4 is the first cell of the second line. Excursion 7 and bound centre 3 both shift it,
    // hence the 10.
    EXPECT_FLOAT_EQ(list->GetLocalPositionByIndex(4).x, -165 + 10);
    EXPECT_FLOAT_EQ(list->GetLocalPositionByIndex(4).y, -50 - 100);
    // Out of range answers the origin, but dataCount itself is answered.
    EXPECT_EQ(list->GetLocalPositionByIndex(-1), Vector2{});
    EXPECT_EQ(list->GetLocalPositionByIndex(7), Vector2{});
    EXPECT_NE(list->GetLocalPositionByIndex(6), Vector2{});
}

TEST_F(FixedSizeTest, ContentLengthCountsLinesAndGoesNegativeForNoRows) {
    Configure(8, 10, 6);
    list->excursion = Vector2{0, -4};
    list->SetDataCount(10, false);
    // Ten rows at four per line make three lines with two gaps. The excursion of -4 counts by its
    // size and on both ends, giving 8: 300 + 12 + 8 = 320.
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, 100 * 3 + 2 * 6 + 8);
    list->SetDataCount(0, false);
    // No lines means minus one gap: 0 * 100 + (0 - 1) * 6 + 8 = 2.
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, -6 + 8);
}

TEST_F(FixedSizeTest, TenRowsOfThreeMakeFourLinesAndScrollingWithinALineChangesNothing) {
    // Three cells need 320 and fit into 330; four would need 430.
    Rt(parts.content)->setSizeDelta(Vector2{330, 400});
    Configure(6);
    ASSERT_EQ(list->rowCount(), 3);
    list->alightment = UIScrollWarpContent_FixedSize::Alightment::Left;
    list->RefreshAllItem(10);
    EXPECT_FLOAT_EQ(list->GetLocalPositionByIndex(9).x, 0.0f);
    EXPECT_FLOAT_EQ(list->GetLocalPositionByIndex(9).y, -50 - 300);
    EXPECT_EQ(Shown().size(), 6u);
    EXPECT_EQ(list->startDataIndex(), 0);

    list->RefreshAllItem(20);
    std::vector<int> bound;
    // Installed after the fill, so it records just the rebinding caused by scrolling.
    list->onItemValueChange = [&bound](int row, SceneObject*) { bound.push_back(row); };
    Rt(parts.content)->setAnchoredPosition(Vector2{0, 60});
    Frame();
    EXPECT_TRUE(bound.empty());
    EXPECT_EQ(list->startDataIndex(), 0);
    // 110 is past the first line of 100, so the window moves on by one line, that is three rows.
    Rt(parts.content)->setAnchoredPosition(Vector2{0, 110});
    Frame();
    EXPECT_EQ(list->startDataIndex(), 3);
    EXPECT_EQ(Shown().size(), 6u);
    EXPECT_EQ(Shown().begin()->first, 3);
}

TEST_F(FixedSizeTest, TheTemplateStaysHiddenAndTenThousandRowsKeepTheItemsBounded) {
    Configure(24);
    list->RefreshAllItem(10000);
    EXPECT_FALSE(parts.row->activeSelf());
    for (UIScrollWarpItem* i : list->itemObjs()) EXPECT_NE(i->sceneObject(), parts.row);
    const float height = Rt(parts.content)->sizeDelta().y;
    // The step is no multiple of the line height, so the view's edge falls at varying places
    // within a line.
    for (float y = 0; y < height - 400; y += 373) {
        Rt(parts.content)->setAnchoredPosition(Vector2{0, y});
        Frame();
        const auto shown = Shown();
        // Each visible cell once, at its place.
        const int firstLine = static_cast<int>(y / 100);
        // 399 is the last unit inside the 400 high view. At y = 373 the lines are 3 to 7, so rows
        // 12 to 31 must be shown: 20 cells, within the 24 items.
        const int lastLine = static_cast<int>((y + 399) / 100);
        for (int r = firstLine * 4; r < std::min(10000, (lastLine + 1) * 4); ++r) {
            ASSERT_TRUE(shown.count(r)) << r << " at " << y;
            EXPECT_EQ(Rt(shown.at(r))->anchoredPosition(), list->GetLocalPositionByIndex(r));
        }
        ASSERT_LE(list->itemCount(), 24u);
    }
}

TEST_F(FixedSizeTest, InsertingAndRemovingRefillFromTheScrollPositionWithoutAStrayRow) {
    Configure(8);
    list->RefreshAllItem(40);
    Rt(parts.content)->setAnchoredPosition(Vector2{0, 200});
    Frame();
    list->AddItem(9);
    list->RemoveItem(0);
    const auto shown = Shown();
    EXPECT_FALSE(shown.count(-1));
    EXPECT_EQ(shown.begin()->first, 8);
    EXPECT_EQ(list->dataCount(), 40);
    // With 40 rows, 41 is beyond the append position and 40 is beyond the last row, 39.
    list->AddItem(41);
    list->RemoveItem(40);
    EXPECT_EQ(list->dataCount(), 40);
}

TEST_F(FixedSizeTest, AResizedContentRecountsItsCells) {
    Configure(8);
    list->RefreshAllItem(20);
    Rt(parts.content)->setSizeDelta(Vector2{230, 400});
    // Nobody calls RefreshRowCount here; the list notices the new width during the frame. Two
    // cells need 210 of 230, so 20 rows make 10 lines.
    Frame();
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, 100 * 10);
}

class CustomTest : public UiTest {
protected:
    ScrollParts parts;
    UIScrollWarpContent_Custom* list = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        parts = MakeScroll(true, 100, 100, 400, 300, 200, 50);
        list = parts.content->add<UIScrollWarpContent_Custom>();
    }
};

TEST_F(CustomTest, LinesStackByTheirTallestItem) {
    const std::vector<Vector2> sizes{{120, 40}, {150, 60}, {100, 30}, {90, 10}, {80, 20}, {70, 20}};
    list->onGetItemBounds = [&sizes](int i) {
        // Rows outside the table get an empty size, so the callback can be asked for any index.
        const Vector2 s =
            i >= 0 && i < static_cast<int>(sizes.size()) ? sizes[static_cast<size_t>(i)] : Vector2{};
        return Bounds{Vector3{s.x / 2, -s.y / 2, 0}, Vector3{s.x, s.y, 0}};
    };
    list->rowCount = 2;
    list->interval = Vector2{5, 3};
    list->excursion = Vector2{2, 1};
    list->createLength = 6;
    list->RefreshAllItem(6);
    // Row 1 stands after row 0's width of 120, the interval 5 and the excursion 2, at x = 127.
    EXPECT_EQ(list->GetLocalPositionByIndex(1), (Vector2{120 + 5 + 2, -1}));
    // Row 4 opens the third line. The lines above are as high as their tallest items, 60 and 30,
    // so y is -(90 + 6 + 1) = -97.
    EXPECT_EQ(list->GetLocalPositionByIndex(4), (Vector2{2, -(60 + 30) - 2 * 3 - 1}));
    // Unlike the fixed-size list, this one answers the origin for dataCount itself.
    EXPECT_EQ(list->GetLocalPositionByIndex(6), Vector2{});
    // The content reaches the last line's bottom... measured from the last row alone.
    EXPECT_FLOAT_EQ(Rt(parts.content)->sizeDelta().y, 0 + (60 + 30) + 2 * 3 + 1);
    std::set<int> rows;
    for (UIScrollWarpItem* i : list->itemObjs())
        if (i->sceneObject()->activeSelf()) rows.insert(i->index());
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CustomTest, WithoutABoundsCallbackRowsCountAsEmptyWithOneError) {
    list->createLength = 3;
    list->RefreshAllItem(10);
    EXPECT_EQ(list->itemCount(), 3u);
    // Ten rows lack bounds, yet the error is logged once and the items are still created.
    EXPECT_EQ(log.count(LogType::Error), 1u);
}

}  // namespace

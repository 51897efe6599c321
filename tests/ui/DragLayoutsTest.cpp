// The carousel, the sorted grid, the circle scroll and the super mask, driven by drags and frames.
#include "kits/tween/Tweens.h"
#include "tests/ui/UiFixture.h"
#include "ui/CircleScrollRect.h"
#include "ui/LocalPlacement.h"
#include "ui/UIGridLayoutGroup.h"
#include "ui/UIScrollMove.h"
#include "ui/UISuperMask.h"

namespace {

class CarouselTest : public UiTest {
protected:
    UIScrollMove* move = nullptr;
    SceneObject* area = nullptr;

    void SetUp() override {
        UiTest::SetUp();
        area = Box("Carousel", canvas, 400, 200, 600, 300);
        SceneObject* tmpl = Box("Card", canvas, 0, 0, 50, 50);
        tmpl->setActive(false);
        area->setActive(false);
        move = area->add<UIScrollMove>();
        move->moveSize = 5;
        move->boundAttribute1.position = Vector3{-200, 0, 0};
        move->middleAttribute.position = Vector3{0, 0, 0};
        move->boundAttribute2.position = Vector3{200, 0, 0};
        move->itemTemplate = WeakRef<SceneObject>(tmpl);
        move->parent = WeakRef<Transform>(area->transform());
        area->setActive(true);
    }
    std::vector<float> Xs() const {
        std::vector<float> xs;
        for (const auto& o : move->objList())
            xs.push_back(LocalPlacement::GetLocalPosition(o.get()->transform()).x);
        return xs;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& o : move->objList()) n.push_back(o.get()->name());
        return n;
    }
};

TEST_F(CarouselTest, CopiesSitAlongThePathAndWrapAtTheEnds) {
    EXPECT_EQ(Xs(), (std::vector<float>{-200, -100, 0, 100}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "3"}));
    // The press moves the threshold first (that movement begins the drag), then 150 to the right.
    Drag(Vector2{700, 350}, {Vector2{720, 350}, Vector2{870, 350}});
    // The copy at 100 ran past the second end and came back near the first, its index down by 4;
    // the release then snapped the nearest copy ahead of the middle onto it.
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "-1"}));
    EXPECT_EQ(move->indexList(), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_GT(Tweens::playingCount(), 0);
    const std::vector<float> mid = Xs();
    // Drags while the snap's tweens play are ignored.
    Drag(Vector2{700, 350}, {Vector2{720, 350}, Vector2{900, 350}});
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Tweens::playingCount(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"0", "1", "2", "-1"}));
    const std::vector<float> xs = Xs();
    EXPECT_NEAR(xs[0], 0, 1e-3);
    EXPECT_NEAR(xs[1], 100, 1e-3);
    EXPECT_NEAR(xs[2], 200, 1e-3);
    EXPECT_NEAR(xs[3], -100, 1e-3);
    EXPECT_NE(mid, xs);
}

TEST_F(CarouselTest, ATemplateHoldingTheCarouselIsRefused) {
    SceneObject* other = Box("Other", canvas, 0, 0, 10, 10);
    other->setActive(false);
    auto* m = other->add<UIScrollMove>();
    m->moveSize = 3;
    m->itemTemplate = WeakRef<SceneObject>(other);
    other->setActive(true);
    EXPECT_TRUE(m->objList().empty());
    EXPECT_TRUE(log.contains(LogType::Error, "the item template holds the carousel itself"));
}

TEST(CarouselPath, LerpAndMoveFollowTheTwoSegments) {
    UIScrollMove m;
    m.moveSize = 5;
    m.boundAttribute1.position = Vector3{-200, 0, 0};
    m.boundAttribute2.position = Vector3{200, 0, 0};
    EXPECT_EQ(m.LerpPos(0.25f), (Vector3{-100, 0, 0}));
    EXPECT_EQ(m.LerpPos(0.5f), (Vector3{0, 0, 0}));
    EXPECT_EQ(m.LerpPos(2.0f), (Vector3{200, 0, 0}));
    EXPECT_EQ(m.CalcMovePos(Vector3{7, 0, 0}, 0, 0), (Vector3{7, 0, 0}));
    EXPECT_EQ(m.CalcMovePos(Vector3{-200, 0, 0}, -50, 0), (Vector3{150, 0, 0}));
    // A path without length leaves the copy where it is.
    m.middleAttribute.position = m.boundAttribute1.position;
    EXPECT_EQ(m.CalcMovePos(Vector3{3, 0, 0}, 10, 0), (Vector3{3, 0, 0}));
}

class GridSortTest : public UiTest {
protected:
    SceneObject* grid = nullptr;
    UIGridLayoutGroup* layout = nullptr;
    // Children b, A, c placed at x 300, 100, 200 and an inactive d, in that hierarchy order.
    void Make(UIGridLayoutGroup::Sorting sorting) {
        if (grid) Object::destroyImmediate(grid);
        grid = Box("Grid", canvas, 0, 0, 400, 100);
        grid->setActive(false);
        layout = grid->add<UIGridLayoutGroup>();
        layout->setCellSize(Vector2{100, 100});
        layout->sorting = sorting;
        for (auto [name, x] : {std::pair{"b", 300.0f}, {"A", 100.0f}, {"c", 200.0f}, {"d", 0.0f}})
            Box(name, grid, x, 0, 10, 10);
        grid->transform()->child(3)->sceneObject()->setActive(false);
    }
    // The names of the placed children from the first cell on.
    std::string Order() {
        grid->setActive(true);
        Frame();
        std::vector<std::pair<float, std::string>> placed;
        for (Transform* t : grid->transform()->children())
            if (t->sceneObject()->activeSelf())
                placed.emplace_back(static_cast<RectTransform*>(t)->anchoredPosition().x,
                                    t->sceneObject()->name());
        std::sort(placed.begin(), placed.end());
        std::string s;
        for (auto& [x, n] : placed) s += n;
        return s;
    }
    std::string Hierarchy() const {
        std::string s;
        for (Transform* t : grid->transform()->children()) s += t->sceneObject()->name();
        return s;
    }
};

TEST_F(GridSortTest, TheChosenOrderPlacesTheCells) {
    using S = UIGridLayoutGroup::Sorting;
    struct Case {
        S sorting;
        const char* order;
        const char* hierarchy;
    };
    for (const Case& c : {Case{S::None, "bAc", "bAcd"}, Case{S::Alphabetic, "Abc", "Abcd"},
                          Case{S::Horizontal, "Acb", "bAcd"}, Case{S::Vertical, "bAc", "bAcd"},
                          Case{S::Custom, "bAc", "bAcd"}}) {
        SCOPED_TRACE(static_cast<int>(c.sorting));
        Make(c.sorting);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Hierarchy(), c.hierarchy);
    }
    Make(S::Custom);
    layout->onCustomSort = [](Transform* a, Transform* b) {
        return b->sceneObject()->name().compare(a->sceneObject()->name());
    };
    EXPECT_EQ(Order(), "cbA");
    // A comparison that is no order at all still ends in some order of the same children.
    Make(S::Custom);
    layout->onCustomSort = [](Transform*, Transform*) { return -1; };
    EXPECT_EQ(Order().size(), 3u);
    layout->hideInactive = true;
    EXPECT_EQ(layout->GetChildList().size(), 3u);
    layout->hideInactive = false;
    EXPECT_EQ(layout->GetChildList().size(), 4u);
}

class CircleScrollTest : public UiTest {
protected:
    CircleScrollRect* ring = nullptr;
    std::vector<FormationLeftItem*> items;

    void Build(bool horizontal) {
        SceneObject* root = Box("Ring", canvas, 600, 300, 10, 10);
        root->setActive(false);
        ring = root->add<CircleScrollRect>();
        ring->horizontal = horizontal;
        for (int i = 0; i < 5; ++i) {
            const float v = 200.0f - 100.0f * static_cast<float>(i);
            // Placed out of order: the ring sorts them.
            SceneObject* o = Box(("item" + std::to_string(i)).c_str(), root, horizontal ? -v : 0,
                                 horizontal ? 0 : -v, 80, 80);
            auto* it = o->add<FormationLeftItem>();
            it->circleScrollRect = WeakRef<CircleScrollRect>(ring);
            it->contentListLength = 10;
            ring->listItems.emplace_back(it);
            items.push_back(it);
        }
        root->setActive(true);
        Frame();
    }
    float At(int i, bool horizontal = true) const {
        const Vector3 p = LocalPlacement::GetLocalPosition(items[static_cast<size_t>(i)]->transform());
        return horizontal ? p.x : p.y;
    }
};

TEST_F(CircleScrollTest, AHalfDragMovesHalfwayAndTheReleaseCompletesTheStep) {
    Build(true);
    // Slot 0 is the rightmost: item4 (placed at +200).
    ASSERT_EQ(ring->itemPostions().size(), 5u);
    EXPECT_FLOAT_EQ(ring->itemPostions()[0].x, 200);
    EXPECT_EQ(items[4]->currPosIndex, 0);
    EXPECT_EQ(items[2]->contentListIndex, 0);
    EXPECT_EQ(items[4]->contentListIndex, 8);
    // Pressed on the middle item (screen x 600); 45 to the right after the drag began.
    Input::beginTouch(1, Vector2{640, 340});
    Frame();
    Input::moveTouch(1, Vector2{651, 340});
    Frame();
    Input::moveTouch(1, Vector2{696, 340});
    Frame();
    EXPECT_FLOAT_EQ(At(4), 200);  // the rightmost has no slot to its right
    EXPECT_FLOAT_EQ(At(2), 50);
    EXPECT_FLOAT_EQ(At(0), -150);
    EXPECT_TRUE(ring->needAdjust());
    Input::endTouch(1);
    Frame();
    EXPECT_FALSE(ring->needAdjust());
    // One full step right: the rightmost wrapped to the left end with the next content.
    EXPECT_FLOAT_EQ(At(2), 100);
    EXPECT_FLOAT_EQ(At(4), -200);
    EXPECT_EQ(items[4]->currPosIndex, 4);
    EXPECT_EQ(items[4]->contentListIndex, 3);

    // A whole threshold completes a step at once.
    Drag(Vector2{700, 340}, {Vector2{711, 340}, Vector2{801, 340}});
    EXPECT_FLOAT_EQ(At(2), 200);
}

TEST_F(CircleScrollTest, AVerticalRingKeepsTheDirectionItsDragStartedIn) {
    Build(false);
    EXPECT_FLOAT_EQ(ring->itemPostions()[0].y, 200);
    Input::beginTouch(1, Vector2{640, 340});
    Frame();
    Input::moveTouch(1, Vector2{640, 329});
    Frame();
    Input::moveTouch(1, Vector2{640, 309});
    Frame();
    EXPECT_TRUE(ring->isDown());
    const float before = At(2, false);
    EXPECT_LT(before, 0.0f);
    // Upward movement is ignored until the next drag begins.
    Input::moveTouch(1, Vector2{640, 400});
    Frame();
    EXPECT_FLOAT_EQ(At(2, false), before);
    Input::endTouch(1);
    Frame();
    EXPECT_FLOAT_EQ(At(2, false), -100);
}

class SuperMaskTest : public UiTest {};

TEST_F(SuperMaskTest, TheRectangleFreezesAfterTwoEqualComputationsUntilForced) {
    SceneObject* panel = Box("Panel", canvas, 100, 50, 200, 100);
    auto* mask = panel->add<UISuperMask>();
    auto corners = Rt(panel)->worldCorners();
    EXPECT_FLOAT_EQ(mask->m_MinX, corners[0].x);
    EXPECT_FLOAT_EQ(mask->m_MinY, corners[0].y);
    EXPECT_FLOAT_EQ(mask->m_MaxX, corners[2].x);
    EXPECT_FLOAT_EQ(mask->m_MaxY, corners[2].y);
    EXPECT_FLOAT_EQ(mask->m_MaxX - mask->m_MinX, 200);
    // A resize while not frozen recomputes.
    Rt(panel)->setSizeDelta(Vector2{220, 100});
    EXPECT_FLOAT_EQ(mask->m_MaxX - mask->m_MinX, 220);
    const float left = mask->m_MinX;
    mask->Refresh();  // the same rectangle again: now frozen
    Rt(panel)->setAnchoredPosition(Vector2{400, 50});
    mask->Refresh();
    EXPECT_FLOAT_EQ(mask->m_MinX, left);
    mask->ForceRefresh();
    EXPECT_FLOAT_EQ(mask->m_MinX, left + 300);
    EXPECT_FLOAT_EQ(mask->m_MaxX, left + 520);
    // Still a mask: graphics below are clipped to it.
    EXPECT_TRUE(mask->isMasking());
}

}  // namespace

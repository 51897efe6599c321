/*
 * Arranges child rects in a grid of equal cells. Setters only mark the layout dirty; the late
 * frame step also compares the current children with those last placed, and runs layoutNow if
 * either calls for it. That pass counts the cells along each axis, aligns the occupied block
 * inside the padding, then turns each child's index into a column and row. Positions are worked
 * out downwards from the top left and negated when written, because the rects' y axis points up.
 */
#include "engine/GridLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

// Non-finite sizes are refused: the layout would place children nowhere.
void GridLayout::setCellSize(const Vector2& s) {
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return;
    cellSize_ = s;
    dirty_ = true;
}
void GridLayout::setSpacing(const Vector2& s) {
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return;
    spacing_ = s;
    dirty_ = true;
}
void GridLayout::setPadding(const Padding& p) {
    padding_ = p;
    dirty_ = true;
}
void GridLayout::setStartCorner(Corner c) {
    corner_ = c;
    dirty_ = true;
}
void GridLayout::setStartAxis(Axis a) {
    axis_ = a;
    dirty_ = true;
}
void GridLayout::setChildAlignment(Alignment a) {
    alignment_ = a;
    dirty_ = true;
}
void GridLayout::setConstraint(Constraint c) {
    constraint_ = c;
    dirty_ = true;
}
void GridLayout::setConstraintCount(int n) {
    // Kept at 1 or more because layoutNow divides by it.
    constraintCount_ = n < 1 ? 1 : n;
    dirty_ = true;
}

std::vector<RectTransform*> GridLayout::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* t : transform()->children())
        if (auto* rt = dynamic_cast<RectTransform*>(t); rt && rt->sceneObject()->activeSelf())
            out.push_back(rt);
    return out;
}

void GridLayout::onLateFrame() {
    // A child added, removed, moved or switched on or off changes the layout too.
    std::vector<const void*> now;
    // Compared in order and by address only, so a reordering counts as a change and no stored
    // pointer is ever followed.
    for (RectTransform* rt : layoutChildren()) now.push_back(rt);
    if (now != lastChildren_) dirty_ = true;
    if (dirty_) layoutNow();
}

float GridLayout::startOffset(int axis, float requiredWithoutPadding) const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    const float available = rt ? rt->rect().size()[axis] : 0.0f;
    const float required =
        requiredWithoutPadding +
        static_cast<float>(axis == 0 ? padding_.left + padding_.right : padding_.top + padding_.bottom);
    // The alignment value encodes column and row: MiddleRight is 5, so 5 % 3 = 2 gives share 1
    // across and 5 / 3 = 1 gives 0.5 down. With 500 available, 400 of cells and 10 of padding on
    // both sides, x starts at 10 + 80 * 1 = 90.
    const int a = static_cast<int>(alignment_);
    const float share = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + (available - required) * share;
}

void GridLayout::layoutNow() {
    // Cleared before the work, so a mark set while children are being placed survives it.
    dirty_ = false;
    const std::vector<RectTransform*> children = layoutChildren();
    // Recorded before the early return, so an empty grid doesn't look changed on every frame.
    lastChildren_.assign(children.begin(), children.end());
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self || children.empty()) return;
    const int n = static_cast<int>(children.size());
    const Vector2 size = self->rect().size();

    // How many cells fit (or are fixed) along each axis.
    int countX = 1, countY = 1;
    // A line of k cells has k - 1 gaps, hence the extra gap added to the space: 320 wide with
    // cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 absorbs rounding error. A step of
    // zero or less means no limit, and the clamps below bring that down to the child count.
    auto fit = [](float space, float cell, float gap) {
        if (cell + gap <= 0.0f) return INT_MAX;
        return std::max(1, MathUtil::floorToInt((space + gap + 0.001f) / (cell + gap)));
    };
    if (constraint_ == Constraint::FixedColumnCount) {
        countX = constraintCount_;
        // The small subtraction stops rounding error from adding a row: 6 children in 3 columns
        // give 2, and 7 give 3.
        countY = MathUtil::ceilToInt(static_cast<float>(n) / static_cast<float>(countX) - 0.001f);
    } else if (constraint_ == Constraint::FixedRowCount) {
        countY = constraintCount_;
        countX = MathUtil::ceilToInt(static_cast<float>(n) / static_cast<float>(countY) - 0.001f);
    } else {
        countX = fit(size.x - static_cast<float>(padding_.left + padding_.right), cellSize_.x, spacing_.x);
        countY = fit(size.y - static_cast<float>(padding_.top + padding_.bottom), cellSize_.y, spacing_.y);
    }
    const int cornerX = static_cast<int>(corner_) % 2;
    const int cornerY = static_cast<int>(corner_) / 2;
    int perLine, usedX, usedY;
    if (axis_ == Axis::Horizontal) {
        perLine = countX;
        // Limits the block to what the children can occupy, so alignment ignores empty columns: 2
        // children where 5 fit use 2.
        usedX = std::clamp(countX, 1, n);
        usedY =
            std::clamp(countY, 1, MathUtil::ceilToInt(static_cast<float>(n) / static_cast<float>(perLine)));
    } else {
        perLine = countY;
        usedY = std::clamp(countY, 1, n);
        usedX =
            std::clamp(countX, 1, MathUtil::ceilToInt(static_cast<float>(n) / static_cast<float>(perLine)));
    }
    const Vector2 required{
        static_cast<float>(usedX) * cellSize_.x + static_cast<float>(usedX - 1) * spacing_.x,
        static_cast<float>(usedY) * cellSize_.y + static_cast<float>(usedY - 1) * spacing_.y};
    const Vector2 start{startOffset(0, required.x), startOffset(1, required.y)};

    for (int i = 0; i < n; ++i) {
        int x = axis_ == Axis::Horizontal ? i % perLine : i / perLine;
        int y = axis_ == Axis::Horizontal ? i / perLine : i % perLine;
        // Mirrors within the used cells. With 3 columns, the fourth child (i = 3) is at column 0
        // of row 1 and moves to column 2.
        if (cornerX == 1) x = usedX - 1 - x;
        if (cornerY == 1) y = usedY - 1 - y;
        RectTransform* child = children[static_cast<size_t>(i)];
        const Vector2 pivot = child->pivot();
        const float left = start.x + (cellSize_.x + spacing_.x) * static_cast<float>(x);
        const float top = start.y + (cellSize_.y + spacing_.y) * static_cast<float>(y);
        // Both anchors share one point, so the size delta is the child's whole size and its
        // position is measured from the parent's top left.
        child->setAnchors(Vector2{0, 1}, Vector2{0, 1});
        child->setSizeDelta(cellSize_);
        // Places the pivot, not the corner: with a centred pivot, 100-unit cells and left and top
        // at 10, the position is (60, -60).
        child->setAnchoredPosition(
            Vector2{left + cellSize_.x * pivot.x, -top - cellSize_.y * (1.0f - pivot.y)});
    }
}

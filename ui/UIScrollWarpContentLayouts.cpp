// The two layouts of the UIScrollWarpContentBase family.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Logger.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "ui/LocalPlacement.h"
#include "ui/UIScrollWarpContentBase.h"

namespace {

int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Walks the rows of a custom-size list in order, keeping the running line sums, so a walk over n
// rows asks each row's bounds once (a position alone costs a walk from row 0).
struct LineWalk {
    // Must be at least 1, or no line would ever be finished; the callers pass perLine(), which
    // ensures it.
    int perLine;
    float heightsAbove = 0;  // the largest heights of the finished lines
    float lineMax = 0;       // the largest height of the current line so far
    float lineWidth = 0;     // the widths of the current line's earlier items
    int row = 0;
    int column = 0;

    // Moves past item k with its bounds b; the next call describes item k + 1.
    void pass(const Bounds& b) {
        // Extents are half sizes, hence the doubling. With two per line and heights 40, 60 and 30,
        // heightsAbove is 60 after the second item and lineMax is 30 after the third.
        lineMax = std::max(lineMax, b.extents.y * 2.0f);
        lineWidth += b.extents.x * 2.0f;
        if (++column == perLine) {
            heightsAbove += lineMax;
            lineMax = 0;
            lineWidth = 0;
            column = 0;
            ++row;
        }
    }
};

}  // namespace

// --- UIScrollWarpContent_Custom

Bounds UIScrollWarpContent_Custom::boundsOf(int row) {
    if (onGetItemBounds) return onGetItemBounds(row);
    if (!warnedNoBounds_) {
        warnedNoBounds_ = true;
        Logger::LogError("UIScrollWarpContent_Custom on \"" + sceneObject()->name() +
                         "\": onGetItemBounds is not set; every row counts as empty");
    }
    return Bounds{};
}

// The horizontal branch steps by interval alone and asks for no sizes. The vertical one walks all
// earlier rows, so its cost grows with the index. With two per line, interval (10, 5), no
// excursion and items of 100x40 and 80x60, item 1 lies at (110, 0) and item 2 at (0, -65).
Vector2 UIScrollWarpContent_Custom::GetLocalPositionByIndex(int i) {
    if (i < 0 || i >= dataCount_) return {};
    const int r = perLine();
    if (arrangement == Arrangement::Horizontal)
        return Vector2{interval.x * static_cast<float>(i % r) + excursion.x,
                       -interval.y * static_cast<float>(i / r) - excursion.y};
    LineWalk w{r};
    for (int k = 0; k < i; ++k) w.pass(boundsOf(k));
    return Vector2{w.lineWidth + interval.x * static_cast<float>(w.column) + excursion.x,
                   -w.heightsAbove - interval.y * static_cast<float>(w.row) - excursion.y};
}

void UIScrollWarpContent_Custom::RefreshDragSize() {
    RectTransform* c = bind_.content.get();
    if (!c || arrangement != Arrangement::Vertical) return;
    const int last = dataCount_ - 1;
    const Vector2 p = GetLocalPositionByIndex(last);
    const Bounds b = boundsOf(last);
    c->setSizeDelta(Vector2{c->sizeDelta().x, b.center.y + b.extents.y - p.y});
}

void UIScrollWarpContent_Custom::Reposition(float startPos) {
    // The start index stays 0 in this layout and the window's first row lives only in the local
    // start, so every call fills again.
    startDataIndex_ = 0;
    int start = 0;
    if (dataCount_ > 0) {
        const float target = std::fabs(startPos);
        const bool vertical = arrangement == Arrangement::Vertical;
        LineWalk w{perLine()};
        float running = 0;
        for (int k = 0; k < dataCount_; ++k) {
            const Bounds b = boundsOf(k);
            if (vertical) {
                const float y = -w.heightsAbove - interval.y * static_cast<float>(w.row) - excursion.y;
                // Distance to the far edge of row k, taken before pass() moves the walk on to the
                // next row.
                running = y - (b.center.y + b.extents.y);
                w.pass(b);
            } else {
                running += b.extents.x * 2.0f + interval.x;
            }
            if (std::fabs(running) >= target) {
                // Starts one row before the first that reaches the target. With one row per line,
                // height 100, centre y 50 and interval 10, the distances are 100, 210 and 320; a
                // target of 250 stops at row 2 and start is 1.
                start = std::max(0, k - 1);
                break;
            }
        }
    }
    const int end = clampToInt(std::min<int64_t>(dataCount_, int64_t{start} + createLength));
    // Must come before the loop, so that items leaving the window are free for takeItemFor and the
    // pool does not grow with each scroll.
    freeOutside(start, end);
    for (int row = start; row < end; ++row) {
        if (UIScrollWarpItem* found = FindItem(row)) {
            // A shown row is placed again because the sizes of the rows before it may have
            // changed.
            const Vector2 p = GetLocalPositionByIndex(row);
            LocalPlacement::SetLocalPosition(found->transform(), Vector3{p.x, p.y, 0.0f});
            continue;
        }
        UIScrollWarpItem* item = takeItemFor(row);
        if (!item) continue;
        // Activated first, so the object is already on when setIndex runs the row callback.
        item->sceneObject()->setActive(true);
        item->setIndex(row);
    }
}

// --- UIScrollWarpContent_FixedSize

void UIScrollWarpContent_FixedSize::onCreated() {
    // The base call binds the content, without which RefreshRowCount returns at once.
    UIScrollWarpContentBase::onCreated();
    RefreshRowCount();
}

void UIScrollWarpContent_FixedSize::onRectSizeChanged() {
    // Size changes that come before OnInit has bound the list are ignored.
    if (mFirstTime_) return;
    RefreshRowCount();
    RefreshDragSize();
    UpdateRectItem();
}

void UIScrollWarpContent_FixedSize::RefreshRowCount() {
    RectTransform* c = bind_.content.get();
    if (!c) return;
    const Rect r = c->rect();
    const Vector3 size = fixedBound.extents * 2.0f;
    const float step = arrangement == Arrangement::Vertical ? size.x + interval.x : size.y + interval.y;
    // n cells have only n - 1 gaps, so one interval is added to the width. Width 320, cell 100 and
    // interval 10 give 330 / 110 = 3 cells; 320 / 110 would give 2.
    const float across = arrangement == Arrangement::Vertical ? r.width + interval.x : r.height + interval.y;
    // A cell of no size (or a negative step) fits nowhere: one per line.
    const int fit = step > 0 ? MathUtil::floorToInt(across / step) : 1;
    // A content narrower than one cell still gets one per line, which also keeps rowCount_ usable
    // as a divisor.
    const int rows = std::max(1, fit);
    if (rows == rowCount_) return;
    rowCount_ = rows;
    // Another number per line moves nearly every row, so all items are unbound and the next fill
    // is forced.
    unbindAll();
    startDataIndex_ = -1;
}

void UIScrollWarpContent_FixedSize::RefreshDragSize() {
    RectTransform* c = bind_.content.get();
    if (!c) return;
    const Vector3 s = fixedBound.extents * 2.0f;
    // Rounds up to whole lines: 7 rows at 3 per line make 3. The sum is done in 64 bits so that a
    // huge row count cannot overflow.
    const int64_t lines = (int64_t{dataCount_} + rowCount_ - 1) / rowCount_;
    const float n = static_cast<float>(lines);
    const Vector2 sd = c->sizeDelta();
    if (arrangement == Arrangement::Vertical)
        c->setSizeDelta(Vector2{sd.x, s.y * n + (n - 1) * interval.y - 2.0f * excursion.y});
    else
        c->setSizeDelta(Vector2{s.x * n + (n - 1) * interval.x + 2.0f * excursion.x, sd.y});
}

Vector2 UIScrollWarpContent_FixedSize::GetLocalPositionByIndex(int i) {
    if (i < 0 || i > dataCount_) return {};
    const Vector3 s = fixedBound.extents * 2.0f;
    const float sx = s.x + interval.x;
    const float sy = s.y + interval.y;
    const int r = rowCount_;
    // Half the distance between the first and last column, in steps. Three columns with sx 110
    // give g 1, and centred cells lie at -110, 0 and 110.
    const float g = static_cast<float>(r) * 0.5f - 0.5f;
    const float col = static_cast<float>(i % r);
    const float line = static_cast<float>(i / r);
    RectTransform* c = bind_.content.get();
    const Rect rect = c ? c->rect() : Rect{};
    Vector2 p;
    if (arrangement == Arrangement::Vertical) {
        float offset = 0;
        if (alightment == Alightment::Center) offset = -g * sx;
        if (alightment == Alightment::Right) offset = rect.width - g * sx;
        p = Vector2{offset + sx * col, -s.y * 0.5f - sy * line};
    } else {
        float offset = 0;
        if (alightment == Alightment::Center) offset = g * sy;
        if (alightment == Alightment::Right) offset = rect.height - g * sy;
        p = Vector2{s.x * 0.5f + sx * line, offset - sy * col};
    }
    return p + Vector2{excursion.x + fixedBound.center.x, excursion.y + fixedBound.center.y};
}

void UIScrollWarpContent_FixedSize::Reposition(float startPos) {
    const Vector3 s = fixedBound.extents * 2.0f;
    const float sx = s.x + interval.x;
    const float sy = s.y + interval.y;
    float n;
    if (arrangement == Arrangement::Vertical)
        n = sy != 0 ? std::floor((excursion.y - startPos + interval.y) / sy) : 0.0f;
    else
        n = sx != 0 ? std::floor((startPos - excursion.x + interval.x) / sx) : 0.0f;
    const int64_t first = static_cast<int64_t>(MathUtil::toInt32(n)) * rowCount_;
    // Overscroll before the first row gives 0, and a start of dataCount_ shows no rows.
    const int start = clampToInt(std::clamp<int64_t>(first, 0, dataCount_));
    // Moves within one line cost nothing. A startDataIndex_ of -1 always differs from the clamped
    // start, which is how the other methods force a fill.
    if (start != startDataIndex_) RefreshItem(start);
}

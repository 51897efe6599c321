/*
 * Keeps a window of data rows bound to reusable item objects while the content scrolls. A scroll
 * or data change leads to UpdateRectItem, which finds the viewport's place in the content, and
 * Reposition(startPos) then picks the first row, frees items outside the window and binds the
 * missing rows. Binding goes through the item's setIndex, which notifies the scripts and starts a
 * measurement for the end of the frame. A finished measurement raises updatePos, and the next
 * onFrame lays out the window and content size again. Row sizes come from onGetItemBounds on each
 * use and are not cached here.
 */
#include "ui/UIScrollWarpContent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/Logger.h"
#include "engine/RectBounds.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "ui/LocalPlacement.h"

std::string UIScrollWarpRowName(int index) {
    // Widened first, because the negation of the smallest int does not fit in an int.
    const int64_t v = index;
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

namespace {

// Window arithmetic in 64 bits: a script may give any createLength.
int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int checkedCount(const char* op, int count) {
    if (count >= 0) return count;
    Logger::LogError(std::string("UIScrollWarpContent.") + op + ": a row count of " + std::to_string(count) +
                     " is below 0; 0 is used");
    return 0;
}

}  // namespace

UIScrollWarpContent::~UIScrollWarpContent() = default;

std::vector<UIScrollWarpContentItem*> UIScrollWarpContent::itemObjs() const {
    std::vector<UIScrollWarpContentItem*> out;
    out.reserve(itemObjs_.size());
    for (const auto& r : itemObjs_) out.push_back(r.get());
    return out;
}

void UIScrollWarpContent::onDestroyed() {
    bind_.Unlisten();
}

void UIScrollWarpContent::OnInit() {
    // Run again by Reposition(): the binding drops its old listener first.
    bool horizontal = arrangement == Arrangement::Horizontal;
    WeakRef<UIScrollWarpContent> me(this);
    // The listener holds a weak reference, so a call arriving after the list is gone does nothing.
    SceneObject* rowTemplate = bind_.Bind(*this, "UIScrollWarpContent", horizontal, [me](Vector2 p) {
        if (UIScrollWarpContent* l = me.get()) l->OnMove(p);
    });
    arrangement = horizontal ? Arrangement::Horizontal : Arrangement::Vertical;
    // If the binding finds no template, the one from an earlier run is kept.
    if (rowTemplate) itemTemplate_ = WeakRef<SceneObject>(rowTemplate);
}

Bounds UIScrollWarpContent::boundsOf(int row) {
    if (onGetItemBounds) return onGetItemBounds(row);
    if (!warnedNoBounds_) {
        warnedNoBounds_ = true;
        Logger::LogError("UIScrollWarpContent on \"" + sceneObject()->name() +
                         "\": onGetItemBounds is not set; every row counts as empty");
    }
    return Bounds{};
}

// Extents are half sizes, so an extent of 40 gives a row of 80.
float UIScrollWarpContent::sizeAlong(const Bounds& b) const {
    return arrangement == Arrangement::Horizontal ? b.extents.x * 2.0f : b.extents.y * 2.0f;
}

void UIScrollWarpContent::UpdateRectItem() {
    RectTransform* vp = bind_.viewport.get();
    RectTransform* c = bind_.content.get();
    if (!vp || !c) return;
    vp->refreshFromAncestors();
    c->refreshFromAncestors();
    const Rect r = vp->rect();
    // This is the viewport's top edge at the x of its pivot: with height 400 and pivot.y 0.5, the
    // local y is 200. Seen from the content, it tells how far the list has scrolled.
    const Vector3 world = vp->transformPoint(Vector3{0.0f, (1.0f - vp->pivot().y) * r.height, 0.0f});
    const Vector3 local = c->inverseTransformPoint(world);
    float startPos;
    if (arrangement == Arrangement::Vertical)
        startPos = std::clamp(local.y, -c->sizeDelta().y, 0.0f);
    else
        startPos = local.x;
    Reposition(startPos);
}

void UIScrollWarpContent::Reposition(float startPos) {
    startDataIndex_ = 0;
    if (dataCount_ > 0) {
        const bool horizontal = arrangement == Arrangement::Horizontal;
        float running = axisOf(excursion);
        const float target = std::fabs(startPos);
        // Walks the row ends until one reaches the target, then starts one row earlier as a
        // margin. With no excursion, rows of 100, an interval of 10 and a target of 350, the ends
        // are 110, 220, 330 and 440; row 3 reaches it and the window starts at row 2.
        for (int k = 0; k < dataCount_; ++k) {
            const Bounds b = boundsOf(k);
            if (horizontal)
                running += b.extents.x * 2.0f + interval.x;
            else
                running -= b.extents.y * 2.0f + interval.y;
            if (std::fabs(running) >= target) {
                startDataIndex_ = std::max(0, k - 1);
                break;
            }
        }
    }
    // The end is exclusive and never passes the data: with 100 rows, start 95 and createLength 10,
    // it is 100.
    const int end = clampToInt(std::min<int64_t>(dataCount_, int64_t{startDataIndex_} + createLength));
    // Freeing comes before binding, so that the rows entering the window can reuse these items
    // instead of creating more.
    for (size_t i = itemObjs_.size(); i-- > 0;) {
        UIScrollWarpContentItem* item = itemObjs_[i].get();
        if (!item) continue;
        if (item->index() >= end || item->index() < startDataIndex_) {
            item->setIndex(-1);
            item->sceneObject()->setActive(false);
        }
    }
    for (int row = startDataIndex_; row < end; ++row) {
        // A row that already has an item is only moved. setIndex would return early for the same
        // row, so the position is set directly.
        if (UIScrollWarpContentItem* found = FindItem(row)) {
            LocalPlacement::SetLocalPosition(found->transform(), GetLocalPositionByIndex(row));
            continue;
        }
        UIScrollWarpContentItem* item = GetEmptyWarpItem(row);
        if (!item) {
            item = createItem(row);
            if (!item) continue;
            itemObjs_.emplace_back(item);
        }
        // Activation comes before binding because RefreshBounds starts a measurement only on an
        // active object.
        item->sceneObject()->setActive(true);
        item->setIndex(row);
    }
}

Vector3 UIScrollWarpContent::GetLocalPositionByIndex(int index) {
    // Adds up all rows before this one, then the row's own upper bound, so that its edge rather
    // than its pivot meets the running sum. With no excursion, vertical rows of 80, an interval of
    // 10 and centred pivots, row 2 gets y = -(180 + 40) = -220. The cost grows with the index.
    // Freeing an item also comes through here, so onGetItemBounds must accept -1.
    const bool horizontal = arrangement == Arrangement::Horizontal;
    float sum = 0.0f;
    const int upTo = std::min(index, dataCount_);
    for (int k = 0; k < upTo; ++k) sum += sizeAlong(boundsOf(k)) + axisOf(interval);
    const Bounds b = boundsOf(index);
    const Vector3 max = b.center + b.extents;
    if (horizontal) return Vector3{excursion.x + sum + max.x, -excursion.y, 0.0f};
    return Vector3{excursion.x, -(excursion.y + sum + max.y), 0.0f};
}

void UIScrollWarpContent::RefreshDragSize() {
    RectTransform* c = bind_.content.get();
    if (!c) return;
    const float ex = axisOf(excursion);
    float length = ex;
    for (int k = 0; k < dataCount_; ++k) length += sizeAlong(boundsOf(k)) + axisOf(interval);
    // The excursion counts three times in all, and an interval follows the last row too. With
    // excursion 10 and five rows of 80 at interval 10, the length is 10 + 450 + 20 = 480.
    length += 2.0f * ex;
    const Vector2 size = c->sizeDelta();
    if (arrangement == Arrangement::Vertical)
        c->setSizeDelta(Vector2{size.x, length});
    else
        c->setSizeDelta(Vector2{length, size.y});
}

UIScrollWarpContentItem* UIScrollWarpContent::FindItem(int index) const {
    for (const auto& r : itemObjs_)
        if (UIScrollWarpContentItem* item = r.get(); item && item->index() == index) return item;
    return nullptr;
}

// A null result tells the caller to create an item. A script's chooser receives the whole list, in
// which destroyed items are null.
UIScrollWarpContentItem* UIScrollWarpContent::GetEmptyWarpItem(int index) const {
    if (onGetEmptyWarpItem) return onGetEmptyWarpItem(itemObjs(), index);
    return FindItem(-1);
}

UIScrollWarpContentItem* UIScrollWarpContent::createItem(int index) {
    // The link to the list is set only on the template path below. An item from onCreateItem needs
    // setItemContent called by the script; without it, setIndex renames the item but neither
    // places it nor notifies.
    if (onCreateItem) return onCreateItem(index);
    SceneObject* tmpl = itemTemplate_.get();
    RectTransform* c = bind_.content.get();
    if (!tmpl || !c) {
        Logger::LogError("UIScrollWarpContent on \"" + sceneObject()->name() +
                         "\": no item template under the content; row " + std::to_string(index) +
                         " gets no item");
        return nullptr;
    }
    // As the template also serves as the first item, later copies are taken from a live row and
    // carry whatever state it has then.
    SceneObject* go = itemObjs_.empty() ? tmpl : SceneObject::copy(tmpl, c);
    Transform* t = go->transform();
    t->setParent(c, false);
    t->setLocalScale(Vector3{1, 1, 1});
    t->setLocalRotation(Quaternion::identity());
    LocalPlacement::SetLocalPosition(t, Vector3{});
    UIScrollWarpContentItem* item = go->get<UIScrollWarpContentItem>();
    if (!item) item = go->add<UIScrollWarpContentItem>();
    item->setItemContent(this);
    return item;
}

void UIScrollWarpContent::onFrame() {
    // While movement is stopped the flag stays raised, so the pending layout runs once movement is
    // allowed again. Several measurements in one frame share a single pass.
    if (!updatePos || isStopUpdateMove) return;
    UpdateRectItem();
    RefreshDragSize();
    updatePos = false;
}

void UIScrollWarpContent::OnMove(const Vector2&) {
    // The reported position is not used; the window is worked out from the transforms.
    if (isStopUpdateMove || !isActiveAndEnabled()) return;
    UpdateRectItem();
}

void UIScrollWarpContent::SetDataCount(int count, bool updateItem) {
    count = checkedCount("SetDataCount", count);
    // An unchanged count does nothing here; RefreshAllItem is the call that rebinds rows whose
    // data changed.
    if (count == dataCount_) return;
    dataCount_ = count;
    if (updateItem) UpdateRectItem();
    RefreshDragSize();
}

void UIScrollWarpContent::RefreshAllItem(int count) {
    count = checkedCount("RefreshAllItem", count);
    // setIndex ignores a repeated value, so each item is freed first. Every row is then bound anew
    // and the scripts are notified, even for the same row. Scripts also receive the notification
    // for -1.
    for (const auto& r : itemObjs_)
        if (UIScrollWarpContentItem* item = r.get()) item->setIndex(-1);
    if (count == dataCount_) {
        UpdateRectItem();
        RefreshDragSize();
    } else {
        SetDataCount(count, true);
    }
    // The template must be hidden here in case no item was ever created, since
    // Reposition(startPos) hides only listed items.
    if (count == 0)
        if (SceneObject* t = itemTemplate_.get()) t->setActive(false);
}

void UIScrollWarpContent::AddItem() {
    AddItem(dataCount_);
}

void UIScrollWarpContent::AddItem(int index) {
    if (index < 0 || index > dataCount_) return;
    ++dataCount_;
    RefreshDragSize();
    const int64_t a = int64_t{startDataIndex_} + createLength;
    // Rows from the insertion point move up by one, and the one pushed past the window is freed.
    // With start 10, createLength 5 and an insert at 12, rows 12 and 13 become 13 and 14, row 14
    // is freed, and its item can then take row 12.
    for (const auto& r : itemObjs_) {
        UIScrollWarpContentItem* item = r.get();
        if (!item || item->index() < index) continue;
        const int64_t next = int64_t{item->index()} + 1;
        item->setIndex(next < a ? static_cast<int>(next) : -1);
    }
    if (index >= a) return;
    UIScrollWarpContentItem* item = GetEmptyWarpItem(index);
    if (!item) {
        item = createItem(index);
        if (!item) return;
        itemObjs_.emplace_back(item);
    }
    item->setIndex(index);
}

void UIScrollWarpContent::RemoveItem(int index) {
    if (index < 0 || index >= dataCount_) return;
    RectTransform* c = bind_.content.get();
    const float h0 = c ? c->sizeDelta().y : 0.0f;
    --dataCount_;
    RefreshDragSize();
    // Later rows move down by one. With start 10 and row 3 removed, the item of row 10 would show
    // row 9, outside the window, so it is freed. The gap at the window's end is filled by the next
    // Reposition(startPos).
    for (const auto& r : itemObjs_) {
        UIScrollWarpContentItem* item = r.get();
        if (!item) continue;
        const int row = item->index();
        if (row == index)
            item->setIndex(-1);
        else if (row > index)
            item->setIndex(row - 1 < startDataIndex_ ? -1 : row - 1);
    }
    // The notifications above run scripts that may change row sizes, so the length is summed again
    // before the loss is measured.
    RefreshDragSize();
    const float h1 = c ? c->sizeDelta().y : 0.0f;
    // With start 10 and createLength 5 the last window row is 14, so removing row 15 counts as
    // below the window and does not shift the content.
    placeContentAfterRemoval(h0 - h1, int64_t{startDataIndex_} + createLength - 1 < index);
}

void UIScrollWarpContent::placeContentAfterRemoval(float lost, bool removedBelowWindow) {
    if (!onGetContentLocation) return;
    // The script chooses the reaction: 0, also the default if it writes nothing, moves the content
    // back by the lost height, and -1 sets the scroll view to its zero position. With y 500 and a
    // loss of 90, the content goes to 410. A horizontal list keeps its height, so its loss is
    // normally 0 and nothing moves.
    int num = 0;
    onGetContentLocation(num);
    RectTransform* c = bind_.content.get();
    if (!c) return;
    const float y = LocalPlacement::GetLocalPosition(c).y;
    if (lost > 0 && num == 0 && y - lost > 0 && !removedBelowWindow) {
        if (arrangement == Arrangement::Vertical)
            LocalPlacement::SetLocalXY(c, LocalPlacement::GetLocalPosition(c).x, y - lost);
        return;
    }
    if (lost > 0 && num == -1 && y - lost > 0)
        if (ScrollView* s = bind_.scroll.get()) s->setNormalizedPosition(Vector2{0, 0});
}

void UIScrollWarpContent::SelectItem(int index) {
    if (index >= dataCount_) return;
    if (arrangement == Arrangement::Vertical) {
        const float y = GetLocalPositionByIndex(index).y;
        const Bounds b = boundsOf(index);
        // Adding the upper bound back to the row's position gives its top edge, and its negative
        // is the scroll offset. A row at y -220 with upper bound 40 has its top at -180, so the
        // content goes to 180.
        if (RectTransform* c = bind_.content.get())
            LocalPlacement::SetLocalPosition(c, Vector3{0.0f, -(y + b.center.y + b.extents.y), 0.0f});
    }
    OnMove(Vector2{});
}

void UIScrollWarpContent::Reposition() {
    OnInit();
    RectTransform* c = bind_.content.get();
    if (!c) return;
    // Children are placed by their order in the hierarchy, not by the row they are bound to.
    const std::vector<Transform*> children = c->children();
    for (size_t i = 0; i < children.size(); ++i)
        LocalPlacement::SetLocalPosition(children[i], GetLocalPositionByIndex(static_cast<int>(i)));
}

// --- UIScrollWarpContentItem

void UIScrollWarpContentItem::setIndex(int value) {
    if (value == index_) return;
    index_ = value;
    SceneObject* go = sceneObject();
    go->setName(UIScrollWarpRowName(value));
    canUseBound = false;
    UIScrollWarpContent* list = warpContent_.get();
    if (list && !list->isStopUpdateMove)
        LocalPlacement::SetLocalPosition(transform(), list->GetLocalPositionByIndex(value));
    // The scripts may destroy the list or this item from the notification.
    WeakRef<UIScrollWarpContentItem> me(this);
    // Scripts fill the row in this call, so measuring must come after it to see the new content.
    if (list && list->onItemValueChange) list->onItemValueChange(value, go);
    if (me.get()) RefreshBounds();
}

void UIScrollWarpContentItem::RefreshBounds() {
    canUseBound = false;
    // An inactive object starts nothing; canUseBound stays false, and onEnabled tries again.
    if (sceneObject()->activeInHierarchy()) startRoutine(RefreshBounds1());
}

Routine UIScrollWarpContentItem::RefreshBounds1() {
    const int row = index_;
    co_await Wait::endOfFrame();
    // The item was bound to another row while waiting, so this measurement is dropped; the newer
    // binding requests its own.
    if (index_ != row) co_return;
    _bounds = RectBounds::relativeTo(*transform(), *transform());
    canUseBound = true;
    // The new bounds are stored before the row is placed, so an onGetItemBounds that reads bound()
    // already sees them. Rows after this one may move too, which is left to the list's next
    // onFrame.
    if (UIScrollWarpContent* list = warpContent_.get()) {
        if (!list->isStopUpdateMove)
            LocalPlacement::SetLocalPosition(transform(), list->GetLocalPositionByIndex(row));
        list->updatePos = true;
    }
}

void UIScrollWarpContentItem::onEnabled() {
    if (!canUseBound) RefreshBounds();
}

/*
 * Keeps a small pool of item objects bound to the rows in view and rebinds them as the list
 * scrolls. A scroll move, a changed row count or the updatePos flag leads to UpdateRectItem, which
 * turns the viewport's edge into a content coordinate and passes it to the layout's Reposition.
 * The layout picks the first row and binds items through setIndex, which calls back into the list
 * for the position and then reports the row to onItemValueChange. Index -1 marks a free item, and
 * a startDataIndex_ of -1 forces the next fill.
 */
#include "ui/UIScrollWarpContentBase.h"

#include <algorithm>
#include <string>

#include "core/Logger.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "ui/LocalPlacement.h"
#include "ui/UIScrollWarpContent.h"

namespace {

int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int checkedCount(const char* op, int count) {
    if (count >= 0) return count;
    Logger::LogError(std::string("UIScrollWarpContentBase.") + op + ": a row count of " +
                     std::to_string(count) + " is below 0; 0 is used");
    return 0;
}

}  // namespace

// Copies the settings only. The callbacks, row count, pool and scroll binding start empty, so a
// copy never drives the items of its source.
UIScrollWarpContentBase::UIScrollWarpContentBase(const UIScrollWarpContentBase& o)
    : Behaviour(o),
      arrangement(o.arrangement),
      interval(o.interval),
      excursion(o.excursion),
      createLength(o.createLength),
      isStopUpdateMove(o.isStopUpdateMove) {}

UIScrollWarpContentBase::~UIScrollWarpContentBase() = default;

// A destroyed item stays in the pool as a null entry, so an onGetEmptyWarpItem hook has to test
// the pointers it is given.
std::vector<UIScrollWarpItem*> UIScrollWarpContentBase::itemObjs() const {
    std::vector<UIScrollWarpItem*> out;
    out.reserve(itemObjs_.size());
    for (const auto& r : itemObjs_) out.push_back(r.get());
    return out;
}

void UIScrollWarpContentBase::onDestroyed() {
    bind_.Unlisten();
}

void UIScrollWarpContentBase::setMScroll(ScrollView* s) {
    bind_.Unlisten();
    bind_.scroll = WeakRef<ScrollView>(s);
}

void UIScrollWarpContentBase::OnInit() {
    bool horizontal = arrangement == Arrangement::Horizontal;
    // The scroll callback holds a weak handle, so a move that arrives after the list is gone does
    // nothing.
    WeakRef<UIScrollWarpContentBase> me(this);
    SceneObject* rowTemplate = bind_.Bind(*this, "UIScrollWarpContentBase", horizontal, [me](Vector2 p) {
        if (UIScrollWarpContentBase* l = me.get()) l->OnMove(p);
    });
    arrangement = horizontal ? Arrangement::Horizontal : Arrangement::Vertical;
    if (rowTemplate) {
        itemTemplate_ = WeakRef<SceneObject>(rowTemplate);
        rowTemplate->setActive(false);
    }
    mFirstTime_ = false;
}

void UIScrollWarpContentBase::UpdateRectItem() {
    RectTransform* vp = bind_.viewport.get();
    RectTransform* c = bind_.content.get();
    if (!vp || !c) return;
    vp->refreshFromAncestors();
    c->refreshFromAncestors();
    const Rect r = vp->rect();
    // The point on the viewport's top edge in its own space, whose origin is the pivot: height 600
    // with pivot y 0.5 gives y 300.
    const Vector3 world = vp->transformPoint(Vector3{0.0f, (1.0f - vp->pivot().y) * r.height, 0.0f});
    const Vector3 local = c->inverseTransformPoint(world);
    // Content y runs negative downwards. In a vertical content 900 long, a pull 30 past the top
    // gives 0 instead of 30.
    const float startPos =
        arrangement == Arrangement::Vertical ? std::clamp(local.y, -c->sizeDelta().y, 0.0f) : local.x;
    Reposition(startPos);
}

void UIScrollWarpContentBase::OnMove(const Vector2&) {
    if (isStopUpdateMove || !isActiveAndEnabled()) return;
    UpdateRectItem();
}

// Serves a request made through updatePos once. While isStopUpdateMove is set the flag stays up,
// so the request is carried out after the stop ends.
void UIScrollWarpContentBase::onFrame() {
    if (!updatePos || isStopUpdateMove) return;
    UpdateRectItem();
    RefreshDragSize();
    updatePos = false;
}

UIScrollWarpItem* UIScrollWarpContentBase::FindItem(int index) const {
    for (const auto& r : itemObjs_)
        if (UIScrollWarpItem* item = r.get(); item && item->index() == index) return item;
    return nullptr;
}

// Without a hook, searching for row -1 yields the first free item. Null tells takeItemFor to make
// a new one.
UIScrollWarpItem* UIScrollWarpContentBase::GetEmptyWarpItem(int index) const {
    if (onGetEmptyWarpItem) return onGetEmptyWarpItem(itemObjs(), index);
    return FindItem(-1);
}

// Does not add the item to itemObjs_; the callers do. An item from onCreateItem is returned as it
// is, so the hook must call setItemContent itself, or setIndex will neither place the item nor
// report its row.
UIScrollWarpItem* UIScrollWarpContentBase::createItem(int index) {
    if (onCreateItem) return onCreateItem(index);
    SceneObject* tmpl = itemTemplate_.get();
    RectTransform* c = bind_.content.get();
    if (!tmpl || !c) {
        Logger::LogError("UIScrollWarpContentBase on \"" + sceneObject()->name() +
                         "\": no item template under the content; row " + std::to_string(index) +
                         " gets no item");
        return nullptr;
    }
    // The template itself is never an item.
    SceneObject* go = SceneObject::copy(tmpl, c);
    Transform* t = go->transform();
    t->setParent(c, false);
    t->setLocalScale(Vector3{1, 1, 1});
    t->setLocalRotation(Quaternion::identity());
    LocalPlacement::SetLocalPosition(t, Vector3{});
    UIScrollWarpItem* item = go->get<UIScrollWarpItem>();
    if (!item) item = go->add<UIScrollWarpItem>();
    item->setItemContent(this);
    return item;
}

UIScrollWarpItem* UIScrollWarpContentBase::takeItemFor(int row) {
    UIScrollWarpItem* item = GetEmptyWarpItem(row);
    if (item) return item;
    item = createItem(row);
    // Only new items are appended, since one from GetEmptyWarpItem normally sits in the pool
    // already.
    if (item) itemObjs_.emplace_back(item);
    return item;
}

void UIScrollWarpContentBase::SetItemIndex(int realIndex, SceneObject* go) {
    if (onItemValueChange) onItemValueChange(realIndex, go);
}

void UIScrollWarpContentBase::freeOutside(int start, int end) {
    for (size_t i = itemObjs_.size(); i-- > 0;) {
        UIScrollWarpItem* item = itemObjs_[i].get();
        if (!item || (item->index() < end && item->index() >= start)) continue;
        // Freeing also reaches onItemValueChange, with row -1, so script handlers must accept that
        // index.
        item->setIndex(-1);
        item->sceneObject()->setActive(false);
    }
}

// Shows rows s to last, both included. With 10 rows, s 7 and createLength 5, last is min(9, 11) =
// 9. Rows that already have an item are left untouched.
void UIScrollWarpContentBase::RefreshItem(int s) {
    startDataIndex_ = s;
    const int last = clampToInt(std::min<int64_t>(int64_t{dataCount_} - 1, int64_t{s} + createLength - 1));
    for (int row = s; row <= last; ++row) {
        if (FindItem(row)) continue;
        UIScrollWarpItem* item = nullptr;
        for (const auto& r : itemObjs_) {
            UIScrollWarpItem* it = r.get();
            // An item that has left the window is taken over directly, without passing through -1,
            // which saves a callback.
            if (it && (it->index() == -1 || it->index() < s || it->index() > last)) {
                item = it;
                break;
            }
        }
        if (!item) {
            item = createItem(row);
            if (!item) continue;
            itemObjs_.emplace_back(item);
        }
        item->sceneObject()->setActive(true);
        item->setIndex(row);
    }
    for (const auto& r : itemObjs_) {
        UIScrollWarpItem* it = r.get();
        if (!it || (it->index() >= s && it->index() <= last)) continue;
        it->setIndex(-1);
        it->sceneObject()->setActive(false);
    }
}

// setIndex ignores an unchanged index, so unbinding is what makes the next fill place and report
// every row again. The items stay visible until then.
void UIScrollWarpContentBase::unbindAll() {
    for (const auto& r : itemObjs_)
        if (UIScrollWarpItem* item = r.get()) item->setIndex(-1);
}

// Items keep their rows, so those still in view are not reported again; RefreshAllItem is the call
// that rebinds them.
void UIScrollWarpContentBase::SetDataCount(int count, bool updateItem) {
    count = checkedCount("SetDataCount", count);
    startDataIndex_ = -1;
    if (count != dataCount_) {
        dataCount_ = count;
        RefreshDragSize();
    }
    if (updateItem) UpdateRectItem();
}

void UIScrollWarpContentBase::RefreshAllItem(int count) {
    count = checkedCount("RefreshAllItem", count);
    unbindAll();
    startDataIndex_ = -1;
    if (count != dataCount_) {
        dataCount_ = count;
        RefreshDragSize();
    }
    UpdateRectItem();
    if (count == 0)
        if (SceneObject* t = itemTemplate_.get()) t->setActive(false);
}

// After an insertion or a removal the window is filled again from the scroll position (a fill
// from the forced start -1 would bind an item to row -1 and show it at the origin).
void UIScrollWarpContentBase::changedRows() {
    startDataIndex_ = -1;
    RefreshDragSize();
}

void UIScrollWarpContentBase::refill() {
    // The content's new length may already have refilled the window (a fixed-size list follows its
    // rect's size), before the rows were unbound: force the fill again.
    startDataIndex_ = -1;
    UpdateRectItem();
}

void UIScrollWarpContentBase::AddItem() {
    AddItem(dataCount_);
}

void UIScrollWarpContentBase::AddItem(int index) {
    if (index < 0 || index > dataCount_) return;
    ++dataCount_;
    changedRows();
    // Rows before the insertion keep their items. Inserting at 3 with items on 2, 3 and 4 frees
    // the last two, and refill binds them to the shifted data.
    for (const auto& r : itemObjs_)
        if (UIScrollWarpItem* item = r.get(); item && item->index() >= index) item->setIndex(-1);
    refill();
}

void UIScrollWarpContentBase::RemoveItem(int index) {
    if (index < 0 || index >= dataCount_) return;
    --dataCount_;
    changedRows();
    for (const auto& r : itemObjs_)
        if (UIScrollWarpItem* item = r.get(); item && item->index() >= index) item->setIndex(-1);
    refill();
}

// Needed after a change of spacing or sizes, because setIndex does not move an item whose row
// stays the same.
void UIScrollWarpContentBase::aa() {
    for (const auto& r : itemObjs_) {
        UIScrollWarpItem* item = r.get();
        if (!item) continue;
        const Vector2 p = GetLocalPositionByIndex(item->index());
        LocalPlacement::SetLocalPosition(item->transform(), Vector3{p.x, p.y, 0.0f});
    }
}

// --- UIScrollWarpItem

RectTransform* UIScrollWarpItem::rectTrans() const {
    return dynamic_cast<RectTransform*>(transform());
}

void UIScrollWarpItem::setIndex(int value) {
    if (value == index_) return;
    // Stored before the calls into the list, so a FindItem made from the callback already sees the
    // new row. The item is also placed before the row is reported.
    index_ = value;
    SceneObject* go = sceneObject();
    go->setName(UIScrollWarpRowName(value));
    UIScrollWarpContentBase* list = list_.get();
    if (!list) return;
    const Vector2 p = list->GetLocalPositionByIndex(value);
    if (RectTransform* r = rectTrans())
        r->setAnchoredPosition(p);
    else
        transform()->setLocalPosition(Vector3{p.x, p.y, transform()->localPosition().z});
    list->SetItemIndex(value, go);
}

/*
 * Scrolls a closed ring of items through fixed slots, so a few items can page through a longer
 * list of contents. Init sorts the items by position, records those positions as slots and links
 * the neighbours, so it must run before any drag can move something. A drag slides the items
 * towards the next slot until a whole step is made; the item that falls off one end re-enters at
 * the other and takes its content index from its neighbour. Ending a drag partway completes a step
 * to one side.
 */
#include "ui/CircleScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/PointerEventData.h"
#include "engine/SceneObject.h"
#include "ui/LocalPlacement.h"

// --- items

CircleScrollRectItemBase::CircleScrollRectItemBase(const CircleScrollRectItemBase& o)
    : Behaviour(o),
      prevItem(o.prevItem),
      nextItem(o.nextItem),
      currPosIndex(o.currPosIndex),
      contentListIndex(o.contentListIndex),
      itemListIndex(o.itemListIndex),
      contentListLength(o.contentListLength) {}

// Redirects the neighbour links through the clone map, since the copy constructor has copied the
// source's links.
void CircleScrollRectItemBase::remapReferences(const CloneMap& map) {
    prevItem = map.remap(prevItem);
    nextItem = map.remap(nextItem);
}

// Centres the contents so the middle item starts at content 0. The remainder in C++ keeps the sign
// of the dividend, so negatives are lifted: with 5 items and 10 contents, item 0 gives -2 and so
// 8, and item 2 gives 0.
void CircleScrollRectItemBase::RefreshContentListLength(int itemListLen) {
    if (contentListLength <= 0) {
        contentListIndex = 0;
    } else {
        const int v = (itemListIndex - itemListLen / 2) % contentListLength;
        contentListIndex = v < 0 ? v + contentListLength : v;
    }
    OnContentChanged();
}

// Used when the item re-enters behind its previous neighbour: it continues from that neighbour's
// content and wraps to 0 after the last.
void CircleScrollRectItemBase::UpdateToNextContent() {
    if (CircleScrollRectItemBase* p = prevItem.get()) {
        contentListIndex = p->contentListIndex + 1;
        if (contentListIndex >= contentListLength) contentListIndex = 0;
    }
    OnContentChanged();
}

// The mirror case: the item re-enters ahead of its next neighbour and takes the content before it,
// wrapping from 0 to the last.
void CircleScrollRectItemBase::UpdateToPrevContent() {
    if (CircleScrollRectItemBase* n = nextItem.get()) {
        contentListIndex = n->contentListIndex - 1;
        if (contentListIndex < 0) contentListIndex = contentListLength - 1;
    }
    OnContentChanged();
}

void FormationLeftItem::remapReferences(const CloneMap& map) {
    CircleScrollRectItemBase::remapReferences(map);
    circleScrollRect = map.remap(circleScrollRect);
}

// Passes a drag that begins on the item to the ring, as do the two handlers below; without a live
// ring the event is dropped.
void FormationLeftItem::onBeginDrag(PointerEventData& e) {
    if (CircleScrollRect* c = circleScrollRect.get()) c->onBeginDrag(e);
}

void FormationLeftItem::onDrag(PointerEventData& e) {
    if (CircleScrollRect* c = circleScrollRect.get()) c->onDrag(e);
}

void FormationLeftItem::onEndDrag(PointerEventData& e) {
    if (CircleScrollRect* c = circleScrollRect.get()) c->EndDrag(e);
}

// --- the ring

CircleScrollRect::CircleScrollRect(const CircleScrollRect& o)
    : Behaviour(o),
      listItems(o.listItems),
      oneShiftThreshold(o.oneShiftThreshold),
      horizontal(o.horizontal) {}

CircleScrollRect::~CircleScrollRect() = default;

void CircleScrollRect::remapReferences(const CloneMap& map) {
    map.remapAll(listItems);
}

// Skips references whose item is gone, so the result can be shorter than listItems and than the
// recorded slots.
std::vector<CircleScrollRectItemBase*> CircleScrollRect::items() const {
    std::vector<CircleScrollRectItemBase*> out;
    out.reserve(listItems.size());
    for (const auto& r : listItems)
        if (CircleScrollRectItemBase* i = r.get()) out.push_back(i);
    return out;
}

void CircleScrollRect::Init() {
    std::vector<CircleScrollRectItemBase*> list = items();
    if (list.empty()) return;
    // On a repeated call the items first return to the recorded slots in list order, so a
    // half-finished slide is not recorded as a slot position.
    if (!itemPostions_.empty())
        for (size_t i = 0; i < list.size() && i < itemPostions_.size(); ++i)
            LocalPlacement::SetLocalPosition(list[i]->transform(), itemPostions_[i]);
    const bool h = horizontal;
    // Slot 0 is the rightmost item when horizontal, else the topmost. The stable sort keeps items
    // at equal positions in their list order.
    std::stable_sort(list.begin(), list.end(), [h](CircleScrollRectItemBase* a, CircleScrollRectItemBase* b) {
        const Vector3 pa = LocalPlacement::GetLocalPosition(a->transform());
        const Vector3 pb = LocalPlacement::GetLocalPosition(b->transform());
        return h ? pa.x > pb.x : pa.y > pb.y;
    });
    listItems.assign(list.begin(), list.end());
    const int n = static_cast<int>(list.size());
    itemPostions_.assign(list.size(), Vector3{});
    for (int i = 0; i < n; ++i) {
        CircleScrollRectItemBase* it = list[static_cast<size_t>(i)];
        itemPostions_[static_cast<size_t>(i)] = LocalPlacement::GetLocalPosition(it->transform());
        it->itemListIndex = i;
        it->currPosIndex = i;
        // Adding n before the modulo keeps the index from going negative: with 5 items, item 0
        // gets item 4 as previous and item 4 gets item 0 as next.
        it->prevItem = WeakRef<CircleScrollRectItemBase>(list[static_cast<size_t>((i - 1 + n) % n)]);
        it->nextItem = WeakRef<CircleScrollRectItemBase>(list[static_cast<size_t>((i + 1) % n)]);
    }
    // Must follow the loop, because the content index is computed from itemListIndex.
    RefreshContentListLength();
}

void CircleScrollRect::RefreshContentListLength() {
    const std::vector<CircleScrollRectItemBase*> list = items();
    for (CircleScrollRectItemBase* it : list) it->RefreshContentListLength(static_cast<int>(list.size()));
}

void CircleScrollRect::onBeginDrag(PointerEventData& e) {
    // Allows one direction decision per drag, which the vertical branch of Draging uses up at the
    // first vertical movement.
    judgeCount_ = 1;
    isDown_ = true;
    dragging_ = true;
    needAdjust_ = false;
    dragStartPostion_ = e.position;
}

// The delta is measured from the last completed step, not the last event: the start point moves on
// only when a shift reports a whole step. In vertical mode, movement to the other side of the
// start point is ignored once the direction is set.
void CircleScrollRect::Draging(PointerEventData& e) {
    const Vector2 delta = e.position - dragStartPostion_;
    if (horizontal) {
        if (ShiftListHorizontal(delta)) dragStartPostion_ = e.position;
        return;
    }
    const float dy = delta.y;
    if (judgeCount_ > 0) {
        if (dy > 0) {
            isDown_ = false;
            --judgeCount_;
        } else if (dy < 0) {
            isDown_ = true;
            --judgeCount_;
        }
    }
    if ((isDown_ && dy < 0) || (!isDown_ && dy > 0))
        if (ShiftListVertical(delta)) dragStartPostion_ = e.position;
}

bool CircleScrollRect::ShiftListHorizontal(const Vector2& delta) {
    return shift(delta.x, false);
}
bool CircleScrollRect::ShiftListVertical(const Vector2& delta) {
    return shift(delta.y, true);
}

bool CircleScrollRect::shift(float component, bool vertical) {
    const std::vector<CircleScrollRectItemBase*> list = items();
    const int n = static_cast<int>(itemPostions_.size());
    if (component == 0.0f || list.size() < 2 || n < 2) return false;
    needAdjust_ = true;
    // Slots count from the right or the top, so a positive movement lowers the slot index and the
    // items follow the pointer.
    const int dir = component >= 0 ? -1 : 1;
    // A threshold of 0 or less makes every movement a whole step.
    const float ratio = oneShiftThreshold > 0 ? std::fabs(component) / oneShiftThreshold : 1.0f;
    for (CircleScrollRectItemBase* it : list) {
        const int t = it->currPosIndex + dir;
        Transform* tr = it->transform();
        // The item at the end has no slot to slide to and waits for ShiftOneTime to wrap it. In
        // vertical mode the one leaving at the top is moved to kParkedX meanwhile.
        if (t < 0 || t >= n) {
            if (vertical && t < 0) {
                const Vector3 p = LocalPlacement::GetLocalPosition(tr);
                LocalPlacement::SetLocalPosition(tr, Vector3{kParkedX, p.y, 0.0f});
            }
            continue;
        }
        const Vector3& target = itemPostions_[static_cast<size_t>(t)];
        // Interpolates from the current position, so successive events add up: ratios of 0.3 and
        // then 0.6 cover 0.3 + 0.7 * 0.6 = 0.72 of the way. Above 1 the slide is skipped, as the
        // step below places the items exactly.
        if (ratio <= 1.0f)
            LocalPlacement::SetLocalPosition(
                tr, Vector3::lerp(LocalPlacement::GetLocalPosition(tr), target, ratio));
        const Vector3 now = LocalPlacement::GetLocalPosition(tr);
        const float gap = vertical ? std::fabs(now.y - target.y) : std::fabs(now.x - target.x);
        if (ratio >= 1.0f || gap < 1.0f) {
            // Moves all the items at once, so the loop has to stop here or the rest would be slid
            // again from their new slots.
            ShiftOneTime(component >= 0);
            return true;
        }
    }
    return false;
}

// Reverse moves towards slot 0. With 5 items showing contents 8, 9, 0, 1, 2 of 10, the one in slot
// 0 goes to slot 4, reads 2 from its previous neighbour and shows 3.
void CircleScrollRect::ShiftOneTime(bool reverse) {
    needAdjust_ = false;
    const std::vector<CircleScrollRectItemBase*> list = items();
    const int n = static_cast<int>(itemPostions_.size());
    if (n == 0) return;
    for (CircleScrollRectItemBase* it : list) {
        int slot = it->currPosIndex + (reverse ? -1 : 1);
        if (reverse && slot < 0) {
            slot = n - 1;
            // Set before the content update, so OnContentChanged already finds the new slot.
            it->currPosIndex = slot;
            it->UpdateToNextContent();
        } else if (!reverse && slot >= n) {
            slot = 0;
            it->currPosIndex = slot;
            it->UpdateToPrevContent();
        } else {
            it->currPosIndex = std::clamp(slot, 0, n - 1);
        }
        LocalPlacement::SetLocalPosition(it->transform(),
                                         itemPostions_[static_cast<size_t>(it->currPosIndex)]);
    }
}

void CircleScrollRect::EndDrag(PointerEventData&) {
    dragging_ = false;
    // needAdjust_ is set by a shift and cleared by a whole step, so a drag that ended exactly on
    // the slots is left alone.
    if (needAdjust_) adjust();
}

void CircleScrollRect::adjust() {
    const std::vector<CircleScrollRectItemBase*> list = items();
    const int n = static_cast<int>(itemPostions_.size());
    if (list.size() <= 1 || n <= 1) {
        ShiftOneTime(true);
        return;
    }
    const int middle = n / 2;
    CircleScrollRectItemBase* mid = list.front();
    for (CircleScrollRectItemBase* it : list)
        if (it->currPosIndex == middle) mid = it;
    // With two slots the middle is the last one and has no slot after it to compare with, so the
    // step goes forward.
    if (middle + 1 >= n) {
        ShiftOneTime(false);
        return;
    }
    const Vector3 p = LocalPlacement::GetLocalPosition(mid->transform());
    const Vector3& before = itemPostions_[static_cast<size_t>(middle - 1)];
    const Vector3& after = itemPostions_[static_cast<size_t>(middle + 1)];
    const float toBefore = horizontal ? std::fabs(p.x - before.x) : std::fabs(p.y - before.y);
    const float toAfter = horizontal ? std::fabs(p.x - after.x) : std::fabs(p.y - after.y);
    // Completes the step towards the neighbour slot nearer to the middle item: with slots at y
    // 200, 100 and 0 and the item at 130, the distances are 70 and 130, so it goes in reverse. A
    // tie goes forward.
    ShiftOneTime(toBefore < toAfter);
}

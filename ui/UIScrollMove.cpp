/*
 * Turns pointer drags into movement of template copies along a path described by a rate from 0 to
 * 1, with the middle at 0.5. Creation fills two parallel lists, the copies and their logical
 * indices, and slot i of one belongs to slot i of the other. Each drag event stores its distance
 * in moveDis_ and passes every live copy through CalcMovePos, which finds the new place and also
 * updates the index and name. The end of the drag uses the sign of the last distance to choose
 * which copy goes to the middle.
 */
#include "ui/UIScrollMove.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/Logger.h"
#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/MathUtil.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "kits/tween/Tweens.h"
#include "ui/LocalPlacement.h"

// The lists and drag state are left out on purpose: a clone builds its own copies when it is
// created.
UIScrollMove::UIScrollMove(const UIScrollMove& o)
    : Behaviour(o),
      middleAttribute(o.middleAttribute),
      boundAttribute1(o.boundAttribute1),
      boundAttribute2(o.boundAttribute2),
      scrollRect(o.scrollRect),
      moveSize(o.moveSize),
      moveSpeed(o.moveSpeed),
      isVertical(o.isVertical),
      itemTemplate(o.itemTemplate),
      parent(o.parent) {}

UIScrollMove::~UIScrollMove() = default;

void UIScrollMove::remapReferences(const CloneMap& map) {
    scrollRect = map.remap(scrollRect);
    itemTemplate = map.remap(itemTemplate);
    parent = map.remap(parent);
}

// Each half of the rate covers one leg of the path: 0.25 is halfway from the first end to the
// middle, 0.75 halfway from the middle to the second end. Rates outside 0 to 1 stop at the ends.
Vector3 UIScrollMove::LerpPos(float rate) const {
    if (rate <= 0.5f)
        return Vector3::lerp(boundAttribute1.position, middleAttribute.position,
                             MathUtil::clamp01(2.0f * rate));
    return Vector3::lerp(middleAttribute.position, boundAttribute2.position,
                         MathUtil::clamp01(2.0f * rate - 1.0f));
}

void UIScrollMove::InitMoveObjs() {
    SceneObject* tmpl = itemTemplate.get();
    Transform* under = parent.get();
    if (!tmpl || moveSize < 2) return;
    // A template holding the carousel would copy it along, and every copy would build again.
    if (transform() == tmpl->transform() || transform()->isChildOf(tmpl->transform())) {
        Logger::LogError("UIScrollMove on \"" + sceneObject()->name() +
                         "\": the item template holds the carousel itself; nothing is built");
        return;
    }
    // One copy fewer than moveSize is made, because rates 0 and 1 are the same place on the loop.
    // With moveSize 5, four copies sit at 0, 0.25, 0.5 and 0.75.
    for (int i = 0; i <= moveSize - 2; ++i) {
        SceneObject* copy = SceneObject::copy(tmpl, under);
        objList_.emplace_back(copy);
        copy->setName(std::to_string(i));
        LocalPlacement::SetLocalPosition(copy->transform(),
                                         LerpPos(static_cast<float>(i) / static_cast<float>(moveSize - 1)));
        copy->setActive(true);
        indexList_.push_back(i);
    }
}

Vector3 UIScrollMove::CalcMovePos(const Vector3& pos, float d, int index) {
    // Not a pure calculation: a wrap below changes the logical index and the object's name, so
    // call this once per actual move.
    if (d == 0.0f) return pos;
    const float first = along(boundAttribute1.position);
    const float middle = along(middleAttribute.position);
    const float lo = isVertical ? boundAttribute2.position.y : boundAttribute1.position.x;
    const float hi = isVertical ? boundAttribute1.position.y : boundAttribute2.position.x;
    const float step = MathUtil::clamp(moveSpeed * d, std::min(lo, hi), std::max(lo, hi));
    // A path whose first end is its middle has no length to move along.
    if (middle == first) return pos;
    // The distance from the first end is measured in lengths of the first leg, then halved. With
    // first end -300, middle 0, position 150 and step 30, the rate is 480 / 300 * 0.5 = 0.8.
    // Movement matches the step past the middle only if both legs are equally long along the axis.
    float rate = (step + (along(pos) - first)) / (middle - first) * 0.5f;
    int shift = 0;
    // Leaving one end re-enters at the other: -0.05 becomes 0.95, and with moveSize 5 logical
    // index 0 becomes 4.
    if (rate < 0.0f) {
        shift = moveSize - 1;
        rate += 1.0f;
    } else if (rate > 1.0f) {
        shift = -(moveSize - 1);
        rate -= 1.0f;
    }
    if (index >= 0 && static_cast<size_t>(index) < indexList_.size()) {
        int& logical = indexList_[static_cast<size_t>(index)];
        logical += shift;
        if (static_cast<size_t>(index) < objList_.size())
            if (SceneObject* o = objList_[static_cast<size_t>(index)].get())
                o->setName(std::to_string(logical));
    }
    return LerpPos(rate);
}

void UIScrollMove::DragMoveFunc() {
    for (size_t i = 0; i < objList_.size(); ++i) {
        SceneObject* o = objList_[i].get();
        if (!o) continue;
        const Vector3 p = LocalPlacement::GetLocalPosition(o->transform());
        LocalPlacement::SetLocalPosition(o->transform(), CalcMovePos(p, moveDis_, static_cast<int>(i)));
    }
}

void UIScrollMove::EndDragFunc() {
    const float middle = along(middleAttribute.position);
    float best = std::numeric_limits<float>::infinity();
    for (const auto& r : objList_) {
        SceneObject* o = r.get();
        if (!o) continue;
        const float d = middle - along(LocalPlacement::GetLocalPosition(o->transform()));
        // Only copies that reach the middle by continuing in the last drag direction qualify. With
        // copies at -140, 10 and 160, middle 0 and a last move of +5, the copy at -140 is chosen
        // although the one at 10 is nearer.
        const bool ahead = moveDis_ == 0.0f || d == 0.0f || (d > 0) == (moveDis_ > 0);
        if (ahead && std::fabs(d) < std::fabs(best)) best = d;
    }
    // No copy ahead of the middle (or no speed to divide by): nothing to snap to.
    if (!std::isfinite(best) || moveSpeed == 0.0f) return;
    for (size_t i = 0; i < objList_.size(); ++i) {
        SceneObject* o = objList_[i].get();
        if (!o) continue;
        Transform* t = o->transform();
        const int before = indexList_[i];
        // CalcMovePos multiplies by moveSpeed, so dividing here first makes the step equal to the
        // chosen distance, within the limit applied there.
        const Vector3 target =
            CalcMovePos(LocalPlacement::GetLocalPosition(t), best / moveSpeed, static_cast<int>(i));
        // A changed index means the copy wrapped; it is placed at once, since a tween would slide
        // it back across the whole path.
        if (indexList_[i] != before) {
            LocalPlacement::SetLocalPosition(t, target);
        } else if (auto* rt = dynamic_cast<RectTransform*>(t)) {
            // A rect transform moves by its anchored position (the truth of its place).
            const Vector3 cur = LocalPlacement::GetLocalPosition(t);
            Tweens::anchorMove(rt, rt->anchoredPosition() + Vector2{target.x - cur.x, target.y - cur.y},
                               kSnapSeconds);
        } else {
            Tweens::localMove(t, target, kSnapSeconds);
        }
    }
}

void UIScrollMove::onBeginDrag(PointerEventData& e) {
    if (ScrollView* s = scrollRect.get()) s->onBeginDrag(e);
    if (Tweens::playingCount() > 0) return;
    lastPos_ = Vector3{e.position.x, e.position.y, 0.0f};
}

void UIScrollMove::onDrag(PointerEventData& e) {
    if (ScrollView* s = scrollRect.get()) s->onDrag(e);
    if (Tweens::playingCount() > 0) return;
    // This is the distance since the previous event, not since the drag began, and EndDragFunc
    // later reads its sign.
    moveDis_ = isVertical ? e.position.y - lastPos_.y : e.position.x - lastPos_.x;
    lastPos_ = Vector3{e.position.x, e.position.y, 0.0f};
    DragMoveFunc();
}

void UIScrollMove::onEndDrag(PointerEventData& e) {
    if (ScrollView* s = scrollRect.get()) s->onEndDrag(e);
    if (Tweens::playingCount() > 0) return;
    EndDragFunc();
}

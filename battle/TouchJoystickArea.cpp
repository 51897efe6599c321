/*
 * Passes pointer events from a larger touch region to the joystick it refers to, and fits that
 * region to a corner of its parent rectangle. Drags and presses go through unfiltered, while a
 * release must belong to the finger the joystick has recorded. Without a live joystick the events
 * are dropped.
 */
#include "battle/TouchJoystickArea.h"

#include "battle/TouchJoystick.h"
#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

void TouchJoystickArea::onCreated() {
    if (show)
        if (Image* img = sceneObject()->get<Image>()) img->setEnabled(true);
}

void TouchJoystickArea::onDrag(PointerEventData& e) {
    if (TouchJoystick* j = joystick.get()) j->onDrag(e);
}

void TouchJoystickArea::onPointerDown(PointerEventData& e) {
    if (TouchJoystick* j = joystick.get()) j->onPointerDown(e);
}

void TouchJoystickArea::onPointerUp(PointerEventData& e) {
    TouchJoystick* j = joystick.get();
    // A second finger lifted from the area must not release a stick that the first still holds.
    if (j && e.pointerId == j->fingerId) j->onPointerUp(e);
}

void TouchJoystickArea::ApplyPreset(AreaPreset preset) {
    if (preset == AreaPreset::Choose) return;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    auto* parent = rt ? dynamic_cast<RectTransform*>(rt->parent()) : nullptr;
    if (!parent) return;
    const Rect pr = parent->rect();
    const Vector2 size{pr.width / 2, pr.height / 2};
    Vector2 anchor, sign;
    switch (preset) {
        case AreaPreset::TopLeft:
            anchor = {0, 1}, sign = {1, -1};
            break;
        case AreaPreset::TopRight:
            anchor = {1, 1}, sign = {-1, -1};
            break;
        case AreaPreset::BottomLeft:
            anchor = {0, 0}, sign = {1, 1};
            break;
        default:
            anchor = {1, 0}, sign = {-1, 1};
            break;
    }
    // Both anchors sit on the same corner, so the size delta is the whole size.
    rt->setAnchors(anchor, anchor);
    rt->setSizeDelta(size);
    // Offset by the pivot so the rect sits fully inside the corner.
    const Vector2 pivot = rt->pivot();
    // With an 800 by 600 parent and a centred pivot, TopLeft gives size 400 by 300 and position
    // (200, -150).
    rt->setAnchoredPosition(Vector2{sign.x * size.x * (sign.x > 0 ? pivot.x : 1 - pivot.x),
                                    sign.y * size.y * (sign.y > 0 ? pivot.y : 1 - pivot.y)});
}

void TouchJoystickArea::remapReferences(const CloneMap& map) {
    joystick = map.remap(joystick);
}

/*
 * Turns pointer positions into values, and values into anchors, for two controls that share the
 * helpers below. A pointer event is converted to a fraction of the track, which passes through the
 * private set: it clamps, moves the anchors and then tells the listeners, and stops early when the
 * value read back is the same. The Slider stores its value in its own units, while the Scrollbar
 * stores a raw 0..1 position and snaps it on reading. offset_ links the events of one gesture, so
 * it has to be taken at the press or drag start, before a drag uses it.
 */
#include "engine/Slider.h"

#include <cmath>
#include <string>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/MathUtil.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {

int axisOf(SlideDirection d) {
    return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}
bool reversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

RectTransform* parentRect(RectTransform* r) {
    return r ? dynamic_cast<RectTransform*>(r->parent()) : nullptr;
}

// Where the pointer lies along the axis of rect, 0 at its start and 1 at its end (direction
// applied), less an offset in the rect's local space; false when the pointer is off its plane
// or the rect has no length.
bool pointerFraction(RectTransform* rect, const PointerEventData& data, SlideDirection dir,
                     const Vector2& offset, float& t) {
    Vector2 local;
    if (!rect || !rect->screenPointToLocalPoint(data.position, data.pressEventCamera(), local)) return false;
    const int ax = axisOf(dir);
    const Rect r = rect->rect();
    const float length = r.size()[ax];
    // The negated test refuses a NaN length as well as zero.
    if (!(length > 0.0f)) return false;
    // With a rect 200 long starting at -100, a pointer at 50 and an offset of 10 give (50 - 10 +
    // 100) / 200 = 0.7, or 0.3 when reversed.
    t = MathUtil::clamp01((local[ax] - offset[ax] - r.min()[ax]) / length);
    if (reversed(dir)) t = 1.0f - t;
    return true;
}

bool onHandle(RectTransform* handle, const PointerEventData& data) {
    return handle && handle->containsScreenPoint(data.position, data.pressEventCamera());
}

// Where on the handle the pointer took it, from the handle's centre (in its own units, which are
// its parent's while it is not scaled); zero off the handle.
Vector2 handleOffset(RectTransform* handle, const PointerEventData& data) {
    Vector2 local;
    if (!onHandle(handle, data) ||
        !handle->screenPointToLocalPoint(data.position, data.pressEventCamera(), local))
        return {};
    return local - handle->rect().center();
}

}  // namespace

// Listeners and the grab offset are not copied, so a clone starts without them. fill_ and handle_
// still refer to the source's rects until remapReferences runs.
Slider::Slider(const Slider& other)
    : Selectable(other),
      min_(other.min_),
      max_(other.max_),
      whole_(other.whole_),
      value_(other.value_),
      direction_(other.direction_),
      fill_(other.fill_),
      handle_(other.handle_) {}

// The bound is stored first because set clamps against it. The visuals are refreshed even if the
// value stays, since its fraction moves: 5 in 0..10 lies at 0.5, in -10..10 at 0.75.
void Slider::setMinValue(float v) {
    if (!std::isfinite(v)) {
        EngineLog::warning("Slider minimum must be finite; " + std::to_string(min_) + " is kept");
        return;
    }
    min_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (!std::isfinite(v)) {
        EngineLog::warning("Slider maximum must be finite; " + std::to_string(max_) + " is kept");
        return;
    }
    max_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // The bounds may be given in either order: min_ 10 and max_ 0 still clamp to 0..10, with
    // fraction 0 at the value 10.
    v = MathUtil::clamp(v, std::fmin(min_, max_), std::fmax(min_, max_));
    if (whole_) v = static_cast<float>(MathUtil::roundHalfEven(v));
    return v;
}

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        EngineLog::warning("Slider value NaN is refused");
        return;
    }
    const float next = clampValue(v);
    if (next == value_) return;
    value_ = next;
    updateVisuals();
    // Listeners run last, so they see the new value and anchors, and may set the slider again.
    if (notify) onValueChanged_.invoke(value_);
}

float Slider::normalizedValue() const {
    if (MathUtil::approximately(min_, max_)) return 0.0f;
    return MathUtil::inverseLerp(min_, max_, value_);
}

void Slider::setNormalizedValue(float n) {
    if (std::isnan(n)) return;
    // With bounds 10 and 20, a fraction of 0.25 gives 12.5, which whole numbers then round to the
    // even 12.
    setValue(MathUtil::lerp(min_, max_, MathUtil::clamp01(n)));
}

void Slider::setDirection(SlideDirection d) {
    direction_ = d;
    updateVisuals();
}

void Slider::setFillRect(RectTransform* r) {
    fill_ = WeakRef<RectTransform>(r);
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* r) {
    handle_ = WeakRef<RectTransform>(r);
    updateVisuals();
}

// Only the anchors on the slide axis carry the value; the other axis spans the parent. At fraction
// 0.25 the fill covers 0..0.25 and the handle sits at 0.25; reversed, the fill covers 0.75..1 and
// the handle sits at 0.75.
void Slider::updateVisuals() {
    const int ax = axisOf(direction_);
    const float n = normalizedValue();
    const float at = reversed(direction_) ? 1.0f - n : n;
    if (RectTransform* fill = fill_.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        if (reversed(direction_))
            lo[ax] = at;
        else
            hi[ax] = at;
        fill->setAnchors(lo, hi);
    }
    if (RectTransform* handle = handle_.get()) {
        Vector2 lo{0, 0}, hi{1, 1};
        lo[ax] = hi[ax] = at;
        handle->setAnchors(lo, hi);
    }
}

// Tested on each drag event as well as on the press, so a slider disabled during a drag stops
// following the pointer.
bool Slider::canDrag(const PointerEventData& data) const {
    return isActiveAndEnabled() && isInteractable() && data.button == PointerButton::Left;
}

void Slider::updateDrag(const PointerEventData& data) {
    // The fill's parent serves as the track only when there is no live handle. Without a parent
    // rect, pointerFraction answers false and the value stays.
    RectTransform* area = handle_.get() ? parentRect(handle_.get()) : parentRect(fill_.get());
    float t = 0.0f;
    if (pointerFraction(area, data, direction_, offset_, t)) setNormalizedValue(t);
}

void Slider::onPointerDown(PointerEventData& data) {
    Selectable::onPointerDown(data);
    if (!canDrag(data)) return;
    // Off the handle this resets the offset to zero, so the jump below puts the handle's centre
    // under the pointer instead of reusing an earlier grab.
    offset_ = handleOffset(handle_.get(), data);
    if (!onHandle(handle_.get(), data)) updateDrag(data);
}

void Slider::onInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Slider::onDrag(PointerEventData& data) {
    if (canDrag(data)) updateDrag(data);
}

void Slider::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    fill_ = map.remap(fill_);
    handle_ = map.remap(handle_);
}

Scrollbar::Scrollbar(const Scrollbar& other)
    : Selectable(other),
      value_(other.value_),
      size_(other.size_),
      steps_(other.steps_),
      direction_(other.direction_),
      handle_(other.handle_) {}

// With 5 steps a raw 0.3 reads as round(0.3 * 4) / 4 = 0.25. value_ itself keeps 0.3.
float Scrollbar::value() const {
    if (steps_ > 1)
        return std::round(value_ * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    return value_;
}

void Scrollbar::set(float v, bool notify) {
    if (std::isnan(v)) return;
    const float before = value();
    value_ = MathUtil::clamp01(v);
    // Compares the snapped values: a move within one step is stored in value_ but changes no
    // anchors and tells nobody.
    if (value() == before) return;
    updateVisuals();
    if (notify) onValueChanged_.invoke(value());
}

void Scrollbar::setSize(float s) {
    if (std::isnan(s)) return;
    size_ = MathUtil::clamp01(s);
    updateVisuals();
}

void Scrollbar::setNumberOfSteps(int n) {
    steps_ = n < 0 ? 0 : n;
    set(value_, true);
    updateVisuals();
}

void Scrollbar::setDirection(SlideDirection d) {
    direction_ = d;
    updateVisuals();
}

void Scrollbar::setHandleRect(RectTransform* r) {
    handle_ = WeakRef<RectTransform>(r);
    updateVisuals();
}

void Scrollbar::updateVisuals() {
    RectTransform* handle = handle_.get();
    if (!handle) return;
    const int ax = axisOf(direction_);
    // The handle can travel only what its own length leaves free. Value 0.25 with size 0.2 gives
    // movement 0.2 and anchors 0.2..0.4, or 0.6..0.8 when reversed.
    const float movement = value() * (1.0f - size_);
    Vector2 lo{0, 0}, hi{1, 1};
    if (reversed(direction_)) {
        lo[ax] = 1.0f - movement - size_;
        hi[ax] = 1.0f - movement;
    } else {
        lo[ax] = movement;
        hi[ax] = movement + size_;
    }
    handle->setAnchors(lo, hi);
}

void Scrollbar::onPointerDown(PointerEventData& data) {
    Selectable::onPointerDown(data);
    if (!isActiveAndEnabled() || !isInteractable() || data.button != PointerButton::Left) return;
    RectTransform* handle = handle_.get();
    if (!handle || onHandle(handle, data)) return;
    float t = 0.0f;
    // The value always lies within the handle's anchor span (0.5 with size 0.2 spans 0.4..0.6), so
    // comparing t with it tells the side. Paging adds to the raw value_, so pages shorter than a
    // step add up until the snapped value moves.
    if (!pointerFraction(parentRect(handle), data, direction_, Vector2{}, t)) return;
    // One page (a handle's length) toward the pointer.
    setValue(t < value() ? value_ - size_ : value_ + size_);
}

void Scrollbar::onInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Scrollbar::onBeginDrag(PointerEventData& data) {
    // Taken when the drag begins, not at the press, because a press beside the handle may already
    // have paged it.
    offset_ = handleOffset(handle_.get(), data);
}

void Scrollbar::onDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !isInteractable() || data.button != PointerButton::Left) return;
    RectTransform* handle = handle_.get();
    RectTransform* area = parentRect(handle);
    if (!area) return;
    Vector2 local;
    if (!area->screenPointToLocalPoint(data.position, data.pressEventCamera(), local)) return;
    const int ax = axisOf(direction_);
    const Rect r = area->rect();
    // The handle's start follows the pointer less where on the handle it was taken.
    const float handleLength = r.size()[ax] * size_;
    const float free = r.size()[ax] - handleLength;
    // A handle as long as the track has nowhere to go, and the division below would be by zero.
    if (!(free > 0.0f)) return;
    // For a track of 200 from -100 and size 0.2, the handle is 40 long and 160 is free. A pointer
    // at 30 with offset 10 gives start 30 - 10 - 20 + 100 = 100, so t is 0.625, or 0.375 when
    // reversed.
    const float start = local[ax] - offset_[ax] - handleLength * 0.5f - r.min()[ax];
    float t = MathUtil::clamp01(start / free);
    if (reversed(direction_)) t = 1.0f - t;
    setValue(t);
}

void Scrollbar::remapReferences(const CloneMap& map) {
    Selectable::remapReferences(map);
    handle_ = map.remap(handle_);
}

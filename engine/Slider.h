// Controls that hold a value along one axis of their rect: the slider (a value between a minimum
// and a maximum, shown by a fill rect and a handle rect) and the scroll bar (a position 0..1 and
// a handle size, driven by a scroll view or by dragging its handle). The pointer sets the value
// from where it is in the handle's (or the fill's) parent rect. Main thread only.
#pragma once

#include "engine/Object.h"
#include "engine/Selectable.h"
#include "engine/Vector2.h"

class RectTransform;

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable,
               public InitializePotentialDragHandler,
               public DragHandler,
               public EndDragHandler {
    ENGINE_COMPONENT(Slider)
    ENGINE_CLONEABLE(Slider)
public:
    Slider() = default;
    Slider(const Slider& other);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Non-finite bounds are refused with a warning; the value is clamped again.
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);

    // Clamped between the bounds (whichever is smaller is the lower one) and, with whole numbers,
    // rounded half to even. A change runs the value listeners; NaN is refused.
    float value() const { return value_; }
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    // 0..1 between the bounds (0 when they are equal).
    float normalizedValue() const;
    void setNormalizedValue(float n);
    Signal<float>& onValueChanged() { return onValueChanged_; }

    SlideDirection direction() const { return direction_; }
    void setDirection(SlideDirection d);
    RectTransform* fillRect() const { return fill_.get(); }
    void setFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handle_.get(); }
    void setHandleRect(RectTransform* r);

    // A press outside the handle jumps the value under the pointer; dragging follows it, keeping
    // the offset from the handle's centre when the press was on the handle.
    void onPointerDown(PointerEventData& data) override;
    void onInitializePotentialDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    // Nothing here: a derived control that commits the value once a drag ends overrides it.
    void onEndDrag(PointerEventData& data) override {}
    void remapReferences(const CloneMap& map) override;

protected:
    bool canDrag(const PointerEventData& data) const;

private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void updateVisuals();
    void updateDrag(const PointerEventData& data);

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
    SlideDirection direction_ = SlideDirection::LeftToRight;
    WeakRef<RectTransform> fill_;
    WeakRef<RectTransform> handle_;
    Vector2 offset_;
    Signal<float> onValueChanged_;
};

class Scrollbar : public Selectable,
                  public InitializePotentialDragHandler,
                  public BeginDragHandler,
                  public DragHandler {
    ENGINE_COMPONENT(Scrollbar)
    ENGINE_CLONEABLE(Scrollbar)
public:
    Scrollbar() = default;
    Scrollbar(const Scrollbar& other);

    // 0..1 (with steps, snapped to the nearest step); a change runs the value listeners.
    float value() const;
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    // The handle's share of the bar, 0..1.
    float size() const { return size_; }
    void setSize(float s);
    // 0 or 1: continuous; 2 or more: that many positions.
    int numberOfSteps() const { return steps_; }
    void setNumberOfSteps(int n);
    SlideDirection direction() const { return direction_; }
    void setDirection(SlideDirection d);
    RectTransform* handleRect() const { return handle_.get(); }
    void setHandleRect(RectTransform* r);
    Signal<float>& onValueChanged() { return onValueChanged_; }

    // A press outside the handle moves the value one handle size toward the pointer.
    void onPointerDown(PointerEventData& data) override;
    void onInitializePotentialDrag(PointerEventData& data) override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void remapReferences(const CloneMap& map) override;

private:
    void set(float v, bool notify);
    void updateVisuals();

    float value_ = 0.0f;
    float size_ = 0.2f;
    int steps_ = 0;
    SlideDirection direction_ = SlideDirection::LeftToRight;
    WeakRef<RectTransform> handle_;
    Vector2 offset_;
    Signal<float> onValueChanged_;
};

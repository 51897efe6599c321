// A viewport over a larger content rect that the pointer drags and the wheel scrolls, with
// elastic or clamped edges, inertia after a drag, optional scroll bars, and a normalised position
// (0 at the content's left or bottom edge, 1 at its right or top) that scripts read and set. The
// position settles in the frame's late phase, where the value listeners run when the content
// moved or either rect changed. Main thread only.
#pragma once

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/Slider.h"
#include "engine/Vector2.h"

class RectTransform;

class ScrollView : public Behaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    ENGINE_COMPONENT(ScrollView)
    ENGINE_CLONEABLE(ScrollView)
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollView() = default;
    ScrollView(const ScrollView& other);
    ~ScrollView() override;

    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* r) { content_ = WeakRef<RectTransform>(r); }
    // The visible area: the viewport when set, else the view's own rect.
    RectTransform* viewport() const { return viewport_.get(); }
    void setViewport(RectTransform* r) { viewport_ = WeakRef<RectTransform>(r); }
    RectTransform* viewRect() const;

    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movement_; }
    void setMovementType(MovementType m) { movement_ = m; }
    // Seconds an elastic edge takes to come back (about); at least 0.
    float elasticity() const { return elasticity_; }
    void setElasticity(float s);
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    // The share of the speed kept after one second of gliding, 0..1.
    float decelerationRate() const { return deceleration_; }
    void setDecelerationRate(float r);
    float scrollSensitivity() const { return sensitivity_; }
    void setScrollSensitivity(float s);
    // Content units per second.
    Vector2 velocity() const { return velocity_; }
    void setVelocity(const Vector2& v);
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void setNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const { return normalizedOn(0); }
    void setHorizontalNormalizedPosition(float v) { setNormalizedOn(v, 0); }
    float verticalNormalizedPosition() const { return normalizedOn(1); }
    void setVerticalNormalizedPosition(float v) { setNormalizedOn(v, 1); }
    // Runs with the normalised position whenever the content moved or a rect changed.
    Signal<Vector2>& onValueChanged() { return onValueChanged_; }

    // Scroll bars show the position and, dragged, set it. The view sets their values without
    // notifying, so the two never feed each other back.
    Scrollbar* horizontalScrollbar() const { return hBar_.get(); }
    void setHorizontalScrollbar(Scrollbar* bar);
    Scrollbar* verticalScrollbar() const { return vBar_.get(); }
    void setVerticalScrollbar(Scrollbar* bar);

    // Stops a glide: the position stays where it is.
    void stopMovement() { velocity_ = {}; }

    void onInitializePotentialDrag(PointerEventData& data) override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;
    void onScroll(PointerEventData& data) override;
    void onLateFrame() override;
    void onEnabled() override;
    void onDisabled() override;
    void remapReferences(const CloneMap& map) override;

    // The content's rect in the view's space, padded to the view's size on an axis where it is
    // smaller (by its pivot, as the content would be placed).
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Box& o) const { return min == o.min && max == o.max; }
    };
    Box viewBounds() const;
    Box contentBounds() const;

private:
    float normalizedOn(int axis) const;
    void setNormalizedOn(float value, int axis);
    // How far the content must move to fill the view again after moving by delta (0 where it
    // does, and on axes that do not scroll).
    Vector2 calculateOffset(const Vector2& delta) const;
    void setContentAnchoredPosition(Vector2 position);
    void updateScrollbars(const Vector2& offset);
    void listenTo(Scrollbar* bar, uint64_t& id, int axis);
    bool localCursor(const PointerEventData& data, Vector2& local) const;
    bool canDrag(const PointerEventData& data) const;

    WeakRef<RectTransform> content_;
    WeakRef<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movement_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float deceleration_ = 0.135f;
    float sensitivity_ = 1.0f;
    WeakRef<Scrollbar> hBar_;
    WeakRef<Scrollbar> vBar_;
    uint64_t hBarListener_ = 0;
    uint64_t vBarListener_ = 0;
    Signal<Vector2> onValueChanged_;

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 prevPosition_;
    Box prevContent_;
    Box prevView_;
};

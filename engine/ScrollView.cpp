/*
 * Scrolls a content rect inside a view rect by dragging, wheel, scrollbars and coasting. The
 * pointer handlers and setters write the content's anchored position; onLateFrame springs or
 * coasts it when no drag is on, measures the drag's speed, and reports changes to scrollbars and
 * listeners. These paths share calculateOffset, which gives the correction that brings a planned
 * position back to the view's edges. Scrollbars are listened to while the component is enabled.
 */
#include "engine/ScrollView.h"

#include <cmath>
#include <limits>

#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/MathUtil.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Slider.h"
#include "engine/Time.h"

namespace {

// How far an elastic edge gives under a pull of overStretch: less and less the further it goes.
float rubberDelta(float overStretch, float viewSize) {
    // Written as a negated test so that a NaN size also ends here.
    if (!(viewSize > 0.0f)) return 0.0f;
    // The give approaches viewSize without passing it: a pull of 100 in a view of 200 gives (1 - 1
    // / 1.275) * 200, about 43.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretch < 0.0f ? -1.0f : 1.0f);
}

// A critically damped spring toward target that arrives in about smoothTime.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The setter accepts an elasticity of 0, so this floor keeps the division below finite.
    smoothTime = std::fmax(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for x of 0 or more, so a long frame does not
    // make the spring blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0.0f) == (out > target)) {  // overshot: stop at the target
        out = target;
        velocity = 0.0f;
    }
    return out;
}

}  // namespace

// Drag state, velocity and listener ids are left out: the copy has no scrollbar listeners until
// onEnabled adds them. The references still name the source's objects until remapReferences runs.
ScrollView::ScrollView(const ScrollView& other)
    : Behaviour(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      movement_(other.movement_),
      elasticity_(other.elasticity_),
      inertia_(other.inertia_),
      deceleration_(other.deceleration_),
      sensitivity_(other.sensitivity_),
      hBar_(other.hBar_),
      vBar_(other.vBar_) {}

ScrollView::~ScrollView() = default;

RectTransform* ScrollView::viewRect() const {
    if (RectTransform* v = viewport_.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollView::setElasticity(float s) {
    if (s >= 0.0f) elasticity_ = s;
}
void ScrollView::setDecelerationRate(float r) {
    if (!std::isnan(r)) deceleration_ = MathUtil::clamp01(r);
}
void ScrollView::setScrollSensitivity(float s) {
    if (std::isfinite(s)) sensitivity_ = s;
}
void ScrollView::setVelocity(const Vector2& v) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) velocity_ = v;
}

ScrollView::Box ScrollView::viewBounds() const {
    RectTransform* view = viewRect();
    if (!view) return {};
    const Rect r = view->rect();
    return {r.min(), r.max()};
}

ScrollView::Box ScrollView::contentBounds() const {
    RectTransform* content = content_.get();
    RectTransform* view = viewRect();
    if (!content || !view) return {};
    const Matrix4x4& toView = view->worldToLocalMatrix();
    // Starts inside out so that the first corner sets both ends. Corners are measured in the
    // view's space, so the content's rotation and scale count.
    Box b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
          {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}};
    for (const Vector3& corner : content->worldCorners()) {
        const Vector3 p = toView.multiplyPoint3x4(corner);
        b.min = {std::fmin(b.min.x, p.x), std::fmin(b.min.y, p.y)};
        b.max = {std::fmax(b.max.x, p.x), std::fmax(b.max.y, p.y)};
    }
    // Smaller than the view: padded to the view's size around where the content's pivot holds it.
    const Box visible = viewBounds();
    const Vector2 pivot = content->pivot();
    for (int ax = 0; ax < 2; ++ax) {
        // With a view 300 high, content 100 high and pivot y 1, the excess of 200 all goes below:
        // the top edge stays and the bottom drops by 200.
        const float excess = visible.size()[ax] - b.size()[ax];
        if (excess > 0.0f) {
            b.min[ax] -= excess * pivot[ax];
            b.max[ax] += excess * (1.0f - pivot[ax]);
        }
    }
    return b;
}

// 0 means the low edges meet, 1 the high edges. A view from 0 to 200 with content from -100 to 300
// hides 200, giving (0 + 100) / 200 = 0.5. With nothing hidden there is no range to divide by, so
// the answer is just 0 or 1.
float ScrollView::normalizedOn(int axis) const {
    if (!content_.get()) return 0.0f;
    const Box view = viewBounds();
    const Box content = contentBounds();
    const float hidden = content.size()[axis] - view.size()[axis];
    if (hidden <= 0.0f) return view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
    return (view.min[axis] - content.min[axis]) / hidden;
}

// The inverse of normalizedOn: for that same view and content, a value of 1 wants the low edge at
// -200, so the content moves by -100. Values outside 0 to 1 are not clamped.
void ScrollView::setNormalizedOn(float value, int axis) {
    RectTransform* content = content_.get();
    if (!content || std::isnan(value)) return;
    const Box view = viewBounds();
    const Box bounds = contentBounds();
    const float hidden = bounds.size()[axis] - view.size()[axis];
    const float wantedMin = view.min[axis] - value * hidden;
    Vector2 position = content->anchoredPosition();
    const float next = position[axis] + wantedMin - bounds.min[axis];
    if (std::fabs(position[axis] - next) > 0.01f) {
        position[axis] = next;
        content->setAnchoredPosition(position);
        // Otherwise the old speed would carry the content away from the position just set.
        velocity_[axis] = 0.0f;
    }
}

void ScrollView::setNormalizedPosition(const Vector2& p) {
    setNormalizedOn(p.x, 0);
    setNormalizedOn(p.y, 1);
}

Vector2 ScrollView::calculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movement_ == MovementType::Unrestricted || !content_.get()) return offset;
    const Box view = viewBounds();
    Box content = contentBounds();
    if (horizontal_) {
        content.min.x += delta.x;
        content.max.x += delta.x;
        const float minOffset = view.min.x - content.min.x;
        const float maxOffset = view.max.x - content.max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical_) {
        // The top edge wins: a short list rests against the top.
        content.min.y += delta.y;
        content.max.y += delta.y;
        const float maxOffset = view.max.y - content.max.y;
        const float minOffset = view.min.y - content.min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollView::setContentAnchoredPosition(Vector2 position) {
    RectTransform* content = content_.get();
    if (!content) return;
    const Vector2 current = content->anchoredPosition();
    // A locked axis keeps its current value whatever the caller worked out.
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (!position.exactlyEquals(current)) content->setAnchoredPosition(position);
}

bool ScrollView::localCursor(const PointerEventData& data, Vector2& local) const {
    RectTransform* view = viewRect();
    return view && view->screenPointToLocalPoint(data.position, data.pressEventCamera(), local);
}

bool ScrollView::canDrag(const PointerEventData& data) const {
    return isActiveAndEnabled() && data.button == PointerButton::Left && content_.get();
}

void ScrollView::onInitializePotentialDrag(PointerEventData& data) {
    // A press stops the coasting at once, before it is known whether a drag follows.
    if (data.button == PointerButton::Left) velocity_ = {};
}

void ScrollView::onBeginDrag(PointerEventData& data) {
    // localCursor also fills pointerStart_; when it fails no drag starts, and onDrag ignores the
    // moves that follow.
    if (!canDrag(data) || !localCursor(data, pointerStart_)) return;
    contentStart_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollView::onDrag(PointerEventData& data) {
    if (!dragging_ || !canDrag(data)) return;
    Vector2 local;
    if (!localCursor(data, local)) return;
    RectTransform* content = content_.get();
    // Measured from the start of the drag, not from the last event, so what an edge held back does
    // not add up over the drag.
    Vector2 position = contentStart_ + (local - pointerStart_);
    const Vector2 offset = calculateOffset(position - content->anchoredPosition());
    position += offset;
    // The offset has put the content at the edge; elastic movement gives part of the pull back.
    // Pulled 100 past the left edge of a view 200 wide, offset is -100 and the content ends about
    // 43 past it.
    if (movement_ == MovementType::Elastic) {
        const Box view = viewBounds();
        for (int ax = 0; ax < 2; ++ax)
            if (offset[ax] != 0.0f) position[ax] -= rubberDelta(offset[ax], view.size()[ax]);
    }
    setContentAnchoredPosition(position);
}

void ScrollView::onEndDrag(PointerEventData& data) {
    // The velocity is kept, so onLateFrame can coast on from the drag's speed.
    if (data.button == PointerButton::Left) dragging_ = false;
}

void ScrollView::onScroll(PointerEventData& data) {
    RectTransform* content = content_.get();
    if (!isActiveAndEnabled() || !content) return;
    Vector2 delta = data.scrollDelta;
    delta.y = -delta.y;  // the wheel turned away from the user shows what lies above
    // With one axis scrolling, the larger wheel component drives it, so a sideways wheel still
    // moves a vertical list: (3, -1) becomes (0, 3).
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = content->anchoredPosition() + delta * sensitivity_;
    // Elastic movement may pass the edge here; onLateFrame springs it back.
    if (movement_ == MovementType::Clamped)
        position += calculateOffset(position - content->anchoredPosition());
    setContentAnchoredPosition(position);
}

void ScrollView::onLateFrame() {
    RectTransform* content = content_.get();
    if (!content) return;
    const float dt = Time::unscaledDeltaTime();
    Vector2 offset = calculateOffset({});
    if (dt > 0.0f) {
        if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
            Vector2 position = content->anchoredPosition();
            for (int ax = 0; ax < 2; ++ax) {
                if (movement_ == MovementType::Elastic && offset[ax] != 0.0f) {
                    float speed = velocity_[ax];
                    position[ax] =
                        smoothDamp(position[ax], position[ax] + offset[ax], speed, elasticity_, dt);
                    velocity_[ax] = std::fabs(speed) < 1.0f ? 0.0f : speed;
                } else if (inertia_) {
                    // The rate is the share of speed left after a second, whatever the frame
                    // length: at 0.1, a speed of 1000 falls to 100 in one second, in 30 steps or
                    // in 60.
                    velocity_[ax] *= std::pow(deceleration_, dt);
                    if (std::fabs(velocity_[ax]) < 1.0f) velocity_[ax] = 0.0f;
                    position[ax] += velocity_[ax] * dt;
                } else {
                    velocity_[ax] = 0.0f;
                }
            }
            if (movement_ == MovementType::Clamped) {
                offset = calculateOffset(position - content->anchoredPosition());
                position += offset;
            }
            setContentAnchoredPosition(position);
        }
        if (dragging_ && inertia_) {
            // prevPosition_ still holds the position recorded by an earlier late frame. The blend
            // evens out jumpy pointer input: at dt 0.02 the new speed weighs 0.2.
            const Vector2 now = (content->anchoredPosition() - prevPosition_) / dt;
            velocity_ = Vector2::lerp(velocity_, now, dt * 10.0f);
        }
    }
    const Box view = viewBounds();
    const Box bounds = contentBounds();
    const Vector2 position = content->anchoredPosition();
    if (!(view == prevView_) || !(bounds == prevContent_) || !position.exactlyEquals(prevPosition_)) {
        updateScrollbars(offset);
        // Stored before the listeners are called, so a listener that moves the content is noticed
        // on the next frame.
        prevView_ = view;
        prevContent_ = bounds;
        prevPosition_ = position;
        onValueChanged_.invoke(normalizedPosition());
    }
}

void ScrollView::updateScrollbars(const Vector2& offset) {
    const Box view = viewBounds();
    const Box content = contentBounds();
    Scrollbar* bars[2] = {hBar_.get(), vBar_.get()};
    for (int ax = 0; ax < 2; ++ax) {
        Scrollbar* bar = bars[ax];
        if (!bar) continue;
        const float length = content.size()[ax];
        // The size is the visible share and shrinks while the content is past an edge: view 200,
        // content 400 and offset 40 give 0.4 in place of 0.5.
        bar->setSize(length > 0.0f ? MathUtil::clamp01((view.size()[ax] - std::fabs(offset[ax])) / length)
                                   : 1.0f);
        // A notifying set would come back through the listener into setNormalizedOn and move the
        // content.
        bar->setValueWithoutNotify(normalizedOn(ax));
    }
}

void ScrollView::listenTo(Scrollbar* bar, uint64_t& id, int axis) {
    if (!bar) return;
    // The bar may outlive this view, so its listener holds a weak reference.
    WeakRef<ScrollView> self(this);
    id = bar->onValueChanged().addListener([self, axis](float v) {
        if (ScrollView* view = self.get()) view->setNormalizedOn(v, axis);
    });
}

void ScrollView::setHorizontalScrollbar(Scrollbar* bar) {
    if (Scrollbar* old = hBar_.get()) old->onValueChanged().removeListener(hBarListener_);
    hBarListener_ = 0;
    hBar_ = WeakRef<Scrollbar>(bar);
    // While disabled, only the reference is kept; onEnabled adds the listener.
    if (isActiveAndEnabled()) listenTo(bar, hBarListener_, 0);
}

void ScrollView::setVerticalScrollbar(Scrollbar* bar) {
    if (Scrollbar* old = vBar_.get()) old->onValueChanged().removeListener(vBarListener_);
    vBarListener_ = 0;
    vBar_ = WeakRef<Scrollbar>(bar);
    if (isActiveAndEnabled()) listenTo(bar, vBarListener_, 1);
}

void ScrollView::onEnabled() {
    listenTo(hBar_.get(), hBarListener_, 0);
    listenTo(vBar_.get(), vBarListener_, 1);
}

void ScrollView::onDisabled() {
    if (Scrollbar* bar = hBar_.get()) bar->onValueChanged().removeListener(hBarListener_);
    if (Scrollbar* bar = vBar_.get()) bar->onValueChanged().removeListener(vBarListener_);
    hBarListener_ = vBarListener_ = 0;
    dragging_ = false;
    velocity_ = {};
}

// SceneObject::copy calls this before it activates the copy, so onEnabled listens to the remapped
// scrollbars.
void ScrollView::remapReferences(const CloneMap& map) {
    content_ = map.remap(content_);
    viewport_ = map.remap(viewport_);
    hBar_ = map.remap(hBar_);
    vBar_ = map.remap(vBar_);
}

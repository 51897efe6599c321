/*
 * Turns finger touches or keyboard axes into the offset of a thumb on a stick, and that offset
 * into axis values, move events and movement of a target. Touch polling claims a finger in
 * fingerId, a pointer event confirms it in pointId, and from then on the polls keep the thumb
 * under the finger. Each accepted offset ends up in thumbPosition, which UpdateJoystick divides by
 * the radius to feed both axes and then raises the start, move, end and direction events. OnUp is
 * the common way out: it clears both ids and, for a real release, tells the listeners.
 */
#include "battle/TouchJoystick.h"

#include <cmath>

#include "battle/TouchJoystickArea.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/CharacterController.h"
#include "engine/CloneMap.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/MaskableGraphic.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "resources/AtlasManager.h"

namespace {

// This runtime never runs inside an editor.
constexpr bool kRunningInEditor = false;
// Squared length under which a pair of axis values counts as zero.
constexpr float kZeroSqr = 9.9999994e-11f;

// The size test must come first: without it a name shorter than the tail would make the unsigned
// subtraction wrap round. The match is case-sensitive, so "Leftthumb" passes for "thumb" and
// "LeftThumb" does not.
bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

// ---- set-up ----

void TouchJoystick::OnCreated() {
    // Set here on each creation, so a value stored earlier does not survive.
    enableKeySimulation = true;
    if (joystickType == JoystickType::Dynamic) {
        if (RectTransform* rt = JoyRect()) {
            // With both anchors at the parent's centre, the anchored position is an offset from
            // the middle, which is how Start, MoveTo and the limit checks count.
            rt->setAnchors(Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
            if (Transform* parent = rt->parent())
                rt->setSiblingIndex(static_cast<int>(parent->childCount()) - 1);
        }
        setVisibility(isDynamicResetPos);
    }
    if (allowSimulationStandalone && enableKeySimulation && !kRunningInEditor &&
        joystickType == JoystickType::Static)
        SetVisible(visibleOnStandalone);
}

void TouchJoystick::Start() {
    // The axes are set up before anything reads them, and both ids start as kNoId so that the
    // first poll is free to claim a finger.
    axisX.InitAxis();
    axisY.InitAxis();
    if (enableCamera) InitCameraLookAt();
    tmpAxis = Vector2{};
    OldTmpAxis = Vector2{};
    if (RectTransform* t = thumb.get()) noReturnPosition = Vector2{t->position().x, t->position().y};
    pointId = kNoId;
    fingerId = kNoId;
    const Vector2 size = UICanvasSize();
    if (joystickType == JoystickType::Dynamic) setVisibility(isDynamicResetPos);
    // The start constants count from the lower left corner while anchored positions count from the
    // centre, so half the canvas is taken off: on a canvas 1280 wide, x becomes kStartX - 640. The
    // move has to come before the next line, which reads the place back as the rest position.
    MoveTo(Vector2{kStartX - size.x * 0.5f, kStartY - size.y * 0.5f});
    resetPosition = AnchoredPosition();
    oriPosition = resetPosition;
    boundPosition = Vector2{};
}

void TouchJoystick::InitCurve() {
    axisX.InitDeadCurve();
    axisY.InitDeadCurve();
    tmMoveCurve = InitTurnMoveCurve();
}

void TouchJoystick::InitCameraLookAt() {
    switch (cameraTargetMode) {
        case TouchCameraTarget::FromDirectActionAxisX:
            cameraLookAt = axisX.directTransform;
            break;
        case TouchCameraTarget::FromDirectActionAxisY:
            // In turn-and-move mode only the X axis's transform is driven, so the camera follows
            // that one for either axis. Modes without a case keep the cameraLookAt already set.
            cameraLookAt = isTurnAndMove ? axisX.directTransform : axisY.directTransform;
            break;
        default:
            break;
    }
    TouchControl::InitCameraLookAt();
}

AnimationCurve TouchJoystick::InitTurnMoveCurve() {
    // Flat tangents at both keys make the speed ease in and out instead of rising in a straight
    // line: a deflection of 0.25 gives about 0.16, 0.5 gives 0.5. The ping-pong wrap mirrors
    // inputs past the ends, so 1.2 reads like 0.8.
    AnimationCurve c{Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 0, 0}};
    c.setPreWrap(CurveWrap::PingPong);
    c.setPostWrap(CurveWrap::PingPong);
    return c;
}

void TouchJoystick::DoTurnAndMove() {
    Transform* t = axisX.directTransform.get();
    if (t == nullptr) return;
    const float x = axisX.axisValue, y = axisY.axisValue;
    const float dt = Time::deltaTime();
    // One value that is not a number would spoil the target's rotation and position for good, so
    // such a frame is dropped whole.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dt)) return;
    // The arguments are x first, so the angle is measured from the stick's up direction,
    // clockwise: (0, 1) gives 0 degrees, (1, 0) gives 90. The factor 57.29578 below turns radians
    // into degrees.
    const float angle = std::atan2(x, y);
    const float speed = tmMoveCurve.evaluate(std::sqrt(x * x + y * y)) * tmSpeed;
    t->setEulerAngles(Vector3{0, angle * 57.29578f + tmAdditionnalRotation, 0});
    CharacterController* c = axisX.DirectController();
    if (c == nullptr) {
        t->translate(Vector3{0, 0, speed * dt}, Space::Self);
        return;
    }
    // On the ground, or with the jump lock off, the stick steers. In the air with the lock on, the
    // last steered move is repeated, whatever the stick says now.
    if (c->isGrounded() || !isTmLockInJump) {
        const Vector3 f = t->forward();
        c->move(f * (speed * dt));
        // Kept as a velocity without the frame time, so that each later airborne frame can
        // multiply it by its own dt.
        tmLastMove = f * speed;
    } else {
        c->move(tmLastMove * dt);
    }
}

// ---- geometry ----

RectTransform* TouchJoystick::CanvasRect() const {
    Canvas* c = cachedRootCanvas();
    return c ? dynamic_cast<RectTransform*>(c->transform()) : nullptr;
}

float TouchJoystick::CanvasScale() const {
    Canvas* c = cachedRootCanvas();
    const float s = c ? c->transform()->localScale().x : 1.0f;
    // Callers divide by this scale, so a zero or non-finite one is replaced by 1.
    return std::isfinite(s) && s != 0 ? s : 1.0f;
}

Vector2 TouchJoystick::UICanvasSize() const {
    // The sources are tried in order: the atlas manager's canvas, the pixel size of the camera
    // that views the root canvas, then the root canvas's own rectangle. With none of them the size
    // is zero, and callers must cope with that.
    if (Saroq::AtlasManager::isCreate())
        if (RectTransform* rt = Saroq::AtlasManager::Instance()->canvasTrs.get()) {
            const Rect r = rt->rect();
            return Vector2{r.width, r.height};
        }
    Canvas* c = cachedRootCanvas();
    if (c)
        if (Camera* cam = c->viewingCamera())
            return Vector2{static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
    if (RectTransform* rt = CanvasRect()) {
        const Rect r = rt->rect();
        return Vector2{r.width, r.height};
    }
    return Vector2{};
}

bool TouchJoystick::ScreenToCanvasLocal(const Vector2& screen, Vector2& local) const {
    RectTransform* rt = CanvasRect();
    // On this early return local is left untouched, so callers have to look at the result before
    // using it.
    if (!rt || !Finite(screen)) return false;
    Canvas* c = cachedRootCanvas();
    return rt->screenPointToLocalPoint(screen, c ? c->viewingCamera() : nullptr, local);
}

Vector2 TouchJoystick::AnchoredPosition() const {
    RectTransform* rt = JoyRect();
    return rt ? rt->anchoredPosition() : Vector2{};
}

void TouchJoystick::MoveTo(const Vector2& anchored) {
    if (RectTransform* rt = JoyRect()) rt->setAnchoredPosition(anchored);
}

float TouchJoystick::GetRadius() const {
    RectTransform* rt = JoyRect();
    RectTransform* t = thumb.get();
    // A user-defined radius is answered before the rectangles are looked at, so it works without a
    // joystick rectangle.
    if (radiusBase == RadiusBase::UserDefined) return radiusBaseValue;
    if (!rt) return 0;
    const Rect r = rt->rect();
    const Rect tr = t ? t->rect() : Rect{};
    // The thumb's centre may travel until its edge meets the base's edge, plus one unit: a base
    // 200 wide with a thumb 80 wide gives (200 - 80) / 2 + 1 = 61. A thumb wider than the base can
    // make this negative, which PlaceThumb and UpdateJoystick treat as no travel.
    return radiusBase == RadiusBase::Width ? (r.width - tr.width) / 2 + 1 : (r.height - tr.height) / 2 + 1;
}

// Unlike GetRadius this leaves the thumb out: a base 200 wide gives 100.
float TouchJoystick::GetRadius1() const {
    RectTransform* rt = JoyRect();
    if (radiusBase == RadiusBase::UserDefined) return radiusBaseValue;
    if (!rt) return 0;
    const Rect r = rt->rect();
    return radiusBase == RadiusBase::Width ? r.width / 2 : r.height / 2;
}

void TouchJoystick::SetThumbAnchored(const Vector2& p) {
    // Recorded even when there is no thumb object, because UpdateJoystick works out the axes from
    // this field and not from the thumb's transform.
    thumbPosition = p;
    if (RectTransform* t = thumb.get()) t->setAnchoredPosition(p);
}

void TouchJoystick::PlaceThumb(Vector2 offset) {
    // A position that is not a number leaves the thumb where it is.
    if (!Finite(offset)) return;
    // Rounding goes down, not towards zero: 3.7 becomes 3 and -3.2 becomes -4.
    offset = Vector2{std::floor(offset.x), std::floor(offset.y)};
    // A disabled axis is zeroed before the length is taken, so that its share does not shorten the
    // travel left to the other axis. With a radius of 25, an offset of (30, 40) has length 50 and
    // is scaled to (15, 20); with Y disabled it becomes (25, 0).
    if (!axisX.enable) offset.x = 0;
    if (!axisY.enable) offset.y = 0;
    const float r = GetRadius();
    const float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // A radius of 0 or less (a thumb wider than its base) leaves no travel at all.
    if (!(r > 0))
        offset = Vector2{};
    else if (len > r)
        offset = Vector2{offset.x / len * r, offset.y / len * r};
    SetThumbAnchored(offset);
}

// Tells whether a stick centred at pos would stick out past the left or bottom edge; the right and
// top are not tested. With a canvas 1000 wide, a stick 200 wide and a bound of 0, the least x is
// -(500 - 100) = -400. A larger boundPosition moves the limit inwards.
bool TouchJoystick::CheckLimitPosition(const Vector2& pos) const {
    const Vector2 w = UICanvasSize();
    RectTransform* rt = JoyRect();
    const Rect s = rt ? rt->rect() : Rect{};
    const float minX = boundPosition.x - (w.x / 2 - s.width / 2);
    const float minY = boundPosition.y - (w.y / 2 - s.height / 2);
    return pos.x < minX || pos.y < minY;
}

// Uses the same bounds as CheckLimitPosition and must stay in step with it: a position that passes
// there comes back unchanged here.
Vector2 TouchJoystick::GetLimitPosition(const Vector2& pos) const {
    const Vector2 w = UICanvasSize();
    RectTransform* rt = JoyRect();
    const Rect s = rt ? rt->rect() : Rect{};
    const float minX = boundPosition.x - (w.x / 2 - s.width / 2);
    const float minY = boundPosition.y - (w.y / 2 - s.height / 2);
    return Vector2{std::max(pos.x, minX), std::max(pos.y, minY)};
}

void TouchJoystick::SetResetPositionX(float x) {
    // The offset is taken from oriPosition, as recorded by Start, so repeated calls do not add up:
    // passing 10 twice still rests 10 to the right of the start.
    resetPosition.x = oriPosition.x + x;
    MoveTo(resetPosition);
}

void TouchJoystick::SetResetPositionY(float y) {
    resetPosition.y = oriPosition.y + y;
    MoveTo(resetPosition);
}

// ---- touches ----

bool TouchJoystick::IsTouchID(int id) {
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) return true;
    return false;
}

// A finger that has left the list answers false here, not true; the polls catch that case
// separately through IsTouchID.
bool TouchJoystick::IsTouchIdStateEnd(int id) {
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    return false;
}

bool TouchJoystick::GetTouchByFingerID(int id, Touch& touch) const {
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) {
            touch = t;
            return true;
        }
    // On a miss the output is still overwritten, with tempTouch, so the caller's earlier value is
    // lost.
    touch = tempTouch;
    return false;
}

bool TouchJoystick::isScreenPointOverArea(const Vector2& screenPosition, Vector2& localPosition) const {
    if (joystickArea == JoystickArea::UserDefined) {
        RectTransform* area = userArea.get();
        Canvas* c = cachedRootCanvas();
        Camera* cam = c ? c->viewingCamera() : nullptr;
        if (!area || !area->containsScreenPoint(screenPosition, cam)) return false;
        ScreenToCanvasLocal(screenPosition, localPosition);
        return true;
    }
    RectTransform* rt = CanvasRect();
    if (!rt || !Finite(screenPosition) ||
        !rt->screenPointToLocalPoint(screenPosition, nullptr, localPosition))
        return false;
    // The canvas-local origin divides the areas. The comparisons are strict, so a point exactly on
    // a dividing line belongs to neither side.
    const float x = localPosition.x, y = localPosition.y;
    switch (joystickArea) {
        case JoystickArea::FullScreen:
            return true;
        case JoystickArea::Left:
            return x < 0;
        case JoystickArea::Right:
            return x > 0;
        case JoystickArea::Top:
            return y > 0;
        case JoystickArea::Bottom:
            return y < 0;
        case JoystickArea::TopLeft:
            return y > 0 && x < 0;
        case JoystickArea::TopRight:
            return y > 0 && x > 0;
        case JoystickArea::BottomLeft:
            return y < 0 && x < 0;
        case JoystickArea::BottomRight:
            return y < 0 && x > 0;
        default:
            return false;
    }
}

bool TouchJoystick::isTouchOverJoystickArea(Vector2& localPosition, Vector2& screenPosition, int& fingerID) {
    for (const Touch& t : Input::touches()) {
        screenPosition = Vector2{};
        // Only a touch in its first phase can claim the stick, so a finger that went down
        // elsewhere and slid in is passed over.
        if (t.phase != TouchPhase::Began) continue;
        screenPosition = t.position;
        // Written before the area test, so it may hold a rejected finger when the result is false;
        // callers copy it only on true.
        fingerID = t.fingerId;
        if (isScreenPointOverArea(screenPosition, localPosition)) return true;
    }
    return false;
}

bool TouchJoystick::isTouchOverJoystickArea1(Vector2& localPosition, Vector2& screenPosition, int& fingerID) {
    // The same answer as the first form; it only resets the screen position once.
    screenPosition = Vector2{};
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Began) continue;
        screenPosition = t.position;
        fingerID = t.fingerId;
        if (isScreenPointOverArea1(screenPosition, localPosition)) return true;
    }
    return false;
}

// Zero stands for "no usable position": both polls leave the thumb alone when they get it. It is
// returned when the claimed finger is missing, has just begun or is ending, or cannot be
// converted.
Vector2 TouchJoystick::GetTouchOverJoystickAreaLimitPos() const {
    Touch t;
    if (!GetTouchByFingerID(fingerId, t)) return Vector2{};
    if (t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary) return Vector2{};
    Vector2 local;
    if (!Finite(t.position) || !ScreenToCanvasLocal(t.position, local)) return Vector2{};
    return local;
}

void TouchJoystick::SetTapCount(int index) {
    if (Input::touchCount() == 0 || index < 0 || index >= Input::touchCount()) {
        // Out of range counts as no touch: nothing is read past the list.
        tapIdx = 0;
        return;
    }
    tapIdx = Input::getTouch(index).tapCount;
}

bool TouchJoystick::IsTapCount(int index) const {
    if (index == kNoId || Input::touchCount() == 0) return false;
    // These two values are no places in the touch list, so they match without a comparison,
    // provided there is a touch at all. Other indexes are places in the list, not finger ids.
    if (index == -1 || index == -2) return true;
    if (index < 0 || index >= Input::touchCount()) return false;
    return Input::getTouch(index).tapCount == tapIdx;
}

// ---- thumb ----

void TouchJoystick::EndRefreshThumbPositionInLimit() {
    isOnDrag = false;
    isOnTouch = false;
}

// Takes a canvas-local position and places the thumb relative to the stick: a finger at x 160 over
// a stick at 100 with a scale of 2 gives an offset of 30. Setting isOnTouch also keeps key
// simulation from moving the thumb.
void TouchJoystick::RefreshThumbPositionInLimit(const Vector2& pos) {
    isOnDrag = true;
    isOnTouch = true;
    const Vector2 a = AnchoredPosition();
    const float s = CanvasScale();
    PlaceThumb(Vector2{(pos.x - a.x) / s, (pos.y - a.y) / s});
}

// Uses pointPosition, stored by the poll that claimed the finger, and not the event's own
// position. It does nothing until pointId matches the event, so callers set pointId first.
void TouchJoystick::RefreshThumbPosition(const PointerEventData& e) {
    if (e.pointerId != pointId) return;
    isOnDrag = true;
    isOnTouch = true;
    const Vector2 a = AnchoredPosition();
    const float s = CanvasScale();
    PlaceThumb(Vector2{(pointPosition.x - a.x) / s, (pointPosition.y - a.y) / s});
    // Remembers where the thumb stood at the press, after clamping; onDrag adds it to later
    // travel.
    tempPosition = thumbPosition;
}

void TouchJoystick::onDrag(PointerEventData& e) {
    // Once beginOnDrag is set the polls move the thumb, and drag events must not place it a second
    // time.
    if (beginOnDrag || e.pointerId != pointId) return;
    isOnDrag = true;
    isOnTouch = true;
    const float s = CanvasScale();
    Vector2 offset{e.position.x - e.pressPosition.x, e.position.y - e.pressPosition.y};
    // The modes below are applied in order and a later one replaces or adds to the offset of an
    // earlier one. This one carries on from where the thumb was left at the last release, as
    // stored by OnUp.
    if (isNoReturnThumb)
        offset = Vector2{noReturnOffset.x + (e.position.x - noReturnPosition.x) / s,
                         noReturnOffset.y + (e.position.y - noReturnPosition.y) / s};
    if (isNoOffsetThumb) {
        const Vector3 w = transform()->position();
        offset = Vector2{(e.position.x - w.x) / s, (e.position.y - w.y) / s};
    }
    if (joystickType == JoystickType::Static) {
        // The drag counts from the press, so the thumb's offset at the press is added to avoid a
        // jump: pressed 20 off centre and dragged 5 more, it stands at 25.
        if (isStaticDownMove) offset = Vector2{offset.x + tempPosition.x, offset.y + tempPosition.y};
        if (isStaticDownAreaMove && ScreenToCanvasLocal(e.position, dragLocalPos)) {
            const Vector2 a = AnchoredPosition();
            offset = Vector2{(dragLocalPos.x - a.x) / s, (dragLocalPos.y - a.y) / s};
        }
    }
    PlaceThumb(offset);
}

void TouchJoystick::RealOnDrag(const Vector2& pos) {
    isOnDrag = true;
    isOnTouch = true;
    Vector2 offset = thumbPosition;
    if (joystickType == JoystickType::Static) {
        const float s = CanvasScale();
        if (isStaticDownMove) offset = Vector2{offset.x + tempPosition.x, offset.y + tempPosition.y};
        if (isStaticDownAreaMove && ScreenToCanvasLocal(pos, dragLocalPos)) {
            const Vector2 a = AnchoredPosition();
            offset = Vector2{(dragLocalPos.x - a.x) / s, (dragLocalPos.y - a.y) / s};
        }
    }
    PlaceThumb(offset);
}

// ---- polling ----

bool TouchJoystick::HitsJoystickElement(const Vector2& screen, bool& onArea) const {
    onArea = false;
    // Only the topmost element under the point counts, so another control lying over the stick
    // takes the press away from it. onArea tells StaticPoll whether the hit was on a touch area or
    // on the stick itself.
    SceneObject* top = GetFirstUIElement(screen);
    if (!top) return false;
    if (top->get<TouchJoystickArea>()) {
        onArea = true;
        return true;
    }
    // No touch-pad control exists in this kit, so allowJoystickOverTouchPad finds none.
    return EndsWith(top->name(), "thumb") || top->get<TouchJoystick>() != nullptr;
}

void TouchJoystick::DynamicReset() {
    setVisibility(isDynamicResetPos);
    // The stick must be back at rest before the limit refresh below, which measures the thumb from
    // the stick's present position and so yields a centred thumb.
    MoveTo(resetPosition);
    isDynamicDown = false;
    pointPosition = Vector2{};
    if (isBoundTouch && islimit) RefreshThumbPositionInLimit(resetPosition);
    // Cleared after the refresh above, which sets both of these flags to true.
    isOnDrag = false;
    isOnTouch = false;
    islimit = false;
    startOnDrag = false;
    beginOnDrag = false;
}

// Clears the press state only; the ids and the thumb are left to the OnUp that callers run
// afterwards.
void TouchJoystick::StaticClear() {
    isStaticDownMove = false;
    isStaticDownAreaMove = false;
    pointPosition = Vector2{};
    isOnDrag = false;
    isOnTouch = false;
    startOnDrag = false;
    beginOnDrag = false;
}

void TouchJoystick::DynamicPoll() {
    // A finger claimed but not yet confirmed by a pointer event has fingerId set and pointId still
    // different, so this block waits for the confirmation. The check further down still notices if
    // that finger vanishes meanwhile.
    if (Input::touchCount() > 0 && activated && (fingerId == kNoId || fingerId == pointId)) {
        if (fingerId == kNoId) {
            Vector2 local, screen;
            int finger = kNoId;
            const bool over = isTouchOverJoystickArea(local, screen, finger);
            if (over) fingerId = finger;
            if (!over || isDynamicDown) {
                fingerId = kNoId;
            } else {
                bool onArea = false;
                if (HitsJoystickElement(screen, onArea)) {
                    // A press too near the left or bottom edge leaves the stick at its place and
                    // sets islimit, so the thumb leans towards the finger instead. Otherwise the
                    // stick moves under the finger.
                    if (isBoundTouch) islimit = CheckLimitPosition(local);
                    pointPosition = local;
                    if (!islimit) MoveTo(GetLimitPosition(local));
                    startOnDrag = true;
                    setVisibility(isDynamicResetPos);
                    isDynamicDown = true;
                } else {
                    fingerId = kNoId;
                }
            }
        }
        if (fingerId != kNoId) {
            if (IsTouchIdStateEnd(fingerId)) {
                // Runs before OnUp so that listeners called from there find the press state
                // already cleared.
                DynamicReset();
                OnUp(true);
            } else {
                const Vector2 p = GetTouchOverJoystickAreaLimitPos();
                if ((p.x != 0 || p.y != 0) && (islimit || beginOnDrag)) RefreshThumbPositionInLimit(p);
            }
        }
    }
    if (visible && (Input::touchCount() == 0 || !IsTouchID(fingerId))) {
        // When an end phase was handled above, OnUp has already set fingerId to kNoId and cleared
        // delayOnPointerUp, so the release events are not raised twice. While the stick is visible
        // and idle this branch runs on each poll and holds it at its rest position.
        const bool gone = fingerId != kNoId;
        DynamicReset();
        if (delayOnPointerUp || gone) OnUp(true);
        fingerId = kNoId;
        pointId = kNoId;
    }
}

void TouchJoystick::StaticPoll() {
    if (Input::touchCount() > 0 && activated && (fingerId == kNoId || fingerId == pointId)) {
        if (fingerId == kNoId) {
            Vector2 local, screen;
            int finger = kNoId;
            if (!isTouchOverJoystickArea(local, screen, finger) || startOnDrag) {
                fingerId = kNoId;
            } else {
                // The finger stays claimed even when the press hits neither stick nor area, unlike
                // in DynamicPoll. Both down flags then remain false, so onPointerDown does not
                // confirm it and the thumb does not follow.
                fingerId = finger;
                isStaticDownMove = false;
                isStaticDownAreaMove = false;
                bool onArea = false;
                if (HitsJoystickElement(screen, onArea)) {
                    if (onArea)
                        isStaticDownAreaMove = true;
                    else
                        isStaticDownMove = true;
                    pointPosition = local;
                }
                startOnDrag = true;
            }
        } else if (IsTouchIdStateEnd(fingerId)) {
            StaticClear();
            OnUp(true);
        } else {
            const Vector2 p = GetTouchOverJoystickAreaLimitPos();
            if ((p.x != 0 || p.y != 0) && beginOnDrag) RefreshThumbPositionInLimit(p);
        }
    }
    if (visible && (Input::touchCount() == 0 || !IsTouchID(fingerId))) {
        // Read before OnUp clears the id. It works as in DynamicPoll: a release already handled
        // above is not reported again.
        const bool gone = fingerId != kNoId;
        StaticClear();
        if (delayOnPointerUp || gone) OnUp(true);
        pointId = kNoId;
        fingerId = kNoId;
    }
}

void TouchJoystick::DynamicJoystickPosRefresh() {
    if (joystickType == JoystickType::Dynamic)
        DynamicPoll();
    else
        StaticPoll();
}

void TouchJoystick::Update() {
    DynamicJoystickPosRefresh();
}

// ---- pointer events ----

void TouchJoystick::onPointerDown(PointerEventData& e) {
    // The event may arrive before this frame's Update, so the poll runs first to give the finger a
    // chance to be claimed; otherwise the id test below would turn the press away.
    DynamicJoystickPosRefresh();
    if (fingerId != e.pointerId) return;
    onTouchStart.invoke();
    const bool dynamicDown =
        joystickType == JoystickType::Dynamic && Input::touchCount() > 0 && activated && isDynamicDown;
    const bool staticDown =
        joystickType == JoystickType::Static && (isStaticDownMove || isStaticDownAreaMove);
    if (dynamicDown || staticDown) {
        // The claim is confirmed here. It must precede RefreshThumbPosition, which ignores events
        // whose id differs from pointId.
        pointId = e.pointerId;
        RefreshThumbPosition(e);
        // From here the polls move the thumb and onDrag returns at once.
        if (startOnDrag) beginOnDrag = true;
    }
    if (isNoOffsetThumb) onDrag(e);
}

void TouchJoystick::onPointerUp(PointerEventData& e) {
    if (e.pointerId != fingerId) return;
    // The finger is still in the touch list, so the release is left to the poll, which sees the
    // end phase or the missing finger and calls OnUp. Releasing here as well would raise the
    // events twice.
    if (IsTouchID(fingerId)) {
        delayOnPointerUp = true;
        return;
    }
    if (e.pointerId == pointId) OnUp(true);
}

void TouchJoystick::onPointerEnter(PointerEventData& e) {
    if (joystickType != JoystickType::Dynamic) return;
    if (!isDynamicActif && activated && pointId == kNoId && isDynamicDown) {
        // Makes this object the event's drag and press target, so a finger that slid onto the
        // stick is handled as if it had been pressed here.
        e.pointerDrag.reset(sceneObject());
        e.pointerPress.reset(sceneObject());
        isDynamicActif = true;
        pointId = e.pointerId;
        RefreshThumbPosition(e);
    }
    if (!e.eligibleForClick && isDynamicDown) onPointerUp(e);
}

// ---- release and the frame's end ----

void TouchJoystick::OnUp(bool real) {
    isOnDrag = false;
    isOnTouch = false;
    delayOnPointerUp = false;
    if (isNoReturnThumb) {
        // The place and offset are stored for the next drag, which continues from them; the thumb
        // is not centred in this mode.
        if (RectTransform* t = thumb.get()) noReturnPosition = Vector2{t->position().x, t->position().y};
        noReturnOffset = thumbPosition;
    } else {
        SetThumbAnchored(Vector2{});
        axisX.axisState = static_cast<int>(JoystickAxisState::None);
        axisY.axisState = static_cast<int>(JoystickAxisState::None);
    }
    // If either axis has inertia, neither is reset and the end of the move is not announced here;
    // UpdateJoystick raises onMoveEnd once both values have come to zero.
    if (!axisX.isEnertia && !axisY.isEnertia) {
        axisX.ResetAxis();
        axisY.ResetAxis();
        tmpAxis = Vector2{};
        OldTmpAxis = Vector2{};
        if (real) onMoveEnd.invoke();
    }
    if (joystickType == JoystickType::Dynamic) {
        setVisibility(isDynamicResetPos);
        isDynamicActif = false;
    }
    pointId = kNoId;
    fingerId = kNoId;
    // A false real gives a silent release: the state is reset but neither onMoveEnd nor onTouchUp
    // is raised. It comes last, so listeners see both ids already free.
    if (real) onTouchUp.invoke();
}

void TouchJoystick::DoActionBeforeEndOfFrame() {
    const float dt = Time::deltaTime();
    axisX.DoGravity(dt, isOnDrag);
    axisY.DoGravity(dt, isOnDrag);
}

// A hidden dynamic stick is silently released on each call, so it cannot keep a finger or a
// deflection; a hidden static one is simply not updated.
void TouchJoystick::UpdateControlState() {
    if (visible)
        UpdateJoystick();
    else if (joystickType == JoystickType::Dynamic)
        OnUp(false);
}

void TouchJoystick::DirectionEvents(TouchAxis& axis, float p, bool horizontal) {
    // The sign is turned before a direction is named: with invertedAxis set, a horizontal value of
    // -0.7 counts as right.
    const float s = axis.invertedAxis ? -1.0f : 1.0f;
    const float v = axis.axisValue;
    const float T = axis.axisThreshold;
    using S = JoystickAxisState;
    // True only in the update where the value reaches the threshold. With a threshold of 0.5,
    // going from 0.3 to 0.6 raises a Down event; staying at 0.6 afterwards raises Press instead.
    if (T > std::fabs(p) && T <= std::fabs(v)) {
        if (s * v > 0) {
            axis.axisState = static_cast<int>(horizontal ? S::DownRight : S::DownUp);
            (horizontal ? OnDownRight : OnDownUp).invoke();
        } else if (s * v < 0) {
            axis.axisState = static_cast<int>(horizontal ? S::DownLeft : S::DownDown);
            (horizontal ? OnDownLeft : OnDownDown).invoke();
        } else {
            axis.axisState = static_cast<int>(S::None);
        }
    } else if (axis.axisState != static_cast<int>(S::None)) {
        // Press repeats on each update until the value is exactly zero, not until it drops below
        // the threshold: after a Down at 0.6, a value of 0.2 still counts as pressed.
        if (s * v > 0) {
            axis.axisState = static_cast<int>(horizontal ? S::PressRight : S::PressUp);
            (horizontal ? OnPressRight : OnPressUp).invoke();
        } else if (s * v < 0) {
            axis.axisState = static_cast<int>(horizontal ? S::PressLeft : S::PressDown);
            (horizontal ? OnPressLeft : OnPressDown).invoke();
        } else {
            axis.axisState = static_cast<int>(S::None);
        }
    }
}

void TouchJoystick::UpdateJoystick() {
    const float r = GetRadius();
    if (enableKeySimulation && !isOnTouch && activated && visible) {
        const float h = Input::getAxis("Horizontal");
        const float v = Input::getAxis("Vertical");
        // Starting from zero recentres the thumb as soon as the keys are let go; a no-return thumb
        // keeps its place on an axis without input.
        Vector2 t = isNoReturnThumb ? thumbPosition : Vector2{};
        isOnDrag = false;
        if (h != 0 && std::isfinite(h)) {
            t.x = h * r;
            isOnDrag = true;
        }
        if (v != 0 && std::isfinite(v)) {
            t.y = v * r;
            isOnDrag = true;
        }
        const float len = std::sqrt(t.x * t.x + t.y * t.y);
        // Two keys at once would reach past the rim: with a radius of 60, (60, 60) has length 84.9
        // and is scaled to about (42.4, 42.4).
        if (r > 0 && len > r) t = Vector2{t.x / len * r, t.y / len * r};
        SetThumbAnchored(t);
    }
    // Must be taken before UpdateAxis changes the values; the start and end events and both
    // direction checks compare against it.
    OldTmpAxis = Vector2{axisX.axisValue, axisY.axisValue};
    // Without travel (radius 0 or less) the stick reads as centred.
    tmpAxis = r > 0 ? Vector2{thumbPosition.x / r, thumbPosition.y / r} : Vector2{};
    const float dt = Time::deltaTime();
    axisX.UpdateAxis(tmpAxis.x, isOnDrag, static_cast<int>(joystickType), dt);
    axisY.UpdateAxis(tmpAxis.y, isOnDrag, static_cast<int>(joystickType), dt);
    const bool wasZero = OldTmpAxis.x * OldTmpAxis.x + OldTmpAxis.y * OldTmpAxis.y < kZeroSqr;
    using Act = TouchAxisAction;
    using S = JoystickAxisState;
    const auto state = [](const TouchAxis& a, S one, S other) {
        return a.axisState == static_cast<int>(one) || a.axisState == static_cast<int>(other);
    };
    if (axisX.axisValue != 0 || axisY.axisValue != 0) {
        if (wasZero) onMoveStart.invoke();
        if (isTurnAndMove) {
            DoTurnAndMove();
        } else {
            // An axis set to Press acts on each update, others only in a Down state.
            // DirectionEvents runs at the end of this method, so a Down it sets is acted on in the
            // next update at the earliest.
            if (axisX.actionOn == Act::Press || state(axisX, S::DownLeft, S::DownRight))
                axisX.DoDirectAction(dt);
            if (axisY.actionOn == Act::Press || state(axisY, S::DownUp, S::DownDown))
                axisY.DoDirectAction(dt);
        }
        onMove.invoke(Vector2{axisX.axisValue, axisY.axisValue});
        onMoveSpeed.invoke(Vector2{axisX.axisSpeedValue, axisY.axisSpeedValue});
    } else if (!wasZero) {
        onMoveEnd.invoke();
    }
    // A controller in the air keeps the move it had while its lock flag is set.
    const auto inAir = [](TouchAxis& a) {
        CharacterController* c = a.DirectController();
        return c != nullptr && !c->isGrounded();
    };
    if (!isTurnAndMove) {
        // Each axis is judged alone, so one may coast on its lock while the other is steered.
        for (TouchAxis* a : {&axisX, &axisY})
            if (a->axisValue == 0 && a->isLockinJump && inAir(*a)) a->DoDirectAction(dt);
    } else if (axisX.axisValue == 0 && axisY.axisValue == 0 && isTmLockInJump && inAir(axisX)) {
        DoTurnAndMove();
    }
    // Last on purpose: the old values still mark the previous update, so a threshold crossing
    // shows up as the difference between the two.
    DirectionEvents(axisX, OldTmpAxis.x, true);
    DirectionEvents(axisY, OldTmpAxis.y, false);
}

void TouchJoystick::SetVisible(bool visibleFlag) {
    // This can hide the graphics but not show them while visible is false. Whether the stick
    // blocks raycasts follows activated instead.
    const bool v = visibleFlag && visible;
    if (Image* img = sceneObject()->get<Image>()) img->setEnabled(v);
    if (CanvasGroup* g = sceneObject()->get<CanvasGroup>()) g->setBlocksRaycasts(activated);
    if (RectTransform* t = thumb.get()) {
        if (Image* img = t->sceneObject()->get<Image>()) img->setEnabled(v);
        for (MaskableGraphic* g : t->sceneObject()->getAllInChildren<MaskableGraphic>(true)) g->setEnabled(v);
    }
}

// Applies the activated field, so the field has to be set before the call. Switching off releases
// the stick without raising the release events.
void TouchJoystick::SetActivated() {
    if (CanvasGroup* g = sceneObject()->get<CanvasGroup>()) g->setBlocksRaycasts(activated);
    if (!activated) OnUp(false);
}

void TouchJoystick::OnDisabled() {
    delayOnPointerUp = true;
    if (joystickType == JoystickType::Dynamic) {
        MoveTo(resetPosition);
        isDynamicDown = false;
        pointPosition = Vector2{};
        // As in DynamicReset, this follows the move to rest and precedes the clearing of the drag
        // flags, which it sets.
        if (isBoundTouch && islimit) RefreshThumbPositionInLimit(resetPosition);
        isOnDrag = false;
        isOnTouch = false;
        islimit = false;
        startOnDrag = false;
        beginOnDrag = false;
    } else {
        StaticClear();
    }
    fingerId = kNoId;
    pointId = kNoId;
    // Listeners are told of a release even if no finger was down, so they must accept an end
    // without a start.
    OnUp(true);
}

// Points a cloned joystick's references at what the clone map gives for them, so that the copy
// does not go on driving the source's thumb or targets.
void TouchJoystick::remapReferences(const CloneMap& map) {
    thumb = map.remap(thumb);
    userArea = map.remap(userArea);
    cameraTransform = map.remap(cameraTransform);
    cameraLookAt = map.remap(cameraLookAt);
    // The cached controller belongs to the old look-at target, so it is dropped rather than
    // remapped.
    cameraLookAtCC.reset();
    for (TouchAxis* a : {&axisX, &axisY}) {
        a->directTransform = map.remap(a->directTransform);
        a->directController.reset();  // found again on the driven copy
    }
}

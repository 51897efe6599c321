#pragma once
// The battle screen's move joystick: a circular base with a thumb child on a screen template. A
// static joystick reacts to a touch that begins on itself, its thumb or a TouchJoystickArea; a
// dynamic one moves under a finger that begins over a TouchJoystickArea (or itself) inside its
// activation area, kept inside left and bottom bounds, and goes back to its rest position on
// release. It follows its finger by polling the device touches by finger id each frame, besides
// the pointer events it gets, and at the end of each frame turns the thumb offset into two axis
// values in [-1, 1] that the pre-move manager reads.
//
// Coordinates: screen positions are device pixels; "local" positions are points of the root
// canvas's rect (origin at its centre); the thumb offset is in canvas units from the centre.
//
// Not built: turn-and-move and the axes' direct actions on a driven transform or character
// controller, and the camera-follow options (none is used in battle; the flags are kept).
#include <cstdint>

#include "engine/AnimationCurve.h"
#include "engine/EventHandlers.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "kits/touch/TouchAxis.h"
#include "kits/touch/TouchControl.h"

class RectTransform;
class Image;
class PointerEventData;

enum class JoystickType : int { Dynamic = 0, Static = 1 };
enum class JoystickArea : int {
    UserDefined = 0,
    FullScreen = 1,
    Left = 2,
    Right = 3,
    Top = 4,
    Bottom = 5,
    TopLeft = 6,
    TopRight = 7,
    BottomLeft = 8,
    BottomRight = 9,
};
enum class RadiusBase : int { Width = 0, Height = 1, UserDefined = 2 };
enum class JoystickAxisState : int {
    None = 0,
    DownUp = 4,
    DownDown = 5,
    DownLeft = 6,
    DownRight = 7,
    PressUp = 8,
    PressDown = 9,
    PressLeft = 10,
    PressRight = 11,
};

class TouchJoystick : public TouchControl,
                      public PointerEnterHandler,
                      public DragHandler,
                      public BeginDragHandler,
                      public PointerDownHandler,
                      public PointerUpHandler {
    ENGINE_COMPONENT(TouchJoystick)
    ENGINE_CLONEABLE(TouchJoystick)
public:
    // Rest position of a new joystick: this far from the canvas's left and bottom edges.
    static constexpr float kStartX = 250.0f;
    static constexpr float kStartY = 310.0f;

    Signal<> onMoveStart, onMoveEnd, onTouchStart, onTouchUp;
    Signal<Vector2> onMove, onMoveSpeed;
    Signal<> OnDownUp, OnDownDown, OnDownLeft, OnDownRight;
    Signal<> OnPressUp, OnPressDown, OnPressLeft, OnPressRight;

    JoystickType joystickType = JoystickType::Static;
    bool isDynamicResetPos = true;
    bool isDynamicDown = false;
    bool isStaticDownMove = true;
    bool isStaticDownAreaMove = true;
    Vector2 pointPosition;
    Vector2 resetPosition;
    Vector2 oriPosition;
    Vector2 tempPosition;
    bool isBoundTouch = true;
    Vector2 boundPosition;
    bool allowJoystickOverTouchPad = false;
    RadiusBase radiusBase = RadiusBase::Width;
    float radiusBaseValue = 0;
    TouchAxis axisX{"Horizontal"};
    TouchAxis axisY = [] {
        TouchAxis a{"Vertical"};
        a.directAxis = Vector3{0, 0, 1};  // the stick's up is the ground's forward
        return a;
    }();
    WeakRef<RectTransform> thumb;
    JoystickArea joystickArea = JoystickArea::FullScreen;
    WeakRef<RectTransform> userArea;
    bool isTurnAndMove = false;
    float tmSpeed = 10;
    float tmAdditionnalRotation = 0;
    AnimationCurve tmMoveCurve = InitTurnMoveCurve();
    Vector3 tmLastMove;
    bool isTmLockInJump = false;
    // The empty touch record: no finger.
    Touch tempTouch = [] {
        Touch t;
        t.fingerId = kNoId;
        return t;
    }();
    Vector2 thumbPosition;
    bool isDynamicActif = false;
    Vector2 tmpAxis;
    Vector2 OldTmpAxis;
    bool isOnTouch = false;
    bool delayOnPointerUp = false;
    bool isNoReturnThumb = false;
    Vector2 noReturnPosition;
    Vector2 noReturnOffset;
    bool isNoOffsetThumb = false;
    bool islimit = false;
    bool startOnDrag = false;
    bool beginOnDrag = false;
    Vector2 dragLocalPos;

    bool IsNoReturnThumb() const { return isNoReturnThumb; }
    void SetIsNoReturnThumb(bool on) { isNoReturnThumb = on; }
    bool IsNoOffsetThumb() const { return isNoOffsetThumb; }
    void SetIsNoOffsetThumb(bool on) { isNoOffsetThumb = on; }

    void SetResetPositionX(float x);
    void SetResetPositionY(float y);
    void SetBoundPositionX(float x) { boundPosition.x = x; }
    void SetBoundPositionY(float y) { boundPosition.y = y; }
    void SetBoundLimitTouch(bool flag) { isBoundTouch = flag; }
    void SetJoystickType(JoystickType t) { joystickType = t; }
    bool IsInJoystickCtrl() const { return axisX.axisValue != 0 || axisY.axisValue != 0; }
    float GetRadius() const;
    float GetRadius1() const;

    static int GetTouchCount() { return Input::touchCount(); }
    static bool IsTouchID(int id);
    static bool IsTouchIdStateEnd(int id);
    bool GetTouchByFingerID(int id, Touch& touch) const;
    bool isTouchOverJoystickArea(Vector2& localPosition, Vector2& screenPosition, int& fingerID);
    bool isTouchOverJoystickArea1(Vector2& localPosition, Vector2& screenPosition, int& fingerID);
    bool isScreenPointOverArea(const Vector2& screenPosition, Vector2& localPosition) const;
    bool isScreenPointOverArea1(const Vector2& screenPosition, Vector2& localPosition) const {
        return isScreenPointOverArea(screenPosition, localPosition);
    }

    void EndRefreshThumbPositionInLimit();
    bool CheckLimitPosition(const Vector2& pos) const;
    Vector2 GetLimitPosition(const Vector2& pos) const;
    void RefreshThumbPositionInLimit(const Vector2& pos);
    Vector2 GetTouchOverJoystickAreaLimitPos() const;
    void RefreshThumbPosition(const PointerEventData& eventData);
    void RealOnDrag(const Vector2& pos);
    void OnUp(bool real = true);
    void UpdateJoystick();
    void DynamicJoystickPosRefresh();

    void SetTapCount(int index);
    bool IsTapCount(int index) const;
    void InitCurve();
    // Ease in and out from (0, 0) to (1, 1), ping-ponging outside that range.
    static AnimationCurve InitTurnMoveCurve();
    // Turns the horizontal axis's driven transform toward the stick and moves it forward.
    void DoTurnAndMove();
    // The camera target by the target mode: the named object, or an axis's driven transform.
    void InitCameraLookAt() override;

    // Control base.
    std::vector<TouchAxis*> Axes() override { return {&axisX, &axisY}; }
    void UpdateControlState() override;
    void SetVisible(bool visibleFlag) override;
    void SetActivated() override;
    void DoActionBeforeEndOfFrame() override;

    // Pointer events (the joystick's own, or forwarded by a TouchJoystickArea).
    void onPointerEnter(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData&) override {}
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void remapReferences(const CloneMap& map) override;

protected:
    void OnCreated() override;
    void Start() override;
    // A camera target that went away is looked for again.
    void LateUpdate() override {
        if (enableCamera && cameraLookAt.get() == nullptr) InitCameraLookAt();
    }
    void Update() override;
    void OnDisabled() override;

private:
    RectTransform* JoyRect() const { return cachedRectTransform(); }
    RectTransform* CanvasRect() const;
    // The root canvas's x scale (1 when it is not a usable divisor).
    float CanvasScale() const;
    // The interface canvas's size (the atlas manager's canvas, else the root canvas's rect).
    Vector2 UICanvasSize() const;
    bool ScreenToCanvasLocal(const Vector2& screen, Vector2& local) const;
    // Floors, drops disabled axes, clamps to the radius and puts the thumb there.
    void PlaceThumb(Vector2 offset);
    void SetThumbAnchored(const Vector2& p);
    Vector2 AnchoredPosition() const;
    void MoveTo(const Vector2& anchored);
    bool HitsJoystickElement(const Vector2& screen, bool& onArea) const;
    void DynamicReset();
    void StaticClear();
    void StaticPoll();
    void DynamicPoll();
    void DirectionEvents(TouchAxis& axis, float previous, bool horizontal);
};

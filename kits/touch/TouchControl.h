#pragma once
// The base of the touch-controls kit's on-screen controls. It keeps the visible and activated
// flags, the finger and pointer ids (-11: none), the tap index, the dragging flag, the key
// simulation switches, the cached rect transform and root canvas, and a registry of the live
// controls' axes by name. Each frame (onFrame) it runs DoActionBeforeEndOfFrame, schedules
// UpdateControlState for the end of the frame, then the control's own Update; LateUpdate runs in
// the late phase. Main thread only.
//
// Camera follow (enableCamera): a camera transform follows the control's target (cameraLookAt,
// which the control finds in InitCameraLookAt). Follow: at target + followOffset, looking at the
// target. SmoothFollow: followDistance behind the target and followHeight above it, its height and
// yaw easing toward the target's (followHeightDamping, followRotationDamping per second), looking
// at the target. The camera is placed once when the control starts and follows in every late step.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class CharacterController;
class SceneObject;
class TouchAxis;
class Transform;

enum class TouchCameraMode : int { Follow = 0, SmoothFollow = 1 };
enum class TouchCameraTarget : int {
    UserDefined = 0,
    LinkOnTag = 1,  // the object named camTargetTag (objects carry no tags)
    FromDirectActionAxisX = 2,
    FromDirectActionAxisY = 3,
};

class TouchControl : public Behaviour {
public:
    static constexpr int kNoId = -11;

    ~TouchControl() override;

    bool visible = true;
    bool activated = true;
    int pointId = kNoId;
    int fingerId = kNoId;
    int tapIdx = 0;
    bool isOnDrag = false;
    bool enableKeySimulation = false;
    bool allowSimulationStandalone = false;
    bool visibleOnStandalone = true;

    bool enableCamera = false;
    TouchCameraMode cameraMode = TouchCameraMode::SmoothFollow;
    TouchCameraTarget cameraTargetMode = TouchCameraTarget::UserDefined;
    std::string camTargetTag = "Player";
    WeakRef<Transform> cameraTransform;  // the camera's transform; none: no camera follows
    Vector3 followOffset{0, 10, -10};
    float followDistance = 10;
    float followHeight = 5;
    float followHeightDamping = 2;
    float followRotationDamping = 3;
    WeakRef<Transform> cameraLookAt;
    WeakRef<CharacterController> cameraLookAtCC;

    // Finds cameraLookAt by the target mode (controls with driven axes override it).
    virtual void InitCameraLookAt();
    // Puts the camera at its place for the target at once (no easing).
    void PlaceCamera();
    // One step of the camera follow over dt seconds.
    void FollowCamera(float deltaTime);

    // SetVisible runs only when the value changes.
    void setVisibility(bool on);
    void setActivated(bool on);

    RectTransform* cachedRectTransform() const { return rect_.get(); }
    Canvas* cachedRootCanvas() const { return rootCanvas_.get(); }

    // The axis of a live control with that name (the first by creation), or null.
    static TouchAxis* FindAxis(std::string_view name);
    // The topmost interface object under a screen point, or null.
    static SceneObject* GetFirstUIElement(const Vector2& screenPoint);

    // The control's axes, for the registry.
    virtual std::vector<TouchAxis*> Axes() { return {}; }

    virtual void UpdateControlState() {}
    virtual void SetVisible(bool visibleFlag) {}
    virtual void SetActivated() {}
    virtual void DoActionBeforeEndOfFrame() {}

    void onCreated() override;
    void onStarted() override;
    void onFrame() override;
    void onLateFrame() override;
    void onEnabled() override;
    void onDisabled() override;

protected:
    virtual void OnCreated() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisabled() {}
    // Finds the rect transform and the root canvas again (a control moved under another canvas).
    void CacheCanvas();

private:
    Routine EndOfFrame();
    WeakRef<RectTransform> rect_;
    WeakRef<Canvas> rootCanvas_;
};

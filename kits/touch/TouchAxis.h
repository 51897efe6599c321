#pragma once
// An axis of the touch-controls kit: turns a control's raw value in [-1, 1] into the axis value.
// Classical method: a raw value whose magnitude is at most the dead value gives 0, a larger one
// sign(raw) x (|raw| - dead) / (1 - dead). Curve method: sign(raw) x curve(|raw|), the curve
// rebuilt from the dead value (0 up to it, then a straight rise to 1 at 1). The speed value is the
// axis value x speed x the frame time. Only a dragged control drives the axis: released, it
// reads 0, or with inertia keeps its value while the gravity step moves it toward 0.
//
// Direct action: the axis moves the transform it drives (or that transform's character controller)
// along the world axis it stands for (horizontal: x, vertical: z) by its speed value each frame.
// A controller in the air with isLockinJump set keeps the move per second it last had on the
// ground instead.
// Not built (the battle reads only the values): auto-stabilisation, angle limits and
// value-over-time.
#include <cstdint>
#include <string>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

class Transform;
class CharacterController;

enum class TouchAxisAction : int { Down = 0, Press = 1 };
enum class TouchAxisValueMethod : int { Classical = 0, Curve = 1 };

class TouchAxis {
public:
    explicit TouchAxis(std::string axisName) : name(std::move(axisName)) {}

    std::string name;
    bool enable = true;
    bool invertedAxis = false;
    float axisThreshold = 0.5f;
    int axisState = 0;
    TouchAxisAction actionOn = TouchAxisAction::Press;
    bool isEnertia = false;
    float gravity = 2.0f;  // value per second that inertia loses
    bool isLockinJump = false;
    float speed = 1.0f;
    TouchAxisValueMethod valueMethod = TouchAxisValueMethod::Classical;

    float axisValue = 0;
    float axisSpeedValue = 0;

    // The transform the direct action drives (none: no direct action), and its character
    // controller when it has one (found when the axis is initialised or first driven).
    WeakRef<Transform> directTransform;
    WeakRef<CharacterController> directController;
    // The world direction one unit of value moves the driven transform.
    Vector3 directAxis{1, 0, 0};

    float DeadValue() const { return deadValue_; }
    // In [0, 1): anything else (1 would divide by zero; NaN) is refused with a logged error.
    bool SetDeadValue(float dead);

    void InitAxis();
    // Value, speed value and state back to 0.
    void ResetAxis();
    void InitDeadCurve();
    const AnimationCurve& DeadCurve() const { return curve_; }
    void DoGravity(float deltaTime, bool isOnDrag);
    // controlType: the control's type code (kept for the curve methods of other controls).
    void UpdateAxis(float raw, bool isOnDrag, int controlType, float deltaTime);
    // Moves the driven transform by directAxis x axisSpeedValue (through its character controller
    // when it has one; in the air with isLockinJump, by the kept move x deltaTime). Nothing
    // without a driven transform.
    void DoDirectAction(float deltaTime);
    // The driven transform's character controller, or null.
    CharacterController* DirectController();

private:
    float deadValue_ = 0.1f;
    Vector3 lastMove_;  // per second, of the last direct action on the ground
    AnimationCurve curve_;
};

/*
 * Shapes a raw control value into an axis value and a per-frame speed value, and can move a
 * transform or its character controller by the result. InitAxis or SetDeadValue must run before
 * the curve method is used, since the constructor does not build curve_. UpdateAxis writes both
 * values during a drag, DoGravity lowers them after release, and DoDirectAction reads whatever was
 * written last.
 */
#include "kits/touch/TouchAxis.h"

#include <algorithm>
#include <cmath>

#include "engine/CharacterController.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

bool TouchAxis::SetDeadValue(float dead) {
    // Written as a negated range test because NaN fails both comparisons and so lands in the
    // refusal.
    if (!(dead >= 0.0f && dead < 1.0f)) {
        EngineLog::error("touch axis \"" + name + "\": dead value " + std::to_string(dead) +
                         " refused (it must lie in [0, 1)); it stays " + std::to_string(deadValue_));
        return false;
    }
    deadValue_ = dead;
    // The curve begins at the dead value, so it must be rebuilt with it.
    InitDeadCurve();
    return true;
}

void TouchAxis::InitAxis() {
    ResetAxis();
    InitDeadCurve();
}

void TouchAxis::ResetAxis() {
    axisValue = 0;
    axisSpeedValue = 0;
    axisState = 0;
}

void TouchAxis::InitDeadCurve() {
    curve_ = AnimationCurve::linear(deadValue_, 0.0f, 1.0f, 1.0f);
}

void TouchAxis::DoGravity(float deltaTime, bool isOnDrag) {
    if (!isEnertia || isOnDrag || axisValue == 0 || !std::isfinite(deltaTime) || deltaTime <= 0) return;
    const float step = gravity * deltaTime;
    // A step that would cross 0 stops there: with gravity 2 and 0.1 s, -0.5 becomes -0.3 and 0.15
    // becomes 0.
    axisValue = std::fabs(axisValue) <= step ? 0.0f : axisValue - std::copysign(step, axisValue);
    axisSpeedValue = axisValue * speed * deltaTime;
}

void TouchAxis::UpdateAxis(float raw, bool isOnDrag, int, float deltaTime) {
    if (!enable) {
        axisValue = 0;
        axisSpeedValue = 0;
        return;
    }
    // Only a dragged control drives its axes. A released axis reads 0, or with inertia keeps
    // what the gravity step leaves of its value.
    if (!isOnDrag) {
        if (!isEnertia) {
            axisValue = 0;
            axisSpeedValue = 0;
        }
        return;
    }
    // Comes before the clamp, which would turn an infinite value into full deflection instead of
    // 0.
    if (!std::isfinite(raw)) raw = 0;
    raw = std::clamp(raw, -1.0f, 1.0f);
    const float mag = std::fabs(raw);
    float v = 0;
    if (mag > deadValue_) {
        // With a dead value of 0.1, raw -0.55 gives (0.55 - 0.1) / 0.9 = 0.5, then -0.5 with its
        // sign back.
        const float shaped = valueMethod == TouchAxisValueMethod::Curve
                                 ? curve_.evaluate(mag)
                                 : (mag - deadValue_) / (1.0f - deadValue_);
        v = std::copysign(shaped, raw);
    }
    if (invertedAxis) v = -v;
    axisValue = v;
    axisSpeedValue = std::isfinite(deltaTime) ? v * speed * deltaTime : 0.0f;
}

CharacterController* TouchAxis::DirectController() {
    Transform* t = directTransform.get();
    if (t == nullptr) return nullptr;
    CharacterController* c = directController.get();
    // Looks the controller up again when directTransform now belongs to another object.
    if (c == nullptr || c->sceneObject() != t->sceneObject()) {
        c = t->sceneObject()->get<CharacterController>();
        directController.reset(c);
    }
    return c;
}

void TouchAxis::DoDirectAction(float deltaTime) {
    Transform* t = directTransform.get();
    if (t == nullptr || !std::isfinite(deltaTime)) return;
    CharacterController* c = DirectController();
    // Tested before the zero check below, so a locked jump keeps moving after the control is
    // released.
    if (c != nullptr && !c->isGrounded() && isLockinJump) {
        c->move(lastMove_ * deltaTime);
        return;
    }
    if (!std::isfinite(axisSpeedValue) || axisSpeedValue == 0) return;
    const Vector3 motion = directAxis * axisSpeedValue;
    if (c != nullptr) {
        c->move(motion);
        // Stored without the frame time; the airborne branch multiplies by its own deltaTime.
        lastMove_ = directAxis * (axisValue * speed);
    } else {
        t->setPosition(t->position() + motion);
    }
}

/*
 * Drives an on-screen control through its life cycle, keeps a shared list of enabled controls for
 * axis lookup, and moves a follow camera. Engine callbacks do the common work and call the
 * control's own hooks around it: the canvas is cached before OnCreated, and the camera moves after
 * LateUpdate. The list holds weak references, so lookups skip controls that have been destroyed.
 */
#include "kits/touch/TouchControl.h"

#include <algorithm>
#include <cmath>

#include "engine/Canvas.h"
#include "engine/CharacterController.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "kits/touch/TouchAxis.h"

namespace {

// The live (enabled) controls, in the order they were enabled.
std::vector<WeakRef<TouchControl>>& LiveControls() {
    static std::vector<WeakRef<TouchControl>> controls;
    return controls;
}

}  // namespace

TouchControl::~TouchControl() = default;

void TouchControl::setVisibility(bool on) {
    if (visible == on) return;
    // Stored before the hook runs, so SetVisible can already read the new flag.
    visible = on;
    SetVisible(on);
}

void TouchControl::setActivated(bool on) {
    // Unlike setVisibility, this calls the hook even when the value is unchanged.
    activated = on;
    SetActivated();
}

// Searches in enabling order, so when two controls share an axis name, the one enabled earlier
// wins.
TouchAxis* TouchControl::FindAxis(std::string_view name) {
    for (const WeakRef<TouchControl>& ref : LiveControls())
        if (TouchControl* c = ref.get())
            for (TouchAxis* a : c->Axes())
                if (a && a->name == name) return a;
    return nullptr;
}

SceneObject* TouchControl::GetFirstUIElement(const Vector2& screenPoint) {
    std::vector<RaycastResult> hits = EventSystem::raycastAll(screenPoint);
    for (const RaycastResult& h : hits)
        if (h.graphic.get())
            if (SceneObject* o = h.object.get()) return o;
    return nullptr;
}

void TouchControl::CacheCanvas() {
    // The cast gives null when the object has a plain transform.
    rect_.reset(dynamic_cast<RectTransform*>(transform()));
    Canvas* c = Canvas::enclosing(sceneObject());
    rootCanvas_.reset(c ? c->rootCanvas() : nullptr);
}

void TouchControl::onCreated() {
    CacheCanvas();
    OnCreated();
}

void TouchControl::onStarted() {
    // Retries when no canvas was found at creation, for example because the control was placed
    // under one later.
    if (!rootCanvas_.get()) CacheCanvas();
    // Runs before the camera is placed, so a target set in Start counts for the first placement.
    Start();
    if (enableCamera) PlaceCamera();
}

void TouchControl::onFrame() {
    DoActionBeforeEndOfFrame();
    // One routine is started per frame, and each calls UpdateControlState once.
    startRoutine(EndOfFrame());
    Update();
}

void TouchControl::onLateFrame() {
    LateUpdate();
    if (enableCamera) FollowCamera(Time::deltaTime());
}

void TouchControl::InitCameraLookAt() {
    // Other modes keep the cameraLookAt already set and refresh just its controller. A failed
    // search clears both.
    if (cameraTargetMode == TouchCameraTarget::LinkOnTag) {
        SceneObject* o = SceneObject::find(camTargetTag);
        cameraLookAt.reset(o ? o->transform() : nullptr);
    }
    Transform* t = cameraLookAt.get();
    cameraLookAtCC.reset(t ? t->sceneObject()->get<CharacterController>() : nullptr);
}

void TouchControl::PlaceCamera() {
    Transform* cam = cameraTransform.get();
    Transform* target = cameraLookAt.get();
    if (cam == nullptr || target == nullptr) return;
    // The smooth offset is in the target's local space and turns with it; followOffset stays along
    // the world axes.
    if (cameraMode == TouchCameraMode::SmoothFollow)
        cam->setPosition(target->transformPoint(Vector3{0, followHeight, -followDistance}));
    else
        cam->setPosition(target->position() + followOffset);
    cam->lookAt(target);
}

void TouchControl::FollowCamera(float dt) {
    Transform* cam = cameraTransform.get();
    Transform* target = cameraLookAt.get();
    if (cam == nullptr || target == nullptr || !std::isfinite(dt) || dt < 0) return;
    if (cameraMode == TouchCameraMode::Follow) {
        cam->setPosition(target->position() + followOffset);
        cam->lookAt(target);
        return;
    }
    const Vector3 at = target->position();
    // Yaw and height ease from the camera's current transform, so no follow state is stored
    // between frames.
    const float wantedYaw = target->eulerAngles().y;
    const float wantedHeight = at.y + followHeight;
    float yaw = cam->eulerAngles().y;
    float height = cam->position().y;
    // The clamp stops a long frame from overshooting: damping 3 over 0.02 s closes 6% of the yaw
    // gap, and from 1/3 s on it closes all of it.
    yaw += MathUtil::deltaAngle(yaw, wantedYaw) * MathUtil::clamp01(followRotationDamping * dt);
    height += (wantedHeight - height) * MathUtil::clamp01(followHeightDamping * dt);
    const float r = yaw * MathUtil::kDeg2Rad;
    // Uses the eased yaw, so the horizontal distance stays at followDistance during a turn. At yaw
    // 90 and distance 10 the camera sits at x - 10.
    cam->setPosition(
        Vector3{at.x - std::sin(r) * followDistance, height, at.z - std::cos(r) * followDistance});
    cam->lookAt(target);
}

void TouchControl::onEnabled() {
    auto& live = LiveControls();
    live.erase(
        std::remove_if(live.begin(), live.end(), [](const WeakRef<TouchControl>& r) { return !r.get(); }),
        live.end());
    live.emplace_back(this);
}

void TouchControl::onDisabled() {
    auto& live = LiveControls();
    // Removal precedes the OnDisabled hook, so FindAxis no longer finds this control's axes from
    // there.
    live.erase(std::remove_if(live.begin(), live.end(),
                              [this](const WeakRef<TouchControl>& r) { return !r.get() || r.get() == this; }),
               live.end());
    OnDisabled();
}

Routine TouchControl::EndOfFrame() {
    co_await Wait::endOfFrame();
    UpdateControlState();
}

// Scene objects and transforms (activation, children and components, placement, rect sizes,
// parenting), world-to-screen and world-to-interface coordinates, and polling of touches and mouse
// buttons. A missing object does nothing and answers null or the zero vector, unlogged.
#include <cmath>

#include "battle/BattleCGameInterfaceManager.h"
#include "core/Extensions.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Plane.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace Saroq {

namespace {

// Null covers both a missing component and a component without a scene object, so callers test one
// pointer before they touch the transform.
Transform* TransformOf(Component* com) {
    return com != nullptr && com->sceneObject() != nullptr ? com->sceneObject()->transform() : nullptr;
}
Transform* TransformOf(SceneObject* obj) {
    return obj != nullptr ? obj->transform() : nullptr;
}

// Asks the predicate about each component in the order getAll lists them and stops at the first
// yes. obj must not be null here, which Transform_GetComponent checks beforehand.
Component* FirstOn(const SceneObject* obj, LuaCallCoreUtil::ComponentMatch type) {
    for (Component* c : obj->getAll<Component>())
        if (type(c)) return c;
    return nullptr;
}

// Rejects infinities as well as NaN, so it is stricter than the isnan tests made on incoming
// screen points.
bool Finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Steps 2 and 4 of both world-to-interface conversions, with the mirror of points behind the
// camera in between when asked.
bool WorldToUi(RectTransform* rectTrs, const Vector3& pos, Camera* uiCamera, Camera* worldCamera, bool mirror,
               float& x, float& y) {
    // Both outputs are cleared before the first return, so a failed call leaves 0, 0 and not the
    // caller's old values. Only the returned false tells that apart from a real 0, 0.
    x = 0;
    y = 0;
    if (rectTrs == nullptr || worldCamera == nullptr) return false;
    const Vector3 projected = worldCamera->worldToScreenPoint(pos);
    Vector2 screen(projected.x, projected.y);
    // Only NaN is refused at this point; an infinite coordinate still goes on to the conversion.
    if (std::isnan(screen.x) || std::isnan(screen.y)) return false;
    if (mirror) {
        const Transform* cam = worldCamera->sceneObject()->transform();
        // The plane passes through the camera and faces along its view. A point one forward vector
        // ahead is in front by definition, so a position on the other side is behind. With the
        // camera at the origin looking along +z, a position at z = -5 is behind, and a screen
        // point of (300, 200) becomes (-300, -200).
        const Plane plane(cam->forward(), cam->position());
        // A point behind the camera projects through it: both coordinates change sign (a sign
        // change, not a reflection about the screen centre).
        if (!plane.sameSide(cam->position() + cam->forward(), pos)) screen = Vector2(-screen.x, -screen.y);
    }
    Vector2 local;
    // The camera of the interface is handed on without a null test. The true returned below says
    // that the projection gave numbers; the local point itself is not examined.
    rectTrs->screenPointToLocalPoint(screen, uiCamera, local);
    x = local.x;
    y = local.y;
    return true;
}

}  // namespace

void LuaCallCoreUtil::SetObjectActive(SceneObject* obj, bool isActive) {
    Extensions::ESetActive(obj, isActive);
}
// The guard is needed because com is dereferenced here. A null scene object is passed on, as in
// the overload above, and is left to ESetActive.
void LuaCallCoreUtil::SetObjectActive(Component* com, bool isActive) {
    if (com != nullptr) Extensions::ESetActive(com->sceneObject(), isActive);
}
Transform* LuaCallCoreUtil::Transform_Find(SceneObject* obj, const std::optional<std::string>& name) {
    return Transform_Find(TransformOf(obj), name);
}
// An absent or empty name means the starting transform itself, so scripts can use one call for
// "this object" and "that child". A null start gives null whatever the name is.
Transform* LuaCallCoreUtil::Transform_Find(Transform* obj, const std::optional<std::string>& name) {
    if (obj == nullptr) return nullptr;
    if (!name || name->empty()) return obj;
    return obj->find(*name);
}
Component* LuaCallCoreUtil::Transform_GetComponent(Transform* obj, ComponentMatch type) {
    return obj != nullptr ? Transform_GetComponent(obj->sceneObject(), type) : nullptr;
}
// The other single-component lookups end here, and this null test is what meets the precondition
// of FirstOn.
Component* LuaCallCoreUtil::Transform_GetComponent(SceneObject* obj, ComponentMatch type) {
    return obj != nullptr ? FirstOn(obj, type) : nullptr;
}
Component* LuaCallCoreUtil::Object_GetComponent(SceneObject* obj, ComponentMatch type) {
    return Transform_GetComponent(obj, type);
}
Component* LuaCallCoreUtil::Transform_GetComponentInChildren(Transform* obj, ComponentMatch type) {
    return obj != nullptr ? Transform_GetComponentInChildren(obj->sceneObject(), type) : nullptr;
}
// Stops at the first match in the order of getAllInChildren, so with several matches the traversal
// order decides which one is returned.
Component* LuaCallCoreUtil::Transform_GetComponentInChildren(SceneObject* obj, ComponentMatch type) {
    if (obj == nullptr) return nullptr;
    for (Component* c : obj->getAllInChildren<Component>())
        if (type(c)) return c;
    return nullptr;
}
// Keeps the traversal order. A null object and an object without a match both give an empty list,
// so the caller cannot tell them apart by the result.
std::vector<Component*> LuaCallCoreUtil::Transform_GetComponentsInChildren(SceneObject* obj,
                                                                           ComponentMatch type) {
    std::vector<Component*> found;
    if (obj == nullptr) return found;
    for (Component* c : obj->getAllInChildren<Component>())
        if (type(c)) found.push_back(c);
    return found;
}

// An object standing at the world origin gives the same answer as a missing one; a script that
// must distinguish them has to test the object first.
Vector3 LuaCallCoreUtil::GetPosition(SceneObject* obj) {
    Transform* t = TransformOf(obj);
    return t != nullptr ? t->position() : Vector3::zero();
}
void LuaCallCoreUtil::SetPosition(SceneObject* obj, const Vector3& pos) {
    if (Transform* t = TransformOf(obj)) t->setPosition(pos);
}
void LuaCallCoreUtil::SetLocalPosition(SceneObject* obj, const Vector3& pos) {
    if (Transform* t = TransformOf(obj)) t->setLocalPosition(pos);
}
void LuaCallCoreUtil::SetLocalPosition(Component* component, const Vector3& pos) {
    if (Transform* t = TransformOf(component)) t->setLocalPosition(pos);
}
void LuaCallCoreUtil::SetLocalPosition_xyz(SceneObject* obj, float x, float y, float z) {
    SetLocalPosition(obj, Vector3(x, y, z));
}
void LuaCallCoreUtil::SetLocalPosition_xyz(Component* com, float x, float y, float z) {
    SetLocalPosition(com, Vector3(x, y, z));
}
void LuaCallCoreUtil::SetEulerAngles(SceneObject* obj, const Vector3& rotate) {
    if (Transform* t = TransformOf(obj)) t->setEulerAngles(rotate);
}
void LuaCallCoreUtil::SetEulerAngles_xyz(SceneObject* obj, float x, float y, float z) {
    SetEulerAngles(obj, Vector3(x, y, z));
}
// Sets the transform directly, because SetEulerAngles is defined here for scene objects and not
// for components.
void LuaCallCoreUtil::SetEulerAngles_xyz(Component* com, float x, float y, float z) {
    if (Transform* t = TransformOf(com)) t->setEulerAngles(Vector3(x, y, z));
}
void LuaCallCoreUtil::SetLocalEulerAngles(SceneObject* obj, const Vector3& rotate) {
    if (Transform* t = TransformOf(obj)) t->setLocalEulerAngles(rotate);
}
void LuaCallCoreUtil::SetLocalEulerAngles_xyz(SceneObject* obj, float x, float y, float z) {
    SetLocalEulerAngles(obj, Vector3(x, y, z));
}
void LuaCallCoreUtil::SetLocalEulerAngles_xyz(Component* com, float x, float y, float z) {
    if (Transform* t = TransformOf(com)) t->setLocalEulerAngles(Vector3(x, y, z));
}
// Despite its name, pos holds the scale factors for the three axes.
void LuaCallCoreUtil::SetLocalScale(SceneObject* obj, const Vector3& pos) {
    if (Transform* t = TransformOf(obj)) t->setLocalScale(pos);
}
void LuaCallCoreUtil::SetLocalScale(Component* component, const Vector3& pos) {
    if (Transform* t = TransformOf(component)) t->setLocalScale(pos);
}
void LuaCallCoreUtil::SetLocalScale_xyz(SceneObject* obj, float x, float y, float z) {
    SetLocalScale(obj, Vector3(x, y, z));
}
void LuaCallCoreUtil::SetLocalScale_xyz(Component* com, float x, float y, float z) {
    SetLocalScale(com, Vector3(x, y, z));
}
void LuaCallCoreUtil::SetSizeDelta(RectTransform* rTrs, const Vector2& size) {
    if (rTrs != nullptr) rTrs->setSizeDelta(size);
}
void LuaCallCoreUtil::SetSizeDelta(RectTransform* rTrs, float x, float y) {
    SetSizeDelta(rTrs, Vector2(x, y));
}
void LuaCallCoreUtil::SetAnchoredPosition(RectTransform* rTrs, float x, float y) {
    if (rTrs != nullptr) rTrs->setAnchoredPosition(Vector2(x, y));
}
// Both ends must have a transform. A null parent therefore leaves the child under its present
// parent; it does not detach it.
void LuaCallCoreUtil::SetParent(SceneObject* trs, SceneObject* parent) {
    Transform* child = TransformOf(trs);
    Transform* to = TransformOf(parent);
    if (child != nullptr && to != nullptr) child->setParent(to, true);
}
void LuaCallCoreUtil::SetParent(Component* trs, Component* parent) {
    Transform* child = TransformOf(trs);
    Transform* to = TransformOf(parent);
    if (child != nullptr && to != nullptr) child->setParent(to, true);
}
// 0 stands for a null object, so scripts can compare ids without testing for null first.
int32_t LuaCallCoreUtil::GetInstanceID(Object* obj) {
    return obj != nullptr ? static_cast<int32_t>(obj->instanceId()) : 0;
}

// Reads the battle's main camera anew on each call, so a replaced camera is picked up. Only x and
// y are kept, and points behind the camera are not mirrored as they are in WorldPosToUIPos.
Vector2 LuaCallCoreUtil::RectUtility_WorldToScreenPoint(const Vector3& pos) {
    Camera* camera = BattleCGameInterfaceManager::_maincamera.get();
    if (camera == nullptr) return Vector2{};
    const Vector3 s = camera->worldToScreenPoint(pos);
    return Vector2(s.x, s.y);
}
Vector2 LuaCallCoreUtil::RectUtility_ScreenPointToLocalPointInRectangle(RectTransform* rectTrs,
                                                                        const Vector2& screenPoint,
                                                                        Camera* uiCamera) {
    if (rectTrs == nullptr || std::isnan(screenPoint.x) || std::isnan(screenPoint.y)) return Vector2{};
    Vector2 local;
    rectTrs->screenPointToLocalPoint(screenPoint, uiCamera, local);
    // The input test above stops NaN only, so this second test catches an infinite input or a
    // conversion that yields no usable point, and answers zero instead.
    return Finite(local) ? local : Vector2{};
}
// Mirrors points behind the world camera; WorldPosToUIPos2 differs only in leaving their
// projection as it is.
bool LuaCallCoreUtil::WorldPosToUIPos(RectTransform* rectTrs, const Vector3& pos, Camera* uiCamera,
                                      Camera* worldCamera, float& x, float& y) {
    return WorldToUi(rectTrs, pos, uiCamera, worldCamera, true, x, y);
}
bool LuaCallCoreUtil::WorldPosToUIPos2(RectTransform* rectTrs, const Vector3& pos, Camera* uiCamera,
                                       Camera* worldCamera, float& x, float& y) {
    return WorldToUi(rectTrs, pos, uiCamera, worldCamera, false, x, y);
}

// touchID is an index into the current touches, not the fingerId that GetInputTouchInfo reports.
// With two touches, 0 and 1 give a phase and 2 gives -1.
int32_t LuaCallCoreUtil::GetInputTouchState(int32_t touchID) {
    // A negative number reaches the engine's lookup, which refuses it with an error.
    if (touchID >= Input::touchCount()) return -1;
    return static_cast<int32_t>(Input::getTouch(touchID).phase);
}
void LuaCallCoreUtil::GetInputTouchInfo(int32_t touchID, int32_t& fingerId, int32_t& phase, float& x,
                                        float& y) {
    // The defaults are written first, so a touch that is not there reads as finger -1, phase -1 at
    // 0, 0.
    fingerId = -1;
    phase = -1;
    x = 0;
    y = 0;
    if (touchID >= Input::touchCount()) return;
    const Touch& touch = Input::getTouch(touchID);
    fingerId = touch.fingerId;
    phase = static_cast<int32_t>(touch.phase);
    x = touch.position.x;
    y = touch.position.y;
}
void LuaCallCoreUtil::GetInputButtonInfo(int32_t button, int32_t& fingerId, int32_t& phase, float& x,
                                         float& y) {
    fingerId = -1;
    phase = -1;
    x = 0;
    y = 0;
    if (button > 1) return;
    // Mouse buttons pose as fingers 1 and 2. This is set before the state is known, so an idle
    // button 0 reports finger 1 with phase -1 and position 0, 0.
    fingerId = button + 1;
    // The order matters: a button normally also counts as held in the frame it goes down, so
    // testing held first would report 1 and hide the press, which is 0.
    if (Input::getMouseButtonDown(button))
        phase = 0;
    else if (Input::getMouseButtonUp(button))
        phase = 3;
    else if (Input::getMouseButton(button))
        phase = 1;
    else
        return;
    const Vector3 mouse = Input::mousePosition();
    x = mouse.x;
    y = mouse.y;
}

}  // namespace Saroq

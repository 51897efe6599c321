/*
 * Passes single writes on to engine transforms and scene objects for callers whose pointer may be
 * null. Overloads that take three numbers pack them into a vector and hand over to the vector
 * overload, where the null test sits. One-axis setters read the current value in the same space,
 * world or local, replace one part and write the whole vector back. Layer changes by name turn
 * into a number first and then share the checks of the numeric overload. Nothing is stored here
 * between calls.
 */
#include "core/Extensions.h"

#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

void Extensions::ESetPosition(Transform* t, const Vector3& v) {
    if (t) t->setPosition(v);
}
void Extensions::ESetPosition(Transform* t, float x, float y, float z) {
    ESetPosition(t, Vector3(x, y, z));
}
// The engine is given whole vectors only, so the other two parts are read back first: x = 5 on (1,
// 2, 3) writes (5, 2, 3).
void Extensions::ESetPositionX(Transform* t, float x) {
    if (t) t->setPosition(Vector3(x, t->position().y, t->position().z));
}
void Extensions::ESetPositionY(Transform* t, float y) {
    if (t) t->setPosition(Vector3(t->position().x, y, t->position().z));
}
void Extensions::ESetPositionZ(Transform* t, float z) {
    if (t) t->setPosition(Vector3(t->position().x, t->position().y, z));
}

void Extensions::ESetLocalPosition(Transform* t, const Vector3& v) {
    if (t) t->setLocalPosition(v);
}
void Extensions::ESetLocalPosition(Transform* t, float x, float y, float z) {
    ESetLocalPosition(t, Vector3(x, y, z));
}
// The kept parts must come from the local position too; mixing in world values would shift an
// object whose parent is not at the origin.
void Extensions::ESetLocalPositionX(Transform* t, float x) {
    if (t) t->setLocalPosition(Vector3(x, t->localPosition().y, t->localPosition().z));
}
void Extensions::ESetLocalPositionY(Transform* t, float y) {
    if (t) t->setLocalPosition(Vector3(t->localPosition().x, y, t->localPosition().z));
}
void Extensions::ESetLocalPositionZ(Transform* t, float z) {
    if (t) t->setLocalPosition(Vector3(t->localPosition().x, t->localPosition().y, z));
}

void Extensions::ESetLocalScale(Transform* t, const Vector3& v) {
    if (t) t->setLocalScale(v);
}
void Extensions::ESetLocalScale(Transform* t, float x, float y, float z) {
    ESetLocalScale(t, Vector3(x, y, z));
}
// The factor goes through unchecked, so zero and negative values reach the engine: x = -1 on (1,
// 1, 1) writes (-1, 1, 1).
void Extensions::ESetLocalScaleX(Transform* t, float x) {
    if (t) t->setLocalScale(Vector3(x, t->localScale().y, t->localScale().z));
}
void Extensions::ESetLocalScaleY(Transform* t, float y) {
    if (t) t->setLocalScale(Vector3(t->localScale().x, y, t->localScale().z));
}
void Extensions::ESetLocalScaleZ(Transform* t, float z) {
    if (t) t->setLocalScale(Vector3(t->localScale().x, t->localScale().y, z));
}

void Extensions::ESetEulerAngles(Transform* t, const Vector3& v) {
    if (t) t->setEulerAngles(v);
}
void Extensions::ESetEulerAngles(Transform* t, float x, float y, float z) {
    ESetEulerAngles(t, Vector3(x, y, z));
}
// All three angles are read once before the write, so the two kept ones belong to the same
// reading: x = 45 on (10, 20, 30) writes (45, 20, 30).
void Extensions::ESetEulerAnglesX(Transform* t, float x) {
    if (!t) return;
    const Vector3 e = t->eulerAngles();
    t->setEulerAngles(Vector3(x, e.y, e.z));
}
void Extensions::ESetEulerAnglesY(Transform* t, float y) {
    if (!t) return;
    const Vector3 e = t->eulerAngles();
    t->setEulerAngles(Vector3(e.x, y, e.z));
}
void Extensions::ESetEulerAnglesZ(Transform* t, float z) {
    if (!t) return;
    const Vector3 e = t->eulerAngles();
    t->setEulerAngles(Vector3(e.x, e.y, z));
}

void Extensions::ESetLocalEulerAngles(Transform* t, const Vector3& v) {
    if (t) t->setLocalEulerAngles(v);
}
void Extensions::ESetLocalEulerAngles(Transform* t, float x, float y, float z) {
    ESetLocalEulerAngles(t, Vector3(x, y, z));
}
void Extensions::ESetLocalEulerAnglesX(Transform* t, float x) {
    if (!t) return;
    const Vector3 e = t->localEulerAngles();
    t->setLocalEulerAngles(Vector3(x, e.y, e.z));
}
void Extensions::ESetLocalEulerAnglesY(Transform* t, float y) {
    if (!t) return;
    const Vector3 e = t->localEulerAngles();
    t->setLocalEulerAngles(Vector3(e.x, y, e.z));
}
void Extensions::ESetLocalEulerAnglesZ(Transform* t, float z) {
    if (!t) return;
    const Vector3 e = t->localEulerAngles();
    t->setLocalEulerAngles(Vector3(e.x, e.y, z));
}

void Extensions::ESetRotation(Transform* t, const Quaternion& q) {
    if (t) t->setRotation(q);
}
void Extensions::ESetRotation(Transform* t, const Vector3& euler) {
    if (t) t->setRotation(Quaternion::euler(euler));
}
// The three numbers are Euler angles, not quaternion parts: they go through the vector overload,
// which converts them.
void Extensions::ESetRotation(Transform* t, float x, float y, float z) {
    ESetRotation(t, Vector3(x, y, z));
}
void Extensions::ESetLocalRotation(Transform* t, const Quaternion& q) {
    if (t) t->setLocalRotation(q);
}
void Extensions::ESetLocalRotation(Transform* t, const Vector3& euler) {
    if (t) t->setLocalRotation(Quaternion::euler(euler));
}
void Extensions::ESetLocalRotation(Transform* t, float x, float y, float z) {
    ESetLocalRotation(t, Vector3(x, y, z));
}

// An object whose own flag is already true under an inactive parent is left alone when asked to be
// active.
void Extensions::ESetActive(SceneObject* obj, bool isactive) {
    if (obj && obj->activeSelf() != isactive) obj->setActive(isactive);
}

// Needs a non-null object; ESetLayer tests that before the first call. It recurses once per level
// of the hierarchy and writes each layer without comparing.
void Extensions::SetLayerDeep(SceneObject* obj, int layer) {
    obj->setLayer(layer);
    Transform* t = obj->transform();
    for (size_t i = 0; i < t->childCount(); ++i) SetLayerDeep(t->child(i)->sceneObject(), layer);
}

// Only the layer of obj itself is compared. With obj on 0, a child on 5 and a request for 5 with
// fixchild, both are written.
void Extensions::ESetLayer(SceneObject* obj, int layer, bool fixchild) {
    if (!obj || layer < 0 || obj->layer() == layer) return;
    if (fixchild)
        SetLayerDeep(obj, layer);
    else
        obj->setLayer(layer);
}

void Extensions::ESetLayer(SceneObject* obj, std::string_view layername, bool fixchild) {
    ESetLayer(obj, Layers::nameToLayer(layername), fixchild);
}

// Tool's vector, matrix, transform and scene operations.
#include <cmath>

#include "core/Tool.h"
#include "engine/DevicePaths.h"
#include "engine/EventSystem.h"
#include "engine/MathUtil.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"

std::string Tool::GetStreamingAssetsPath() {
    return DevicePaths::streaming() + "/";
}

std::string Tool::GetPersistentDataPath() {
    std::string p = DevicePaths::persistent();
    if (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

Vector3 Tool::Rotate(const Vector3& source, const Vector3& axis, float angle) {
    return Quaternion::axisAngle(angle, axis) * source;
}

// The angle is in radians, and axis is the pivot point, not a direction. The offset from the pivot
// is turned and added back: (2, 0) about (1, 0) by pi/2 gives about (1, 1).
Vector2 Tool::Rotate(const Vector2& source, const Vector2& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx = source.x - axis.x, dy = source.y - axis.y;
    return Vector2{axis.x + dx * c - dy * s, axis.y + dy * c + dx * s};
}

// Folds a negative signed angle up by a full turn, then negates the result: 90 gives -90, while
// -90 becomes 270 and gives -270.
float Tool::Angle(const Vector2& source, const Vector2& dest) {
    float a = Vector2::signedAngle(source, dest);
    if (a < 0) a += 360.0f;
    return -a;
}

// Builds the matrix for row vectors, the layout VxM multiplies by: a turn about z puts the sine at
// (0, 1) and its negative at (1, 0), so (1, 0, 0) moves to (cos, sin, 0). The axis is not
// normalised here, so it must arrive with unit length or the result is no pure rotation.
Matrix4x4& Tool::kmMat4RotationAxisAngle(Matrix4x4& pOut, const Vector3& axis, float radians) {
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    pOut = Matrix4x4::zero();
    pOut(0, 0) = c + x * x * t;
    pOut(0, 1) = z * s + y * x * t;
    pOut(0, 2) = x * z * t - y * s;
    pOut(1, 0) = y * x * t - z * s;
    pOut(1, 1) = c + y * y * t;
    pOut(1, 2) = x * s + z * y * t;
    pOut(2, 0) = y * s + x * z * t;
    pOut(2, 1) = z * y * t - x * s;
    pOut(2, 2) = c + z * z * t;
    pOut(3, 3) = 1.0f;
    return pOut;
}

// Treats d as a row vector with w = 1, so the translation is read from row 3, not column 3. The
// fourth column is ignored and nothing is divided by w.
Vector3 Tool::VxM(const Vector3& d, const Matrix4x4& m) {
    return Vector3{d.x * m(0, 0) + d.y * m(1, 0) + d.z * m(2, 0) + m(3, 0),
                   d.x * m(0, 1) + d.y * m(1, 1) + d.z * m(2, 1) + m(3, 1),
                   d.x * m(0, 2) + d.y * m(1, 2) + d.z * m(2, 2) + m(3, 2)};
}

Vector3 Tool::GetGlobalToLocalScaleFactor(const Transform* t) {
    Vector3 f = Vector3::one();
    if (!t) return f;
    // Starts at the parent, so the transform's own scale is left out; parents scaled 2 and 3 on an
    // axis give 6. Rotations between levels play no part.
    for (const Transform* p = t->parent(); p; p = p->parent()) f = Vector3::scale(f, p->localScale());
    return f;
}

void Tool::Identity(Transform* transform) {
    if (!transform) return;
    transform->setLocalPosition(Vector3::zero());
    transform->setLocalScale(Vector3::one());
    transform->setLocalRotation(Quaternion::identity());
}

void Tool::IdentityPosition(Transform* transform) {
    if (transform) transform->setLocalPosition(Vector3::zero());
}

void Tool::DestroyGameObject(SceneObject* object) {
    if (object) Object::destroy(object);
}

void Tool::DestroyGameObject(Object* object) {
    if (object) Object::destroy(object);
}

void Tool::DestroyChildren(Transform* transform) {
    if (!transform) return;
    std::vector<WeakRef<SceneObject>> children;  // collected first: destroying edits the list
    for (Transform* c : transform->children()) children.emplace_back(c->sceneObject());
    // A child that went away while an earlier one was destroyed gives null here and is skipped.
    for (auto& c : children)
        if (SceneObject* o = c.get()) Object::destroyImmediate(o);
}

void Tool::ChangeLayer(SceneObject* object, int layer) {
    if (!object) return;
    object->setLayer(layer);
    for (Transform* c : object->transform()->children()) {
        c->sceneObject()->visitPreOrder(false, [layer](const SceneObject* o) {
            const_cast<SceneObject*>(o)->setLayer(layer);
            return true;
        });
    }
}

int32_t Tool::GetAnimateTimes(CVornManager* model, std::string_view animatename) {
    if (!model) return 0;
    const CVornManager::AniSquene* a = model->GetAniSquene(animatename);
    if (!a) return 0;
    // Widening to 64 bits before subtracting keeps extreme frame numbers from overflowing. At 30
    // frames per second, frames 10 to 40 give 30 / 30 * 1000 = 1000 ms.
    const float frames = static_cast<float>(static_cast<int64_t>(a->EndFrame) - a->startFrame);
    const float ms = frames / 30.0f * 1000.0f;
    return MathUtil::toInt32(ms);
}

bool Tool::IsPointerOverGameObject(float sx, float sy, int32_t layerMask) {
    if (!EventSystem::current()) return false;
    const std::vector<InterfaceHit> hits = EventSystem::raycastAll(Vector2{sx, sy});
    // Handled before the loop because -1, though it has every bit set, would still fail the sign
    // test there for a hit on layer 31.
    if (layerMask == -1) return !hits.empty();
    for (const InterfaceHit& h : hits) {
        const uint32_t bit = 1u << (static_cast<uint32_t>(h.object->layer()) % 32u);
        if ((layerMask & static_cast<int32_t>(bit)) > 0) return true;
    }
    return false;
}

bool Tool::IsPointerOverGameObject() {
    EventSystem* e = EventSystem::current();
    return e && e->selected();
}

bool Tool::IsPointerOverGameObject(const Vector3& mousePosition) {
    if (!EventSystem::current()) return false;
    return EventSystem::isPointerOverInterface(Vector2{mousePosition.x, mousePosition.y});
}

/*
 * Stores each pose relative to its parent and derives world values on demand. Setters change the
 * local values and mark the subtree dirty; the inverse matrix has its own flag and is computed
 * only when asked for. World-space setters convert through the parent and end in the local
 * setters. Reparenting moves the object between a parent's child list and the scene's root list,
 * whose order is also the sibling order.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

// Only the local pose is copied; the copy has to be given its own place in the hierarchy.
Transform::Transform(const Transform& o)
    : Component(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

std::unique_ptr<Component> Transform::clone() const {
    return std::unique_ptr<Component>(new Transform(*this));
}

void Transform::invalidate() {
    // A dirty transform's descendants are all dirty already, so the walk stops there.
    if (dirty_) return;
    dirty_ = true;
    // Set together with dirty_ but cleared separately, since updateWorld refreshes the world
    // matrix without its inverse.
    inverseDirty_ = true;
    for (Transform* c : children_) c->invalidate();
}

void Transform::updateWorld() const {
    Matrix4x4 local = Matrix4x4::trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        localToWorld_ = parent_->localToWorldMatrix() * local;
        // Normalized again at each level, so that rounding errors do not build up down a deep
        // hierarchy.
        worldRotation_ = (parent_->rotation() * localRotation_).normalized();
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldPosition_ = localToWorld_.getPosition();
    dirty_ = false;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    // The world matrix must be current before it is inverted.
    if (dirty_) updateWorld();
    if (inverseDirty_) {
        worldToLocal_ = localToWorld_.inverse();
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

void Transform::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    invalidate();
}

void Transform::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    invalidate();
}

void Transform::setLocalScale(const Vector3& s) {
    localScale_ = s;
    invalidate();
}

void Transform::setLocalPose(const Vector3& p, const Quaternion& q, const Vector3& s) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    localScale_ = s;
    invalidate();
}

void Transform::setPosition(const Vector3& p) {
    // A local position is measured in the parent's space, so the world point goes through the
    // parent's inverse; a root's local and world positions are the same.
    setLocalPosition(parent_ ? parent_->worldToLocalMatrix().multiplyPoint3x4(p) : p);
}

void Transform::setRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::lossyScale() const {
    // Remove the world rotation from the world matrix; the diagonal of what is left is the scale.
    const Matrix4x4& m = localToWorldMatrix();
    // Exact unless a rotated child sits under uneven scaling, where the skew left off the diagonal
    // is dropped. A child of scale 1 turned 90 degrees about z under a parent scaled (2, 1, 1)
    // reads (1, 2, 1).
    Matrix4x4 inv = Matrix4x4::rotate(rotation().inverse());
    Matrix4x4 s = inv * m;
    return {s(0, 0), s(1, 1), s(2, 2)};
}

void Transform::translate(const Vector3& delta, Space space) {
    if (space == Space::World) {
        setPosition(position() + delta);
    } else {
        setPosition(position() + transformDirection(delta));
    }
}

void Transform::rotate(const Vector3& eulerDeg, Space space) {
    Quaternion r = Quaternion::euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left to turn about the world's.
        setLocalRotation(localRotation_ * r);
    } else {
        setRotation(r * rotation());
    }
}

void Transform::rotate(const Vector3& axis, float angleDeg, Space space) {
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * Quaternion::axisAngle(angleDeg, axis));
    } else {
        setRotation(Quaternion::axisAngle(angleDeg, axis) * rotation());
    }
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float angleDeg) {
    Quaternion q = Quaternion::axisAngle(angleDeg, axis);
    // Turns the offset from the point, then the object itself by the same amount. Half a turn
    // about y around (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 dir = worldPoint - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(dir, worldUp));
}

void Transform::lookAt(const Transform* target, const Vector3& worldUp) {
    if (target) lookAt(target->position(), worldUp);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which setParent relies on to refuse itself as parent.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

// Leaves parent_ pointing at the old parent; the caller must replace it.
void Transform::detachFromParentList() {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && parent->isChildOf(this)) {
        EngineLog::error("Cannot parent \"" + sceneObject()->name() +
                         "\" under itself or its own descendant");
        return;
    }
    // Nothing moves into or out of a tree that is being destroyed.
    if (sceneObject()->destroying_ || (parent && parent->sceneObject()->destroying_)) return;
    // Read before any link changes, because afterwards these would be worked out against the new
    // parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    SceneObject* self = sceneObject();
    Scene* oldScene = self->scene();
    if (parent_) {
        detachFromParentList();
    } else if (self->scene_) {
        // Only roots are listed in the scene, so a root leaves that list and drops its scene
        // pointer before it becomes a child.
        self->scene_->removeRoot(this);
        self->scene_ = nullptr;
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        self->keepAcrossLoads_ = false;
    } else {
        // A detached child stays in the scene it was in; the active scene serves only when it had
        // none.
        self->scene_ = oldScene ? oldScene : Scene::active();
        self->scene_->addRoot(this);
    }
    if (keepWorld) {
        if (parent) {
            localPosition_ = parent->worldToLocalMatrix().multiplyPoint3x4(worldPos);
            localRotation_ = (parent->rotation().inverse() * worldRot).normalized();
            Vector3 ps = parent->lossyScale();
            // World scale 6 under a parent of scale 2 gives local 3. An axis the parent flattens
            // to 0 gets 0 rather than a division by zero.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // invalidate stops at a transform already marked dirty; clearing the flag first makes the walk
    // reach the children, whose world values changed too.
    dirty_ = false;
    invalidate();
    // Whether the object is active in the hierarchy depends on its ancestors, which have just
    // changed.
    self->updateActiveInHierarchy();
}

int Transform::siblingIndex() const {
    if (parent_) {
        auto& v = parent_->children_;
        return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
    }
    SceneObject* self = sceneObject();
    return self->scene_ ? self->scene_->rootIndex(this) : 0;
}

void Transform::setSiblingIndex(int index) {
    SceneObject* self = sceneObject();
    std::vector<Transform*>* v =
        parent_ ? &parent_->children_ : (self->scene_ ? &self->scene_->roots_ : nullptr);
    if (!v) return;
    v->erase(std::remove(v->begin(), v->end(), this), v->end());
    // Clamped against the list without this entry: moving A to 2 in A, B, C leaves B, C, and A
    // goes in at the end.
    size_t i = index < 0 ? 0 : std::min(static_cast<size_t>(index), v->size());
    v->insert(v->begin() + static_cast<std::ptrdiff_t>(i), this);
}

void Transform::setAsLastSibling() {
    // Far beyond any real list size, so the clamp in setSiblingIndex puts it last.
    setSiblingIndex(1 << 30);
}

Transform* Transform::childByName(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->sceneObject()->name() == name) return c;
    }
    return nullptr;
}

// Follows a path such as "Arm/Hand" one direct child at a time, and an empty path gives this
// transform. The first child with a matching name is taken for good: if a second "Arm" holds the
// "Hand", the result is null.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    if (path.empty()) return const_cast<Transform*>(t);
    while (t) {
        size_t slash = path.find('/');
        t = t->childByName(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

// Searches depth first and leaves out this transform itself, so a match deep under the first child
// is found before a direct second child of that name.
Transform* Transform::findDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->sceneObject()->name() == name) return c;
        if (Transform* r = c->findDeep(name)) return r;
    }
    return nullptr;
}

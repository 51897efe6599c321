// Position, rotation and scale of a scene object relative to its parent, with cached world values.
#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

enum class Space { Self, World };

class Transform : public Component {
    ENGINE_COMPONENT(Transform)
public:
    Transform() = default;
    std::unique_ptr<Component> clone() const override;

    // Local values (relative to the parent).
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    // The three at once, with one change notice: what the three setters do, for animation.
    void setLocalPose(const Vector3& p, const Quaternion& q, const Vector3& s);
    // Degrees, about Z then X then Y, each in [0, 360).
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& deg) { setLocalRotation(Quaternion::euler(deg)); }

    // World values (cached; recomputed only after a change above or at this transform).
    const Vector3& position() const {
        if (dirty_) updateWorld();
        return worldPosition_;
    }
    const Quaternion& rotation() const {
        if (dirty_) updateWorld();
        return worldRotation_;
    }
    const Matrix4x4& localToWorldMatrix() const {
        if (dirty_) updateWorld();
        return localToWorld_;
    }
    const Matrix4x4& worldToLocalMatrix() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& deg) { setRotation(Quaternion::euler(deg)); }
    // Scale as seen through the parents; inexact under rotated non-uniform parent scale.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    // Looks along dir with world up.
    void setForward(const Vector3& dir) { setRotation(Quaternion::lookRotation(dir, Vector3::up())); }
    void setUp(const Vector3& dir) { setRotation(Quaternion::fromToRotation(Vector3::up(), dir)); }
    void setRight(const Vector3& dir) { setRotation(Quaternion::fromToRotation(Vector3::right(), dir)); }

    Vector3 transformPoint(const Vector3& p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
    Vector3 inverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
    // Direction: rotation only.
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(const Vector3& d) const { return rotation().inverse() * d; }
    // Vector: rotation and scale.
    Vector3 transformVector(const Vector3& v) const { return localToWorldMatrix().multiplyVector(v); }
    Vector3 inverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().multiplyVector(v); }

    void translate(const Vector3& delta, Space space = Space::Self);
    void rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void rotate(const Vector3& axis, float angleDeg, Space space = Space::Self);
    void rotateAround(const Vector3& point, const Vector3& axis, float angleDeg);
    void lookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
    void lookAt(const Transform* target, const Vector3& worldUp = Vector3::up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeping the world placement (the default) or the local values. Null moves to the scene root.
    // Refused (with an error) when the new parent is this transform or one of its descendants.
    void setParent(Transform* parent, bool keepWorld = true);
    Transform* root() const;
    size_t childCount() const { return children_.size(); }
    // Null when out of range.
    Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform* ancestor) const;
    // A descendant by "/"-separated path of child names ("a/b/c"); direct children only per step.
    Transform* find(std::string_view path) const;
    // A direct child by exact name.
    Transform* childByName(std::string_view name) const;
    // Depth-first search of the whole subtree (excluding this) by exact, case-sensitive name.
    Transform* findDeep(std::string_view name) const;

    bool isDirty() const { return dirty_; }

protected:
    Transform(const Transform& o);
    // Changes that affect this and every descendant's world values.
    void invalidate();

private:
    friend class SceneObject;
    void updateWorld() const;
    void detachFromParentList();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    // Written before any read (the dirty flags start set).
    mutable Matrix4x4 localToWorld_{Matrix4x4::Uninitialized{}};
    mutable Matrix4x4 worldToLocal_{Matrix4x4::Uninitialized{}};
};

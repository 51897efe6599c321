// Secondary motion (springy bones such as hair, cloth and tails) on a part of a model. Model
// templates carry it with its tuning; the game toggles it by showing or hiding the part, or by
// switching the component. Nothing is simulated here (the engine draws nothing): the component
// keeps its settings and tells whether it would simulate.
#pragma once

#include "engine/Component.h"

class Transform;

class SecondaryMotion : public Behaviour {
    ENGINE_COMPONENT(SecondaryMotion)
    ENGINE_CLONEABLE(SecondaryMotion)
public:
    // The first bone of the chain; null for the component's own transform.
    Transform* root() const;
    void setRoot(Transform* t) { root_.reset(t); }
    // Tuning, each clamped to [0, 1] (NaN refused).
    float damping() const { return damping_; }
    void setDamping(float v);
    float elasticity() const { return elasticity_; }
    void setElasticity(float v);
    float stiffness() const { return stiffness_; }
    void setStiffness(float v);
    float inertia() const { return inertia_; }
    void setInertia(float v);

    // Enabled on an object active in the hierarchy.
    bool isSimulating() const { return isActiveAndEnabled(); }
    void remapReferences(const CloneMap& map) override;

private:
    WeakRef<Transform> root_;
    float damping_ = 0.1f;
    float elasticity_ = 0.1f;
    float stiffness_ = 0.1f;
    float inertia_ = 0.0f;
};

// Settings shared by a whole subtree of interface: a common alpha and whether its graphics take
// ray casts. Groups combine with the groups above them unless one ignores its parents.
#pragma once

#include "engine/Component.h"

class CanvasGroup : public Behaviour {
    ENGINE_COMPONENT(CanvasGroup)
    ENGINE_CLONEABLE(CanvasGroup)
public:
    float alpha() const { return alpha_; }
    // Clamped to [0, 1]; NaN is refused.
    void setAlpha(float a);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // What the enabled groups on the object and above it say together.
    static float combinedAlpha(const SceneObject* object);
    static bool raycastsAllowed(const SceneObject* object);
    static bool interactionAllowed(const SceneObject* object);

private:
    float alpha_ = 1.0f;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
    bool ignoreParentGroups_ = false;
};

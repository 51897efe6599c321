#pragma once
// Keeps chosen axes of its object's local position at the values it had when the component was
// created, rewriting them in every late step.
#include "engine/Component.h"
#include "engine/Vector3.h"

class LockTransformLocalPosition : public Component {
    ENGINE_COMPONENT(LockTransformLocalPosition)
    ENGINE_CLONEABLE(LockTransformLocalPosition)

public:
    bool _lockX = true;
    bool _lockY = true;
    bool _lockZ = true;
    Transform* _transform = nullptr;
    Vector3 _originLocalPosition;
    Vector3 _currentLocalPosition;

    void onCreated() override;
    void onLateFrame() override;
};

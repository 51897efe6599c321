#pragma once
// What an object offers the battle culling grid: it is told when the camera window shows or hides
// it, and it reports where it stands (only x and z count).
#include "engine/Vector3.h"

class IDynamicCulling {
public:
    virtual ~IDynamicCulling() = default;

    virtual void OnVisibleInCamera(bool bVisiable) = 0;
    virtual Vector3 GetWorldPos() = 0;
};

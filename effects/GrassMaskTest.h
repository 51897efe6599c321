#pragma once
// Holder of the map's mask test manager in test scenes; it has no operations.
#include "battle/MaskTestManager.h"
#include "engine/Component.h"

class GrassMaskTest : public Behaviour {
    ENGINE_COMPONENT(GrassMaskTest)
    ENGINE_CLONEABLE(GrassMaskTest)

public:
    WeakRef<MaskTestManager> manager;  // set on the scene
};

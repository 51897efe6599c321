#pragma once
// Marks a built part of a model (a mesh, billboard, particle system or ribbon) with its kind and
// whether it is shown. The mesh and ribbon track owners read the display switch each frame: a part
// whose switch is off stays hidden whatever its tracks say.
#include <cstdint>

#include "engine/Component.h"

class DisplayPart : public Component {
    ENGINE_COMPONENT(DisplayPart)
    ENGINE_CLONEABLE(DisplayPart)

public:
    enum PartType : int32_t { MESH = 0, BBRD = 1, PARTICLE = 2, RIBBON = 3 };

    PartType _Type = MESH;
    // Cleared for parts whose name carries the hide marker.
    bool _display = true;
};

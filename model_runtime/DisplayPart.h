#pragma once
// Marks a built part of a model (a mesh, billboard, particle system or ribbon) with its kind and
// whether it is shown. Only the data the importer sets lives here; the behaviour that reads the
// flag each frame comes with the model runtime.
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

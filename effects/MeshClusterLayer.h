#pragma once
// Marks a mesh for the mesh cluster renderer: drawn with the opaque or the alpha clusters, or left
// out (and left to its own renderer).
#include <cstdint>

#include "engine/Component.h"

enum MeshClusterLayerType : int32_t {
    MeshClusterLayer_None = -1,
    MeshClusterLayer_Opaque = 0,
    MeshClusterLayer_Alpha = 1,
};

class MeshClusterLayer : public Behaviour {
    ENGINE_COMPONENT(MeshClusterLayer)
    ENGINE_CLONEABLE(MeshClusterLayer)

public:
    MeshClusterLayerType layertype = MeshClusterLayer_None;  // set on the template
};

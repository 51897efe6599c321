#pragma once
// Colours a graphic from a bottom colour to a top colour by the height of each vertex. The vertex
// colour is replaced, not multiplied with the graphic's colour.
#include <vector>

#include "engine/Color.h"
#include "engine/Graphic.h"

class UIGradient : public MeshModifier {
    ENGINE_COMPONENT(UIGradient)
    ENGINE_CLONEABLE(UIGradient)
public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};

    void modifyMesh(VertexHelper& vh) override;
    // Recolours vertices start..end-1 by their height between the lowest and highest of them. When
    // they all lie at one height every one gets the bottom colour (there is no height to blend over).
    void ApplyGradient(std::vector<GraphicVertex>& vertexList, int start, int end) const;

private:
    std::vector<GraphicVertex> stream_;
};

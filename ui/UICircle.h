#pragma once
// An image that draws its texture four times, once per quarter of its rect, each copy turned a
// quarter turn further, so a texture holding one quarter of a round shape shows the whole shape.
// Every quarter spans the whole texture (0..1, not an atlas region) with the texture's (0, 1)
// corner at the rect's outer corner and (1, 0) at the centre; the shape is centred on the pivot.
#include <array>

#include "engine/Image.h"
#include "engine/Vector2.h"

class UICircle : public Image {
    ENGINE_COMPONENT(UICircle)
    ENGINE_CLONEABLE(UICircle)
public:
    float size_x() const;
    float size_y() const;
    // Four vertices at the points scaled by the rect's size, in the graphic's colour.
    std::array<GraphicVertex, 4> SetVertexs(const std::array<Vector2, 4>& vertices,
                                            const std::array<Vector2, 4>& uvs) const;
    void populateMesh(VertexHelper& vh) override;
};

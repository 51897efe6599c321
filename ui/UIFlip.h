#pragma once
// Mirrors a graphic's mesh about the centre of its rect: horizontally, vertically or both.
// Triangle winding is left as it was.
#include <vector>

#include "engine/Graphic.h"
#include "engine/Vector2.h"

enum class EFlipType : int { Horizontal = 0, Vertical = 1, HorizontalAndVertical = 2 };

class UIFlip : public MeshModifier {
    ENGINE_COMPONENT(UIFlip)
    ENGINE_CLONEABLE(UIFlip)
public:
    EFlipType FlipType() const { return m_FlipType; }
    // Marks the graphic's vertices dirty.
    void SetFlipType(EFlipType type);

    void modifyMesh(VertexHelper& vh) override;
    // Mirrors the positions about pivot (the rect's centre); other values leave them unchanged.
    void ApplyFlip(std::vector<GraphicVertex>& vertices, const Vector2& pivot) const;

    EFlipType m_FlipType = EFlipType::Horizontal;

private:
    std::vector<GraphicVertex> vertexCache;
};

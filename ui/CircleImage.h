#pragma once
// An image drawn as a disc: a fan of segments around the centre, with the first showPercent of the
// rim in the image's colour and the rest in gray (a circular progress or cool-down), and an
// optional exact hit test against the disc instead of the rect.
#include <vector>

#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class CircleImage : public Image {
    ENGINE_COMPONENT(CircleImage)
    ENGINE_CLONEABLE(CircleImage)
public:
    Color32 GRAY_COLOR{60, 60, 60, 255};
    // Fewer than 1 segment draws nothing (and logs an error at the rebuild).
    int segements = 100;
    float showPercent = 1.0f;
    bool accurateRaycast = false;

    void populateMesh(VertexHelper& vh) override;
    void AddVertex(VertexHelper& vh);
    void AddTriangle(VertexHelper& vh);
    // Gray at 0 shown, white at 1 (alpha 255).
    Color32 GetOriginColor() const;
    GraphicVertex GetUIVertex(Color32 col, const Vector3& pos, const Vector2& uvPos, const Vector2& uvCenter,
                              const Vector2& uvScale) const;

    bool acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const override;
    int GetCrossPointNum(const Vector2& clickPos, const std::vector<Vector3>& vertexList) const;
    // Whether y lies strictly between the y values of the two points.
    bool IsYInRang(const Vector2& clickPos, const Vector3& vert1, const Vector3& vert2) const;
    float GetX(const Vector3& vert1, const Vector3& vert2, float y) const;

    // The rim points of the last rebuild (only while accurateRaycast).
    const std::vector<Vector3>& vertexList() const { return _vertexList; }

private:
    std::vector<Vector3> _vertexList;
};

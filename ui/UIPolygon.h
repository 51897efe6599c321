#pragma once
// A regular or data-driven polygon filled from its centre, such as a radar chart of a hero's
// attributes: `sides` corners at distances size × pivot.x × factor, turned by `rotation` degrees.
// The corners lie on the side of the centre opposite the angle (the factor is negated), and only a
// filled polygon has area. Fewer than 3 sides draws nothing (and logs an error at the rebuild).
#include <array>
#include <vector>

#include "engine/MaskableGraphic.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture.h"

class UIPolygon : public MaskableGraphic {
    ENGINE_COMPONENT(UIPolygon)
    ENGINE_CLONEABLE(UIPolygon)
public:
    WeakRef<Texture2D> m_Texture;
    bool fill = true;
    int sides = 3;
    float rotation = 0.0f;
    std::vector<float> VerticesDistances{0, 0, 0};
    float size = 0.0f;

    Texture2D* mainTexture() const override;
    Texture2D* texture() const { return m_Texture.get(); }
    // A different texture marks the vertices and the material dirty.
    void setTexture(Texture2D* t);

    // Neither marks the mesh: the shape shows at the next rebuild. A negative count or an empty
    // list is refused with an error.
    void DrawPolygon(int _sides);
    void DrawPolygon(const std::vector<float>& datas);
    std::array<GraphicVertex, 4> SetVertexs(const std::array<Vector2, 4>& vertices,
                                            const std::array<Vector2, 4>& uvs) const;

    void onStarted() override;
    void onFrame() override;
    void populateMesh(VertexHelper& vh) override;

private:
    Routine MarkAtEndOfFrame();
};

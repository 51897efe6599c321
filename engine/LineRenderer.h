// A line through a list of points, with widths and colours from start to end. Headless: nothing is
// drawn; the points are the observable state.
#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

class LineRenderer : public Renderer {
    ENGINE_COMPONENT(LineRenderer)
    ENGINE_CLONEABLE(LineRenderer)
public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer& other) = default;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with (0, 0, 0) points or cuts the end; negative counts are refused with an error.
    void setPositionCount(int n);
    // Out of range: an error and nothing changes.
    void setPosition(int index, const Vector3& p);
    // Out of range reads (0, 0, 0) with an error.
    Vector3 getPosition(int index) const;
    // Replaces every point (and the count).
    void setPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }

    // Points in world space, or in the object's own space.
    bool useWorldSpace = true;
    // Joins the last point to the first.
    bool loop = false;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    // The box around the points in the object's own space.
    Bounds localBounds() const override;

private:
    std::vector<Vector3> positions_;
};

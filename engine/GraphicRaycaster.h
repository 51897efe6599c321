// Ray casts against the graphics of a canvas tree. The event system casts every live root canvas
// this way; the component lets code cast one canvas alone (the one on its object, or the canvas
// above it).
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/RaycastResult.h"
#include "engine/Vector2.h"

class Canvas;

class GraphicRaycaster : public Behaviour {
    ENGINE_COMPONENT(GraphicRaycaster)
    ENGINE_CLONEABLE(GraphicRaycaster)
public:
    // The graphics of this object's root canvas under the point, front-most first (as
    // EventSystem::raycastAll orders them). Nothing without a live canvas.
    void raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) const;

    // Appends, in draw order, the hits of one root canvas: active, enabled ray-cast targets whose
    // rect holds the point (over the screen, or met by the viewing camera's ray), whose canvas
    // groups let ray casts through, and whose own test and the filters on them and their parents
    // agree. depth numbers the graphics drawn, across calls.
    static void raycastCanvas(Canvas* root, const Vector2& screenPoint, std::vector<RaycastResult>& out,
                              int& depth);
};

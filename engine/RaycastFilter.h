// A component that narrows where the interface graphics on its object and below it take ray
// casts. The event system asks every enabled filter on the hit graphic's object and on its
// parents up to the object of the graphic's root canvas; a graphic counts only where all of them
// agree (and its own Graphic::acceptsRaycast does). Implement it beside Component, e.g.
//   class PolygonFilter : public Behaviour, public RaycastFilter { ... };
#pragma once

#include "engine/Vector2.h"

class Camera;

class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    // Whether a ray cast at this screen point counts. eventCamera is the camera the canvas is
    // seen through, null for canvases drawn over the screen.
    virtual bool isRaycastLocationValid(const Vector2& screenPoint, const Camera* eventCamera) const = 0;
};

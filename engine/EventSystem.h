// The interface's input hub: which object is selected, and which graphics lie under a screen
// point. The current one is the last event system enabled that is still live.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Vector2.h"

class Canvas;
class Graphic;
class SceneObject;

// One graphic under a ray cast.
struct InterfaceHit {
    Graphic* graphic = nullptr;
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;  // the canvas the graphic draws through
    int sortingOrder = 0;      // that canvas's effective sorting order
    int depth = 0;             // draw order among the graphics of all canvases: higher is in front
    Vector2 screenPosition;
    bool overlay = true;  // drawn over the screen rather than seen through a camera
};

class EventSystem : public Behaviour {
    ENGINE_COMPONENT(EventSystem)
    ENGINE_CLONEABLE(EventSystem)
public:
    // Null when no event system is live.
    static EventSystem* current();

    SceneObject* selected() const { return selected_.get(); }
    // Null clears the selection.
    void setSelected(SceneObject* object) { selected_.reset(object); }

    // The graphics under a screen point, front-most first: overlays before what cameras see, then
    // by canvas sorting order, then by draw order. Counted are active, enabled ray-cast targets
    // under live canvases (drawn over the screen, or seen through their camera: the pixel's ray
    // from that camera must meet the rect) whose canvas groups let ray casts through.
    static std::vector<InterfaceHit> raycastAll(const Vector2& screenPoint);
    // Whether any graphic lies under the point.
    static bool isPointerOverInterface(const Vector2& screenPoint) {
        return !raycastAll(screenPoint).empty();
    }

    void onEnabled() override;
    void onDisabled() override;

private:
    WeakRef<SceneObject> selected_;
};

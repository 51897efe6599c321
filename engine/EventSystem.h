// The interface's input hub: which object is selected, what lies under a screen point (the
// graphics of every live canvas and the hits of registered ray casters, such as one for
// colliders), and, once per frame, the pointer events that its input module
// (engine/PointerInputModule.h) makes from the injected touches and mouse. The current one is the
// last event system enabled that is still live; only it processes input.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RaycastResult.h"
#include "engine/Vector2.h"

class PointerRaycaster;
class SceneObject;

// The name the interface core used for a ray cast hit before colliders could be hit too.
using InterfaceHit = RaycastResult;

class EventSystem : public Behaviour {
    ENGINE_COMPONENT(EventSystem)
    ENGINE_CLONEABLE(EventSystem)
public:
    // Null when no event system is live.
    static EventSystem* current();

    SceneObject* selected() const { return selected_.get(); }
    // Makes the object the selection (null clears it): the old selection's deselect handlers run,
    // then the new one's select handlers. A call from inside one of those handlers is refused
    // with a warning, so a handler cannot make selection recurse.
    void setSelected(SceneObject* object);

    // Pixels a pressed pointer must move before a drag begins; 10 by default, at least 0.
    int dragThreshold() const { return dragThreshold_; }
    void setDragThreshold(int pixels);

    // What lies under a screen point, front-most first. Interface graphics (see
    // GraphicRaycaster::raycastCanvas) and the hits of registered ray casters are ordered:
    // overlays before what cameras see; then higher canvas sorting order (0 for colliders); then
    // nearer along the camera's ray, one root canvas (of one sorting order) counting as one layer
    // at its nearest hit; then, within a canvas, later in draw order. Root canvases are drawn in
    // the order they were enabled. A non-finite point hits nothing.
    static std::vector<RaycastResult> raycastAll(const Vector2& screenPoint);
    // Whether any graphic lies under the point (other ray casters' hits do not count).
    static bool isPointerOverInterface(const Vector2& screenPoint);
    // Orders hits as raycastAll does.
    static void sortHits(std::vector<RaycastResult>& hits);

    // Ray casters besides the canvases; one registers itself while enabled and removes itself
    // when disabled (one that is a component and is destroyed without that is skipped; any other
    // must be removed before it is destroyed).
    static void addRaycaster(PointerRaycaster* raycaster);
    static void removeRaycaster(PointerRaycaster* raycaster);

    void onEnabled() override;
    void onDisabled() override;
    // The current event system runs its input module (a PointerInputModule beside it) once per
    // frame.
    void onFrame() override;

private:
    WeakRef<SceneObject> selected_;
    int dragThreshold_ = 10;
    bool selecting_ = false;
};

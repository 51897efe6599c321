/*
 * Casts through the canvas's ray caster at the mouse position and looks for a hit on layer 5. The
 * caster and the event data are looked up on the first query and kept in statics, which the reset
 * hook clears so that the next query looks them up again.
 */
#include "ui/MouseCheck.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"

namespace {
// The interface layer.
constexpr int kUiLayer = 5;

// Statics outlive an engine reset; a new run finds its canvas again.
const bool kResetHook = [] {
    Engine::addResetHook([] {
        MouseCheck::init = false;
        MouseCheck::graphicRaycaster = nullptr;
        MouseCheck::eventData = PointerEventData();
    });
    return true;
}();
}  // namespace

void MouseCheck::Init() {
    (void)kResetHook;
    if (init) return;
    SceneObject* canvas = SceneObject::find("Canvas");
    graphicRaycaster = canvas ? canvas->get<GraphicRaycaster>() : nullptr;
    eventData = PointerEventData(EventSystem::current());
    init = true;
}

bool MouseCheck::IsOnUIElement() {
    Init();
    GraphicRaycaster* caster = graphicRaycaster.get();
    if (!caster) return false;
    const Vector3 mouse = Input::mousePosition();
    eventData.pressPosition = Vector2{mouse.x, mouse.y};
    eventData.position = Vector2{mouse.x, mouse.y};
    std::vector<RaycastResult> results;
    caster->raycast(eventData.position, results);
    for (const RaycastResult& r : results) {
        // Hits on other layers are passed over, so one lying in front does not hide an interface
        // element behind it.
        SceneObject* o = r.object.get();
        if (o && o->layer() == kUiLayer) return true;
    }
    return false;
}

#pragma once
// Whether the mouse is over an element of the interface layer: a ray cast of the "Canvas" object's
// graphic ray caster at the mouse position. Set up once per run (the engine reset starts it over).
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Object.h"
#include "engine/PointerEventData.h"

class MouseCheck {
public:
    static inline WeakRef<GraphicRaycaster> graphicRaycaster;
    static inline PointerEventData eventData{nullptr};
    static inline bool init = false;

    static void Init();
    static bool IsOnUIElement();
};

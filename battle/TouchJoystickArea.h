#pragma once
// A touch area that forwards its joystick's finger to the joystick, so a static joystick can be
// driven from a larger region and a dynamic one captures touches there.
#include "engine/EventHandlers.h"
#include "engine/Object.h"
#include "kits/touch/TouchControl.h"

class TouchJoystick;

enum class AreaPreset : int { Choose = 0, TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4 };

class TouchJoystickArea : public Behaviour,
                          public PointerEnterHandler,
                          public DragHandler,
                          public BeginDragHandler,
                          public PointerDownHandler,
                          public PointerUpHandler {
    ENGINE_COMPONENT(TouchJoystickArea)
    ENGINE_CLONEABLE(TouchJoystickArea)
public:
    bool show = true;
    WeakRef<TouchJoystick> joystick;

    // Half the parent's width and height, anchored in the chosen corner (Choose: no change).
    void ApplyPreset(AreaPreset preset);

    void onCreated() override;
    void onPointerEnter(PointerEventData&) override {}
    void onBeginDrag(PointerEventData&) override {}
    void onDrag(PointerEventData& e) override;
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void remapReferences(const CloneMap& map) override;
};

#pragma once
// Drag relays: UIDragScrollRect hands a control's drags to the scroll view above it (so a list of
// buttons still scrolls), ReceiveEventsInstead hands them to another object.
#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"

class UIDragScrollRect : public Behaviour,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler {
    ENGINE_COMPONENT(UIDragScrollRect)
    ENGINE_CLONEABLE(UIDragScrollRect)
public:
    WeakRef<ScrollView> dragScrollRect;

    // The nearest scroll view at or above the object, unless the template named one.
    void onStarted() override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;
    void remapReferences(const CloneMap& map) override;
};

class ReceiveEventsInstead : public Behaviour, public DragHandler {
    ENGINE_COMPONENT(ReceiveEventsInstead)
    ENGINE_CLONEABLE(ReceiveEventsInstead)
public:
    WeakRef<SceneObject> ReceiveTransform;
    // A ray-cast filter component of the same object; drags pass only while there is one.
    WeakRef<Component> canvasRaycastFilter;

    void onStarted() override;
    void onDrag(PointerEventData& data) override;
    void remapReferences(const CloneMap& map) override;
};

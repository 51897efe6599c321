// Presses on a 3D object's collider as click-down, click-up and click notifications for the
// scripts, ignoring presses that land on the interface. Needs a physics ray caster on the camera
// for the collider to take pointer events. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Signal.h"

class SceneModelEvent : public Behaviour,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerExitHandler {
    ENGINE_COMPONENT(SceneModelEvent)
    ENGINE_CLONEABLE(SceneModelEvent)
public:
    SceneModelEvent() = default;
    SceneModelEvent(const SceneModelEvent& o) : Behaviour(o) {}

    Signal<> OnClickDown;
    Signal<> OnClickUp;
    Signal<> OnClick;
    // A press began on the object and was not cancelled.
    bool bClick = false;

    // Subscribes to OnClick; the id unsubscribes.
    uint64_t RegisterOnClickCallBack(std::function<void()> action) {
        return OnClick.addListener(std::move(action));
    }
    void UnRegisterOnClickCallBack(uint64_t id) { OnClick.removeListener(id); }

    // Whether the first touch, as it begins, lies over the interface.
    static bool IsPointerOverUI();

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override { bClick = false; }
};

#pragma once
// The component through which the scripts react to pointer input on any interface object: one
// settable delegate per kind of event, called with the listener's object. It can hand drags on to
// a scroll view as well and forward every event to the active objects below it.
#include <any>
#include <functional>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"

class EventListener : public Behaviour,
                      public PointerClickHandler,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerEnterHandler,
                      public PointerExitHandler,
                      public DropHandler,
                      public BeginDragHandler,
                      public DragHandler,
                      public EndDragHandler {
    ENGINE_COMPONENT(EventListener)
    ENGINE_CLONEABLE(EventListener)
public:
    using VoidDelegate = std::function<void(SceneObject* go)>;
    using BoolDelegate = std::function<void(SceneObject* go, bool state)>;
    using ObjectDelegate = std::function<void(SceneObject* go, SceneObject* from)>;

    // A copy of the last pointer event any listener received.
    static inline PointerEventData curEventData{nullptr};

    std::any parameter;
    WeakRef<ScrollView> scrollRect;
    VoidDelegate onDisable, onEnable, onDestroy;
    VoidDelegate onClick, onRightBtnClick, onMiddleBtnClick, onDoubleClick;
    BoolDelegate onPress, onHover;
    // Named apart from the drag and drop handler operations they are called from.
    ObjectDelegate onDropDelegate;
    VoidDelegate onDragDelegate, onBeginDragDelegate, onEndDragDelegate;
    bool sendMessageToChild = false;

    // The object's listener, added when it has none; null for no object.
    static EventListener* Get(SceneObject* go);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    void onPointerClick(PointerEventData& data) override;
    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    void onDrop(PointerEventData& data) override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;

    EventListener() = default;
    // The delegates belong to the code that set them; a copy keeps only the settings.
    EventListener(const EventListener& o)
        : Behaviour(o), scrollRect(o.scrollRect), sendMessageToChild(o.sendMessageToChild) {}
    void remapReferences(const CloneMap& map) override;

private:
    // The same kind of event to every active descendant (own flag), depth-first.
    template <class H>
    void SendToChildren(void (H::*fn)(PointerEventData&), PointerEventData& data);
};

// Sends an interface event to the handlers (engine/EventHandlers.h) of an object. Only active and
// enabled components take events; a handler that throws is logged as an exception and the others
// still run. Handlers may destroy or add components and objects while they run. Usage:
//   EventDispatch::send(object, &PointerClickHandler::onPointerClick, data);
//   EventDispatch::sendUpHierarchy(hit, &DragHandler::onDrag, data);  // first object that drags
// Main thread only.
#pragma once

#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class EventDispatch {
public:
    // Whether the object has an active and enabled component implementing H.
    template <class H>
    static bool hasHandler(const SceneObject* object) {
        if (!object) return false;
        for (Component* c : object->components())
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
        return false;
    }

    // The first object, from object up through its parents, with a handler H; null when none.
    template <class H>
    static SceneObject* handlerObject(SceneObject* object) {
        for (SceneObject* o = object; o; o = o->parentObject())
            if (hasHandler<H>(o)) return o;
        return nullptr;
    }

    // Calls fn on every handler H of the object, in component order; answers whether any ran.
    // The data's used mark is cleared first.
    template <class H, class D, class E>
    static bool send(SceneObject* object, void (H::*fn)(D&), E& data) {
        static_assert(std::is_base_of_v<D, E>, "the event data must be of the handler's kind");
        if (!object) return false;
        data.reset();
        // A snapshot: handlers may change the component list.
        std::vector<WeakRef<Component>> targets;
        for (Component* c : object->components())
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) targets.emplace_back(c);
        for (const WeakRef<Component>& ref : targets) {
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            H* h = dynamic_cast<H*>(c);
            c->invokeHook("interface event", [&] { (h->*fn)(data); });
        }
        return !targets.empty();
    }

    // send() to handlerObject<H>(object); answers the object that took the event, or null.
    template <class H, class D, class E>
    static SceneObject* sendUpHierarchy(SceneObject* object, void (H::*fn)(D&), E& data) {
        SceneObject* target = handlerObject<H>(object);
        if (target) send(target, fn, data);
        return target;
    }
};

#pragma once
// A routine wait that lasts while an object stays active by its own switch:
//     WaitForEndOfAnim w(obj);
//     co_await Wait::operation(w);
// It is done once the object is inactive or gone.
#include "engine/Routine.h"
#include "engine/SceneObject.h"

class WaitForEndOfAnim : public PendingOperation {
public:
    explicit WaitForEndOfAnim(SceneObject* o) : obj(o) {}
    bool keepWaiting() const {
        SceneObject* o = obj.get();
        return o && o->activeSelf();
    }
    bool isDone() const override { return !keepWaiting(); }
    // A wait object has no current value, and resetting it does nothing.
    void Reset() {}

    WeakRef<SceneObject> obj;
};

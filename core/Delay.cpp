#include "core/Delay.h"

#include "engine/Routine.h"
#include "engine/SceneObject.h"

namespace {

// Routines stop when their component's object is deactivated, so the wait runs on a small
// always-active runner object kept across scene loads.
class DelayRunner : public Behaviour {
    ENGINE_COMPONENT(DelayRunner)
public:
    static DelayRunner* Get() {
        static WeakRef<DelayRunner> runner;
        if (DelayRunner* r = runner.get()) return r;
        SceneObject* o = SceneObject::create("_DelayRunner");
        o->setKeepAcrossLoads(true);
        DelayRunner* r = o->add<DelayRunner>();
        runner = r;
        return r;
    }
};

Routine ShowLater(WeakRef<SceneObject> obj, float seconds) {
    co_await Wait::seconds(seconds);
    if (SceneObject* o = obj.get()) o->setActive(true);
}

}  // namespace

void Delay::onStarted() {
    Routines::start(DelayRunner::Get(), ShowLater(WeakRef<SceneObject>(sceneObject()), delayTime));
    sceneObject()->setActive(false);
}

#include "core/Delay.h"

#include <vector>

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

// The objects to show again, checked every frame by a small always-active runner kept across
// scene loads (a hidden object cannot run its own wait).
class DelayRunner : public Behaviour {
    ENGINE_COMPONENT(DelayRunner)
public:
    struct Pending {
        WeakRef<SceneObject> object;
        float showAt;  // scaled game time
    };

    static DelayRunner* Get() {
        static WeakRef<DelayRunner> runner;
        if (DelayRunner* r = runner.get()) return r;
        SceneObject* o = SceneObject::create("_DelayRunner");
        o->setKeepAcrossLoads(true);
        DelayRunner* r = o->add<DelayRunner>();
        runner = r;
        return r;
    }

    void Add(SceneObject* o, float seconds) {
        pending_.push_back(Pending{WeakRef<SceneObject>(o), Time::time() + seconds});
    }

    void onFrame() override {
        const float now = Time::time();
        std::vector<WeakRef<SceneObject>> due;
        for (size_t i = 0; i < pending_.size();) {
            if (pending_[i].showAt <= now) {
                due.push_back(pending_[i].object);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        for (auto& o : due)  // activation may run hooks that add new delays
            if (SceneObject* obj = o.get()) obj->setActive(true);
    }

private:
    std::vector<Pending> pending_;
};

}  // namespace

void Delay::onStarted() {
    DelayRunner::Get()->Add(sceneObject(), delayTime);
    sceneObject()->setActive(false);
}

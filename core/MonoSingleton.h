#pragma once
// Component singleton that takes an instance found in the scenes, else makes one on an object
// named after the type's short name; every T component keeps its object across scene loads and
// runs Init when created. A subclass that overrides onCreated calls this base first.
#include "core/ComponentSearch.h"
#include "core/TypeName.h"
#include "engine/Component.h"
#include "engine/MainThread.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

template <class T>
class MonoSingleton : public Behaviour {
public:
    static T* Instance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (T* inst = mInstance.get()) return inst;
        if (T* found = FindComponentInScenes<T>()) {
            mInstance = found;
            return found;
        }
        SceneObject* obj = SceneObject::create(TypeShortName<T>());
        T* made = obj->add<T>();  // its created hook stores it and runs Init
        if (!mInstance) mInstance = made;
        return mInstance.get();
    }

    // Empty: callers use it to force creation.
    void Startup() {}

    virtual void Init() {}
    virtual void Dispose() {}

    void onCreated() override {
        if (!mInstance) mInstance = static_cast<T*>(this);
        sceneObject()->setKeepAcrossLoads(true);
        Init();
    }

    void DestroySelf() {
        Dispose();
        if (mInstance.get() == this) mInstance = nullptr;
        Object::destroy(sceneObject());
    }

protected:
    static inline WeakRef<T> mInstance;
};

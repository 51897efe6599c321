#pragma once
// Component singleton on its own scene object, named "_" + the type's full name with its
// namespace ("_Saroq.AssetsManager", see core/TypeName.h), kept across scene loads. Created on
// first use (then Init), and again when its object has been destroyed.
#include "core/TypeName.h"
#include "engine/Component.h"
#include "engine/MainThread.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

template <class T>
class SignleMonoBase : public Behaviour {
public:
    static T* Instance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (T* inst = _instance.get()) return inst;
        SceneObject* obj = SceneObject::create("_" + TypeFullName<T>());
        obj->setKeepAcrossLoads(true);
        T* inst = obj->add<T>();
        _instance = inst;
        inst->Init();
        return inst;
    }
    static bool isCreate() { return _instance.get() != nullptr; }

    virtual void Init() {}
    virtual void Dispose() {}

    // Dispose, forget the instance, destroy its scene object (at the end of the frame).
    void DestroySelf() {
        Dispose();
        if (_instance.get() == this) _instance = nullptr;
        Object::destroy(sceneObject());
    }

protected:
    static inline WeakRef<T> _instance;
};

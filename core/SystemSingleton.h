/*
 * Keeps one engine component of type T reachable through a static reference. CreateInstance takes
 * a component already found in the scenes or adds a new one, then stores it; Instance, Exist and
 * Log read that same reference, and DestroyInstance destroys the scene object and clears it.
 * CreateInstance has to succeed before Instance is used, while Exist can be asked at any time.
 */
#pragma once
// Component singleton created explicitly with CreateInstance; reading Instance before that is a
// NullReferenceError.
#include <stdexcept>
#include <string>

#include "core/ComponentSearch.h"
#include "core/Logger.h"
#include "core/SystemBase.h"
#include "core/TypeName.h"
#include "engine/EngineLog.h"
#include "engine/MainThread.h"

// Thrown from Instance it reaches the caller; thrown inside CreateInstance it is caught there as a
// std::exception and becomes a log line.
class NullReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T>
class SystemSingleton : public SystemBase {
public:
    static T* Instance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        T* inst = _instance.get();
        if (inst == nullptr) {
            throw NullReferenceError("Use " + TypeShortName<T>() +
                                     ".CreateInstance to create instance first.");
        }
        return inst;
    }
    static bool Exist() { return _instance.get() != nullptr; }

    bool ReadyToUse() const override { return _readyToUse; }
    void SetReadyToUse(bool value) override {
        if (_readyToUse != value) _readyToUse = value;
    }

    // A non-zero id does nothing. Failures are logged as "<type> create instance error : ...",
    // never thrown.
    static void CreateInstance(Transform* parent, bool dontDestroyOnLoad, bool createSceneObject, int id) {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (id != 0) return;
        try {
            // While an instance exists a repeat call changes nothing, so its parent and
            // dontDestroyOnLoad arguments have no effect.
            if (_instance.get() != nullptr) return;
            T* inst = FindComponentInScenes<T>();
            if (inst == nullptr) {
                // A null parent forces a new object even when createSceneObject is false, because
                // there is no existing object to attach the component to.
                if (createSceneObject || parent == nullptr) {
                    SceneObject* obj = SceneObject::create("_" + TypeShortName<T>(), parent);
                    inst = obj->add<T>();
                } else {
                    inst = parent->sceneObject()->add<T>();
                }
            }
            _instance = inst;
            if (_instance.get() == nullptr) throw NullReferenceError("no instance was made");
            // Only a root object is marked to survive scene loads. For a parented one the mark is
            // skipped, yet _dontDestroyOnLoad still records the request.
            if (dontDestroyOnLoad && inst->transform()->parent() == nullptr) {
                inst->sceneObject()->setKeepAcrossLoads(true);
            }
            inst->_dontDestroyOnLoad = dontDestroyOnLoad;
        } catch (const std::exception& e) {
            EngineLog::error(TypeFullName<T>() + " create instance error : " + e.what());
        }
    }
    static void CreateInstance(Transform* parent, bool dontDestroyOnLoad) {
        CreateInstance(parent, dontDestroyOnLoad, true, 0);
    }
    // Destroys the whole scene object, so a component added to the parent's own object takes that
    // object with it.
    static void DestroyInstance() {
        if (T* inst = _instance.get()) Object::destroy(inst->sceneObject());
        _instance = nullptr;
    }

    // The debug level, which writes nothing; the type is not used.
    template <class... A>
    static void Log(LogType type, std::string_view format, const A&... args) {
        if (Exist()) Logger::Log(format, args...);
    }

protected:
    static inline WeakRef<T> _instance;
};

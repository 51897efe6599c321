#pragma once
// Plain-object singleton created on first use, then Init(). T derives from Singleton<T>.
//
// Lifetime: the instance lives until Destory(). A destroyed instance is deleted only at the next
// Destory() of the same class, so the call that destroyed it can still return through its own
// members safely. Instances alive at process exit are not destroyed: the order of static
// destruction across managers would be arbitrary.
//
// Main thread only (checked in debug builds). The few managers that other threads reach (the
// hub's posting and event queue) are reached there through ExistingInstance.
#include <string>
#include <string_view>

#include "core/TypeName.h"
#include "engine/MainThread.h"

namespace SingletonDetail {
void LogWarning(std::string_view text);
}

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* Instance() { return GetInstance(); }
    static T* GetInstance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (_instance == nullptr) {
            _instance = new T();
            _instance->Init();
        }
        return _instance;
    }
    static void CreateInstance() {
        if (_instance != nullptr) {
            SingletonDetail::LogWarning("Instance " + TypeFullName<T>() + " already exists");
            return;
        }
        GetInstance();
    }
    // Whether an instance exists, without creating one.
    static bool HasInstance() { return _instance != nullptr; }
    // For another thread: the instance the main thread made, or null; never makes one. Only for
    // members that say they are safe off the main thread.
    static T* ExistingInstance() { return _instance; }

    virtual void Init() {}
    virtual void Startup() {}
    virtual void Update(float deltatime) { OnUpdate(deltatime); }
    virtual void OnUpdate(float deltatime) {}
    virtual void Destory() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        Dispose();
        if (_instance == this) {
            delete _retired;
            _retired = _instance;
            _instance = nullptr;
        }
    }
    virtual void Dispose() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool pauseStatus) {}
    virtual void OnApplicationFocus(bool isFocus) {}

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline T* _instance = nullptr;

private:
    static inline T* _retired = nullptr;
};

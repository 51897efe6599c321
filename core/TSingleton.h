#pragma once
// A bare lazy singleton: created with its default constructor on first use, no Init. Main thread
// only (checked in debug builds).
#include "engine/MainThread.h"

template <class T>
class TSingleton {
public:
    virtual ~TSingleton() = default;
    virtual void Dispose() {}

    static T* GetInstance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        if (s_pInstance == nullptr) s_pInstance = new T();
        return s_pInstance;
    }
    static T* It() { return GetInstance(); }
    static T* GetInstanceAddress() { return GetInstance(); }
    // Forgets and deletes the instance; the next access makes a new one.
    static void ReleaseInstance() {
        ASSERT_MAIN_THREAD(__PRETTY_FUNCTION__);
        T* old = s_pInstance;
        s_pInstance = nullptr;
        delete old;
    }

protected:
    TSingleton() = default;
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    static inline T* s_pInstance = nullptr;
};

#pragma once
// The engine-aware null test: an engine object reads as null once it has been destroyed. Only a
// weak reference can tell that, so engine objects held across frames are held as WeakRef.
#include <cstddef>

#include "engine/Object.h"

class EngineObjectExtention {
public:
    template <class T>
    static bool IsNull(const WeakRef<T>& o) {
        return o.get() == nullptr;
    }
    static bool IsNull(std::nullptr_t) { return true; }
};

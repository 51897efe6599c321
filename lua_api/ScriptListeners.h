#pragma once
// Which script function each listener of a widget's signal came from, so that a script can remove
// the listener it added by handing over the same function again (a signal knows its listeners only
// by id). Entries of destroyed widgets are dropped as new ones come. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "lua/LuaFunction.h"

class ScriptListeners {
public:
    // Adds a listener that calls fn with the signal's arguments; nothing for an invalid function.
    template <class... A>
    static void Add(Component& owner, Signal<A...>& signal, const LuaFunction& fn) {
        if (!fn.IsValid()) return;
        const void* identity = Identity(fn);
        const uint64_t id = signal.addListener([fn](A... args) { fn.Call(args...); });
        Remember(owner, &signal, fn.L(), identity, id);
    }
    // Removes every listener that fn was added as; nothing for an invalid function.
    template <class... A>
    static void Remove(Component& owner, Signal<A...>& signal, const LuaFunction& fn) {
        if (!fn.IsValid()) return;
        for (uint64_t id : Take(owner, &signal, fn.L(), Identity(fn))) signal.removeListener(id);
    }
    template <class... A>
    static void RemoveAll(Component& owner, Signal<A...>& signal) {
        signal.removeAllListeners();
        Forget(owner, &signal);
    }
    // Entries held (for tests of the pruning).
    static size_t Size();

private:
    struct Entry {
        WeakRef<Component> owner;
        const void* signal;
        const void* state;
        const void* function;
        uint64_t id;
    };
    static std::vector<Entry>& Entries();
    // The function value's address: the same for every handle on one function, and never reused
    // while a listener holds the function.
    static const void* Identity(const LuaFunction& fn);
    static void Remember(Component& owner, const void* signal, const void* state, const void* function,
                         uint64_t id);
    static std::vector<uint64_t> Take(Component& owner, const void* signal, const void* state,
                                      const void* function);
    static void Forget(Component& owner, const void* signal);
};

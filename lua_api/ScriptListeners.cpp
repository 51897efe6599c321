/*
 * Keeps one static list that ties owner, signal, Lua state and function address to a listener id.
 * Remember adds an entry once the signal has issued the id, Take removes the matching entries and
 * returns their ids, and Forget drops a signal's entries without returning them.
 */
#include "lua_api/ScriptListeners.h"

#include <algorithm>

std::vector<ScriptListeners::Entry>& ScriptListeners::Entries() {
    static std::vector<Entry> entries;
    return entries;
}

size_t ScriptListeners::Size() {
    return Entries().size();
}

const void* ScriptListeners::Identity(const LuaFunction& fn) {
    lua_State* L = fn.L();
    // The push below needs one free Lua stack slot; the pop restores the height.
    if (!lua_checkstack(L, 1)) return nullptr;
    fn.Push();
    const void* p = lua_topointer(L, -1);
    lua_pop(L, 1);
    return p;
}

void ScriptListeners::Remember(Component& owner, const void* signal, const void* state, const void* function,
                               uint64_t id) {
    auto& entries = Entries();
    std::erase_if(entries, [](const Entry& e) { return e.owner.get() == nullptr; });
    entries.push_back(Entry{WeakRef<Component>(&owner), signal, state, function, id});
}

std::vector<uint64_t> ScriptListeners::Take(Component& owner, const void* signal, const void* state,
                                            const void* function) {
    std::vector<uint64_t> ids;
    std::erase_if(Entries(), [&](const Entry& e) {
        if (e.owner.get() != &owner || e.signal != signal || e.state != state || e.function != function)
            return false;
        // A function added twice to one signal yields two ids here.
        ids.push_back(e.id);
        return true;
    });
    return ids;
}

void ScriptListeners::Forget(Component& owner, const void* signal) {
    std::erase_if(Entries(), [&](const Entry& e) {
        return e.owner.get() == nullptr || (e.owner.get() == &owner && e.signal == signal);
    });
}

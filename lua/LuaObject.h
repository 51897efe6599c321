#pragma once
// Native objects in Lua: a userdata box holding a weak reference to the object, tagged with the
// object's bound class. A destroyed object reads as nil: native code receives null for it, its
// fields read nil, and calling a method on it raises a clear error.
//
// How a box holds its object is chosen by LuaWeakTraits<T>:
// - objects handed over as std::shared_ptr are held by std::weak_ptr;
// - engine objects (derived from Object) are held by their WeakRef;
// - objects handed over as std::unique_ptr are owned by the box (freed with it);
// - anything else is held by a plain pointer: for objects that live as long as the program
//   (singletons, static managers) or that the caller otherwise keeps alive.
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/Object.h"
#include "lua/LuaStack.h"

// Class description shared by every environment; the per-environment metatable is found in the
// registry under the address of this record.
struct LuaClassInfo {
    const char* name = nullptr;  // the dotted global name, "Saroq.AssetsManager"
    const LuaClassInfo* parent = nullptr;
    void* (*toParent)(void*) = nullptr;
};

template <class T>
struct LuaClassOf {
    static inline LuaClassInfo info{};
};

struct LuaObjectBox {
    const LuaClassInfo* cls;
    void* (*resolve)(LuaObjectBox*);  // the object, or null once it is gone
    void (*destroy)(LuaObjectBox*);
};

template <class T, class Holder>
struct LuaObjectBoxOf : LuaObjectBox {
    Holder holder;
};

template <class T, class Enable = void>
struct LuaWeakTraits {
    using Holder = T*;
    static Holder Make(T* p) { return p; }
    static T* Get(const Holder& h) { return h; }
};

// Engine objects: the box holds a WeakRef, so a destroyed object reads as null.
template <class T>
struct LuaWeakTraits<T, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    using Holder = WeakRef<T>;
    static Holder Make(T* p) { return Holder(p); }
    static T* Get(const Holder& h) { return h.get(); }
};

namespace LuaDetail {

// Registry key of the metatable of `cls` in the current state; pushes it (nil when not bound).
inline int PushClassMetatable(lua_State* L, const LuaClassInfo* cls) {
    return lua_rawgetp(L, LUA_REGISTRYINDEX, cls);
}

template <class T, class Holder>
void PushBox(lua_State* L, Holder h, void* (*resolve)(LuaObjectBox*)) {
    using Box = LuaObjectBoxOf<T, Holder>;
    const LuaClassInfo* cls = &LuaClassOf<T>::info;
    void* mem = lua_newuserdatauv(L, sizeof(Box), 0);
    Box* box = new (mem) Box{};
    box->cls = cls;
    box->resolve = resolve;
    box->destroy = [](LuaObjectBox* b) { static_cast<Box*>(b)->~Box(); };
    box->holder = std::move(h);
    if (PushClassMetatable(L, cls) != LUA_TTABLE) {
        box->destroy(box);
        lua_pop(L, 2);
        throw LuaConversionError(std::string("class ") + (cls->name ? cls->name : typeid(T).name()) +
                                 " is not bound in this environment");
    }
    lua_setmetatable(L, -2);
}

// The box at idx, or null when the value is not a bridged object.
inline LuaObjectBox* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushliteral(L, "__luabridge");
    bool ours = lua_rawget(L, -2) == LUA_TBOOLEAN;
    lua_pop(L, 2);
    return ours ? static_cast<LuaObjectBox*>(lua_touserdata(L, idx)) : nullptr;
}

// The object at idx as a T*, walking up the class chain; null for nil and destroyed objects.
template <class T>
T* ToObject(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    LuaObjectBox* box = ToBox(L, idx);
    const LuaClassInfo* want = &LuaClassOf<std::remove_cv_t<T>>::info;
    if (!box) ThrowType(L, idx, want->name ? want->name : "object");
    void* p = box->resolve(box);
    const LuaClassInfo* c = box->cls;
    while (c && c != want) {
        if (p && c->parent) p = c->toParent(p);
        c = c->parent;
    }
    if (!c)
        throw LuaConversionError(std::string(want->name ? want->name : "object") + " expected, got " +
                                 (box->cls->name ? box->cls->name : "object"));
    return static_cast<T*>(p);
}

}  // namespace LuaDetail

// Bound-class pointers. Types with their own LuaStack (strings, numbers) never reach this.
template <class T>
struct LuaStack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_cv_t<T>;
    static void Push(lua_State* L, T* p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        using W = LuaWeakTraits<U>;
        LuaDetail::PushBox<U, typename W::Holder>(
            L, W::Make(const_cast<U*>(p)), [](LuaObjectBox* b) -> void* {
                return W::Get(static_cast<LuaObjectBoxOf<U, typename W::Holder>*>(b)->holder);
            });
    }
    static T* Get(lua_State* L, int idx) { return LuaDetail::ToObject<U>(L, idx); }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnil(L, idx)) return true;
        try {
            LuaDetail::ToObject<U>(L, idx);
            return true;
        } catch (const LuaConversionError&) {
            return false;
        }
    }
};

template <class T>
struct LuaStack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    using Holder = std::weak_ptr<U>;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        LuaDetail::PushBox<U, Holder>(L, Holder(std::const_pointer_cast<U>(p)), [](LuaObjectBox* b) -> void* {
            // Main thread only: the object cannot go between this test and the caller's use.
            return static_cast<LuaObjectBoxOf<U, Holder>*>(b)->holder.lock().get();
        });
    }
};

// Ownership handed to the script: the box owns the object and frees it when collected.
template <class T>
struct LuaStack<std::unique_ptr<T>> {
    using Holder = std::unique_ptr<T>;
    static void Push(lua_State* L, std::unique_ptr<T> p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        LuaDetail::PushBox<T, Holder>(L, std::move(p), [](LuaObjectBox* b) -> void* {
            return static_cast<LuaObjectBoxOf<T, Holder>*>(b)->holder.get();
        });
    }
};

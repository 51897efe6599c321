#pragma once
// Native objects in Lua: a userdata box holding a weak reference to the object, tagged with the
// object's bound class. A destroyed object reads as nil: native code receives null for it, its
// fields read nil, and calling a method on it raises a clear error.
//
// How a box holds its object is chosen by LuaWeakTraits<T>:
// - objects handed over as std::shared_ptr are held by std::weak_ptr, or by a std::shared_ptr
//   (the box keeps the object alive) when the class opts in with LuaHeldStrongly below; a raw
//   pointer to an object already owned by a std::shared_ptr (through enable_shared_from_this) is
//   boxed the same way, so its box never outlives it;
// - engine objects (derived from Object) are held by their WeakRef;
// - objects whose class names its own checked reference (LuaWeakRef below: records that are reused
//   rather than destroyed) are held by that reference;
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
    // Boxes of shared hand-overs only: the owner, pointing at the object as the box's class;
    // empty once the object is gone. Null for boxes that hold no shared object.
    std::shared_ptr<void> (*share)(LuaObjectBox*);
};

// A class whose objects a script's box keeps alive when handed over as std::shared_ptr, for
// objects a script may be the only holder of (load handles). Declared in the class and inherited:
//     using LuaHeldStrongly = void;
template <class T>
inline constexpr bool LuaHoldsStrongly = requires {
    typename T::LuaHeldStrongly;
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

// A class whose objects outlive their meaning (records a pool hands out again, freed when the pool
// goes) names its own checked reference, inherited by derived classes:
//     template <class U> using LuaWeakRef = SomeRef<U>;
// SomeRef<U> is made from a U* and its get() answers the object, or null once the object is gone
// or serves another use. The box holds it, so such an object reads as nil like a destroyed one.
template <class T>
inline constexpr bool LuaHasOwnWeakRef = requires {
    typename T::template LuaWeakRef<T>;
};

template <class T>
struct LuaWeakTraits<T, std::enable_if_t<LuaHasOwnWeakRef<T>>> {
    using Holder = typename T::template LuaWeakRef<T>;
    static Holder Make(T* p) { return Holder(p); }
    static T* Get(const Holder& h) { return h.get(); }
};

// Engine objects: the box holds a WeakRef, so a destroyed object reads as null.
template <class T>
struct LuaWeakTraits<T, std::enable_if_t<std::is_base_of_v<Object, T> && !LuaHasOwnWeakRef<T>>> {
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
void PushBox(lua_State* L, Holder h, void* (*resolve)(LuaObjectBox*),
             std::shared_ptr<void> (*share)(LuaObjectBox*) = nullptr) {
    using Box = LuaObjectBoxOf<T, Holder>;
    const LuaClassInfo* cls = &LuaClassOf<T>::info;
    void* mem = lua_newuserdatauv(L, sizeof(Box), 0);
    Box* box = new (mem) Box{};
    box->cls = cls;
    box->resolve = resolve;
    box->share = share;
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

inline const char* ClassName(const LuaClassInfo* c) {
    return c->name ? c->name : "object";
}

// Converts p (an object of class `from`) up the class chain to `want`; false when `want` is not
// on the chain.
inline bool Upcast(const LuaClassInfo* from, const LuaClassInfo* want, void*& p) {
    const LuaClassInfo* c = from;
    while (c && c != want) {
        if (p && c->parent) p = c->toParent(p);
        c = c->parent;
    }
    return c != nullptr;
}

// The object at idx as a T*, walking up the class chain; null for nil and destroyed objects.
template <class T>
T* ToObject(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    LuaObjectBox* box = ToBox(L, idx);
    const LuaClassInfo* want = &LuaClassOf<std::remove_cv_t<T>>::info;
    if (!box) ThrowType(L, idx, ClassName(want));
    void* p = box->resolve(box);
    if (!Upcast(box->cls, want, p))
        throw LuaConversionError(std::string(ClassName(want)) + " expected, got " + ClassName(box->cls));
    return static_cast<T*>(p);
}

// The object at idx as a shared T, sharing ownership with the box's holder (the aliasing
// constructor points it at the T part of the boxed object); null for nil and for an object that
// is gone. A box that holds no shared object is an error: there is no owner to share.
template <class T>
std::shared_ptr<T> ToShared(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    LuaObjectBox* box = ToBox(L, idx);
    const LuaClassInfo* want = &LuaClassOf<std::remove_cv_t<T>>::info;
    if (!box) ThrowType(L, idx, ClassName(want));
    if (!box->share)
        throw LuaConversionError(std::string(ClassName(want)) + " expected, got " + ClassName(box->cls) +
                                 " not held by a shared handle");
    std::shared_ptr<void> owner = box->share(box);
    void* p = owner.get();
    if (!Upcast(box->cls, want, p))
        throw LuaConversionError(std::string(ClassName(want)) + " expected, got " + ClassName(box->cls));
    if (!p) return nullptr;
    return std::shared_ptr<T>(std::move(owner), static_cast<T*>(p));
}

template <class T>
bool IsObject(lua_State* L, int idx, bool needShared) {
    if (lua_isnil(L, idx)) return true;
    LuaObjectBox* box = ToBox(L, idx);
    if (!box || (needShared && !box->share)) return false;
    const LuaClassInfo* want = &LuaClassOf<std::remove_cv_t<T>>::info;
    for (const LuaClassInfo* c = box->cls; c; c = c->parent)
        if (c == want) return true;
    return false;
}

// Boxes a shared object: a strong holder for classes that opt in, else a weak one.
template <class U>
void PushShared(lua_State* L, std::shared_ptr<U> p) {
    if constexpr (LuaHoldsStrongly<U>) {
        using Holder = std::shared_ptr<U>;
        using Box = LuaObjectBoxOf<U, Holder>;
        PushBox<U, Holder>(
            L, std::move(p), [](LuaObjectBox* b) -> void* { return static_cast<Box*>(b)->holder.get(); },
            [](LuaObjectBox* b) -> std::shared_ptr<void> { return static_cast<Box*>(b)->holder; });
    } else {
        using Holder = std::weak_ptr<U>;
        using Box = LuaObjectBoxOf<U, Holder>;
        PushBox<U, Holder>(
            L, Holder(p),
            // Main thread only: the object cannot go between this test and the caller's use.
            [](LuaObjectBox* b) -> void* { return static_cast<Box*>(b)->holder.lock().get(); },
            [](LuaObjectBox* b) -> std::shared_ptr<void> { return static_cast<Box*>(b)->holder.lock(); });
    }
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
        if constexpr (requires(U * q) { q->weak_from_this(); }) {
            if (auto owner = const_cast<U*>(p)->weak_from_this().lock()) {
                LuaDetail::PushShared<U>(L, std::shared_ptr<U>(std::move(owner), const_cast<U*>(p)));
                return;
            }
        }
        using W = LuaWeakTraits<U>;
        LuaDetail::PushBox<U, typename W::Holder>(
            L, W::Make(const_cast<U*>(p)), [](LuaObjectBox* b) -> void* {
                return W::Get(static_cast<LuaObjectBoxOf<U, typename W::Holder>*>(b)->holder);
            });
    }
    static T* Get(lua_State* L, int idx) { return LuaDetail::ToObject<U>(L, idx); }
    static bool Is(lua_State* L, int idx) { return LuaDetail::IsObject<U>(L, idx, false); }
};

// Shared hand-overs. Reading one back accepts any box of a shared object of the class or a class
// derived from it, weak or strong, and shares its ownership.
template <class T>
struct LuaStack<std::shared_ptr<T>> {
    using U = std::remove_cv_t<T>;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        LuaDetail::PushShared<U>(L, std::const_pointer_cast<U>(p));
    }
    static std::shared_ptr<T> Get(lua_State* L, int idx) { return LuaDetail::ToShared<U>(L, idx); }
    static bool Is(lua_State* L, int idx) { return LuaDetail::IsObject<U>(L, idx, true); }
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

#pragma once
// Binding of a native class, one declaration per member:
//
//     LuaClass<Counter>(env, "Saroq.Counter")
//         .Method("Add", &Counter::Add)            // obj:Add(n)
//         .Static("Create", &Counter::Create)      // Saroq.Counter.Create()
//         .Field("step", &Counter::step)           // obj.step, obj.step = 2
//         .Property("total", &Counter::Total)      // read-only unless a setter is given
//         .StaticField("count", &Counter::s_count); // Saroq.Counter.count
//
// The class is the global named after it (a dotted name is a path of global tables). Statics are
// called with ".", methods with ":" (both live in the class table, so `Counter.Add(obj, n)` works
// too). A derived class names its base with Base<B>() right after the constructor; the base must
// be bound first. Instances are boxes holding weak references (LuaObject.h).
#include <string>

#include "lua/LuaCallable.h"

namespace LuaDetail {
// Pushes the table at the dotted global path, creating missing tables.
void PushGlobalPath(lua_State* L, const char* path);
// Creates (or reuses) the instance metatable of `cls` and the class table; pushes both
// (metatable below the class table).
void PrepareClass(lua_State* L, const LuaClassInfo* cls);
// Points the instance __index at the base class's lookup.
void LinkBase(lua_State* L, int metatable, const LuaClassInfo* base);
}  // namespace LuaDetail

template <class T>
class LuaClass {
public:
    LuaClass(LuaEnv& env, const char* name) : m_L(env.L()), m_top(lua_gettop(m_L)) {
        LuaClassOf<T>::info.name = name;
        LuaDetail::PrepareClass(m_L, &LuaClassOf<T>::info);
        m_meta = m_top + 1;
        m_cls = m_top + 2;
    }
    ~LuaClass() { lua_settop(m_L, m_top); }
    LuaClass(const LuaClass&) = delete;

    template <class B>
    LuaClass& Base() {
        static_assert(std::is_base_of_v<B, T>);
        LuaClassOf<T>::info.parent = &LuaClassOf<B>::info;
        LuaClassOf<T>::info.toParent = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        LuaDetail::LinkBase(m_L, m_meta, &LuaClassOf<B>::info);
        return *this;
    }

    // A member function, or any callable whose first parameter is T* or T&.
    template <class F>
    LuaClass& Method(const char* name, F f) {
        return Function(name, std::move(f));
    }
    template <class F>
    LuaClass& Static(const char* name, F f) {
        return Function(name, std::move(f));
    }

    // The member may be declared in T or in a plain base of T (a group of fields kept as one value).
    template <class M, class C>
    requires std::is_base_of_v<C, T> LuaClass& Field(const char* name, M C::*member) {
        Getter(name, [member](T& self) -> M { return self.*member; });
        Setter(name, [member](T& self, const M& v) { self.*member = v; });
        return *this;
    }
    template <class M, class C>
    requires std::is_base_of_v<C, T> LuaClass& ReadOnlyField(const char* name, M C::*member) {
        Getter(name, [member](T& self) -> M { return self.*member; });
        return *this;
    }

    // Getter: member function or callable taking T&; setter likewise with the value after it.
    template <class G>
    LuaClass& Property(const char* name, G getter) {
        if constexpr (std::is_member_function_pointer_v<G>)
            Getter(name, [getter](T& self) { return (self.*getter)(); });
        else
            Getter(name, std::move(getter));
        return *this;
    }
    template <class G, class S>
    LuaClass& Property(const char* name, G getter, S setter) {
        Property(name, std::move(getter));
        if constexpr (std::is_member_function_pointer_v<S>)
            Setter(name, [setter](T& self, const typename SetterArg<S>::type& v) { (self.*setter)(v); });
        else
            Setter(name, std::move(setter));
        return *this;
    }

    template <class V>
    LuaClass& StaticField(const char* name, V* var) {
        StaticAccessor("__luabridge_sget", name, [var]() -> V { return *var; });
        StaticAccessor("__luabridge_sset", name, [var](const V& v) { *var = v; });
        return *this;
    }
    template <class G>
    LuaClass& StaticProperty(const char* name, G getter) {
        StaticAccessor("__luabridge_sget", name, std::move(getter));
        return *this;
    }
    template <class G, class S>
    LuaClass& StaticProperty(const char* name, G getter, S setter) {
        StaticAccessor("__luabridge_sget", name, std::move(getter));
        StaticAccessor("__luabridge_sset", name, std::move(setter));
        return *this;
    }

private:
    template <class S>
    struct SetterArg;
    template <class C, class V>
    struct SetterArg<void (C::*)(V)> {
        using type = std::remove_cvref_t<V>;
    };

    std::string FullName(const char* name) const {
        return std::string(LuaClassOf<T>::info.name) + "." + name;
    }

    template <class F>
    LuaClass& Function(const char* name, F f) {
        std::string full = FullName(name);
        LuaDetail::PushCallable(m_L, std::move(f), full.c_str());
        lua_setfield(m_L, m_cls, name);
        return *this;
    }
    template <class F>
    void Accessor(const char* table, const char* name, F f) {
        std::string full = FullName(name);
        lua_getfield(m_L, m_meta, table);
        LuaDetail::PushCallable(m_L, std::move(f), full.c_str());
        lua_setfield(m_L, -2, name);
        lua_pop(m_L, 1);
    }
    template <class F>
    void Getter(const char* name, F f) {
        Accessor("__luabridge_get", name, std::move(f));
    }
    template <class F>
    void Setter(const char* name, F f) {
        Accessor("__luabridge_set", name, std::move(f));
    }
    template <class F>
    void StaticAccessor(const char* table, const char* name, F f) {
        std::string full = FullName(name);
        lua_getmetatable(m_L, m_cls);
        lua_getfield(m_L, -1, table);
        LuaDetail::PushCallable(m_L, std::move(f), full.c_str());
        lua_setfield(m_L, -2, name);
        lua_pop(m_L, 2);
    }

    lua_State* m_L;
    int m_top;
    int m_meta = 0;
    int m_cls = 0;
};

// An enumeration as a table of name -> integer under its (dotted) global name.
template <class E>
class LuaEnum {
public:
    LuaEnum(LuaEnv& env, const char* name) : m_L(env.L()) { LuaDetail::PushGlobalPath(m_L, name); }
    ~LuaEnum() { lua_pop(m_L, 1); }
    LuaEnum& Value(const char* name, E v) {
        LuaPush(m_L, v);
        lua_setfield(m_L, -2, name);
        return *this;
    }

private:
    lua_State* m_L;
};

// A free function as a global (dotted names allowed).
template <class F>
void LuaBindFunction(LuaEnv& env, const char* path, F f) {
    lua_State* L = env.L();
    std::string p(path);
    size_t dot = p.rfind('.');
    if (dot == std::string::npos) {
        lua_pushglobaltable(L);
    } else {
        LuaDetail::PushGlobalPath(L, p.substr(0, dot).c_str());
    }
    LuaDetail::PushCallable(L, std::move(f), path);
    lua_setfield(L, -2, dot == std::string::npos ? path : path + dot + 1);
    lua_pop(L, 1);
}

#pragma once
// Native callables as Lua functions. The C++ signature decides the conversions:
// - every parameter reads one Lua argument, in order, through LuaStack;
// - a non-const lvalue reference to a value type (number, enumeration, bool, text, list) is an
//   out-argument: it reads no Lua argument, starts at its default, and is handed back as an extra
//   result after the function's own result, in parameter order;
// - a reference to a bound class reads an object that must be alive;
// - member functions take the object (`obj:Method(...)`) as the first Lua argument.
// Errors (bad arguments, destroyed objects, any C++ exception, a script error from a nested call)
// become a Lua error raised from the wrapper's outer frame.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"
#include "lua/LuaFunction.h"
#include "lua/LuaObject.h"

template <>
struct LuaIsValue<std::string> : std::true_type {};
template <class T>
struct LuaIsValue<std::vector<T>> : std::true_type {};
template <>
struct LuaIsValue<LuaRef> : std::true_type {};
template <>
struct LuaIsValue<LuaFunction> : std::true_type {};
template <class S>
struct LuaIsValue<std::function<S>> : std::true_type {};
template <>
struct LuaIsValue<std::string_view> : std::true_type {};
template <class T>
struct LuaIsValue<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct LuaIsValue<std::unique_ptr<T>> : std::true_type {};
// An optional value (nil for none) is a value too, so `std::optional<T>&` is an out-argument.
template <class T>
struct LuaIsValue<std::optional<T>> : std::true_type {};

namespace LuaDetail {

template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    static constexpr bool isOut =
        std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && LuaIsValue<D>::value;
    static constexpr bool isObjectRef = std::is_reference_v<P> && std::is_class_v<D> && !LuaIsValue<D>::value;
    static constexpr bool readsLua = !isOut;
    using Store = std::conditional_t<isObjectRef, D*, D>;

    static Store Read(lua_State* L, int idx) {
        if constexpr (isOut)
            return Store{};
        else if constexpr (isObjectRef) {
            D* p = LuaStack<D*>::Get(L, idx);
            if (!p)
                throw LuaConversionError(std::string(LuaClassOf<D>::info.name) +
                                         " expected, got nil or a destroyed object");
            return p;
        } else
            return LuaStack<D>::Get(L, idx);
    }
    static decltype(auto) Pass(Store& s) {
        if constexpr (isObjectRef)
            return (*s);
        else
            return (s);
    }
};

template <class... P>
struct ArgLayout {
    // Lua argument index (from 0) of each parameter; out-arguments read none.
    static constexpr auto Indices() {
        std::array<int, sizeof...(P) + 1> idx{};
        bool reads[] = {Arg<P>::readsLua..., false};
        int n = 0;
        for (size_t i = 0; i < sizeof...(P); ++i) {
            idx[i] = n;
            if (reads[i]) ++n;
        }
        return idx;
    }
};

template <class P>
typename Arg<P>::Store ReadArg(lua_State* L, int idx, const char* fname) {
    try {
        return Arg<P>::Read(L, idx);
    } catch (const LuaConversionError& e) {
        throw LuaConversionError("bad argument #" + std::to_string(idx) + " to '" + fname + "' (" + e.what() +
                                 ")");
    }
}

template <class R>
int PushResult(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> && !LuaIsValue<D>::value)
        LuaStack<D*>::Push(L, &r);
    else if constexpr (!std::is_copy_constructible_v<D>)
        LuaStack<D>::Push(L, std::move(r));
    else
        LuaPush(L, r);
    return 1;
}

template <class P, class S>
int PushOut(lua_State* L, S& store) {
    if constexpr (Arg<P>::isOut) {
        LuaPush(L, store);
        return 1;
    } else {
        (void)L;
        (void)store;
        return 0;
    }
}

template <class... P, class Tuple, size_t... I>
int PushOuts(lua_State* L, Tuple& stores, std::index_sequence<I...>) {
    (void)L;
    (void)stores;
    return (0 + ... + PushOut<P>(L, std::get<I>(stores)));
}

// Calls f with parameters P... read from the stack starting at Lua index `first`.
template <class R, class... P, class F>
int InvokeWith(lua_State* L, int first, const char* fname, F&& f) {
    constexpr auto idx = ArgLayout<P...>::Indices();
    return [&]<size_t... I>(std::index_sequence<I...>)->int {
        std::tuple<typename Arg<P>::Store...> stores{ReadArg<P>(L, first + idx[I], fname)...};
        if (!lua_checkstack(L, static_cast<int>(sizeof...(P)) + 2))
            throw LuaConversionError("stack overflow");
        int n = 0;
        if constexpr (std::is_void_v<R>) {
            f(Arg<P>::Pass(std::get<I>(stores))...);
        } else {
            n = PushResult<R>(L, f(Arg<P>::Pass(std::get<I>(stores))...));
        }
        return n + PushOuts<P...>(L, stores, std::index_sequence<I...>{});
    }
    (std::index_sequence_for<P...>{});
}

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    using Params = std::tuple<P...>;
    static constexpr bool isMember = false;
    template <class F>
    static int Call(lua_State* L, F& f, const char* fname) {
        return InvokeWith<R, P...>(L, 1, fname, f);
    }
};
template <class R, class... P>
struct Signature<R(P...)> : Signature<R (*)(P...)> {};
template <class R, class... P>
struct Signature<std::function<R(P...)>> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R (*)(P...)> {};  // lambdas
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> : Signature<R (*)(P...)> {};

// Member functions of a bound class: `self` first. Kept apart from lambdas' operator().
template <class M>
struct MethodSignature;
template <class C, class R, class... P>
struct MethodSignature<R (C::*)(P...)> {
    using Params = std::tuple<C*, P...>;
    template <class M>
    static int Call(lua_State* L, M m, const char* fname) {
        C* self = LuaStack<C*>::Get(L, 1);
        if (!self)
            throw LuaConversionError(std::string("'") + fname + "' called on nil or a destroyed object");
        return InvokeWith<R, P...>(L, 2, fname, [&](auto&&... a) -> decltype(auto) {
            return (self->*m)(std::forward<decltype(a)>(a)...);
        });
    }
};
template <class C, class R, class... P>
struct MethodSignature<R (C::*)(P...) const> {
    using Params = std::tuple<const C*, P...>;
    template <class M>
    static int Call(lua_State* L, M m, const char* fname) {
        C* self = LuaStack<C*>::Get(L, 1);
        if (!self)
            throw LuaConversionError(std::string("'") + fname + "' called on nil or a destroyed object");
        return InvokeWith<R, P...>(L, 2, fname, [&](auto&&... a) -> decltype(auto) {
            return (self->*m)(std::forward<decltype(a)>(a)...);
        });
    }
};
template <class C, class R, class... P>
struct MethodSignature<R (C::*)(P...) noexcept> : MethodSignature<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MethodSignature<R (C::*)(P...) const noexcept> : MethodSignature<R (C::*)(P...) const> {};

template <class F>
using SignatureOf =
    std::conditional_t<std::is_member_function_pointer_v<F>, MethodSignature<F>, Signature<F>>;

// Whether the Lua arguments fit a candidate: as many as it reads, each of an accepted type
// (nil is accepted everywhere, as it reads as the default).
template <class P>
bool ArgFits(lua_State* L, int idx) {
    using D = std::remove_cvref_t<P>;
    if constexpr (Arg<P>::isOut)
        return true;
    else if constexpr (requires { LuaStack<typename Arg<P>::Store>::Is(L, idx); }) {
        if (lua_isnil(L, idx)) return !Arg<P>::isObjectRef;
        if constexpr (Arg<P>::isObjectRef)
            return LuaStack<D*>::Is(L, idx);
        else
            return LuaStack<D>::Is(L, idx);
    } else
        return true;
}
template <class Tuple>
struct Fits;
template <class... P>
struct Fits<std::tuple<P...>> {
    static bool Check(lua_State* L) {
        constexpr auto idx = ArgLayout<P...>::Indices();
        constexpr int reads = (0 + ... + (Arg<P>::readsLua ? 1 : 0));
        if (lua_gettop(L) != reads) return false;
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return (true && ... && ArgFits<P>(L, 1 + idx[I]));
        }
        (std::index_sequence_for<P...>{});
    }
};

template <class... F>
struct Overloads {
    std::tuple<F...> candidates;

    int Dispatch(lua_State* L, const char* fname) {
        int result = -1;
        [&]<size_t... I>(std::index_sequence<I...>) {
            ((result < 0 && Fits<typename SignatureOf<F>::Params>::Check(L)
                  ? (result = SignatureOf<F>::Call(L, std::get<I>(candidates), fname), 0)
                  : 0),
             ...);
        }
        (std::index_sequence_for<F...>{});
        if (result < 0)
            throw LuaConversionError(std::string("no overload of '") + fname + "' takes these " +
                                     std::to_string(lua_gettop(L)) + " argument(s)");
        return result;
    }
};
template <class T>
struct IsOverloads : std::false_type {};
template <class... F>
struct IsOverloads<Overloads<F...>> : std::true_type {};

template <class F>
int Trampoline(lua_State* L) {
    return Protect(L, [](lua_State* L) -> int {
        F& f = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
        const char* fname = lua_tostring(L, lua_upvalueindex(2));
        if constexpr (IsOverloads<F>::value)
            return f.Dispatch(L, fname);
        else
            return SignatureOf<F>::Call(L, f, fname);
    });
}

// Pushes a closure over a copy of f, named `fname` in its error messages.
template <class F>
void PushCallable(lua_State* L, F f, const char* fname) {
    void* mem = lua_newuserdatauv(L, sizeof(F), 0);
    new (mem) F(std::move(f));
    if constexpr (!std::is_trivially_destructible_v<F>) {
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, [](lua_State* L) -> int {
            static_cast<F*>(lua_touserdata(L, 1))->~F();
            return 0;
        });
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
    }
    lua_pushstring(L, fname);
    lua_pushcclosure(L, &Trampoline<F>, 2);
}

}  // namespace LuaDetail

// One name over several native callables (an overloaded operation): the first candidate, in the
// order given, whose Lua argument count and types fit is called.
template <class... F>
LuaDetail::Overloads<F...> LuaOverloads(F... candidates) {
    return {std::tuple<F...>(std::move(candidates)...)};
}

// A script callable handed to a native operation: an owned callback. Calling it runs the script
// function; its error arrives as a LuaException in the native caller.
template <class R, class... A>
struct LuaStack<std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    static void Push(lua_State* L, const F& f) {
        if (!f)
            lua_pushnil(L);
        else
            LuaDetail::PushCallable(L, f, "callback");
    }
    static F Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TFUNCTION) LuaDetail::ThrowType(L, idx, "function");
        auto fn = std::make_shared<LuaFunction>(L, idx, "callback");
        return [fn](A... a) -> R {
            if constexpr (std::is_void_v<R>)
                fn->Call(a...);
            else
                return fn->template Invoke<R>(a...);
        };
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TFUNCTION; }
};

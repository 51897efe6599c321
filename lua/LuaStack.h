#pragma once
// Value conversions between native types and the Lua stack, written once for every caller
// (call forms, bindings, replacement slots, modules).
//
// Rules:
// - Integers of every width push as Lua integers. Unsigned 64-bit values above INT64_MAX keep
//   their 64 bits: they push as the integer with the same bit pattern (negative in Lua) and read
//   back exactly.
// - Reading an integer type: a Lua integer converts with two's-complement wrap, like a native
//   cast; a float is truncated toward zero, NaN gives 0, and a value outside the 64-bit range
//   saturates; a numeric string converts like a number.
// - Floats and doubles push as Lua floats; read from any number or numeric string.
// - Booleans read with Lua truthiness (only nil and false are false).
// - Text pushes as Lua strings (bytes as they are); reading accepts strings and numbers.
// - nil (or a missing value) reads as the type's default: 0, false, empty text, empty list,
//   null object, invalid handle.
// - std::vector<T> is a sequence table 1..n; enumerations travel as their integer value.
// - Anything else is a LuaConversionError naming the expected and the actual type.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lua/LuaException.h"

template <class T, class Enable = void>
struct LuaStack;

// Types copied by value across the bridge (so a non-const reference to one is an out-argument).
template <class T, class Enable = void>
struct LuaIsValue : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T>> {};

namespace LuaDetail {

[[noreturn]] inline void ThrowType(lua_State* L, int idx, const char* expected) {
    throw LuaConversionError(std::string(expected) + " expected, got " + luaL_typename(L, idx));
}

// Truncates toward zero; NaN is 0; outside the 64-bit range saturates to T's limits.
template <class T>
T FloatToInteger(double d) {
    if (std::isnan(d)) return T{};
    double t = std::trunc(d);
    constexpr double kTwo63 = 9223372036854775808.0;
    if (t >= -kTwo63 && t < kTwo63) return static_cast<T>(static_cast<int64_t>(t));
    if constexpr (std::is_same_v<T, uint64_t>) {
        if (t >= kTwo63 && t < 2.0 * kTwo63) return static_cast<uint64_t>(t);
    }
    return t > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <class T>
T ToInteger(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return T{};
        case LUA_TNUMBER:
            if (lua_isinteger(L, idx)) return static_cast<T>(lua_tointeger(L, idx));
            return FloatToInteger<T>(lua_tonumber(L, idx));
        case LUA_TSTRING: {
            int ok = 0;
            lua_Integer i = lua_tointegerx(L, idx, &ok);
            if (ok) return static_cast<T>(i);
            lua_Number n = lua_tonumberx(L, idx, &ok);
            if (ok) return FloatToInteger<T>(n);
            break;
        }
        default:
            break;
    }
    ThrowType(L, idx, "integer");
}

inline double ToNumber(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) return lua_tonumber(L, idx);
    if (t <= LUA_TNIL) return 0.0;
    if (t == LUA_TSTRING) {
        int ok = 0;
        lua_Number n = lua_tonumberx(L, idx, &ok);
        if (ok) return n;
    }
    ThrowType(L, idx, "number");
}

inline std::string_view ToStringView(lua_State* L, int idx) {
    size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return {s, len};
}

}  // namespace LuaDetail

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static T Get(lua_State* L, int idx) { return LuaDetail::ToInteger<T>(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_isinteger(L, idx); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<U>(v))); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(LuaDetail::ToInteger<U>(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_isinteger(L, idx); }
};

template <class T>
struct LuaStack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(LuaDetail::ToNumber(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <>
struct LuaStack<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Get(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
};

template <>
struct LuaStack<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Get(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TNONE:
            case LUA_TNIL:
                return {};
            case LUA_TSTRING:
                return std::string(LuaDetail::ToStringView(L, idx));
            case LUA_TNUMBER: {
                // Convert a copy: lua_tolstring would change the value in place.
                lua_pushvalue(L, idx);
                std::string s(LuaDetail::ToStringView(L, -1));
                lua_pop(L, 1);
                return s;
            }
            default:
                LuaDetail::ThrowType(L, idx, "string");
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct LuaStack<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // The view points into the Lua string, valid while the value stays on the stack.
    static std::string_view Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TSTRING) LuaDetail::ThrowType(L, idx, "string");
        return LuaDetail::ToStringView(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct LuaStack<const char*> {
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
};

template <>
struct LuaStack<std::nullptr_t> {
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// An absent value is nil both ways.
template <class T>
struct LuaStack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            LuaStack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return std::nullopt;
        return LuaStack<T>::Get(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || LuaStack<T>::Is(L, idx); }
};

template <class T>
struct LuaStack<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            LuaStack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static std::vector<T> Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TTABLE) LuaDetail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        lua_Unsigned n = lua_rawlen(L, idx);
        std::vector<T> out;
        out.reserve(n);
        for (lua_Unsigned i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            try {
                out.push_back(LuaStack<T>::Get(L, -1));
            } catch (const LuaConversionError& e) {
                lua_pop(L, 1);
                throw LuaConversionError("element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};

// Pushes any supported value (string literals and char arrays push as text).
template <class T>
inline void LuaPush(lua_State* L, const T& v) {
    using D = std::decay_t<T>;
    if constexpr (!std::is_copy_constructible_v<D>)
        LuaStack<D>::Push(L, std::move(const_cast<T&>(v)));
    else if constexpr (std::is_same_v<D, char*>)
        LuaStack<const char*>::Push(L, v);
    else
        LuaStack<D>::Push(L, v);
}

template <class T>
inline std::remove_cvref_t<T> LuaGet(lua_State* L, int idx) {
    return LuaStack<std::remove_cvref_t<T>>::Get(L, idx);
}

/*
 * Converts small engine structs to and from Lua tables, with one LuaStack specialisation per type.
 * The structs of plain floats share FloatFields, which walks a list of key names and a parallel
 * list of member pointers; a macro stamps out their specialisations. The matrix builds its sixteen
 * keys in a loop, and the bounds and the ray hand their two parts to the Vector3 conversion. Push
 * leaves one new table on the stack top, while Get returns a native value and leaves the source
 * table where it was. A value that is present but neither nil nor a table goes to ThrowType.
 */
#pragma once
// Engine value types in Lua: plain tables with the component names ({x =, y =, z =} for
// vectors, {r =, g =, b =, a =} for colours). Reading accepts any table; a missing component
// keeps the type's default (w = 1 for a quaternion), nil gives the default value. Components are
// read with LuaDetail::GetField, so an __index that raises is a script error, never a jump.
#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Ray.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"

namespace LuaDetail {

// The two arrays are paired by index alone: names[i] is the Lua key of members[i], so both lists
// must keep the same order or components would be swapped without an error.
template <class T, size_t N>
struct FloatFields {
    static void Push(lua_State* L, const T& v, const char* const (&names)[N], float T::*const (&members)[N]) {
        lua_createtable(L, 0, N);
        for (size_t i = 0; i < N; ++i) {
            lua_pushnumber(L, v.*members[i]);
            // The number is on top and the table below it at -2; lua_setfield pops the number, so
            // the table is on top again for the next round.
            lua_setfield(L, -2, names[i]);
        }
    }
    static T Get(lua_State* L, int idx, const char* const (&names)[N], float T::*const (&members)[N]) {
        // The defaults are in place before a field is read, and only non-nil fields overwrite
        // them. For a Vector3, {x = 1, z = 3} sets x and z and leaves y as T{} made it.
        T v{};
        int t = lua_type(L, idx);
        // LUA_TNONE is -1 and LUA_TNIL is 0, so this one test covers an argument that was not
        // passed as well as an explicit nil.
        if (t <= LUA_TNIL) return v;
        if (t != LUA_TTABLE) ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        for (size_t i = 0; i < N; ++i) {
            GetField(L, idx, names[i]);
            if (!lua_isnil(L, -1)) {
                try {
                    // Narrowing to float can round: 16777217 is stored as 16777216.
                    v.*members[i] = static_cast<float>(ToNumber(L, -1));
                } catch (const LuaConversionError&) {
                    // The field value is still on the stack and the throw skips the pop below, so
                    // it is removed first. The new error adds the key, for example "field 'y':
                    // number expected".
                    lua_pop(L, 1);
                    throw LuaConversionError(std::string("field '") + names[i] + "': number expected");
                }
            }
            lua_pop(L, 1);
        }
        return v;
    }
};

}  // namespace LuaDetail

// N must equal the length of both lists. A longer list does not compile, but a shorter one would
// be padded with null pointers that the loops in FloatFields then use.
#define LUA_FLOAT_RECORD(Type, N, NAMES, MEMBERS)                                        \
    template <>                                                                          \
    struct LuaStack<Type> {                                                              \
        static constexpr const char* const kNames[N] = NAMES;                            \
        static constexpr float Type::*const kMembers[N] = MEMBERS;                       \
        static void Push(lua_State* L, const Type& v) {                                  \
            LuaDetail::FloatFields<Type, N>::Push(L, v, kNames, kMembers);               \
        }                                                                                \
        static Type Get(lua_State* L, int idx) {                                         \
            return LuaDetail::FloatFields<Type, N>::Get(L, idx, kNames, kMembers);       \
        }                                                                                \
        static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; } \
    };

// Braces do not shield commas from the preprocessor, but the parentheses of this call do, so a
// whole list travels as one argument of LUA_FLOAT_RECORD and becomes a braced initialiser.
#define LUA_ARGS(...) \
    { __VA_ARGS__ }
LUA_FLOAT_RECORD(Vector2, 2, LUA_ARGS("x", "y"), LUA_ARGS(&Vector2::x, &Vector2::y))
LUA_FLOAT_RECORD(Vector3, 3, LUA_ARGS("x", "y", "z"), LUA_ARGS(&Vector3::x, &Vector3::y, &Vector3::z))
LUA_FLOAT_RECORD(Vector4, 4, LUA_ARGS("x", "y", "z", "w"),
                 LUA_ARGS(&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w))
LUA_FLOAT_RECORD(Quaternion, 4, LUA_ARGS("x", "y", "z", "w"),
                 LUA_ARGS(&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w))
LUA_FLOAT_RECORD(Color, 4, LUA_ARGS("r", "g", "b", "a"), LUA_ARGS(&Color::r, &Color::g, &Color::b, &Color::a))
#undef LUA_ARGS
#undef LUA_FLOAT_RECORD

template <>
struct LuaIsValue<Vector2> : std::true_type {};
template <>
struct LuaIsValue<Vector3> : std::true_type {};
template <>
struct LuaIsValue<Vector4> : std::true_type {};
template <>
struct LuaIsValue<Quaternion> : std::true_type {};
template <>
struct LuaIsValue<Color> : std::true_type {};

// A 4x4 matrix is a table of its elements by row and column: m00 .. m33 (m03 is row 0, column 3,
// the x translation). Missing elements keep the identity's.
template <>
struct LuaStack<Matrix4x4> {
    static void Push(lua_State* L, const Matrix4x4& m) {
        lua_createtable(L, 0, 16);
        // One buffer serves all the keys: only the two digits change, and the last char stays the
        // terminator. Row 1, column 3 gives "m13". Lua keeps its own copy of a key, so rewriting
        // the buffer does not alter keys already set.
        char name[4] = {'m', '0', '0', 0};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                name[1] = static_cast<char>('0' + r);
                name[2] = static_cast<char>('0' + c);
                lua_pushnumber(L, m(r, c));
                lua_setfield(L, -2, name);
            }
        }
    }
    static Matrix4x4 Get(lua_State* L, int idx) {
        Matrix4x4 m;
        int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return m;
        if (t != LUA_TTABLE) LuaDetail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        char name[4] = {'m', '0', '0', 0};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                name[1] = static_cast<char>('0' + r);
                name[2] = static_cast<char>('0' + c);
                LuaDetail::GetField(L, idx, name);
                // A table holding just m03 = 5 therefore gives the default matrix with an x
                // translation of 5.
                if (!lua_isnil(L, -1)) {
                    try {
                        m(r, c) = static_cast<float>(LuaDetail::ToNumber(L, -1));
                    } catch (const LuaConversionError&) {
                        lua_pop(L, 1);
                        throw LuaConversionError(std::string("field '") + name + "': number expected");
                    }
                }
                lua_pop(L, 1);
            }
        }
        return m;
    }
    // Checks the type only, not the keys, so a table meant for a vector or a ray passes too. A nil
    // is refused here although Get accepts it.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};
template <>
struct LuaIsValue<Matrix4x4> : std::true_type {};

// Bounds: {center = {x, y, z}, extents = {x, y, z}}; a missing part reads zero.
template <>
struct LuaStack<Bounds> {
    static void Push(lua_State* L, const Bounds& b) {
        lua_createtable(L, 0, 2);
        LuaStack<Vector3>::Push(L, b.center);
        lua_setfield(L, -2, "center");
        LuaStack<Vector3>::Push(L, b.extents);
        lua_setfield(L, -2, "extents");
    }
    static Bounds Get(lua_State* L, int idx) {
        Bounds b;
        if (lua_type(L, idx) <= LUA_TNIL) return b;
        if (lua_type(L, idx) != LUA_TTABLE) LuaDetail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        LuaDetail::GetField(L, idx, "center");
        // With no center key the value on top is nil, which the Vector3 reader turns into its
        // default, so no separate test is needed.
        b.center = LuaStack<Vector3>::Get(L, -1);
        lua_pop(L, 1);
        LuaDetail::GetField(L, idx, "extents");
        b.extents = LuaStack<Vector3>::Get(L, -1);
        lua_pop(L, 1);
        return b;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};
template <>
struct LuaIsValue<Bounds> : std::true_type {};

// Ray: {origin = {x, y, z}, direction = {x, y, z}}; a missing part reads zero (a ray with a zero
// direction hits nothing). The direction is kept as given.
template <>
struct LuaStack<Ray> {
    static void Push(lua_State* L, const Ray& r) {
        lua_createtable(L, 0, 2);
        LuaStack<Vector3>::Push(L, r.origin);
        lua_setfield(L, -2, "origin");
        LuaStack<Vector3>::Push(L, r.direction);
        lua_setfield(L, -2, "direction");
    }
    static Ray Get(lua_State* L, int idx) {
        Ray r;
        // Matters for the early return below: a nil or absent ray then has a zero direction,
        // whatever the Ray constructor sets.
        r.direction = Vector3();
        if (lua_type(L, idx) <= LUA_TNIL) return r;
        if (lua_type(L, idx) != LUA_TTABLE) LuaDetail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        LuaDetail::GetField(L, idx, "origin");
        r.origin = LuaStack<Vector3>::Get(L, -1);
        lua_pop(L, 1);
        LuaDetail::GetField(L, idx, "direction");
        r.direction = LuaStack<Vector3>::Get(L, -1);
        lua_pop(L, 1);
        return r;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
};
template <>
struct LuaIsValue<Ray> : std::true_type {};

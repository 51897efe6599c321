/*
 * Builds the Lua tables that make a native class usable from scripts and answers the lookups made
 * on them. PrepareClass creates an instance metatable, kept in the registry, and a class table at
 * a global path; LinkBase then chains the instance lookups to a base that is already prepared.
 * Reading an instance field tries getters, then the class table, then the base, while writing
 * tries setters, then the base. Static fields go through a separate metatable on the class table.
 */
#include "lua/LuaClass.h"

#include <cstring>

namespace {

// Calls the accessor at the top with (object[, value]) and leaves its results.
int InstanceIndex(lua_State* L) {
    // upvalues: 1 getters, 2 class table, 3 base lookup or nil
    LuaObjectBox* box = LuaDetail::ToBox(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        // Only getters need a live object. Methods are still found on a destroyed one, and a bound
        // member function then raises its own error when called.
        if (!box || !box->resolve(box)) {  // a destroyed object reads as nil
            lua_pushnil(L);
            return 1;
        }
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    // The base's own __index runs with the original object and key, so a lookup climbs one class
    // per call and a derived member hides a base member of the same name.
    if (lua_type(L, lua_upvalueindex(3)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(3));
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int InstanceNewIndex(lua_State* L) {
    // upvalues: 1 setters, 2 base assignment or nil
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
        LuaObjectBox* box = LuaDetail::ToBox(L, 1);
        if (!box || !box->resolve(box))
            return luaL_error(L, "cannot set '%s' of a destroyed %s", lua_tostring(L, 2),
                              box && box->cls->name ? box->cls->name : "object");
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    }
    lua_pop(L, 1);
    if (lua_type(L, lua_upvalueindex(2)) == LUA_TFUNCTION) {
        lua_pushvalue(L, lua_upvalueindex(2));
        // Moves the function below object, key and value, which turns the three original arguments
        // into the call's arguments without copying them.
        lua_insert(L, 1);
        lua_call(L, 3, 0);
        return 0;
    }
    // Reached once no class in the chain has a setter for the key. luaL_tolstring is used because
    // the key may be of any type, such as a table or boolean.
    LuaObjectBox* box = LuaDetail::ToBox(L, 1);
    return luaL_error(L, "%s has no field '%s' to set", box && box->cls->name ? box->cls->name : "object",
                      luaL_tolstring(L, 2, nullptr));
}

int InstanceGc(lua_State* L) {
    if (auto* box = static_cast<LuaObjectBox*>(lua_touserdata(L, 1))) box->destroy(box);
    return 0;
}

int InstanceEq(lua_State* L) {
    LuaObjectBox* a = LuaDetail::ToBox(L, 1);
    LuaObjectBox* b = LuaDetail::ToBox(L, 2);
    // Two boxes are equal when they resolve to the same live object. The null test keeps two
    // different boxes of destroyed objects from comparing equal.
    lua_pushboolean(L, a && b && a->resolve(a) == b->resolve(b) && a->resolve(a) != nullptr);
    return 1;
}

int InstanceToString(lua_State* L) {
    LuaObjectBox* box = LuaDetail::ToBox(L, 1);
    const char* name = box && box->cls->name ? box->cls->name : "object";
    void* p = box ? box->resolve(box) : nullptr;
    if (p)
        lua_pushfstring(L, "%s: %p", name, p);
    else
        lua_pushfstring(L, "%s: destroyed", name);
    return 1;
}

// Class table metatable: static fields and properties.
int StaticIndex(lua_State* L) {
    // Lua calls this only for keys absent from the class table, so a function stored there hides a
    // static getter of the same name.
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, "__luabridge_sget");
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) == LUA_TFUNCTION) {
        lua_call(L, 0, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int StaticNewIndex(lua_State* L) {
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, "__luabridge_sset");
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    lua_getfield(L, -3, "__luabridge_sget");
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) == LUA_TFUNCTION)
        return luaL_error(L, "static '%s' is read-only", lua_tostring(L, 2));
    // Method registration also arrives here, because lua_setfield on the class table honours
    // __newindex. The raw store keeps this function from calling itself again.
    lua_settop(L, 3);
    lua_rawset(L, 1);  // scripts may add their own helpers to a class table
    return 0;
}

}  // namespace

namespace LuaDetail {

void PushGlobalPath(lua_State* L, const char* path) {
    lua_pushglobaltable(L);
    const char* p = path;
    while (true) {
        const char* dot = std::strchr(p, '.');
        size_t len = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
        lua_pushlstring(L, p, len);
        // For "A.B" the first pass finds or creates A in the globals and the second B inside A. A
        // value that is not a table is replaced by a new one. Raw access keeps a class table in
        // the path from running its static accessors.
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, p, len);
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        // Drops the parent, so exactly one table is left on the stack however long the path is.
        lua_remove(L, -2);
        if (!dot) break;
        p = dot + 1;
    }
}

void PrepareClass(lua_State* L, const LuaClassInfo* cls) {
    // The address of the class info is the registry key, so preparing the same class again keeps
    // its metatable and the accessors already registered.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, "__luabridge");
        lua_pushstring(L, cls->name);
        lua_setfield(L, -2, "__name");
        lua_newtable(L);
        lua_setfield(L, -2, "__luabridge_get");
        lua_newtable(L);
        lua_setfield(L, -2, "__luabridge_set");
        lua_pushcfunction(L, &InstanceGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &InstanceEq);
        lua_setfield(L, -2, "__eq");
        lua_pushcfunction(L, &InstanceToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, cls);
    }
    int meta = lua_gettop(L);
    PushGlobalPath(L, cls->name);
    int ctab = lua_gettop(L);
    if (!lua_getmetatable(L, ctab)) {
        lua_newtable(L);
        lua_newtable(L);
        lua_setfield(L, -2, "__luabridge_sget");
        lua_newtable(L);
        lua_setfield(L, -2, "__luabridge_sset");
        lua_pushcfunction(L, &StaticIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &StaticNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, ctab);
    } else {
        lua_pop(L, 1);
    }
    // Instance lookup: getters, then the class table, then the base (linked by LinkBase).
    lua_getfield(L, meta, "__luabridge_get");
    // The closure holds the getter table itself, so getters registered later are seen without
    // rebuilding it. The base slot starts as nil on every call, so preparing a class again drops
    // its base link until LinkBase runs.
    lua_pushvalue(L, ctab);
    lua_pushnil(L);
    lua_pushcclosure(L, &InstanceIndex, 3);
    lua_setfield(L, meta, "__index");
    lua_getfield(L, meta, "__luabridge_set");
    lua_pushnil(L);
    lua_pushcclosure(L, &InstanceNewIndex, 2);
    lua_setfield(L, meta, "__newindex");
}

void LinkBase(lua_State* L, int meta, const LuaClassInfo* base) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, base) != LUA_TTABLE) {
        lua_pop(L, 1);
        throw LuaConversionError(std::string("base class ") + (base->name ? base->name : "?") +
                                 " is not bound yet");
    }
    int bmeta = lua_gettop(L);
    lua_getfield(L, meta, "__luabridge_get");
    // The class name stays on the stack while PushGlobalPath reads it, which keeps the string
    // alive; it is removed afterwards so that the upvalues lie in order.
    PushGlobalPath(L, lua_tostring(L, (lua_getfield(L, meta, "__name"), -1)));
    lua_remove(L, -2);
    // This takes the base's lookup function as it is now. A base with its own parent must
    // therefore be linked first, or its inherited members would not be reached from here.
    lua_getfield(L, bmeta, "__index");
    lua_pushcclosure(L, &InstanceIndex, 3);
    lua_setfield(L, meta, "__index");
    lua_getfield(L, meta, "__luabridge_set");
    lua_getfield(L, bmeta, "__newindex");
    lua_pushcclosure(L, &InstanceNewIndex, 2);
    lua_setfield(L, meta, "__newindex");
    lua_settop(L, bmeta - 1);
}

}  // namespace LuaDetail

#pragma once
// The built-in module "rapidjson" (over RapidJSON):
//   rapidjson.encode(value [, {pretty = true}]) -> text      raises on cycles, NaN, functions...
//   rapidjson.decode(text) -> value | nil, message
//   rapidjson.null                                           the JSON null inside tables
//   rapidjson.array([t]) / rapidjson.object([t])             mark a table's JSON kind
// Decoded arrays and objects carry the matching mark, so `[]` and `{}` survive a round trip.
// Integers stay Lua integers, numbers with a fraction or exponent become floats.
#include <lua.hpp>

namespace LuaJsonModule {
int Open(lua_State* L);
}

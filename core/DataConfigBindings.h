#pragma once
// Script bindings of the game-data records and of Saroq.DataConfigManager (replacement slots hand
// them to the hot-patch script).
class LuaEnv;

namespace DataConfigBindings {
void Bind(LuaEnv& env);
}

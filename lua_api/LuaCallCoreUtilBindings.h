#pragma once
// The scripts' view of the static API: Saroq.LuaCallCoreUtil with one entry per operation, its
// overloads chosen by the count and kinds of the script's arguments, out-arguments handed back as
// extra results, bytes as Lua strings (nil for none), completions as script functions.
class LuaEnv;

namespace LuaCallCoreUtilBindings {
void Bind(LuaEnv& env);
// Binds into every environment created from now on, after the bindings of the classes the API
// hands out (idempotent).
void Register();
}  // namespace LuaCallCoreUtilBindings

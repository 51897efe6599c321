#pragma once
// The scripts' binding of the asset manager's operations on plain values (paths, marks, counts,
// scenes); operations that hand engine objects to scripts wait for the engine object bindings.
class LuaEnv;

namespace AssetsManagerBindings {
void Bind(LuaEnv& env);
// Binds into every environment created from now on (idempotent).
void Register();
}  // namespace AssetsManagerBindings
